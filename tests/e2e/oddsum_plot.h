// ODDSUM's two panels as its own code draws them on a screen of a given size
// (the off-screen adapter, in this process): the picture a terminal should
// show, and the vertex of every column of both curves.
#pragma once

#include <cstdint>

#include "tests/e2e/pixel_compare.h"

// The test binary that calls it links the program's parts with
// -Wl,--wrap for graphics::lineto and graphics::closegraph (see
// CMakeLists.txt), to see the vertices and the frame before it is closed.
expected_picture oddsum_plot(int16_t order, float x_max, int width, int height);

// A typical two-panel plot (order 601, maximum x 25) as draw_panels leaves
// it: both frames and both curves, for timing the encoders on.
#pragma once

#include "graphics/frame.h"

// Made at the first call for each size and kept; not for two threads at
// once.
const graphics::frame &two_panel_plot(int width, int height);

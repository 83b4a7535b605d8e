// Opens the graphics screen with the adapter and mode left to detection, for
// the tests that only need an open screen on the fake terminal.
#pragma once

#include "graphics/graph.h"

#include <cstdint>

inline void open_detected_screen() {
    int16_t driver = graphics::DETECT, mode = 0;
    graphics::initgraph(driver, mode, "");
}

// Showing the frame on the terminal through the open driver.
#pragma once

namespace graphics {

// Sends what changed in the frame since it was last shown (nothing when
// nothing changed) and flushes the output.
void present_changes();

// The console's wait hook: shows the frame before the console blocks for a
// key, and lets the next drawing start its half second anew.
void present_before_wait();

// Starts the progressive showing: the frame is shown again once the drawing
// has run for half a second.
void progressive_start();

// Drawing operations count down to this: it reads the clock and, once the
// drawing has run for half a second, shows the changes about four times a
// second.
void progressive_check();

// The number of drawing operations between two clock readings.
constexpr int progressive_interval = 16;

// Called by each drawing operation: cheap unless a clock reading is due.
inline void progressive_tick();

} // namespace graphics

#include "graphics/graph_state.h"

namespace graphics {

inline void progressive_tick() {
    if (--state.countdown <= 0) progressive_check();
}

} // namespace graphics

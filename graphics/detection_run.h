// The detection run: the one call that finds the display adapter, composed
// of the detection on the program's own terminal (detect/) and the one
// through a tmux pane (tmux/), whichever the terminal is
// (graphics/detection_run.cpp).
#pragma once

#include <cstdint>

#include "graphics/detect/choice.h"

namespace graphics {

// Full detection on standard input and output. Returns 0 and fills `found`,
// or grNotDetected when standard output is not a terminal or TERM is unset
// or "dumb". Waits for each DA1 reply at most about two seconds, or 300 ms
// once a detection of this run got no reply at all.
int16_t detect_adapter(adapter &found);

} // namespace graphics

// Showing the whole graphics screen again after the terminal lost it: after
// a stop and continuation (the screen was left for the shell) and after a
// resize of the window (the terminal may have cut or moved what it showed).
// For a terminal driver's open screen; the callers decide when.
#pragma once

#include "graphics/frame.h"
#include "graphics/open_screen.h"
#include "graphics/present.h"

namespace graphics {

// Main thread, the showing thread stopped: clears the screen and shows the
// whole frame.
void reshow_screen(const open_screen &screen, frame &drawing, showing &s);

// From the showing thread, during a drawing: when a stop's end or a resize
// is pending, takes it, clears the screen and shows the whole frame. False
// when a write failed.
bool reshow_from_thread(const open_screen &screen, frame &drawing, showing &s);

} // namespace graphics

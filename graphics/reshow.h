// Showing the whole graphics screen again after the terminal lost it: after
// a stop and continuation (the screen was left for the shell) and after a
// resize of the window (the terminal may have cut or moved what it showed).
#pragma once

namespace graphics {

// From the main thread: clears the screen and shows the whole frame (the
// showing thread is stopped meanwhile). True when the graphics screen is
// open on a terminal (the console's repaint hook), false else.
bool reshow_whole_screen();

// From the showing thread, during a drawing: when a stop's end or a resize
// is pending, takes it, clears the screen and shows the whole frame. False
// when a write failed.
bool reshow_from_thread();

} // namespace graphics

// Showing the whole graphics screen again after the terminal lost it: after
// a stop and continuation (the screen was left for the shell) and after a
// resize of the window (the terminal may have cut or moved what it showed).
#pragma once

namespace graphics {

// Clears the screen and shows the whole frame. True when the graphics
// screen is open on a terminal (the console's repaint hook), false else.
bool reshow_whole_screen();

// During a drawing: when a stop's end or a resize is pending, takes it and
// shows the whole frame. True when it did.
bool reshow_after_terminal_events();

} // namespace graphics

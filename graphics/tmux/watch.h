// Inside tmux, the pane's place on the outer terminal watched while the
// graphics screen shows through passthrough. tmux keeps no passed-through
// image: whatever redraws the pane (a resize, a zoom, a split, a switch to
// another window and back, a detach and reattach) leaves it blank, and tmux
// hands on nothing while the pane is not shown. A thread asks tmux a few
// times a second how the pane is shown; when that changed and the pane is
// shown, it asks the main flow for a repaint as a resize does (SIGWINCH to
// the process); when the pane stopped being shown, a kitty image left on the
// outer terminal is deleted there directly.
#pragma once

#include "graphics/open_screen.h"

namespace graphics {

// Starts the watch for the open graphics screen, which it copies: the tmux
// pane's way out (tmux/pane_output.h) does when the screen opens. Nothing
// outside tmux or when it runs already. Main thread.
void tmux_watch_start(const open_screen &screen);

// Stops the watch and waits for its thread. Main thread.
void tmux_watch_stop();

} // namespace graphics

// Inside tmux, the pane's place on the outer terminal watched while the
// graphics screen shows through passthrough. tmux keeps no passed-through
// image: whatever redraws the pane (a resize, a zoom, a split, a switch to
// another window and back, a detach and reattach) leaves it blank, and tmux
// hands on nothing while the pane is not shown. A thread listens to tmux's
// own notifications, through a control-mode client of its own attached to
// the pane's session, and reads the pane's view once after each (the view
// the showing uses: latest_pane_view, tmux/pane_view.h); when the view
// changed and the pane is shown, it asks the main flow for a repaint as a
// resize does (SIGWINCH to the process); when the pane stopped being shown,
// a kitty image left on the outer terminal is deleted there directly. A
// change elsewhere (another pane made the active one) repaints nothing.
// Should the control client not start or go away, the view is read once a
// second instead.
#pragma once

#include "graphics/open_screen.h"

namespace graphics {

// Starts the watch for the open graphics screen, which it copies: the tmux
// pane's way out (tmux/pane_output.h) does when the screen opens. Nothing
// outside tmux or when it runs already. The view is read before it returns.
// Main thread.
void tmux_watch_start(const open_screen &screen);

// Stops the watch, ends its control client and waits for its thread (a
// bounded wait: the client is killed when it does not end at once). Main
// thread.
void tmux_watch_stop();

} // namespace graphics

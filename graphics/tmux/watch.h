// Inside tmux, the pane's place on the outer terminal watched while the
// graphics screen shows through passthrough. tmux keeps no passed-through
// image: whatever redraws the pane (a resize, a zoom, a split, a switch to
// another window and back, a detach and reattach, a client attaching) leaves
// it blank, and tmux hands on nothing while the pane is not shown. A thread
// keeps the pane's view (tmux/pane_view.h) for the showing: when the view
// changed and the pane is shown, it asks for a whole showing again
// (graphics/reshow.h); when the pane stopped being shown, a kitty image
// left on the outer terminal is deleted there directly. A change elsewhere
// (another pane made the active one) shows nothing again. How it learns of
// changes without being seen by the user's tmux: watch.cpp.
#pragma once

#include "graphics/open_screen.h"

namespace graphics {

// Starts the watch for the open graphics screen, which it copies: the tmux
// pane's way out (tmux/pane_output.h) does when the screen opens. Nothing
// outside tmux or when it runs already. Main thread.
void tmux_watch_start(const open_screen &screen);

// Stops the watch, ends its listener and waits for its thread (a bounded
// wait: the listener is killed when it does not end at once), then forgets
// the view it published. Main thread.
void tmux_watch_stop();

} // namespace graphics

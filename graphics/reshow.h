// Clearing the graphics screen for a whole showing again after the terminal
// lost it: after a stop and continuation (the screen was left for the
// shell), after a resize of the window (the terminal may have cut or moved
// what it showed), and when the way out asks for it (a tmux pane shown
// again, moved, or shown to a client that came). The screen is cleared and the driver forgets what
// it showed, so that the next showing (present.h), which the caller makes
// right after, sends the whole frame. For a terminal driver's open screen.
#pragma once

#include "graphics/drivers.h"
#include "graphics/frame.h"
#include "graphics/open_screen.h"

namespace graphics {

// Main thread, the showing thread stopped: clears the screen for a whole
// showing. It waits for the way out to settle (tmux's own redraw of the
// pane) before it returns.
void reshow_clear(const open_screen &screen, frame &drawing, shown_state &shown);

// From any thread (a way out's watch): asks for a whole showing again. The
// showing thread takes the request at its next turn.
void reshow_request();

// From the showing thread: true when a stop's end, a resize or a request
// asks for the whole screen again (and the program is not stopped in the
// background).
bool reshow_pending();

// From the showing thread, when reshow_pending: takes the request and
// clears the screen for a whole showing, and waits for the way out to
// settle as reshow_clear does. False when the write failed.
bool reshow_clear_from_thread(const open_screen &screen, frame &drawing, shown_state &shown);

} // namespace graphics

// Inside tmux, the pane watched while the graphics screen shows through
// passthrough. tmux keeps no passed-through image: whatever redraws the pane
// (a resize, a zoom, a split, a window switch, a reattach, a client
// attaching) leaves it blank, and tmux hands nothing on while the pane is
// not shown. A thread keeps the pane's view (tmux/pane_view.h) for the
// showing: when it changed with the pane shown, it asks for a whole showing
// again (graphics/reshow.h); when the pane went out of sight, a kitty image
// left on the outer terminal is deleted there directly.
#pragma once

#include <string>
#include <sys/types.h>

#include "graphics/background_thread.h"
#include "graphics/open_screen.h"
#include "graphics/tmux/control_events.h"
#include "graphics/tmux/pane_view.h"

namespace graphics {

// The watch, handed to its thread as the context. The main thread sets it
// up before the thread starts and touches it again only after the join.
struct watch_state {
    background_thread thread; // the watch's thread, its stop and its join
    tmux_pane_view last;      // the view this watch read last
    std::string deletion;     // the image's deletion (tmux_watch_start's)
    pane_interest interest;   // what of tmux's news concerns the pane
    // The listener, `tmux -C wait-for <channel>` (pid -1: not running),
    // its input a pipe kept open (it ends at the end of its input).
    pid_t client = -1;
    int to_client = -1, from_client = -1;
    control_reader reader;          // its output, line by line
    unsigned listeners_started = 0; // in this run: each channel's name is new
    long long restart_at = 0;       // monotonic ns: when to try to start it again
    long long look_at = 0;          // monotonic ns: the next look at the clients
    long long looked_at = 0;        // monotonic ns: the last one
    bool news = false;              // news that concerns the pane came since
    // The tmux server (its pid from TMUX, -1: unknown) and its time on a
    // processor in ns once the last look's work was over (-1: not known).
    pid_t server = -1;
    long long server_ran = -1;
};
watch_state &watch_part();

// Starts the watch `w` for the open graphics screen: the tmux pane's way out
// (tmux/pane_output.h) does when the screen opens. `deletion` deletes the
// image on the terminal around tmux ("" for none). Nothing outside tmux, for
// a screen without pixels, or when it runs already. Main thread.
void tmux_watch_start(watch_state &w, const open_screen &screen, std::string deletion);

// Stops the watch, ends its listener and waits for its thread (a bounded
// wait: the listener is killed when it does not end at once), then forgets
// the view it published. Main thread.
void tmux_watch_stop(watch_state &w);

} // namespace graphics

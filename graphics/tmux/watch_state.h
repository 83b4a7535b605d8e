// The watch of the pane (tmux/watch.cpp), handed to its thread as the
// context. The main thread sets it up before the thread starts and touches
// it again only after the join; meanwhile it is the thread's.
#pragma once

#include <sys/types.h>

#include "graphics/background_thread.h"
#include "graphics/open_screen.h"
#include "graphics/tmux/control_events.h"
#include "graphics/tmux/pane_view.h"

namespace graphics {

struct watch_state {
    background_thread thread; // the watch's thread, its stop and its join
    open_screen screen;       // the thread's own copy of the open screen
    tmux_pane_view last;      // the view this watch read last
    pane_interest interest;   // what of tmux's news concerns the pane
    // The listener: `tmux -C wait-for <channel>` in a process group of its
    // own, its input a pipe kept open (it ends at the end of its input),
    // its notifications read from `from_client`. pid -1 when it is not
    // running.
    pid_t client = -1;
    int to_client = -1, from_client = -1;
    long long restart_at = 0; // monotonic ns: when to try to start it again
    // Listeners started in this run: the channel's name is the program's
    // and this count's, waited on by no one else.
    unsigned listeners_started = 0;
    control_reader reader;   // its output, line by line
    long long look_at = 0;   // monotonic ns: the next look at the clients
    long long looked_at = 0; // monotonic ns: the last one
    bool news = false;       // news that concerns the pane came since
    // The tmux server (its pid from TMUX, -1: unknown) and its time on a
    // processor in ns once the last look's work was over (-1: not known),
    // taken at settled_at (0: taken); a look is made by sure_at in any case.
    pid_t server = -1;
    long long server_ran = -1;
    long long settled_at = 0, sure_at = 0;
};

// The watch of this run (a part of the tmux part's state).
watch_state &watch_part();

} // namespace graphics

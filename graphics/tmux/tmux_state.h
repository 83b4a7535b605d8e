// What the tmux part of the graphics layer keeps for the run: one struct,
// a member of the layer's state (graphics/layer_state.h), touched only by
// the files of graphics/tmux/. Each piece says which thread may touch it.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

#include "graphics/background_thread.h"
#include "graphics/detect/replies.h"
#include "graphics/open_screen.h"
#include "graphics/tmux/control_events.h"
#include "graphics/tmux/outer_detect_state.h"
#include "graphics/tmux/pane_view.h"
#include "graphics/tmux/passthrough_option.h"
#include "graphics/tmux/presence.h"

namespace graphics {

// The tmux of this run (tmux/command.cpp). The main thread and the tmux
// watch both run tmux.
struct tmux_runner {
    std::once_flag looked;                 // PATH was searched (tmux_find)
    std::string path;                      // the tmux found then, "" for none; set once
    std::atomic<bool> unresponsive{false}; // a command outlived its deadline
};

// The pane named by the environment (tmux/pane.cpp). The id is read once,
// from any thread.
struct tmux_pane_facts {
    std::once_flag read; // the environment was read
    std::string id;      // TMUX_PANE then, "" without TMUX or TMUX_PANE
};

// The pane's view shared by the watch (which writes it) and the showing
// (which reads it, from the main thread or the showing thread):
// tmux/pane_view.cpp.
struct published_view {
    std::mutex lock;
    bool set = false;    // under lock: a view was published since the start
    tmux_pane_view view; // under lock
};

// The watch of the pane (tmux/watch.cpp), handed to its thread as the
// context. The main thread sets it up before the thread starts and touches
// it again only after the join; meanwhile it is the thread's.
struct watch_state {
    background_thread thread; // the watch's thread, its stop and its join
    open_screen screen;       // the thread's own copy of the open screen
    tmux_pane_view last;      // the view this watch read last
    // The control client: `tmux -C attach-session` in a process group of its
    // own, its input a pipe kept open (control mode ends at the end of its
    // input), its notifications read from `from_client`. pid -1 when it is
    // not running.
    pid_t client = -1;
    int to_client = -1, from_client = -1;
    long long restart_at = 0; // monotonic ns: when to try to start it again
    bool subscribed = false;  // the subscription to the pane's view was sent
    control_reader reader;    // its output, line by line
};

// The tmux part's state. The watch comes last: at the end of the run it is
// stopped (its thread joined) before what its thread uses goes.
struct tmux_state {
    tmux_runner runner;          // the tmux found and whether it still answers
    tmux_pane_facts pane;        // the pane of TMUX_PANE
    pane_presence presence;      // tmux's word on it: whether it is ours
    outer_detection outer;       // detection through the pane
    published_view published;    // the pane's latest view
    passthrough_keeping keeping; // the pane's option and its guardian
    watch_state watch;           // the watch of the pane while the screen is open
};

// The tmux part of the layer's one state (graphics/layer_state.cpp).
tmux_state &tmux_part();

} // namespace graphics

// tmux's word on its pane: whether the pane that TMUX and TMUX_PANE name
// is this program's terminal (the multiplexer verdict, detect/multiplexer.h,
// takes it as one of its signs).
#pragma once

#include "graphics/detect/multiplexer.h"

namespace graphics {

// tmux's word on the pane of TMUX_PANE: whether its tty (#{pane_tty}) is
// this program's standard output. Asked once per run.
tmux_pane_check check_tmux_pane();

// What check_tmux_pane keeps for the run, a member of the tmux part's
// state (tmux/tmux_state.h). Main thread only.
struct pane_presence {
    bool checked = false;                           // tmux was asked
    tmux_pane_check answer = tmux_pane_check::none; // ... and answered this
};
pane_presence &presence_part(); // graphics/layer_state.cpp

// True when the tmux server of the TMUX value `tmux` (its socket's path is
// the first comma-separated field) is not there: the socket is missing or
// refuses connections. A server that runs, however slow, and a socket that
// cannot be tried (a path too long) do not count. One connect() that does
// not wait.
bool tmux_server_gone(const char *tmux);

// True when the program runs in the tmux pane that TMUX_PANE names.
bool inside_tmux();

} // namespace graphics

// The tmux pane this program was started in, as TMUX and TMUX_PANE name it,
// and tmux's word on whether it is this program's terminal (one of the
// multiplexer verdict's signs, detect/multiplexer.h).
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "graphics/detect/multiplexer.h"

namespace graphics {

// TMUX_PANE ("%3"), read once, when both TMUX and TMUX_PANE are set and not
// empty; "" otherwise.
const std::string &tmux_pane_id();

// tmux's word, asked once per run: whether that pane's tty (#{pane_tty}) is
// this program's standard output.
tmux_pane_check check_tmux_pane();

// True when the program runs in the pane that TMUX_PANE names.
bool inside_tmux();

// True when the server of the TMUX value `tmux` (its socket's path is the
// first comma-separated field) is not there: no socket, or it refuses. A
// server that runs, however slow, and a socket path too long do not count.
bool tmux_server_gone(const char *tmux);

// What the pane's functions keep for the run (a part of tmux_state.h's).
struct tmux_pane_facts {
    std::once_flag read;                   // the environment was read (any thread)
    std::string id;                        // TMUX_PANE then, "" without TMUX or TMUX_PANE
    std::optional<tmux_pane_check> answer; // tmux's word, once asked (main thread)
};
tmux_pane_facts &pane_facts_part();

} // namespace graphics

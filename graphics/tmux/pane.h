// The tmux pane this program was started in (TMUX and TMUX_PANE), and tmux's
// word on whether it is this program's terminal (detect/multiplexer.h).
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "graphics/detect/multiplexer.h"

namespace graphics {

// TMUX_PANE ("%3"), read once, when TMUX and TMUX_PANE are both set; else "".
const std::string &tmux_pane_id();

// tmux's word, asked once: whether that pane's tty is the standard output.
tmux_pane_check check_tmux_pane();

// True when the program runs in the pane that TMUX_PANE names.
bool inside_tmux();

// What the pane's functions keep for the run (tmux_state.h).
struct tmux_pane_facts {
    std::once_flag read;                   // the environment was read (any thread)
    std::string id;                        // TMUX_PANE then, "" without TMUX or TMUX_PANE
    std::optional<tmux_pane_check> answer; // tmux's word, once asked (main thread)
};
tmux_pane_facts &pane_facts_part();

} // namespace graphics

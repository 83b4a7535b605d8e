// The pane named by the environment (tmux/pane.cpp), and tmux's word on it
// (tmux/presence.cpp). The id is read once, from any thread; the check is
// made by the main thread only.
#pragma once

#include <mutex>
#include <string>

namespace graphics {

struct tmux_pane_facts {
    std::once_flag read; // the environment was read
    std::string id;      // TMUX_PANE then, "" without TMUX or TMUX_PANE
    // check_tmux_pane's answer (a tmux_pane_check), -1 until it is asked.
    int checked = -1;
};

// The pane's facts of this run (a part of the tmux part's state).
tmux_pane_facts &pane_facts_part();

} // namespace graphics

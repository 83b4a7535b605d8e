// The pane named by the environment (tmux/pane.cpp). The id is read once,
// from any thread.
#pragma once

#include <mutex>
#include <string>

namespace graphics {

struct tmux_pane_facts {
    std::once_flag read; // the environment was read
    std::string id;      // TMUX_PANE then, "" without TMUX or TMUX_PANE
};

// The pane's facts of this run (a part of the tmux part's state).
tmux_pane_facts &pane_facts_part();

} // namespace graphics

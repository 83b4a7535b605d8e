// The tmux pane this program was started in, as the environment names it.
#pragma once

#include <string>

namespace graphics {

// TMUX_PANE ("%3"), read once, when both TMUX and TMUX_PANE are set and not
// empty; "" otherwise. Whether the pane is really this program's terminal
// is tmux's to say (check_tmux_pane).
const std::string &tmux_pane_id();

} // namespace graphics

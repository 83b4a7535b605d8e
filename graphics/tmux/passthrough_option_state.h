// What this program keeps of the pane's allow-passthrough option
// (tmux/passthrough_option.cpp). Main thread only.
#pragma once

#include <string>

#include "graphics/tmux/guardian.h"

namespace graphics {

// The option as this program found it.
struct tmux_passthrough_state {
    bool inside = false;   // the program runs in the pane of $TMUX_PANE (inside_tmux())
    bool readable = false; // tmux knows the option (3.3 and later)
    std::string own;       // the pane's own value, "" when it inherits
    std::string effective; // the value in force: "on", "off" or "all"
    bool changed = false;  // turned on here, the guardian holds the way back
};

// What is kept between the option's enabling and its restoring: the option
// as found by the last enabling, and that enabling's guardian.
struct passthrough_keeping {
    tmux_passthrough_state found;
    guardian_link guardian;
};

// The keeping of this run (a part of the tmux part's state).
passthrough_keeping &passthrough_keeping_part();

} // namespace graphics

// Which queries the detection sends a terminal that is not a tmux pane
// (detect/queries.cpp): the one place that decides what it is asked.
#pragma once

#include <cstdint>

#include "graphics/detect/replies.h"

namespace graphics {

// What the plan is made from.
struct query_context {
    const char *term = "";    // TERM
    bool multiplexer = false; // a multiplexer may be between (detect/multiplexer.h), so
                              // that no APC string may go out plainly
    bool size_known = false;  // TIOCGWINSZ gave a plausible pixel size
    int16_t forced = 0;       // the driver GRAPHICS_DRIVER chose, 0 for none
};

// The queries for a terminal (DA1 always goes too). Nothing that could
// change a terminal's state is sent plainly: not the kitty query to the
// Linux console (it prints APC strings as text) nor to a multiplexer (tmux
// takes an APC string as the pane's title), not the sixel limit's query to
// st (it scrolls the screen for it).
query_set plan_queries(const query_context &context);

} // namespace graphics

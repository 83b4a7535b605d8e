// What detection inside tmux keeps for the run (tmux/outer_detect.cpp), a
// member of the tmux part's state (tmux/tmux_state.h). Main thread only.
#pragma once

#include <string>
#include <vector>

#include "graphics/detect/replies.h"
#include "graphics/tmux/passthrough_option_state.h"

namespace graphics {

// What the last detection in the pane sent and found (for diagnostics).
struct tmux_detection_record {
    bool passthrough = false;      // passthrough was allowed for the asking
    const char *outer = "";        // where the outer terminal's facts came from
    tmux_passthrough_state option; // the pane's option as found
    std::string sent;              // every write of queries, one after the other
};

struct outer_detection {
    tmux_detection_record record; // the last detection, for termprobe
    // The rounds of the write in progress (number `asking`) as they
    // complete; late rounds of an earlier write are not this one's.
    unsigned asking = 0;
    std::vector<reply_round> rounds;
    // What the outer terminal told in this run, and the pane's size then:
    // asked again at another size (xterm's sixel limit is its window's size
    // at the asking: kept, it would cut the screen of a larger one).
    terminal_replies learned;
    bool outer_learned = false;
    int learned_cols = 0, learned_rows = 0;
};

// The detection of this run (a part of the tmux part's state).
outer_detection &outer_detect_part();

} // namespace graphics

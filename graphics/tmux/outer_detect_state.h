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
    // The rounds of the write in progress (tmux's own, then the outer
    // terminal's), taken as they complete. Rounds of an earlier write that
    // come late are not this one's.
    unsigned asking = 0;
    std::vector<reply_round> rounds;
    // What the outer terminal told through passthrough in this run, kept:
    // it is asked once, not at every opening of the graphics screen, unless
    // the pane has another size since (xterm's sixel limit is the size of
    // its window when asked: kept, it would cut the screen of a larger one).
    terminal_replies learned;
    bool outer_learned = false;
    int learned_cols = 0, learned_rows = 0; // the pane's size when it told
};

// The detection of this run (a part of the tmux part's state).
outer_detection &outer_detect_part();

} // namespace graphics

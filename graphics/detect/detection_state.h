// What the detection part of the graphics layer keeps for the run: one
// struct, a member of the layer's state (graphics/layer_state.h), touched
// only by the files of graphics/detect/. Main thread only: replies are read,
// and queries written, by the main thread (the console's input).
#pragma once

#include "graphics/detect/replies.h"
#include "graphics/detect/reply_router.h"

namespace graphics {

// What this run has learned about the terminal (detect/detect.cpp).
struct terminal_memory {
    bool silent = false;       // a detection got no reply at all: the short deadline
    bool version_tmux = false; // an XTVERSION reply named tmux
    reply_round latest;        // the latest answer to each query asked
};

// The detection part's state.
struct detection_state {
    terminal_memory memory; // what the terminal told in this run
    reply_routing routing;  // the open rounds of replies and their counts (reply_router.h)
};

// The detection part of the layer's one state (graphics/layer_state.cpp).
detection_state &detection_part();

} // namespace graphics

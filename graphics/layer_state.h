// The graphics layer's state, all of it in one value: each part's own
// struct, defined in the part's folder, so that a reader sees which files
// may touch which state. The parts reach theirs through their accessor
// (session_part, detection_part, tmux_part); a background thread gets its
// piece as its context when it starts. What a signal handler reads is not
// here: it stays in lock-free atomics beside the handler
// (the stop hooks in tmux/guardian.cpp).
#pragma once

#include "graphics/detect/detection_state.h"
#include "graphics/graphics_session.h"
#include "graphics/tmux/tmux_state.h"

namespace graphics {

// The parts in the order they go at the end of the run, last first: the
// core's showing thread is stopped before the tmux view it reads goes, and
// the tmux watch (the last of its part) before the rest of tmux's state.
struct graphics_layer {
    tmux_state tmux;           // tmux: running it, the pane, its option, its watch
    detection_state detection; // detection: what the terminal told, the open rounds
    graphics_session session;  // the core: the open screen, the frame, the showing
};

} // namespace graphics

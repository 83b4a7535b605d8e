// The pane's allow-passthrough option across a stop of the program
// (Ctrl+Z): put back as found while it is stopped, on again when it
// continues, both done by the guardian (a stop by SIGSTOP cannot be seen).
#pragma once

#include <atomic>

#include "graphics/tmux/guardian.h"

namespace graphics {

// The guardian's pipes as the stop and continuation handlers see them (-1:
// no option to keep across a stop). Lock-free atomics, which a handler may
// read; set by the main thread only. The handlers take no context: the one
// instance is in tmux/passthrough_stop.cpp.
struct passthrough_stop_state {
    std::atomic<int> to_guardian{-1};
    std::atomic<int> from_guardian{-1};
};

// From now on a stop puts the option back through `guardian` and a
// continuation turns it on again.
void passthrough_stop_follow(const guardian_link &guardian);

// No more: the option is being put back for good.
void passthrough_stop_leave();

} // namespace graphics

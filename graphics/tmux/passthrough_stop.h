// The pane's allow-passthrough option across a stop of the program
// (Ctrl+Z): put back as found by the guardian while the program is stopped,
// and on again when it continues (a stop by SIGSTOP cannot be seen).
#pragma once

#include <atomic>

#include "graphics/tmux/guardian.h"

namespace graphics {

// The guardian's pipes as the stop and continuation handlers read them (-1:
// nothing to do at a stop): lock-free atomics, set by the main thread. The
// handlers take no context; the one instance is in passthrough_stop.cpp.
struct passthrough_stop_state {
    std::atomic<int> to_guardian{-1};
    std::atomic<int> from_guardian{-1};
};

// From now on a stop puts the option back through `guardian`, and a
// continuation turns it on again; until passthrough_stop_leave.
void passthrough_stop_follow(const guardian_link &guardian);
void passthrough_stop_leave();

} // namespace graphics

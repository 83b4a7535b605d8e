// The pane's view shared by the tmux watch (which writes it) and the
// showing (which reads it, from the main thread or the showing thread):
// tmux/pane_view.cpp.
#pragma once

#include <mutex>

#include "graphics/tmux/pane_view.h"

namespace graphics {

struct published_view {
    std::mutex lock;
    bool set = false;    // under lock: a view was published since the start
    tmux_pane_view view; // under lock
};

// The view of this run (a part of the tmux part's state).
published_view &published_view_part();

} // namespace graphics

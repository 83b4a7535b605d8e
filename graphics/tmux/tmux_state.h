// What the tmux part of the graphics layer keeps for the run, a member of the
// layer's state (graphics/layer_state.h). Each piece's state is declared
// beside its code and reached through the accessor its header declares.
#pragma once

#include "graphics/tmux/command.h"
#include "graphics/tmux/outer_detect.h"
#include "graphics/tmux/pane.h"
#include "graphics/tmux/pane_view.h"
#include "graphics/tmux/passthrough_option.h"
#include "graphics/tmux/watch.h"

namespace graphics {

// The watch comes last: it is stopped (its thread joined) before what its
// thread uses goes.
struct tmux_state {
    tmux_runner runner;          // the tmux found and whether it answers lately
    tmux_pane_facts pane;        // the pane of TMUX_PANE, and whether it is ours
    outer_detection outer;       // detection through the pane
    published_view published;    // the pane's latest view
    passthrough_keeping keeping; // the pane's option and its guardian
    watch_state watch;           // the watch of the pane while the screen is open
};

// In the layer's one state (graphics/layer_state.cpp).
tmux_state &tmux_part();

} // namespace graphics

// What the tmux part of the graphics layer keeps for the run: one struct,
// a member of the layer's state (graphics/layer_state.h), touched only by
// the files of graphics/tmux/. Each piece's state is declared beside its
// code, saying which thread may touch it, and reached through the accessor
// its header declares (tmux_state.cpp).
#pragma once

#include "graphics/tmux/command.h"
#include "graphics/tmux/outer_detect.h"
#include "graphics/tmux/pane.h"
#include "graphics/tmux/pane_view.h"
#include "graphics/tmux/passthrough_option.h"
#include "graphics/tmux/watch.h"

namespace graphics {

// The tmux part's state. The watch comes last: at the end of the run it is
// stopped (its thread joined) before what its thread uses goes.
struct tmux_state {
    tmux_runner runner;          // the tmux found and whether it answers lately
    tmux_pane_facts pane;        // the pane of TMUX_PANE, and whether it is ours
    outer_detection outer;       // detection through the pane
    published_view published;    // the pane's latest view
    passthrough_keeping keeping; // the pane's option and its guardian
    watch_state watch;           // the watch of the pane while the screen is open
};

// The tmux part of the layer's one state (graphics/layer_state.cpp).
tmux_state &tmux_part();

} // namespace graphics

// The graphics layer's one state, and each part's way to its own.
#include "graphics/layer_state.h"

namespace graphics {

namespace {

// The whole layer's state. Which thread may touch what is said at each
// part's struct.
graphics_layer layer;

} // namespace

graphics_session &session_part() {
    return layer.session;
}

detection_state &detection_part() {
    return layer.detection;
}

tmux_state &tmux_part() {
    return layer.tmux;
}

} // namespace graphics

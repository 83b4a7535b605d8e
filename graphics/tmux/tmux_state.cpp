/*
 * Hands out references into the one tmux_state behind tmux_part(), not copies, so what one caller
 * changes through an accessor the next caller sees.
 */
#include "graphics/tmux/tmux_state.h"

namespace graphics {

tmux_runner &tmux_runner_part() {
    return tmux_part().runner;
}

tmux_pane_facts &pane_facts_part() {
    return tmux_part().pane;
}

outer_detection &outer_detect_part() {
    return tmux_part().outer;
}

passthrough_keeping &passthrough_keeping_part() {
    return tmux_part().keeping;
}

published_view &published_view_part() {
    return tmux_part().published;
}

watch_state &watch_part() {
    return tmux_part().watch;
}

} // namespace graphics

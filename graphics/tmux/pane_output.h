// A tmux pane as the way out (screen_output.h). A wrapped image lands where
// tmux's last drawing left the outer cursor, and a cursor move sent to tmux
// moves only tmux's own: so each image carries its place in the outer
// terminal inside the passthrough, between a save and a restore of the outer
// cursor. Text goes to tmux plainly.
#pragma once

#include "graphics/screen_output.h"

namespace graphics {

const screen_output &tmux_pane_output();

// The most bytes of an image string whose wrapped string, placement
// included, stays within `max` (tmux_passthrough_max).
std::size_t tmux_image_room(std::size_t max);

} // namespace graphics

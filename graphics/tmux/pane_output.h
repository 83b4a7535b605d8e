// A tmux pane as the way out (screen_output.h). tmux does not interpret what
// it passes through: a wrapped image lands wherever tmux's last drawing left
// the outer terminal's cursor, and a cursor move sent to tmux moves only
// tmux's own. So each image carries its place in the outer terminal's cells
// inside the passthrough, between a save and a restore of the outer cursor
// (tmux's idea of it stays true); text goes to tmux plainly.
#pragma once

#include "graphics/screen_output.h"

namespace graphics {

const screen_output &tmux_pane_output();

// The most bytes one image string may have so that its wrapped string,
// placement included, stays within `max` (tmux_passthrough_max).
std::size_t tmux_image_room(std::size_t max);

} // namespace graphics

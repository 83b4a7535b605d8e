// A tmux pane as the way out (screen_output.h). tmux does not interpret
// what it passes through: a wrapped image lands at the outer terminal's
// cursor, wherever tmux's last drawing left it, and a cursor move sent to
// tmux moves only tmux's own cursor. So each image carries its own position
// in the outer terminal's coordinates (the pane's origin there added),
// inside the passthrough, between a save and a restore of the outer cursor
// (tmux's idea of it stays true); a run of strings (a kitty image's chunks)
// is wrapped string by string, the placement with the first, the restore in
// a wrapper of its own after the last. Text (a text driver's cells, kitty's
// placeholder cells) goes to tmux plainly.
//
// Besides the bytes: the picture is held while tmux does not show the pane
// and fitted to the pane when it became smaller than the frame (not kitty's
// placeholders, which tmux keeps as cells); the pane is watched while the
// screen is open (tmux/watch.h); after a clear the showing waits for tmux's
// redraw of the pane; at the end the pane's allow-passthrough option is put
// back (tmux/passthrough_option.h).
#pragma once

#include <cstddef>

#include "graphics/screen_output.h"
#include "graphics/tmux/passthrough.h"

namespace graphics {

const screen_output &tmux_pane_output();

// The most bytes one image string may have so that its wrapped string,
// placement included, stays within `max`.
std::size_t tmux_image_room(std::size_t max = tmux_passthrough_max);

} // namespace graphics

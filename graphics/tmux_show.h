// The bytes that show the frame through tmux's passthrough on the terminal
// around tmux. The cursor moves go to tmux itself (it places the outer
// terminal's cursor at the pane's), the images go through wrapped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "graphics/frame.h"
#include "graphics/tmux_passthrough.h"

namespace graphics {

// Frame rows `top` to `bottom` as sixel images placed at the text rows
// (`cell_height` pixel rows each) that hold them, `top` being the first
// pixel row of a text row. One image while its wrapped string stays within
// `max` bytes, else split at text rows into pieces that do, each placed at
// its own row.
std::string tmux_sixel_bytes(const frame &f, int top, int bottom, int cell_height,
                             std::size_t max = tmux_passthrough_max);

// The whole frame as kitty image `id` at the pane's top left, each chunk
// wrapped on its own.
std::string tmux_kitty_bytes(const frame &f, uint32_t id);

// The whole frame as kitty image `id` placed virtually over cols x rows
// cells (Unicode placeholders), each chunk wrapped on its own; the
// placeholder cells themselves go to tmux as text.
std::string tmux_kitty_virtual_bytes(const frame &f, uint32_t id, int cols, int rows);

} // namespace graphics

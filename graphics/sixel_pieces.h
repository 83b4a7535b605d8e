// A sixel image of frame rows as one or more pieces placed at text rows:
// one image while it stays within the room the way out gives an image
// string (screen_output.h), else split at text rows into pieces that do.
#pragma once

#include <cstddef>
#include <vector>

#include "graphics/frame.h"
#include "graphics/screen_output.h"

namespace graphics {

// Frame rows `top` to `bottom` as sixel images placed at the text rows
// (`cell_height` pixel rows each) that hold them, `top` being the first
// pixel row of a text row. A piece larger than `room` is split in two at a
// text row until it fits or holds one text row.
std::vector<image_piece> sixel_pieces(const frame &f, int top, int bottom, int cell_height,
                                      std::size_t room);

} // namespace graphics

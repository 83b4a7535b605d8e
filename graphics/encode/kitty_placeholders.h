// Kitty's Unicode placeholders (kitty 0.28 and later): an image placed
// virtually (U=1) over a block of text cells, each cell the character
// U+10EEEE with combining marks that number its row and column and with the
// image's id as its foreground colour. tmux keeps such cells as text, so it
// moves and redraws the image with the pane.
#pragma once

#include <cstdint>
#include <string>

namespace graphics {

// The image shown through placeholders: its id must fit a 256-colour index,
// which tmux passes on unchanged (a 24-bit colour it may round).
constexpr uint8_t kitty_placeholder_image_id = 73;

// The combining marks that number rows and columns: mark i is number i.
// The protocol's list has more; these are the first ones.
constexpr int kitty_placeholder_numbers = 260;
extern const uint32_t kitty_placeholder_marks[kitty_placeholder_numbers];

// The cells of a virtual placement of image `id` (1 to 255: it is given as a
// 256-colour index) over cols x rows cells from the top left: each row
// starts with a cell that carries its row and column 0, the cells after it
// follow on by the protocol's rule (same row, next column). The colour is
// reset afterwards. rows at most kitty_placeholder_numbers.
std::string kitty_placeholder_cells(uint8_t id, int cols, int rows);

} // namespace graphics

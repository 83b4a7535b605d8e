// Kitty's Unicode placeholders (kitty 0.28 and later): an image placed
// virtually (U=1) over a block of text cells, each cell the character
// U+10EEEE with combining marks that number its row and column and with the
// image's id as its foreground colour. tmux keeps such cells as text, so it
// moves and redraws the image with the pane.
#pragma once

#include <cstdint>
#include <string>

namespace graphics {

// This run's kitty image ids. Two runs that show kitty images on one
// terminal (two panes of one tmux window) must not share an id: the second
// image would replace the first, and the one's deletion would wipe the
// other's. Both follow from the process id, which no other running process
// has.
//
// The image placed directly: the process id itself (at most 2^22 on Linux,
// within kitty's 32-bit ids).
uint32_t kitty_image_id_of(long pid);
// The image shown through placeholders: its low byte is the cells'
// 256-colour index, 1 to 255 (tmux passes such a colour on unchanged, a
// 24-bit one it may round); its high byte is the third mark of each row's
// first cell. Runs whose process ids differ by less than 255 * 256 get
// different ids.
uint32_t kitty_placeholder_id_of(long pid);
// The ids of this process.
uint32_t kitty_image_id();
uint32_t kitty_placeholder_image_id();

// The combining marks that number rows and columns: mark i is number i.
// The protocol's list has more; these are the first ones.
constexpr int kitty_placeholder_numbers = 260;
extern const uint32_t kitty_placeholder_marks[kitty_placeholder_numbers];

// The cells of a virtual placement of image `id` (a kitty_placeholder_id_of:
// its low byte a 256-colour index, 1 to 255, and its high byte) over cols x
// rows cells from the top left: each row starts with a cell that carries its
// row, column 0 and the id's high byte, the cells after it follow on by the
// protocol's rule (same row and high byte, next column). The colour is reset
// afterwards. rows at most kitty_placeholder_numbers.
std::string kitty_placeholder_cells(uint32_t id, int cols, int rows);

} // namespace graphics

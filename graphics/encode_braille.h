// Braille text cells: one cell shows 2 x 4 pixels as the dots of a braille
// character (U+2800 + mask), a blank cell as a space.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/frame.h"

namespace graphics {

// The dot bit of pixel (x % 2, y % 4) in its cell.
uint8_t braille_bit(int x, int y);

// The dot mask of text cell (col, row): pixels (2col..2col+1, 4row..4row+3).
uint8_t braille_mask(const frame &f, int col, int row);

// UTF-8 bytes of the cell: a space for an empty mask, else U+2800 + mask.
void braille_write_cell(std::string &out, uint8_t mask);

// The bytes that update text rows row_first to row_last of a screen of
// (width / 2) x (height / 4) cells from `shown` (the masks on the screen,
// updated) to the frame.
std::string encode_braille(const frame &f, std::vector<uint8_t> &shown, int row_first,
                           int row_last);

} // namespace graphics

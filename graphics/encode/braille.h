// Braille text cells: one cell shows 2 x 4 pixels as the dots of a braille
// character (U+2800 + mask), a blank cell as a space.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/frame.h"

namespace graphics {

// The dot mask of text cell (col, row): pixels (2col..2col+1, 4row..4row+3).
uint8_t braille_mask(const frame &f, int col, int row);

// UTF-8 bytes of the cell: a space for an empty mask, else U+2800 + mask.
void braille_write_cell(std::string &out, uint8_t mask);

// The text cells that show a frame: every pixel has its cell, also where
// the width or height is not a whole number of cells (the last cells are
// then partly outside the frame, e.g. 32767 rows are 8192 text rows).
int braille_columns(const frame &f);
int braille_rows(const frame &f);

// The bytes that update text rows row_first to row_last (clipped to the
// cells of the frame) of a screen of braille_columns x braille_rows cells
// from `shown` (the masks on the screen, that many, updated) to the frame.
std::string encode_braille(const frame &f, std::vector<uint8_t> &shown, int row_first,
                           int row_last);

} // namespace graphics

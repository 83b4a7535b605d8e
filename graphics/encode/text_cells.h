// A text-cell picture of the frame and the bytes that bring the terminal's
// cells from what was shown to what is now there, cell by cell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace graphics {

// Writes the bytes of one cell value.
using cell_writer = void (*)(std::string &out, uint8_t value);

// For text rows row_first to row_last of a cols-wide grid: every cell whose
// value in `now` differs from `shown` is written, with a cursor move
// (ESC [ row ; col H, 1-based) only where the previous write did not leave
// the cursor there. `shown` is updated to `now` for the cells written.
void append_changed_cells(std::string &out, const std::vector<uint8_t> &now,
                          std::vector<uint8_t> &shown, int cols, int row_first, int row_last,
                          cell_writer write_cell);

// Every cell of a cols x rows text screen written blank (a space in the
// current colours), row by row. A terminal that clears its screen in its own
// background colour, not the current one (GNU screen, which has no
// "background colour erase"), shows the cleared screen black only after this.
void append_blank_cells(std::string &out, int cols, int rows);

} // namespace graphics

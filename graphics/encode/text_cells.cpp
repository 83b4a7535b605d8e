/*
 * Brings a terminal's text grid up to date by comparing two arrays of cell values held row by row,
 * and can also blank a whole screen. The caller's writer turns a value into bytes.
 */
#include "graphics/encode/text_cells.h"
#include "services/terminal_sequences.h"

namespace graphics {

void append_changed_cells(std::string &out, const std::vector<uint8_t> &now,
                          std::vector<uint8_t> &shown, int cols, int row_first, int row_last,
                          cell_writer write_cell) {
    for (int row = row_first; row <= row_last; ++row) {
        // No column matches -1, so the first changed cell of each row gets a cursor move. With
        // columns 3, 4 and 7 changed, moves precede 3 and 7.
        int cursor_col = -1; // column the cursor is in after the last write
        for (int col = 0; col < cols; ++col) {
            const std::size_t i = static_cast<std::size_t>(row) * cols + col;
            if (now[i] == shown[i]) continue;
            if (cursor_col != col) {
                out += services::seq::cursor_position(row + 1, col + 1);
            }
            write_cell(out, now[i]);
            shown[i] = now[i];
            cursor_col = col + 1;
        }
    }
}

void append_blank_cells(std::string &out, int cols, int rows) {
    for (int row = 0; row < rows; ++row) {
        out += services::seq::cursor_position(row + 1, 1);
        out.append(static_cast<std::size_t>(cols), ' ');
    }
}

} // namespace graphics

/*
 * Packs blocks of 2 x 4 pixels into one-byte dot masks, then hands them on with the masks in
 * `shown`, so that only cells that differ are written.
 */
#include "graphics/encode/braille.h"

#include "graphics/encode/text_cells.h"
#include "graphics/encode/utf8.h"

namespace graphics {

namespace {

// The dot bit of pixel (x % 2, y % 4) in its cell.
uint8_t braille_bit(int x, int y) {
    static const uint8_t bits[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
    // Pixel (3, 5) takes bits[1][1], 0x10.
    return bits[y % 4][x % 2];
}

} // namespace

uint8_t braille_mask(const frame &f, int col, int row) {
    uint8_t mask = 0;
    for (int dy = 0; dy < 4; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
            const int x = 2 * col + dx;
            const int y = 4 * row + dy;
            if (frame_pixel(f, x, y)) mask |= braille_bit(x, y);
        }
    return mask;
}

void braille_write_cell(std::string &out, uint8_t mask) {
    // A blank cell goes out as a one-byte space, not the three-byte U+2800.
    if (mask == 0) {
        out += ' ';
        return;
    }
    append_utf8(out, 0x2800u + mask); // the braille block: one dot a bit
}

// Rounded up so that edge pixels get a cell: 5 pixels wide gives 3 columns.
int braille_columns(const frame &f) {
    return (f.width + 1) / 2;
}

int braille_rows(const frame &f) {
    return (f.height + 3) / 4;
}

std::string encode_braille(const frame &f, std::vector<uint8_t> &shown, int row_first,
                           int row_last) {
    const int cols = braille_columns(f);
    const int rows = braille_rows(f);
    if (row_first < 0) row_first = 0;
    if (row_last > rows - 1) row_last = rows - 1;
    // Rows outside the range stay 0 whatever the frame holds, so the comparison below must keep to
    // the same range.
    std::vector<uint8_t> now(static_cast<std::size_t>(cols) * rows, 0);
    for (int row = row_first; row <= row_last; ++row)
        for (int col = 0; col < cols; ++col)
            now[static_cast<std::size_t>(row) * cols + col] = braille_mask(f, col, row);
    std::string out;
    append_changed_cells(out, now, shown, cols, row_first, row_last, braille_write_cell);
    return out;
}

} // namespace graphics

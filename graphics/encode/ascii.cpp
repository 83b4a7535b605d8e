/*
 * Hands the frame's pixels on as cells unconverted, since one pixel is one cell.
 */
#include "graphics/encode/ascii.h"

#include "graphics/encode/text_cells.h"

namespace graphics {

namespace {

void ascii_write_cell(std::string &out, uint8_t on) {
    out += on ? '#' : ' ';
}

} // namespace

std::string encode_ascii(const frame &f, std::vector<uint8_t> &shown, int row_first, int row_last) {
    // -1 and -1 (no row changed) become 0 to -1, an empty range.
    if (row_first < 0) row_first = 0;
    if (row_last > f.height - 1) row_last = f.height - 1;
    std::string out;
    append_changed_cells(out, f.pixels, shown, f.width, row_first, row_last, ascii_write_cell);
    return out;
}

} // namespace graphics

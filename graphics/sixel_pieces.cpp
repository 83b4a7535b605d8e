#include "graphics/sixel_pieces.h"

#include <algorithm>
#include <string>

#include "graphics/encode_sixel.h"

namespace graphics {

namespace {

// Text rows first_row to last_row (those that hold pixel rows top..bottom).
void append_rows(std::vector<image_piece> &out, const frame &f, int first_row, int last_row,
                 int top, int bottom, int ch, std::size_t room) {
    const int y0 = std::max(first_row * ch, top);
    const int y1 = std::min((last_row + 1) * ch - 1, bottom);
    // The last band may reach into the next text row: the piece below is
    // sent afterwards and paints its own rows again.
    std::string image = encode_sixel(f, y0, y1);
    if (image.size() <= room || first_row == last_row) {
        out.push_back({std::move(image), image_place::text_row, first_row, false});
        return;
    }
    const int middle = first_row + (last_row - first_row) / 2;
    append_rows(out, f, first_row, middle, top, bottom, ch, room);
    append_rows(out, f, middle + 1, last_row, top, bottom, ch, room);
}

} // namespace

std::vector<image_piece> sixel_pieces(const frame &f, int top, int bottom, int cell_height,
                                      std::size_t room) {
    const int ch = cell_height > 0 ? cell_height : 1;
    std::vector<image_piece> out;
    append_rows(out, f, top / ch, bottom / ch, top, bottom, ch, room);
    return out;
}

} // namespace graphics

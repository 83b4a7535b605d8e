#include "graphics/tmux_show.h"

#include <algorithm>

#include "graphics/encode_kitty.h"
#include "graphics/encode_sixel.h"

namespace graphics {

namespace {

std::string cursor_to_row(int text_row) {
    return "\x1b[" + std::to_string(text_row + 1) + ";1H";
}

// Text rows first_row to last_row (those that hold pixel rows top..bottom).
void append_sixel_rows(std::string &out, const frame &f, int first_row, int last_row, int top,
                       int bottom, int ch, std::size_t max) {
    const int y0 = std::max(first_row * ch, top);
    const int y1 = std::min((last_row + 1) * ch - 1, bottom);
    // The last band may reach into the next text row: the piece below is
    // sent afterwards and paints its own rows again.
    const std::string image = encode_sixel(f, y0, y1);
    if (image.size() + 5 <= max || first_row == last_row) {
        out += cursor_to_row(first_row);
        out += tmux_wrap(image);
        return;
    }
    const int middle = first_row + (last_row - first_row) / 2;
    append_sixel_rows(out, f, first_row, middle, top, bottom, ch, max);
    append_sixel_rows(out, f, middle + 1, last_row, top, bottom, ch, max);
}

} // namespace

std::string tmux_sixel_bytes(const frame &f, int top, int bottom, int cell_height,
                             std::size_t max) {
    const int ch = cell_height > 0 ? cell_height : 1;
    std::string out;
    append_sixel_rows(out, f, top / ch, bottom / ch, top, bottom, ch, max);
    return out;
}

std::string tmux_kitty_virtual_bytes(const frame &f, uint32_t id, int cols, int rows) {
    const std::string placement = "U=1,c=" + std::to_string(cols) + ",r=" + std::to_string(rows);
    return tmux_wrap_each(encode_kitty(f, id, placement));
}

std::string tmux_kitty_bytes(const frame &f, uint32_t id) {
    return "\x1b[H" + tmux_wrap_each(encode_kitty(f, id));
}

} // namespace graphics

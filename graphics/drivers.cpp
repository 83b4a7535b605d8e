// The driver table and each driver's way of showing the frame: where the
// image goes on the program's screen and which encoder makes its bytes.
#include "graphics/drivers.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "graphics/encode/ascii.h"
#include "graphics/encode/braille.h"
#include "graphics/encode/kitty.h"
#include "graphics/encode/kitty_placeholders.h"
#include "graphics/encode/sixel.h"
#include "graphics/encode/text_cells.h"
#include "graphics/graph_codes.h"
#include "services/terminal_sequences.h"

namespace graphics {

namespace {

// Text rows first_row to last_row (those that hold pixel rows top..bottom).
void append_sixel_rows(std::vector<image_piece> &out, const frame &f, int first_row, int last_row,
                       int top, int bottom, int ch, std::size_t room) {
    const int y0 = std::max(first_row * ch, top);
    const int y1 = std::min((last_row + 1) * ch - 1, bottom);
    std::string image = encode_sixel(f, y0, y1);
    if (image.size() <= room || first_row == last_row) {
        out.push_back({std::move(image), image_place::text_row, first_row, false});
        return;
    }
    const int middle = first_row + (last_row - first_row) / 2;
    append_sixel_rows(out, f, first_row, middle, top, bottom, ch, room);
    append_sixel_rows(out, f, middle + 1, last_row, top, bottom, ch, room);
}

driver_bytes sixel_bytes(const open_screen &screen, const frame &f, shown_state &) {
    int first = 0;
    while (first < f.height && !f.row_changed[first])
        ++first;
    int last = f.height - 1;
    while (last > first && !f.row_changed[last])
        --last;
    // A sixel image is placed at a text cell, and some terminals (mlterm)
    // replace the whole cells an image touches, painting the background
    // where it leaves a cell short: every piece covers whole text rows, from
    // the top of the row holding the first changed pixel row to the bottom
    // of the row holding the last (or the frame's last row). The last band
    // is then partial: the encoder paints only its rows.
    const int ch = screen.cell_height > 0 ? screen.cell_height : 1;
    const int top = first / ch * ch;
    const int bottom = std::min((last / ch + 1) * ch - 1, f.height - 1);
    driver_bytes out;
    out.images = sixel_pieces(f, top, bottom, ch, image_room(*screen.output));
    return out;
}

// A kitty image placed at the cursor, and the text cells it covers (c=, r=):
// the terminal scales it to that many of its own cells, so that a terminal
// whose cells are smaller than those the image was made for (a second tmux
// client on the same pane) still shows it within the pane, not beyond it.
// On the terminal it was made for, an image of whole cells covers exactly
// its own size. A part of a cell counts as a cell, up to the screen's.
std::string kitty_cells_placement(const open_screen &screen, int width, int height) {
    if (screen.cell_width <= 0 || screen.cell_height <= 0) return "C=1";
    const int cols = std::min((width + screen.cell_width - 1) / screen.cell_width, screen.cols);
    const int rows = std::min((height + screen.cell_height - 1) / screen.cell_height, screen.rows);
    if (cols <= 0 || rows <= 0) return "C=1";
    return "C=1,c=" + std::to_string(cols) + ",r=" + std::to_string(rows);
}

driver_bytes kitty_bytes(const open_screen &screen, const frame &f, shown_state &shown) {
    // The whole image again under the same id: it replaces the one shown.
    driver_bytes out;
    if (screen.kitty_placeholders) {
        const std::string placement =
            "U=1,c=" + std::to_string(screen.cols) + ",r=" + std::to_string(screen.rows);
        out.images.push_back({encode_kitty(f, kitty_placeholder_image_id(), placement),
                              image_place::by_keys, 0, true});
        // The cells that show it stay on the screen: tmux keeps them.
        if (!shown.placeholders_written) {
            out.text =
                kitty_placeholder_cells(kitty_placeholder_image_id(), screen.cols, screen.rows);
            shown.placeholders_written = true;
        }
        return out;
    }
    out.images.push_back(
        {encode_kitty(f, kitty_image_id(), kitty_cells_placement(screen, f.width, f.height)),
         image_place::home, 0, true});
    return out;
}

// The text rows that hold changed pixel rows.
void changed_text_rows(const frame &f, int pixels_per_row, int &first, int &last) {
    first = -1;
    last = -1;
    for (int y = 0; y < f.height; ++y)
        if (f.row_changed[y]) {
            if (first < 0) first = y / pixels_per_row;
            last = y / pixels_per_row;
        }
}

// After a clear, every cell of the screen written blank in the current
// colours (white on black), then the cells that differ from blank: a
// terminal without background colour erase (GNU screen) cleared the screen
// in its own colour.
std::string blank_cells_first(shown_state &shown, int cols, int rows) {
    std::string out;
    if (!shown.cells_unpainted) return out;
    append_blank_cells(out, cols, rows);
    std::fill(shown.cells.begin(), shown.cells.end(), 0);
    shown.cells_unpainted = false;
    return out;
}

driver_bytes braille_bytes(const open_screen &, const frame &f, shown_state &shown) {
    int first = 0, last = 0;
    changed_text_rows(f, 4, first, last);
    driver_bytes out;
    out.text = blank_cells_first(shown, braille_columns(f), braille_rows(f));
    out.text += encode_braille(f, shown.cells, first, last);
    return out;
}

driver_bytes ascii_bytes(const open_screen &, const frame &f, shown_state &shown) {
    int first = 0, last = 0;
    changed_text_rows(f, 1, first, last);
    driver_bytes out;
    out.text = blank_cells_first(shown, f.width, f.height);
    out.text += encode_ascii(f, shown.cells, first, last);
    return out;
}

driver_bytes no_bytes(const open_screen &, const frame &, shown_state &) {
    return {};
}

// Every row changed: the next showing sends the whole frame, and (kitty's
// placeholders) the cells that show it, which the clear before took away.
void forget_image(frame &f, shown_state &shown) {
    frame_flag_all_rows(f);
    shown.placeholders_written = false;
}

// The screen was cleared: every cell is sent, the blank ones too.
void forget_cells(frame &f, shown_state &shown) {
    std::fill(shown.cells.begin(), shown.cells.end(), 0);
    shown.cells_unpainted = true;
    frame_flag_all_rows(f);
}

driver_bytes leave_nothing(const open_screen &) {
    return {};
}

driver_bytes end_nothing() {
    return {};
}

driver_bytes leave_kitty(const open_screen &screen) {
    driver_bytes out;
    out.images.push_back(
        {kitty_delete(screen.kitty_placeholders ? kitty_placeholder_image_id() : kitty_image_id()),
         image_place::by_keys, 0, false});
    return out;
}

driver_bytes kitty_cut_off_end() {
    driver_bytes out;
    out.images.push_back({services::seq::kitty_transfer_end, image_place::by_keys, 0, false});
    return out;
}

const driver_row table[] = {
    {driver_kitty, "KITTY", 0, 0, 0, kitty_bytes, forget_image, leave_kitty, kitty_cut_off_end,
     true},
    {driver_sixel, "SIXEL", 0, 0, 1, sixel_bytes, forget_image, leave_nothing, end_nothing, true},
    {driver_braille, "BRAILLE", 2, 4, 0, braille_bytes, forget_cells, leave_nothing, end_nothing,
     true},
    {driver_ascii, "ASCII", 1, 1, 0, ascii_bytes, forget_cells, leave_nothing, end_nothing, true},
    {driver_offscreen, "OFFSCREEN", 0, 0, 0, no_bytes, forget_image, leave_nothing, end_nothing,
     false},
};

} // namespace

std::vector<image_piece> sixel_pieces(const frame &f, int top, int bottom, int cell_height,
                                      std::size_t room) {
    const int ch = cell_height > 0 ? cell_height : 1;
    std::vector<image_piece> out;
    append_sixel_rows(out, f, top / ch, bottom / ch, top, bottom, ch, room);
    return out;
}

const driver_row *find_driver(int16_t id) {
    for (const driver_row &row : table)
        if (row.id == id) return &row;
    return nullptr;
}

const driver_row *find_driver_by_name(std::string_view name) {
    for (const driver_row &row : table) {
        if (!row.terminal) continue;
        const std::string_view n = row.name;
        if (n.size() == name.size() &&
            std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
                return a == std::toupper(static_cast<unsigned char>(b));
            }))
            return &row;
    }
    return nullptr;
}

std::string driver_names() {
    std::string names;
    for (const driver_row &row : table) {
        if (!row.terminal) continue;
        if (!names.empty()) names += ", ";
        for (const char *p = row.name; *p != '\0'; ++p)
            names += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    }
    return names;
}

} // namespace graphics

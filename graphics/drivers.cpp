// The driver table and each driver's way of showing the frame: where the
// image goes, which encoder makes its bytes, and how it is written.
#include "graphics/drivers.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "graphics/encode_ascii.h"
#include "graphics/encode_braille.h"
#include "graphics/encode_kitty.h"
#include "graphics/encode_sixel.h"
#include "graphics/graph_codes.h"
#include "graphics/graph_state.h"
#include "graphics/kitty_placeholders.h"
#include "graphics/text_cells.h"
#include "graphics/tmux_passthrough.h"
#include "graphics/tmux_show.h"
#include "services/console.h"
#include "services/terminal.h"
#include "services/terminal_sequences.h"

namespace graphics {

namespace {

std::string sixel_bytes(const frame &f) {
    int first = 0;
    while (first < f.height && !f.row_changed[first])
        ++first;
    int last = f.height - 1;
    while (last > first && !f.row_changed[last])
        --last;
    // A sixel image is placed at a text cell: start at the top of the text
    // row holding the first changed pixel row, and end on a whole band (or
    // the frame's last row) so that no band paints black over rows below.
    const int ch = state.cell_height > 0 ? state.cell_height : 1;
    const int text_row = first / ch;
    const int top = text_row * ch;
    const int bands = (last - top) / services::seq::sixel_band + 1;
    const int bottom = std::min(top + bands * services::seq::sixel_band - 1, f.height - 1);
    // Inside tmux: wrapped for passthrough (cut off, tmux drops the wrapped
    // string whole: CAN ends it).
    if (state.through_tmux)
        return tmux_sixel_bytes(f, top, bottom, ch, {state.outer_row, state.outer_col});
    return "\x1b[" + std::to_string(text_row + 1) + ";1H" + encode_sixel(f, top, bottom);
}

std::string kitty_bytes(const frame &f) {
    // The whole image again under the same id: it replaces the one shown.
    if (state.through_tmux && state.kitty_placeholders) {
        std::string bytes =
            tmux_kitty_virtual_bytes(f, kitty_placeholder_image_id, state.cols, state.rows);
        // The cells that show it stay on the screen: tmux keeps them.
        if (!state.placeholders_written) {
            bytes += kitty_placeholder_cells(kitty_placeholder_image_id, state.cols, state.rows);
            state.placeholders_written = true;
        }
        return bytes;
    }
    if (state.through_tmux)
        return tmux_kitty_bytes(f, services::seq::kitty_image_id,
                                {state.outer_row, state.outer_col});
    return services::seq::cursor_home + encode_kitty(f, services::seq::kitty_image_id);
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
std::string blank_cells_first(int cols, int rows) {
    std::string out;
    if (!state.cells_unpainted) return out;
    append_blank_cells(out, cols, rows);
    std::fill(state.shown.begin(), state.shown.end(), 0);
    state.cells_unpainted = false;
    return out;
}

std::string braille_bytes(const frame &f) {
    int first = 0, last = 0;
    changed_text_rows(f, 4, first, last);
    std::string out = blank_cells_first(braille_columns(f), braille_rows(f));
    return out + encode_braille(f, state.shown, first, last);
}

std::string ascii_bytes(const frame &f) {
    int first = 0, last = 0;
    changed_text_rows(f, 1, first, last);
    std::string out = blank_cells_first(f.width, f.height);
    return out + encode_ascii(f, state.shown, first, last);
}

std::string no_bytes(const frame &) {
    return {};
}

// Every row changed: the next showing sends the whole frame, and (kitty's
// placeholders) the cells that show it, which the clear before took away.
void forget_image(frame &f) {
    frame_flag_all_rows(f);
    state.placeholders_written = false;
}

// The screen was cleared: every cell is sent, the blank ones too.
void forget_cells(frame &f) {
    std::fill(state.shown.begin(), state.shown.end(), 0);
    state.cells_unpainted = true;
    frame_flag_all_rows(f);
}

std::string leave_nothing() {
    return {};
}

std::string leave_kitty() {
    const std::string del = kitty_delete(state.kitty_placeholders ? kitty_placeholder_image_id
                                                                  : services::seq::kitty_image_id);
    return state.through_tmux ? tmux_wrap(del) : del;
}

std::string kitty_cut_off_end() {
    return state.through_tmux ? tmux_wrap(services::seq::kitty_transfer_end)
                              : services::seq::kitty_transfer_end;
}

const driver_row table[] = {
    {driver_kitty, "KITTY", 0, 0, kitty_bytes, forget_image, leave_kitty, kitty_cut_off_end, true},
    {driver_sixel, "SIXEL", 0, 0, sixel_bytes, forget_image, leave_nothing, leave_nothing, true},
    {driver_braille, "BRAILLE", 2, 4, braille_bytes, forget_cells, leave_nothing, leave_nothing,
     true},
    {driver_ascii, "ASCII", 1, 1, ascii_bytes, forget_cells, leave_nothing, leave_nothing, true},
    {driver_offscreen, "OFFSCREEN", 0, 0, no_bytes, forget_image, leave_nothing, leave_nothing,
     false},
};

} // namespace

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

const driver_row *drivers_begin() {
    return table;
}

const driver_row *drivers_end() {
    return table + sizeof table / sizeof table[0];
}

} // namespace graphics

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
#include "graphics/graph.h"
#include "graphics/graph_state.h"
#include "graphics/kitty_placeholders.h"
#include "graphics/terminal_sequences.h"
#include "graphics/tmux_passthrough.h"
#include "graphics/tmux_show.h"
#include "services/console.h"
#include "services/terminal.h"

namespace graphics {

namespace {

// A DCS or APC string: marked open while it is written, so that a signal
// arriving in the middle closes it (and ends a kitty transfer with `end`)
// before the terminal is restored.
void write_string_image(const std::string &head, const std::string &image,
                        std::string_view end = {}) {
    rt::write_bytes(head.data(), head.size());
    rt::terminal_set_string_end(end.data(), end.size());
    rt::terminal_mark_string_open(true);
    rt::write_bytes(image.data(), image.size());
    rt::flush_output();
    rt::terminal_mark_string_open(false);
}

void show_sixel(frame &f) {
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
    const int bands = (last - top) / seq::sixel_band + 1;
    const int bottom = std::min(top + bands * seq::sixel_band - 1, f.height - 1);
    if (state.through_tmux) {
        // Cut off, tmux drops the wrapped string whole (CAN ends it).
        write_string_image({}, tmux_sixel_bytes(f, top, bottom, ch));
        return;
    }
    const std::string head = "\x1b[" + std::to_string(text_row + 1) + ";1H";
    write_string_image(head, encode_sixel(f, top, bottom));
}

void show_kitty(frame &f) {
    // The whole image again under the same id: it replaces the one shown.
    if (state.through_tmux && state.kitty_placeholders) {
        write_string_image(
            {}, tmux_kitty_virtual_bytes(f, kitty_placeholder_image_id, state.cols, state.rows),
            tmux_wrap(seq::kitty_transfer_end));
        // The cells that show it stay on the screen: tmux keeps them.
        if (!state.placeholders_written) {
            const std::string cells =
                kitty_placeholder_cells(kitty_placeholder_image_id, state.cols, state.rows);
            rt::write_bytes(cells.data(), cells.size());
            rt::flush_output();
            state.placeholders_written = true;
        }
    } else if (state.through_tmux)
        write_string_image({}, tmux_kitty_bytes(f, seq::kitty_image_id),
                           tmux_wrap(seq::kitty_transfer_end));
    else
        write_string_image(seq::cursor_home, encode_kitty(f, seq::kitty_image_id),
                           seq::kitty_transfer_end);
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

void show_braille(frame &f) {
    int first = 0, last = 0;
    changed_text_rows(f, 4, first, last);
    const std::string bytes = encode_braille(f, state.shown, first, last);
    rt::write_bytes(bytes.data(), bytes.size());
    rt::flush_output();
}

void show_ascii(frame &f) {
    int first = 0, last = 0;
    changed_text_rows(f, 1, first, last);
    const std::string bytes = encode_ascii(f, state.shown, first, last);
    rt::write_bytes(bytes.data(), bytes.size());
    rt::flush_output();
}

void show_nothing(frame &) {}

// Every row changed: the next showing sends the whole frame.
void forget_image(frame &f) {
    std::fill(f.row_changed.begin(), f.row_changed.end(), 1);
    f.changed = f.height > 0;
}

// The cells on the screen are unknown: every cell that is not blank is sent,
// and blank ones are where the screen was cleared.
void forget_cells(frame &f) {
    std::fill(state.shown.begin(), state.shown.end(), 0);
    forget_image(f);
}

std::string leave_nothing() {
    return {};
}

std::string leave_kitty() {
    const std::string del =
        kitty_delete(state.kitty_placeholders ? kitty_placeholder_image_id : seq::kitty_image_id);
    return state.through_tmux ? tmux_wrap(del) : del;
}

const driver_row table[] = {
    {driver_kitty, "KITTY", 0, 0, show_kitty, forget_image, leave_kitty, true},
    {driver_sixel, "SIXEL", 0, 0, show_sixel, forget_image, leave_nothing, true},
    {driver_braille, "BRAILLE", 2, 4, show_braille, forget_cells, leave_nothing, true},
    {driver_ascii, "ASCII", 1, 1, show_ascii, forget_cells, leave_nothing, true},
    {driver_offscreen, "OFFSCREEN", 0, 0, show_nothing, forget_image, leave_nothing, false},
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

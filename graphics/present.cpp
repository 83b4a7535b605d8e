// When and how the frame is shown: before the console waits for a key, and
// in a long drawing from the showing thread (show_thread.h). What each driver
// sends is its row in the driver table (drivers.cpp).
#include "graphics/present.h"

#include <algorithm>
#include <new>
#include <string>

#include "graphics/drivers.h"
#include "graphics/graph_codes.h"
#include "graphics/graph_state.h"
#include "graphics/show_thread.h"
#include "graphics/tmux_show.h"
#include "services/console.h"
#include "services/terminal.h"
#include "services/terminal_sequences.h"

namespace graphics {

namespace {

// The frame as last taken for showing: the showing copies the changed rows
// of the frame here (the drawing may go on meanwhile) and encodes this copy.
frame taken;

// Through tmux, the part of `from` that fits the pane now (the pane may
// have become smaller than the frame: a split), all of its changed rows
// flagged as in `from`; nullptr when all of it fits.
const frame *fitted_to_pane(const frame &from, const tmux_pane_view &view) {
    static frame fitted;
    if (!view.known || state.cell_width <= 0 || state.cell_height <= 0) return nullptr;
    // A sixel image keeps off the pane's last row, as it does at the start.
    const int free_rows = state.driver == driver_sixel ? 1 : 0;
    const int w = std::min(from.width, view.cols * state.cell_width);
    const int h = std::min(from.height, (view.rows - free_rows) * state.cell_height);
    if (w == from.width && h == from.height) return nullptr;
    if (w <= 0 || h <= 0) {
        fitted.changed = false; // nothing fits: nothing is shown
        return &fitted;
    }
    if (fitted.width != w || fitted.height != h) frame_init(fitted, w, h);
    fitted.changed = false;
    for (int y = 0; y < h; ++y) {
        const uint8_t *row = &from.pixels[static_cast<std::size_t>(y) * from.width];
        std::copy(row, row + w, &fitted.pixels[static_cast<std::size_t>(y) * w]);
        fitted.row_changed[y] = from.row_changed[y];
        if (fitted.row_changed[y] != 0) fitted.changed = true;
    }
    return &fitted;
}

// Takes the frame's changes into `taken` and gives the bytes that show them
// (inside synchronized output where the terminal has it). Empty when nothing
// changed. Through tmux, while the pane is not shown nothing is taken (tmux
// would drop the image, or a kitty image would stay over another window):
// the changes wait, and the pane is shown whole when it is back.
std::string take_changes() {
    if (taken.width != state.fr.width || taken.height != state.fr.height) return {};
    tmux_pane_view view;
    if (state.through_tmux) {
        view = read_tmux_pane_view();
        if (view.known && !view.visible) return {};
        state.outer_row = view.origin.row;
        state.outer_col = view.origin.col;
    }
    frame_take_changes(state.fr, taken);
    if (!taken.changed) return {};
    const driver_row *row = find_driver(state.driver);
    if (row == nullptr) return {};
    const frame *fitted =
        state.through_tmux && !state.kitty_placeholders ? fitted_to_pane(taken, view) : nullptr;
    if (fitted != nullptr && !fitted->changed) return {};
    std::string bytes = row->changes_bytes(fitted != nullptr ? *fitted : taken);
    if (state.sync && !bytes.empty())
        bytes = services::seq::sync_begin + bytes + services::seq::sync_end;
    return bytes;
}

} // namespace

void present_open(int16_t driver, int width, int height) {
    frame_init(taken, width, height);
    const driver_row *row = find_driver(driver);
    const std::string end = row != nullptr ? row->cut_off_end() : std::string();
    services::terminal_set_string_end(end.data(), end.size());
}

void present_close() {
    frame_free(taken);
    services::terminal_set_string_end(nullptr, 0);
}

void present_changes() {
    // Stopped and continued in the background: the terminal is the shell's
    // until fg, which shows the whole frame.
    if (!state.open || services::terminal_suspended()) return;
    const bool was_running = show_thread_stop();
    try {
        const std::string bytes = take_changes();
        if (!bytes.empty()) {
            // A DCS or APC string: marked open while it is written, so that a
            // signal arriving in the middle closes it before the terminal is
            // restored.
            services::terminal_mark_string_open(true);
            services::write_bytes(bytes.data(), bytes.size());
            services::flush_output();
            services::terminal_mark_string_open(false);
        }
        frame_mark_shown(taken);
    } catch (const std::bad_alloc &) {
        // No memory for the image: the frame stays as it is, unshown.
    }
    if (was_running) show_thread_start();
}

void present_before_wait() {
    present_changes();
}

bool present_from_thread() {
    try {
        const std::string bytes = take_changes();
        const bool written =
            bytes.empty() || services::terminal_write_from_thread(bytes.data(), bytes.size());
        frame_mark_shown(taken);
        return written;
    } catch (const std::bad_alloc &) {
        return true;
    }
}

} // namespace graphics

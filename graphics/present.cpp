// How the frame is shown: the changes taken from the drawing, fitted to the
// room the way out gives (screen_output.h), made into bytes by the driver's
// row (drivers.cpp) and sent on the open screen's way out.
#include "graphics/present.h"

#include <algorithm>
#include <new>
#include <string>

#include "graphics/graph_codes.h"
#include "services/console.h"
#include "services/terminal.h"
#include "services/terminal_sequences.h"

namespace graphics {

namespace {

// The number of text cells that show `pixels` dots, `dots` to a cell: a
// last cell partly outside the frame counts too (the encoders' cell count).
std::size_t text_cells(int pixels, int dots) {
    return static_cast<std::size_t>((pixels + dots - 1) / dots);
}

// The part of `from` that fits the room the way out gives it now (a window
// or a tmux pane that became smaller than the frame: a shrink, a split),
// all of its changed rows flagged as in `from`, in `fitted`; nullptr when
// all of it fits. A text cell holds a text driver's dots, else the pixels
// of a cell of the terminal.
const frame *fitted_to_room(const open_screen &screen, const frame &from, frame &fitted,
                            const output_view &view) {
    const bool text = screen.row->cell_dots_x > 0;
    const int per_col = text ? screen.row->cell_dots_x : screen.cell_width;
    const int per_row = text ? screen.row->cell_dots_y : screen.cell_height;
    if (!view.bounded || per_col <= 0 || per_row <= 0) return nullptr;
    const int w = std::min(from.width, view.room_cols * per_col);
    const int h = std::min(from.height, view.room_rows * per_row);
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

// Takes the frame's changes into s.taken and gives the bytes that show them
// (inside synchronized output where the terminal has it). Empty when nothing
// changed. While the way out says the picture cannot be seen, nothing is
// taken: the changes wait, and the whole frame is shown when it is back.
std::string take_changes(const open_screen &screen, frame &drawing, showing &s) {
    if (s.taken.width != drawing.width || s.taken.height != drawing.height) return {};
    const screen_output &out = *screen.output;
    const output_view view = out.view_now(out.context, screen);
    if (!view.may_show) return {};
    frame_take_changes(drawing, s.taken);
    if (!s.taken.changed || screen.row == nullptr) return {};
    const frame *fitted = fitted_to_room(screen, s.taken, s.fitted, view);
    if (fitted != nullptr && !fitted->changed) return {};
    const driver_bytes shown =
        screen.row->changes(screen, fitted != nullptr ? *fitted : s.taken, s.shown);
    std::string bytes = output_bytes(out, shown, view.origin);
    // Between showings the cursor waits at the top left (an image or text
    // leaves it below or beside what it drew, on the last row after a
    // whole sixel frame): a terminal made smaller scrolls its screen up to
    // keep the cursor in sight, and would scroll the picture with it.
    if (!bytes.empty()) bytes += services::seq::cursor_home;
    if (screen.sync && !bytes.empty())
        bytes = services::seq::sync_begin + bytes + services::seq::sync_end;
    return bytes;
}

} // namespace

void present_open(const open_screen &screen, frame &drawing, showing &s) {
    frame_init(s.taken, screen.width, screen.height);
    const std::string end = output_bytes(*screen.output, screen.row->cut_off_end());
    services::terminal_set_string_end(end.data(), end.size());
    // A text driver remembers the cells on the screen, to send only those
    // that change. Its first showing writes every cell of the cleared
    // screen, also where nothing is drawn.
    s.shown = shown_state();
    if (screen.row->cell_dots_x > 0) {
        s.shown.cells.assign(text_cells(screen.width, screen.row->cell_dots_x) *
                                 text_cells(screen.height, screen.row->cell_dots_y),
                             0);
        s.shown.cells_unpainted = true;
        frame_flag_all_rows(drawing);
    }
}

void present_close(showing &s) {
    frame_free(s.taken);
    frame_free(s.fitted);
    s.shown = shown_state();
    services::terminal_set_string_end(nullptr, 0);
}

void present_changes(const open_screen &screen, frame &drawing, showing &s) {
    // Stopped and continued in the background: the terminal is the shell's
    // until fg, which shows the whole frame.
    if (services::terminal_suspended()) return;
    try {
        const std::string bytes = take_changes(screen, drawing, s);
        if (!bytes.empty()) {
            // A DCS or APC string: marked open while it is written, so that a
            // signal arriving in the middle closes it before the terminal is
            // restored.
            services::terminal_mark_string_open(true);
            services::write_bytes(bytes.data(), bytes.size());
            services::flush_output();
            services::terminal_mark_string_open(false);
        }
        frame_mark_shown(s.taken);
    } catch (const std::bad_alloc &) {
        // No memory for the image: the frame stays as it is, unshown.
    }
}

bool present_from_thread(const open_screen &screen, frame &drawing, showing &s) {
    try {
        const std::string bytes = take_changes(screen, drawing, s);
        const bool written =
            bytes.empty() || services::terminal_write_from_thread(bytes.data(), bytes.size());
        frame_mark_shown(s.taken);
        return written;
    } catch (const std::bad_alloc &) {
        return true;
    }
}

} // namespace graphics

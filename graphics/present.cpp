#include "graphics/present.h"

#include <algorithm>
#include <new>
#include <string>

#include "graphics/encode_ascii.h"
#include "graphics/encode_braille.h"
#include "graphics/encode_kitty.h"
#include "graphics/encode_sixel.h"
#include "graphics/graph.h"
#include "graphics/graph_state.h"
#include "graphics/show_thread.h"
#include "services/console.h"
#include "services/terminal.h"

namespace graphics {

namespace {

// The frame as last taken for showing: the showing copies the changed rows
// of the frame here (the drawing may go on meanwhile) and encodes this copy.
frame taken;

// The last, empty chunk of a kitty transfer: a transfer cut off between or
// inside its chunks is ended with it, so that the terminal waits for no more.
// q=2: no reply, also where no transfer was open.
constexpr char kitty_transfer_end[] = "\x1b_Gq=2,m=0;\x1b\\";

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
    const int bands = (last - top) / 6 + 1;
    const int bottom = std::min(top + bands * 6 - 1, f.height - 1);
    return "\x1b[" + std::to_string(text_row + 1) + ";1H" + encode_sixel(f, top, bottom);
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

// What the open driver sends for the changed rows of f: cursor placement
// and image, or text cells. Empty when nothing changed.
std::string showing_bytes(const frame &f) {
    if (!f.changed) return {};
    switch (state.driver) {
    case driver_sixel:
        return sixel_bytes(f);
    case driver_kitty:
        return "\x1b[H" + encode_kitty(f, kitty_image_id);
    case driver_braille:
    case driver_ascii: {
        const int per_row = state.driver == driver_braille ? 4 : 1;
        int first = 0, last = 0;
        changed_text_rows(f, per_row, first, last);
        return state.driver == driver_braille ? encode_braille(f, state.shown, first, last)
                                              : encode_ascii(f, state.shown, first, last);
    }
    default: // the in-process adapter shows nothing
        return {};
    }
}

// Takes the frame's changes into `taken` and encodes them. Rows taken stay
// flagged in `taken` until they were sent, so that nothing is lost when the
// memory for an image is not there.
std::string take_changes() {
    if (taken.width != state.fr.width || taken.height != state.fr.height) return {};
    frame_take_changes(state.fr, taken);
    return showing_bytes(taken);
}

} // namespace

void present_open(int16_t driver, int width, int height) {
    frame_init(taken, width, height);
    if (driver == driver_kitty)
        rt::terminal_set_string_end(kitty_transfer_end, sizeof kitty_transfer_end - 1);
    else
        rt::terminal_set_string_end(nullptr, 0);
}

void present_close() {
    frame_free(taken);
    rt::terminal_set_string_end(nullptr, 0);
}

void present_changes() {
    if (!state.open) return;
    const bool was_running = show_thread_stop();
    try {
        const std::string bytes = take_changes();
        if (!bytes.empty()) {
            // A DCS or APC string: marked open while it is written, so that a
            // signal arriving in the middle closes it before the terminal is
            // restored.
            rt::terminal_mark_string_open(true);
            rt::write_bytes(bytes.data(), bytes.size());
            rt::flush_output();
            rt::terminal_mark_string_open(false);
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
            bytes.empty() || rt::terminal_write_from_thread(bytes.data(), bytes.size());
        frame_mark_shown(taken);
        return written;
    } catch (const std::bad_alloc &) {
        return true;
    }
}

} // namespace graphics

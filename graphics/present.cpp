#include "graphics/present.h"

#include <algorithm>
#include <ctime>
#include <new>
#include <string>
#include <string_view>

#include "graphics/encode_ascii.h"
#include "graphics/encode_braille.h"
#include "graphics/encode_kitty.h"
#include "graphics/encode_sixel.h"
#include "graphics/graph.h"
#include "graphics/tmux_passthrough.h"
#include "graphics/tmux_show.h"
#include "services/console.h"
#include "services/terminal.h"

namespace graphics {

namespace {

constexpr long long first_show_ns = 500'000'000; // half a second of drawing
constexpr long long show_every_ns = 250'000'000; // then four times a second

long long now_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return static_cast<long long>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// The last, empty chunk of a kitty transfer: a transfer cut off between or
// inside its chunks is ended with it, so that the terminal waits for no more.
// q=2: no reply, also where no transfer was open.
constexpr char kitty_transfer_end[] = "\x1b_Gq=2,m=0;\x1b\\";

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

void present_sixel(frame &f) {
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
    if (state.through_tmux) {
        // Cut off, tmux drops the wrapped string whole (CAN ends it).
        write_string_image({}, tmux_sixel_bytes(f, top, bottom, ch));
        return;
    }
    const std::string head = "\x1b[" + std::to_string(text_row + 1) + ";1H";
    write_string_image(head, encode_sixel(f, top, bottom));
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

} // namespace

void present_changes() {
    frame &f = state.fr;
    if (!state.open || !f.changed) return;
    switch (state.driver) {
    case driver_sixel:
        present_sixel(f);
        break;
    case driver_kitty:
        if (state.through_tmux)
            write_string_image({}, tmux_kitty_bytes(f, kitty_image_id),
                               tmux_wrap(kitty_transfer_end));
        else
            write_string_image("\x1b[H", encode_kitty(f, kitty_image_id), kitty_transfer_end);
        break;
    case driver_braille:
    case driver_ascii: {
        const int per_row = state.driver == driver_braille ? 4 : 1;
        int first = 0, last = 0;
        changed_text_rows(f, per_row, first, last);
        const std::string bytes = state.driver == driver_braille
                                      ? encode_braille(f, state.shown, first, last)
                                      : encode_ascii(f, state.shown, first, last);
        rt::write_bytes(bytes.data(), bytes.size());
        rt::flush_output();
        break;
    }
    default: // the in-process adapter shows nothing
        break;
    }
    frame_mark_shown(f);
}

void present_before_wait() {
    if (!state.open) return;
    try {
        present_changes();
    } catch (const std::bad_alloc &) {
        // No memory for the image: the frame stays as it is, unshown.
    }
    state.restart_clock = true;
    state.countdown = 0;
}

void progressive_start() {
    state.restart_clock = false;
    state.show_at_ns = now_ns() + first_show_ns;
    state.countdown = progressive_interval;
}

void progressive_check() {
    state.countdown = progressive_interval;
    if (!state.open || state.driver == driver_offscreen) return;
    if (state.restart_clock) {
        progressive_start();
        return;
    }
    const long long now = now_ns();
    if (now < state.show_at_ns) return;
    try {
        present_changes();
    } catch (const std::bad_alloc &) {
    }
    state.show_at_ns = now_ns() + show_every_ns;
}

} // namespace graphics

// When the frame is shown: before the console waits for a key, and in a long
// drawing about four times a second. How each driver shows it is its row in
// the driver table (drivers.cpp).
#include "graphics/present.h"

#include <ctime>
#include <new>

#include "graphics/drivers.h"
#include "graphics/graph.h"
#include "graphics/reshow.h"
#include "graphics/terminal_sequences.h"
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

} // namespace

void present_changes() {
    frame &f = state.fr;
    // Stopped and continued in the background: the terminal is the shell's
    // until fg, which shows the whole frame.
    if (!state.open || !f.changed || rt::terminal_suspended()) return;
    const driver_row *row = find_driver(state.driver);
    if (row == nullptr) return;
    if (state.sync) rt::write_bytes(seq::sync_begin, sizeof seq::sync_begin - 1);
    row->show_changes(f);
    if (state.sync) {
        rt::write_bytes(seq::sync_end, sizeof seq::sync_end - 1);
        rt::flush_output();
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
    if (reshow_after_terminal_events()) {
        state.show_at_ns = now_ns() + show_every_ns;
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

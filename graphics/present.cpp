// When and how the frame is shown: before the console waits for a key, and
// in a long drawing from the showing thread (show_thread.h). What each driver
// sends is its row in the driver table (drivers.cpp).
#include "graphics/present.h"

#include <new>
#include <string>

#include "graphics/drivers.h"
#include "graphics/graph.h"
#include "graphics/graph_state.h"
#include "graphics/show_thread.h"
#include "graphics/terminal_sequences.h"
#include "services/console.h"
#include "services/terminal.h"

namespace graphics {

namespace {

// The frame as last taken for showing: the showing copies the changed rows
// of the frame here (the drawing may go on meanwhile) and encodes this copy.
frame taken;

// Takes the frame's changes into `taken` and gives the bytes that show them
// (inside synchronized output where the terminal has it). Empty when nothing
// changed.
std::string take_changes() {
    if (taken.width != state.fr.width || taken.height != state.fr.height) return {};
    frame_take_changes(state.fr, taken);
    if (!taken.changed) return {};
    const driver_row *row = find_driver(state.driver);
    if (row == nullptr) return {};
    std::string bytes = row->changes_bytes(taken);
    if (state.sync && !bytes.empty()) bytes = seq::sync_begin + bytes + seq::sync_end;
    return bytes;
}

} // namespace

void present_open(int16_t driver, int width, int height) {
    frame_init(taken, width, height);
    const driver_row *row = find_driver(driver);
    const std::string end = row != nullptr ? row->cut_off_end() : std::string();
    rt::terminal_set_string_end(end.data(), end.size());
}

void present_close() {
    frame_free(taken);
    rt::terminal_set_string_end(nullptr, 0);
}

void present_changes() {
    // Stopped and continued in the background: the terminal is the shell's
    // until fg, which shows the whole frame.
    if (!state.open || rt::terminal_suspended()) return;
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

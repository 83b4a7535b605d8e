#include "graphics/reshow.h"

#include <algorithm>
#include <new>

#include "graphics/graph.h"
#include "graphics/graph_state.h"
#include "graphics/present.h"
#include "services/console.h"
#include "services/terminal.h"

namespace graphics {

namespace {

// White on black, cleared: the screen as initgraph left it.
constexpr char clear_sequence[] = "\x1b[40;97m\x1b[2J\x1b[H";

} // namespace

bool reshow_whole_screen() {
    if (!state.open || state.driver == driver_offscreen) return false;
    rt::write_bytes(clear_sequence, sizeof clear_sequence - 1);
    // The text drivers send only cells that differ from what they think is
    // shown: after the clear that is nothing. Every row counts as changed,
    // so that the pixel drivers send the whole image.
    std::fill(state.shown.begin(), state.shown.end(), 0);
    std::fill(state.fr.row_changed.begin(), state.fr.row_changed.end(), 1);
    state.fr.changed = true;
    try {
        present_changes();
    } catch (const std::bad_alloc &) {
        // No memory for the image: the next showing tries again.
    }
    rt::flush_output();
    return true;
}

bool reshow_after_terminal_events() {
    if (!rt::terminal_events_pending()) return false;
    rt::terminal_take_events();
    return reshow_whole_screen();
}

} // namespace graphics

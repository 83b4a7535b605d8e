#include "graphics/reshow.h"

#include <new>

#include "graphics/drivers.h"
#include "graphics/graph.h"
#include "graphics/graph_state.h"
#include "graphics/present.h"
#include "graphics/terminal_sequences.h"
#include "services/console.h"
#include "services/terminal.h"

namespace graphics {

bool reshow_whole_screen() {
    const driver_row *row = find_driver(state.driver);
    if (!state.open || row == nullptr || !row->terminal) return false;
    rt::write_bytes(seq::clear_screen, sizeof seq::clear_screen - 1);
    // After the clear the terminal shows nothing of the frame: the next
    // showing sends all of it.
    row->forget_shown(state.fr);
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

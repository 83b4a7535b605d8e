#include "graphics/reshow.h"

#include "graphics/drivers.h"
#include "graphics/graph.h"
#include "graphics/graph_state.h"
#include "graphics/present.h"
#include "graphics/show_thread.h"
#include "graphics/terminal_sequences.h"
#include "graphics/tmux_passthrough_option.h"
#include "services/console.h"
#include "services/terminal.h"

namespace graphics {

namespace {

// The open driver's row when it shows on a terminal, else nullptr.
const driver_row *open_terminal_driver() {
    if (!state.open) return nullptr;
    const driver_row *row = find_driver(state.driver);
    return row != nullptr && row->terminal ? row : nullptr;
}

} // namespace

bool reshow_whole_screen() {
    const driver_row *row = open_terminal_driver();
    if (row == nullptr) return false;
    const bool was_running = show_thread_stop();
    rt::write_bytes(seq::clear_screen, sizeof seq::clear_screen - 1);
    // tmux redraws the pane (blank) after a stop's end or a resize: the
    // image passed through goes after that redraw, not under it.
    if (state.through_tmux) {
        rt::flush_output();
        tmux_wait_for_output();
    }
    // After the clear the terminal shows nothing of the frame: the next
    // showing sends all of it.
    row->forget_shown(state.fr);
    present_changes();
    rt::flush_output();
    if (was_running) show_thread_start();
    return true;
}

bool reshow_from_thread() {
    if (rt::terminal_suspended() || !rt::terminal_events_pending()) return true;
    const driver_row *row = open_terminal_driver();
    if (row == nullptr) return true;
    rt::terminal_take_events();
    if (!rt::terminal_write_from_thread(seq::clear_screen, sizeof seq::clear_screen - 1))
        return false;
    row->forget_shown(state.fr);
    return present_from_thread();
}

} // namespace graphics

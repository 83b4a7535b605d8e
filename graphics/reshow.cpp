#include "graphics/reshow.h"

#include "graphics/drivers.h"
#include "graphics/graph_codes.h"
#include "graphics/graph_state.h"
#include "graphics/present.h"
#include "graphics/show_thread.h"
#include "graphics/tmux_passthrough_option.h"
#include "services/console.h"
#include "services/terminal.h"
#include "services/terminal_sequences.h"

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
    services::write_bytes(services::seq::clear_screen, sizeof services::seq::clear_screen - 1);
    // tmux redraws the pane (blank) after a stop's end or a resize: the
    // image passed through goes after that redraw, not under it.
    if (state.through_tmux) {
        services::flush_output();
        tmux_wait_for_output();
    }
    // After the clear the terminal shows nothing of the frame: the next
    // showing sends all of it.
    row->forget_shown(state.fr);
    present_changes();
    services::flush_output();
    if (was_running) show_thread_start();
    return true;
}

bool reshow_from_thread() {
    if (services::terminal_suspended() || !services::terminal_events_pending()) return true;
    const driver_row *row = open_terminal_driver();
    if (row == nullptr) return true;
    services::terminal_take_events();
    if (!services::terminal_write_from_thread(services::seq::clear_screen,
                                              sizeof services::seq::clear_screen - 1))
        return false;
    row->forget_shown(state.fr);
    return present_from_thread();
}

} // namespace graphics

#include "graphics/reshow.h"

#include "graphics/tmux/passthrough_option.h"
#include "services/console.h"
#include "services/terminal.h"
#include "services/terminal_sequences.h"

namespace graphics {

void reshow_clear(const open_screen &screen, frame &drawing, shown_state &shown) {
    services::write_bytes(services::seq::clear_screen, sizeof services::seq::clear_screen - 1);
    // tmux redraws the pane (blank) after a stop's end or a resize: the
    // image passed through goes after that redraw, not under it.
    if (screen.output.through_tmux) {
        services::flush_output();
        tmux_wait_for_output();
    }
    // After the clear the terminal shows nothing of the frame: the next
    // showing sends all of it.
    screen.row->forget_shown(drawing, shown);
}

bool reshow_pending() {
    return !services::terminal_suspended() && services::terminal_events_pending();
}

bool reshow_clear_from_thread(const open_screen &screen, frame &drawing, shown_state &shown) {
    services::terminal_take_events();
    if (!services::terminal_write_from_thread(services::seq::clear_screen,
                                              sizeof services::seq::clear_screen - 1))
        return false;
    screen.row->forget_shown(drawing, shown);
    return true;
}

} // namespace graphics

#include "graphics/reshow.h"

#include "graphics/drivers.h"
#include "graphics/tmux_passthrough_option.h"
#include "services/console.h"
#include "services/terminal.h"
#include "services/terminal_sequences.h"

namespace graphics {

void reshow_screen(const open_screen &screen, frame &drawing, showing &s) {
    services::write_bytes(services::seq::clear_screen, sizeof services::seq::clear_screen - 1);
    // tmux redraws the pane (blank) after a stop's end or a resize: the
    // image passed through goes after that redraw, not under it.
    if (screen.output.through_tmux) {
        services::flush_output();
        tmux_wait_for_output();
    }
    // After the clear the terminal shows nothing of the frame: the next
    // showing sends all of it.
    screen.row->forget_shown(drawing, s.shown);
    present_changes(screen, drawing, s);
    services::flush_output();
}

bool reshow_from_thread(const open_screen &screen, frame &drawing, showing &s) {
    if (services::terminal_suspended() || !services::terminal_events_pending()) return true;
    services::terminal_take_events();
    if (!services::terminal_write_from_thread(services::seq::clear_screen,
                                              sizeof services::seq::clear_screen - 1))
        return false;
    screen.row->forget_shown(drawing, s.shown);
    return present_from_thread(screen, drawing, s);
}

} // namespace graphics

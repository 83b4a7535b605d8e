#include "graphics/reshow.h"

#include "graphics/screen_output.h"
#include "services/console.h"
#include "services/terminal.h"
#include "services/terminal_sequences.h"

namespace graphics {

void reshow_clear(const open_screen &screen, frame &drawing, shown_state &shown) {
    services::write_bytes(services::seq::clear_screen, sizeof services::seq::clear_screen - 1);
    // The way out may redraw on its own after a stop's end or a resize (a
    // tmux pane, blank): the image goes after that redraw, not under it.
    services::flush_output();
    screen.output->settle();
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
    screen.output->settle();
    screen.row->forget_shown(drawing, shown);
    return true;
}

} // namespace graphics

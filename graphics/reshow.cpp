#include "graphics/reshow.h"

#include <atomic>

#include "graphics/screen_output.h"
#include "services/console.h"
#include "services/terminal.h"
#include "services/terminal_sequences.h"

namespace graphics {

namespace {

// A whole showing asked for by the way out (reshow_request) and not taken
// yet: set by its watch's thread, taken by whichever clears the screen.
std::atomic<bool> requested{false};

} // namespace

void reshow_request() {
    requested.store(true);
}

void reshow_clear(const open_screen &screen, frame &drawing, shown_state &shown) {
    requested.store(false);
    services::write_bytes(services::seq::clear_screen, sizeof services::seq::clear_screen - 1);
    // The way out may redraw on its own after a stop's end or a resize (a
    // tmux pane, blank): the image goes after that redraw, not under it.
    services::flush_output();
    screen.output->settle(screen.output->context);
    // After the clear the terminal shows nothing of the frame: the next
    // showing sends all of it.
    screen.row->forget_shown(drawing, shown);
}

bool reshow_pending() {
    return !services::terminal_suspended() &&
           (services::terminal_events_pending() || requested.load());
}

bool reshow_clear_from_thread(const open_screen &screen, frame &drawing, shown_state &shown) {
    services::terminal_take_events();
    requested.store(false);
    if (!services::terminal_write_from_thread(services::seq::clear_screen,
                                              sizeof services::seq::clear_screen - 1))
        return false;
    screen.output->settle(screen.output->context);
    screen.row->forget_shown(drawing, shown);
    return true;
}

} // namespace graphics

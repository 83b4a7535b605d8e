// The detection run: the terminal's facts and the GRAPHICS_DRIVER choice,
// then the asking, in the tmux pane that is this program's terminal through
// the pane (tmux/outer_detect.h), elsewhere on the terminal itself
// (detect/detect.h).
#include "graphics/detection_run.h"

#include <cstdlib>
#include <cstring>

#include "graphics/detect/detect.h"
#include "graphics/graph_codes.h"
#include "graphics/tmux/outer_detect.h"
#include "graphics/tmux/pane.h"
#include "services/console.h"
#include "services/terminal.h"

namespace graphics {

int16_t detect_adapter(adapter &found) {
    const int16_t forced = driver_override().driver;

    if (!services::stdout_is_terminal()) return grNotDetected;
    const char *term = std::getenv("TERM");
    if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) return grNotDetected;

    const terminal_facts facts = read_terminal_facts();
    // Text drivers need no answers; and replies could not be read from
    // anything but a terminal. Only kitty graphics chosen by GRAPHICS_DRIVER
    // need tmux's word on its pane (a multiplexer may be between).
    if (forced == driver_braille || forced == driver_ascii || !services::stdin_is_terminal()) {
        const tmux_pane_check pane =
            forced == driver_kitty ? check_tmux_pane() : tmux_pane_check::none;
        found = choose_adapter(facts, terminal_knowledge{},
                               driver_unless_multiplexer(forced, term, pane));
        return grOk;
    }

    services::terminal_enter_raw();
    // In a tmux pane, tmux and the terminal around it are asked apart.
    const tmux_pane_check pane = check_tmux_pane();
    found = pane == tmux_pane_check::ours ? detect_through_tmux_pane(facts, forced)
                                          : detect_own_terminal(facts, term, forced, pane);
    return grOk;
}

} // namespace graphics

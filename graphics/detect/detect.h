// Detection on the program's own terminal: what the terminal on standard
// output can show, asked with a write of queries (DA1 last; the kitty query
// in a second write the first time, once the terminal has named itself).
// The replies are read through the console's input whenever they come: in
// time for this drawing, or late, for the next one. The detection run
// (graphics/detection_run.h) decides whether the terminal is this one or a
// tmux pane.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/detect/choice.h"
#include "graphics/detect/multiplexer.h"
#include "graphics/detect/queries.h"
#include "graphics/detect/replies.h"
#include "graphics/detect/reply_router.h"

namespace graphics {

// What GRAPHICS_DRIVER asks for.
struct driver_request {
    int16_t driver = 0;   // the driver it names (any case); 0: detection decides
    bool ignored = false; // it is set but names no driver, so detection decides
};
driver_request driver_override();

// The facts of the terminal on standard output (TIOCGWINSZ, 80 x 24 where
// it tells nothing) and the locale's character set.
terminal_facts read_terminal_facts();

// The GRAPHICS_DRIVER choice `forced`, but no kitty graphics where a
// multiplexer that this program cannot pass through may be between it and
// the terminal (a tmux not to be asked, a tmux over ssh, GNU screen): that
// multiplexer would take the image for its title. 0 (detection decides,
// which sends no APC string there) instead.
int16_t driver_unless_multiplexer(int16_t forced, const char *term, tmux_pane_check pane);

// Detection on the program's terminal, which is no tmux pane of this
// program (tmux's word `pane`): standard input and output are terminals in
// raw mode. Waits for each DA1 reply at most about two seconds, or 300 ms
// once a detection of this run got no reply at all.
adapter detect_own_terminal(const terminal_facts &facts, const char *term, int16_t forced,
                            tmux_pane_check pane);

} // namespace graphics

/*
 * Looks up the functions for a way out by its kind, and starts the tmux search.
 */
#include "graphics/outputs.h"

#include "graphics/tmux/command.h"
#include "graphics/tmux/pane_output.h"

namespace graphics {

void start_outputs() {
    tmux_find();
}

const screen_output &find_output(output_kind kind) {
    switch (kind) {
    case output_kind::tmux_pane:
        return tmux_pane_output();
    case output_kind::terminal:
        break;
    }
    // Outside the switch, so a kind without a case still gets a valid row.
    return terminal_output();
}

} // namespace graphics

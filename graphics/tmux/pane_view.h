// Where and whether tmux shows the program's pane, asked of tmux itself.
// (The bytes that show the frame through tmux: tmux/pane_output.h; the way
// around tmux to the clients' terminals: tmux/clients.h.)
#pragma once

#include <string_view>

#include "graphics/screen_output.h"

namespace graphics {

// Where and whether tmux shows the program's pane ($TMUX_PANE), as one
// `tmux display` tells it.
struct tmux_pane_view {
    bool known = false;     // tmux answered
    outer_origin origin;    // the pane's top left on the client's terminal
    int cols = 0, rows = 0; // the pane's size in cells
    // The pane is on the screen of an attached client: its session has a
    // client, its window is the one shown, no other pane of the window is
    // zoomed over it, and it shows its own screen (not copy mode, whose
    // text an image would cover).
    bool visible = false;
    // The client that shows it: another after a detach and reattach, which
    // redraws the pane as blank as a resize does.
    long client = 0;
    bool operator==(const tmux_pane_view &) const = default;
};

// The view from the text of `tmux display -p tmux_pane_view_format`.
constexpr char tmux_pane_view_format[] =
    "#{pane_left} #{pane_top} #{pane_width} #{pane_height} #{session_attached} "
    "#{window_active} #{pane_in_mode} #{window_zoomed_flag} #{pane_active} #{status} "
    "#{status-position} #{client_pid}";
tmux_pane_view parse_tmux_pane_view(std::string_view text);

// Asks tmux for the view of $TMUX_PANE (one tmux command). Unknown (and
// not visible) outside tmux or when tmux does not answer.
tmux_pane_view read_tmux_pane_view();

// The pane's view as last known: what the way out (tmux/pane_output.h)
// asks before each showing. Any thread.
tmux_pane_view latest_pane_view();

} // namespace graphics

// Where and whether tmux shows the program's pane, asked of tmux itself.
// (The bytes that show the frame through tmux: screen_output.h; the way
// around tmux to the clients' terminals: tmux/clients.h; the watch that
// keeps the latest view: tmux/watch.h.)
#pragma once

#include <string_view>

#include "graphics/screen_output.h"

namespace graphics {

// Where and whether tmux shows the program's pane ($TMUX_PANE), as one
// tmux command tells it.
struct tmux_pane_view {
    bool known = false;     // tmux answered
    outer_origin origin;    // the pane's top left on the client's terminal
    int cols = 0, rows = 0; // the pane's size in cells
    // The pane is on the screen of an attached client: its session has a
    // client that is not in control mode, its window is the one shown, no
    // other pane of the window is zoomed over it, and it shows its own
    // screen (not copy mode, whose text an image would cover).
    bool visible = false;
    // The pid of the session's client attached last (control-mode clients,
    // the watch's own among them, left out): another after a detach and
    // reattach, which redraws the pane as blank as a resize does, or when a
    // second terminal attaches, which needs the picture too.
    long client = 0;
    bool operator==(const tmux_pane_view &) const = default;
};

// The pane's line: `tmux display -p tmux_pane_view_format`.
constexpr char tmux_pane_view_format[] =
    "#{pane_left} #{pane_top} #{pane_width} #{pane_height} #{window_active} #{pane_in_mode} "
    "#{window_zoomed_flag} #{pane_active} #{status} #{status-position}";
// A line per client of the pane's session: `tmux list-clients -F
// tmux_view_client_format`. A control-mode client shows nothing.
constexpr char tmux_view_client_format[] = "#{client_control_mode} #{client_created} #{client_pid}";

// The view from the pane's line followed by the clients' lines.
tmux_pane_view parse_tmux_pane_view(std::string_view text);

// Asks tmux for the view of $TMUX_PANE (one tmux run). Unknown (and not
// visible) outside tmux or when tmux does not answer.
tmux_pane_view read_tmux_pane_view();

// The latest view: the one the tmux watch published last, else one read now
// (and kept). The showing asks this, so that showing costs no tmux run.
// Thread-safe.
tmux_pane_view latest_pane_view();

// The watch's side: a view read after tmux told of a change, and the end of
// the watch (the next latest_pane_view reads anew). Thread-safe.
void publish_pane_view(const tmux_pane_view &view);
void forget_pane_view();

} // namespace graphics

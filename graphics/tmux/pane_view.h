// Where and whether tmux shows the program's pane, asked of tmux itself.
// (The bytes that show the frame through tmux: tmux/pane_output.h; the way
// around tmux to the clients' terminals: tmux/clients.h; the watch that
// keeps the latest view: tmux/watch.h.)
#pragma once

#include <string>
#include <string_view>

#include "graphics/screen_output.h"

namespace graphics {

// Where and whether tmux shows the program's pane ($TMUX_PANE), as one
// `tmux list-clients` tells it: each client of the server that has the
// pane's window on its screen, whichever session of a group it is attached
// to (tmux names only the one used last for the pane).
struct tmux_pane_view {
    bool known = false;  // tmux answered
    outer_origin origin; // the pane's top left on the (first) showing client's terminal
    // The part of the pane in cells that every showing client has on its
    // screen: the pane's size, less what a smaller client (the window sized
    // for a larger one) has not room for beside its status line.
    int cols = 0, rows = 0;
    // The pane is on the screen of a client: its window is the one the
    // client shows, no other pane of the window is zoomed over it, and it
    // shows its own screen (not copy mode, whose text an image would cover).
    bool visible = false;
    // The clients that show it, as one number that changes when one comes
    // or goes: a client attached anew has the pane redrawn as blank as a
    // resize does.
    long client = 0;
    bool operator==(const tmux_pane_view &) const = default;
};

// The `tmux list-clients -F` format of the view of pane `pane` ("%3"): per
// client its pid, control mode, size and status line, and where its window
// holds the pane, the pane's place and state. "" when `pane` is no pane id.
std::string tmux_pane_view_format(std::string_view pane);
// The view from the lines that format gives.
tmux_pane_view parse_tmux_pane_view(std::string_view text);

// Asks tmux for the view of $TMUX_PANE (one tmux run). Unknown (and not
// visible) outside tmux or when tmux does not answer.
tmux_pane_view read_tmux_pane_view();

// The latest view: the one the tmux watch published last, else one read now
// (and kept). The way out (tmux/pane_output.h) asks this before each
// showing, so that showing costs no tmux run. Thread-safe.
tmux_pane_view latest_pane_view();

// The watch's side: a view read after tmux told of a change, and the end of
// the watch (the next latest_pane_view reads anew). Thread-safe.
void publish_pane_view(const tmux_pane_view &view);
void forget_pane_view();

} // namespace graphics

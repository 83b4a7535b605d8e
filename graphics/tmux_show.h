// The bytes that show the frame through tmux's passthrough on the terminal
// around tmux, and where tmux shows the program's pane there. tmux does not
// interpret what it passes through: a wrapped image lands at the outer
// terminal's cursor, wherever tmux's last drawing left it, and a cursor move
// sent to tmux moves only tmux's own cursor. So each image carries its own
// position in the outer terminal's coordinates, inside the passthrough,
// between a save and a restore of the outer cursor (tmux's idea of it stays
// true).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "graphics/frame.h"
#include "graphics/tmux_passthrough.h"

namespace graphics {

// The cell of the outer terminal where the pane's top left is, from 0.
struct outer_origin {
    int row = 0;
    int col = 0;
    bool operator==(const outer_origin &) const = default;
};

// Frame rows `top` to `bottom` as sixel images placed at the text rows
// (`cell_height` pixel rows each) that hold them, `top` being the first
// pixel row of a text row, the pane's top left at `origin`. One image while
// its wrapped string stays within `max` bytes, else split at text rows into
// pieces that do, each placed at its own row.
std::string tmux_sixel_bytes(const frame &f, int top, int bottom, int cell_height,
                             outer_origin origin, std::size_t max = tmux_passthrough_max);

// The whole frame as kitty image `id` at the pane's top left (at `origin`),
// each chunk wrapped on its own.
std::string tmux_kitty_bytes(const frame &f, uint32_t id, outer_origin origin);

// The whole frame as kitty image `id` placed virtually over cols x rows
// cells (Unicode placeholders), each chunk wrapped on its own; the
// placeholder cells themselves go to tmux as text.
std::string tmux_kitty_virtual_bytes(const frame &f, uint32_t id, int cols, int rows);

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

// The program's pane is visible on an attached client now (one tmux
// command; see tmux_pane_view::visible).
bool tmux_pane_visible();

// Writes `bytes` straight to the terminal of every client attached to the
// pane's session: the only way to reach the outer terminal when tmux
// passes nothing on from the pane (it hands on passthrough only from a
// pane that is shown). For short strings the terminal ignores where it
// does not know them (a kitty deletion).
void write_to_tmux_clients(std::string_view bytes);

} // namespace graphics

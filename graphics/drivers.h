// The built-in drivers in one table: for each, its number and name, how many
// pixels a text cell holds, what it sends to show a frame and to re-show it,
// and what it sends when the graphics screen is left. A driver makes plain
// bytes placed on the program's own screen (screen_output.h); how they reach
// the terminal, inside tmux too, is not its business. A new driver is an
// encoder file (encode/*.cpp), its number in graph_codes.h, a row with its
// functions in the table (drivers.cpp), and a branch in the detection's choice
// (detect/choice.cpp); a new kind of placement, which the way out has to
// translate for tmux, is an image_place more in screen_output.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/frame.h"
#include "graphics/open_screen.h"
#include "graphics/screen_output.h"

namespace graphics {

// What the terminal shows, as the showing remembers it from one showing to
// the next (owned by present.h's `showing`).
struct shown_state {
    std::vector<uint8_t> cells; // text drivers: the cells on the screen
    // Text drivers: the screen was cleared and its blank cells may still be
    // in the terminal's own colour; the next showing writes every cell.
    bool cells_unpainted = false;
    bool placeholders_written = false; // kitty's placeholder cells are on the screen
};

struct driver_row {
    int16_t id;       // the driver number initgraph gives (graph.h)
    const char *name; // upper case: the name of GRAPHICS_DRIVER and of the driver file
    // Pixels per text cell of a text driver (its screen is its cell count
    // times these); 0 x 0 for a pixel driver, whose screen is the
    // terminal's text area in pixels.
    int cell_dots_x, cell_dots_y;
    // Text rows an image keeps free at the bottom of the screen, so that it
    // never reaches the last row and makes the terminal scroll (sixel: 1).
    int free_rows;
    // What shows the rows of f flagged changed: the image with its
    // placement, or the text cells that differ from those shown. f is the
    // showing's copy of the frame (present.cpp).
    driver_bytes (*changes)(const open_screen &screen, const frame &f, shown_state &shown);
    // Forgets what the terminal shows, so that the next showing sends the
    // whole frame (after the screen was cleared, e.g. at a resize). `f` is
    // the frame being drawn: its rows are flagged as the drawing does it.
    void (*forget_shown)(frame &f, shown_state &shown);
    // Sent before the graphics screen is left, and to the terminal around
    // tmux when the pane goes out of sight: a kitty image outlives the
    // alternate screen and stays over whatever tmux draws.
    driver_bytes (*leave)(const open_screen &screen);
    // What ends a transfer that a signal cut off inside an image string
    // (written after the string is closed); empty where nothing needs it.
    driver_bytes (*cut_off_end)();
    bool terminal; // writes to the terminal (all but the tests' off-screen one)
};

// The sixel driver's image of frame rows `top` to `bottom`, placed at the
// text rows (`cell_height` pixel rows each) that hold them, `top` being the
// first pixel row of a text row and `bottom` the last of one (or the
// frame's last row): one image while it stays within `room` bytes (what the
// way out gives an image string: image_room), else split in two at a text
// row until each piece fits or holds one text row. Every piece is whole
// text rows, so a terminal that paints whole cells has nothing to fill.
std::vector<image_piece> sixel_pieces(const frame &f, int top, int bottom, int cell_height,
                                      std::size_t room);

// The row of a driver number; nullptr for none.
const driver_row *find_driver(int16_t id);

// The row named `name` in any case; only terminal drivers have a name that a
// user can give. nullptr for none.
const driver_row *find_driver_by_name(std::string_view name);

// The names a user can give, lower case, in the table's order:
// "kitty, sixel, braille, ascii".
std::string driver_names();

} // namespace graphics

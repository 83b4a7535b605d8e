// The built-in drivers in one table: for each, its number and name, how many
// pixels a text cell holds, how a frame is shown and re-shown, and what is
// sent when the graphics screen is left. A new way of showing a frame is an
// encoder file, a row here and a branch in the choice of the detection.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "graphics/frame.h"

namespace graphics {

struct driver_row {
    int16_t id;       // the driver number initgraph gives (graph.h)
    const char *name; // upper case: the name of GRAPHICS_DRIVER and of the driver file
    // Pixels per text cell of a text driver (its screen is its cell count
    // times these); 0 x 0 for a pixel driver, whose screen is the
    // terminal's text area in pixels.
    int cell_dots_x, cell_dots_y;
    // The bytes that show the rows of f flagged changed: the image with its
    // placement, or the text cells that differ from those shown. f is the
    // showing's copy of the frame (present.cpp).
    std::string (*changes_bytes)(const frame &f);
    // Forgets what the terminal shows, so that the next showing sends the
    // whole frame (after the screen was cleared, e.g. at a resize). `f` is
    // the frame being drawn: its rows are flagged as the drawing does it.
    void (*forget_shown)(frame &f);
    // Appended to the bytes that leave the graphics screen, before it is
    // left: a kitty image outlives the alternate screen.
    std::string (*leave)();
    // What ends a transfer that a signal cut off inside an image string
    // (written after the string is closed); empty where nothing needs it.
    std::string (*cut_off_end)();
    bool terminal; // writes to the terminal (all but the tests' off-screen one)
};

// The row of a driver number; nullptr for none.
const driver_row *find_driver(int16_t id);

// The row named `name` in any case; only terminal drivers have a name that a
// user can give. nullptr for none.
const driver_row *find_driver_by_name(std::string_view name);

// Every row of the table (the tests' off-screen driver last).
const driver_row *drivers_begin();
const driver_row *drivers_end();

} // namespace graphics

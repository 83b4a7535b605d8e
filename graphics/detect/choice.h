// The choice of adapter from what is known about the terminal, in one shape
// for every path (a terminal of its own, or a tmux pane), and the bounds of
// its screen (detect/choice.cpp).
#pragma once

#include <cstdint>

#include "graphics/detect/terminal_knowledge.h"
#include "graphics/screen_output.h"

namespace graphics {

// The adapter found: driver number and screen size in pixels.
struct adapter {
    int16_t driver = 0;
    int width = 0;  // pixels
    int height = 0; // pixels
    // The pixel size of a text cell (pixel drivers), also where the screen
    // is cut to less than the text area (the terminal's sixel limit).
    int cell_width = 0;
    int cell_height = 0; // pixel rows per text row (sixel placement)
    int cols = 0;        // text area of the terminal
    int rows = 0;
    // The way out: the terminal itself, or a tmux pane (images through its
    // passthrough).
    output_kind output = output_kind::terminal;
    bool kitty_placeholders = false; // through tmux, placed with kitty's Unicode placeholders
    bool sync = false;               // show inside synchronized output
};

// The bounds of a screen: what a driver can show and a drawing can fill in
// reasonable time and memory.
// A kitty image (and a sixel one where the terminal reports no limit) is at
// most this many pixels each way: 64 MB of frame, a 4K screen twice over.
constexpr int largest_image = 8192;
// A text driver shows at most this many cells each way, as large as a real
// terminal gets on a wall of monitors; its screen in pixels (2 x 4 per
// braille cell) stays a whole number of cells and below 8192 rows.
constexpr int largest_text_cols = 1024;
constexpr int largest_text_rows = 1024;
// The pixel size per text cell that a pixel driver chosen by GRAPHICS_DRIVER
// takes where the terminal tells no pixel size.
constexpr int default_cell_width = 10;
constexpr int default_cell_height = 20;

// The adapter for a terminal with these facts and this knowledge.
// The screen's pixel size is the first plausible of: the cell size the
// terminal told times the cells, TIOCGWINSZ's, the text area it told; in
// whole cells. Kitty graphics where the terminal answered the kitty query
// OK, else sixel where DA1 lists it (or tmux draws sixel itself, for a
// client that has it), else text cells; pixel drivers need a plausible
// pixel size. A sixel screen keeps off the last text row and is no larger
// than the image limit the terminal reported: a larger image would not be
// shown at all. In a tmux pane the images go through passthrough where they
// are for the terminal around tmux, kitty's placed with Unicode placeholders
// where that terminal has them, and never inside synchronized output (it
// would hold tmux's own drawing, not the image).
// `forced` (a driver number, 0 for none) is the driver GRAPHICS_DRIVER
// chose: it is taken whatever the replies say, with a default cell size
// where the terminal tells none; but not kitty graphics in a tmux pane
// without passthrough (tmux would take the image's APC strings for the
// pane's title): text cells instead.
adapter choose_adapter(const terminal_facts &facts, const terminal_knowledge &known,
                       int16_t forced = 0);

} // namespace graphics

// The state of the graphics screen, shared by the operations (graph.cpp) and
// the showing of the frame (present.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/frame.h"

namespace graphics {

struct graph_state {
    bool open = false;
    int16_t driver = 0;       // the open driver
    int16_t found_driver = 0; // the adapter the last initgraph found
    int16_t result = 0;       // what graphresult gives next
    frame fr;
    int16_t cur_x = 0, cur_y = 0;      // the current position
    int cols = 0, rows = 0;            // the terminal's text area
    int cell_height = 0;               // pixel rows per text row (sixel)
    int cell_width = 0;                // pixel columns per text column (pixel drivers)
    bool sync = false;                 // showings go inside synchronized output
    bool through_tmux = false;         // images go through tmux's passthrough
    bool kitty_placeholders = false;   // ... placed with kitty's Unicode placeholders
    bool placeholders_written = false; // the placeholder cells are on the screen
    // Through tmux: the pane's top left on the outer terminal (cells from
    // 0), as the showing in progress found it.
    int outer_row = 0, outer_col = 0;
    std::string invalid_driver_name; // GRAPHICS_DRIVER as -4's message shows it
    std::vector<uint8_t> shown;      // text drivers: the cells on the screen
    // Text drivers: the screen was cleared and its blank cells may still be
    // in the terminal's own colour; the next showing writes every cell.
    bool cells_unpainted = false;
    // The in-process adapter of the tests (0 x 0: none).
    int offscreen_width = 0, offscreen_height = 0;
    // A terminal driver opened without detection (0: none).
    int16_t fixed_driver = 0;
    int fixed_width = 0, fixed_height = 0, fixed_cell_height = 0;
    bool fixed_through_tmux = false, fixed_placeholders = false;
};

extern graph_state state;

} // namespace graphics

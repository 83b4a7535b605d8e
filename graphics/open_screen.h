// The open graphics screen as one value: what initgraph found and opened,
// fixed from initgraph to closegraph. It is handed by const reference to the
// driver's row (drivers.h), the showing (present.h) and the re-showing
// (reshow.h); the showing thread and the tmux watch copy it when they start.
// What changes from one showing to the next is kept apart (present.h's
// `showing`), and so is the drawing's frame (graph.cpp).
#pragma once

namespace graphics {

struct driver_row;

// How the open screen's bytes reach the terminal: the way out
// (screen_output.h) that turns a driver's bytes into those written.
struct screen_output {
    bool through_tmux = false; // images go through tmux's passthrough
};

struct open_screen {
    const driver_row *row = nullptr; // the open driver (its number is row->id)
    int width = 0, height = 0;       // the frame, pixels
    int cols = 0, rows = 0;          // the terminal's text area (the pane's inside tmux)
    int cell_width = 0;              // pixel columns per text column (pixel drivers)
    int cell_height = 0;             // pixel rows per text row (sixel placement)
    bool sync = false;               // showings go inside synchronized output
    // Through tmux, a kitty image placed with kitty's Unicode placeholders
    // (cols x rows of them) rather than at the pane's top left.
    bool kitty_placeholders = false;
    screen_output output; // the way out: plain, or through tmux's passthrough
};

} // namespace graphics

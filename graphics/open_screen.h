// The open graphics screen as one value: what initgraph found and opened,
// fixed from initgraph to closegraph. It is handed by const reference to the
// driver's row (drivers.h), the showing (present.h) and the re-showing
// (reshow.h); the showing thread and the way out's watch (a tmux pane's)
// copy it when they start. A way out reads only its plain fields: what it
// needs of the driver is copied here.
// What changes from one showing to the next is kept apart (present.h's
// `showing`), and so is the drawing's frame (graph.cpp).
#pragma once

namespace graphics {

struct driver_row;
struct screen_output;

struct open_screen {
    const driver_row *row = nullptr; // the open driver (its number is row->id)
    int width = 0, height = 0;       // the frame, pixels
    int cols = 0, rows = 0;          // the terminal's text area (the pane's inside tmux)
    int cell_width = 0;              // pixel columns per text column (pixel drivers)
    int cell_height = 0;             // pixel rows per text row (sixel placement)
    // Text rows an image keeps free at the bottom of the screen (the
    // driver's, drivers.h): the room a way out gives leaves them out.
    int free_rows = 0;
    bool sync = false; // showings go inside synchronized output
    // A kitty image placed with kitty's Unicode placeholders (cols x rows
    // of them) rather than at the top left: only through a tmux pane.
    bool kitty_placeholders = false;
    // The way out (screen_output.h): the terminal itself, or a tmux pane's
    // passthrough. Set on every open screen.
    const screen_output *output = nullptr;
};

} // namespace graphics

// The graphics layer: a one-bit frame in memory shown on the terminal by one
// of the built-in drivers (KITTY, SIXEL, BRAILLE, ASCII), with the operations
// of a classic graphics library: initgraph with automatic detection,
// graphresult, grapherrormsg, getmaxx, getmaxy, rectangle, moveto, lineto and
// closegraph. Coordinates are signed 16-bit; drawing is clipped at the
// screen's edges. Drawing does no terminal output: the frame is shown when the
// console next waits for input (and, in a long drawing, about four times a
// second once it has run for half a second).
#pragma once

#include <cstdint>
#include <string>

#include "graphics/graph_codes.h"

namespace graphics {

// Start of the graphics layer at program start: registers with the console,
// so that the frame is shown before the console waits for input.
void graphics_start();

// Finds the display adapter (graph_driver DETECT), switches the terminal to
// the graphics screen (alternate screen, cursor hidden, black) and clears the
// frame. Writes the driver number and mode back. On failure nothing is drawn
// and graphresult gives the code. `path` is the driver directory: the drivers
// are built in, so it is not used.
void initgraph(int16_t &graph_driver, int16_t &graph_mode, const char *path);

// The code the last graphics operations left (0 for none); resets it to 0.
int16_t graphresult();

// The message for a graphics result code.
std::string grapherrormsg(int16_t code);

// Largest column and row number of the screen while it is open.
int16_t getmaxx();
int16_t getmaxy();

// Outline as four lines: (x1,y1)-(x2,y1), (x2,y1)-(x2,y2), (x2,y2)-(x1,y2),
// (x1,y2)-(x1,y1). The current position does not change.
void rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// Current position to (x, y), nothing drawn.
void moveto(int16_t x, int16_t y);

// Line from the current position to (x, y) in the drawing colour, then (x, y)
// becomes the current position.
void lineto(int16_t x, int16_t y);

// Leaves the graphics screen: deletes the terminal image, leaves the
// alternate screen, shows the cursor; the text screen is blank with the cursor
// at the top left. initgraph may be called again afterwards.
void closegraph();

// Test support: the next initgraph finds an in-process adapter of
// width x height pixels that writes nothing to the terminal. 0 x 0 goes back
// to detection.
void use_offscreen_adapter(int width, int height);

// Test and benchmark support: the next initgraph opens the built-in terminal
// driver `driver` (driver_kitty, driver_sixel, driver_braille or
// driver_ascii) on a screen of width x height pixels without asking the
// terminal, and writes its bytes to standard output as usual; the sixel image
// is placed on text rows of cell_height pixels. Takes precedence over
// use_offscreen_adapter. Driver 0 goes back to detection. With
// `through_tmux` the images go wrapped for tmux's passthrough, as inside a
// tmux pane (the pane's option is not touched); with `kitty_placeholders`
// too, a kitty image is placed with Unicode placeholders over cells half as
// wide as they are tall.
void use_fixed_adapter(int16_t driver, int width, int height, int cell_height,
                       bool through_tmux = false, bool kitty_placeholders = false);

// Test support: the pixel at (x, y) of the open frame (false outside it).
bool getpixel(int x, int y);

} // namespace graphics

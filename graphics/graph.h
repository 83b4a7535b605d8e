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

// The graphics layer's start, once at program start after the console's:
// registers the hooks below with the console, so that an open screen's
// frame is shown before the console waits for input, and whole again when
// the console asks for a repaint (after a stop, a resize). Until it runs,
// the frame is shown only by a long drawing's showing thread.
void graphics_start();

// Finds the display adapter (graph_driver DETECT), switches the terminal to
// the graphics screen (alternate screen, cursor hidden, black) and clears the
// frame. Writes the driver number and mode back. On failure nothing is drawn
// and graphresult gives the code. `path` is the driver directory: the drivers
// are built in, so it is not used. (Tests and benchmarks may give the
// adapter instead: given_adapter.h.)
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

// The console's wait hook (tests call it as the console would): shows what
// changed in the frame before the console blocks for a key, the showing
// thread stopped meanwhile, and lets the next drawing start its half second
// anew.
void present_before_wait();

// The console's repaint hook, after a stop's end or a resize: clears the
// screen and shows the whole frame, or as much of it from the top left as
// a window made smaller holds now (the showing thread stopped meanwhile).
// True when the graphics screen is open on a terminal, false else.
bool reshow_whole_screen();

// The CPU time, in nanoseconds, that the showing threads stopped so far
// have used between them: what the showing costs, for measurements.
long long show_thread_cpu_ns();

// Test support: the pixel at (x, y) of the open frame (false outside it).
bool getpixel(int x, int y);

} // namespace graphics

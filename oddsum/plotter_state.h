// The plotter's globals. All live for the whole run; the dialogue sets order
// and x_max, draw_panels sets the rest on every pass.
#pragma once

#include <cstdint>

#include "oddsum/real48.h"

extern int16_t order;        // highest harmonic, at least 1 once accepted
extern float x_max;          // right end of the x range, 0 < x_max < 10000
extern float x_min;          // left end of the x range, 0.0
extern float y_max;          // top of the y range, 1.0
extern float y_min;          // bottom of the y range, -1.0
extern int16_t graph_driver; // DETECT before initgraph, then the driver found
extern int16_t graph_mode;   // written by initgraph, not read
extern int16_t graph_error;  // graphresult right after initgraph
extern int16_t max_x;        // largest column of the screen
extern int16_t half_y;       // panel height: largest row / 2, truncated
extern float y_scale;        // rows per unit of y
extern float x_step;         // x increment per column
extern int16_t y_offset;     // top row of the lower panel
extern int16_t column;       // column index of the panel loops
extern float plot_x;         // x value of the current column
extern real48 lib_time;      // seconds for the library-sine panel
extern real48 fast_time;     // seconds for the s_sin panel
extern int32_t num_sines;    // sine evaluations in one panel's timed loop

// One wave panel's column loop for the benchmarks: the program's own loop
// (oddsum/panel_columns.h) over the same globals and geometry as
// draw_panels, run drawing as the program does, or storing the rows so that
// the loop can also run without drawing and the drawing without the loop.
#pragma once

#include <cstdint>
#include <vector>

enum class panel_kind {
    library,     // the upper panel: wave_sum_lib, base row half_y
    coprocessor, // the lower panel: wave_sum_387, base row 2 * half_y
};

// Sets order and x_max, opens the graphics screen with whatever adapter
// the test-support calls chose, and prepares the panel as draw_panels does
// before its timer starts: geometry, frame, first point. False when
// initgraph failed.
bool panel_open(panel_kind kind, int16_t order_value, float x_max_value);

// Closes the graphics screen.
void panel_close();

// The timed stretch of draw_panels: for every column plot_x, the sum, the
// row and lineto.
void panel_loop(panel_kind kind);

// The same loop with the row stored in rows[column] instead of drawn; rows
// has max_x + 1 places.
void panel_loop_without_drawing(panel_kind kind, int16_t *rows);

// The drawing of the loop alone: lineto to each stored row.
void panel_lines(const int16_t *rows);

// The rows of the panel's curve at its columns, computed as the loop does.
std::vector<int16_t> panel_rows(panel_kind kind, int16_t order_value, float x_max_value, int width,
                                int height);

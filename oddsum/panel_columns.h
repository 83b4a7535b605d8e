// One wave panel's column loop, the stretch draw_panels times: for every
// column from 0 to max_x, plot_x, the sum, the row, and what is done with
// the row (the drawing's lineto; the benchmarks may store it instead).
#pragma once

#include <cstdint>

#include "oddsum/panel_geometry.h"
#include "oddsum/panel_rows.h"
#include "oddsum/plotter_state.h"

// Runs the loop with the sum function `Sum` (a template argument, so that
// it is called directly) for the panel whose bottom edge is row `base`,
// handing each column and its row to `take(column, row)`. The bound is
// taken once; the loop tests after the body, like a counted loop, so a
// bound of 32767 cannot overflow the column.
template <float (*Sum)(int16_t, float), typename Take>
inline void panel_columns(int16_t base, Take take) {
    const int16_t last = max_x;
    if (last < 0) return;
    for (column = 0;; ++column) {
        compute_plot_x();
        take(column, panel_row(Sum(order, plot_x), base));
        if (column == last) break;
    }
}

// The geometry of the wave panels: the screen's size and scales, and the x
// value of each column.
#pragma once

#include "oddsum/plotter_state.h"

// Sets max_x, half_y, y_scale and x_step from the open graphics screen and
// the x and y ranges; the same for both panels.
void compute_geometry();

// plot_x of the current column: column * x_step + x_min in extended, rounded
// once to single. Inline: it is part of every timed column.
inline void compute_plot_x() {
    plot_x = static_cast<float>(static_cast<long double>(column) * x_step +
                                static_cast<long double>(x_min));
}

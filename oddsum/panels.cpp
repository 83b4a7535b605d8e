// The graphics section of a pass: the two wave panels, each drawn column by
// column and timed, then a key wait and the return to the text screen.
#include "oddsum/panels.h"

#include <string>

#include "graphics/graph.h"
#include "oddsum/panel_columns.h"
#include "oddsum/panel_geometry.h"
#include "oddsum/panel_rows.h"
#include "oddsum/plotter_state.h"
#include "oddsum/texts.h"
#include "oddsum/timer.h"
#include "oddsum/wave_sums.h"
#include "oddsum/whole_key.h"
#include "services/console.h"

namespace {

// Reports why the graphics screen could not be opened, waits for one key and
// ends the program with status 1.
[[noreturn]] void report_graphics_failure() {
    services::write_text(oddsum_text::graphics_error_before);
    services::write_text(graphics::grapherrormsg(graph_error));
    services::write_text(oddsum_text::graphics_error_after);
    services::write_line();
    services::check_io();
    services::write_text(oddsum_text::program_aborted);
    services::write_line();
    services::check_io();
    services::read_key();
    services::check_io();
    services::halt_program(1);
}

// One panel's curve of the sum `Sum` for base row `base`: the first point,
// evaluated before the timer starts, then the timed column loop, which holds
// only plot_x, the sum, the row and the line. Returns the seconds of the
// column loop.
template <float (*Sum)(int16_t, float)> real48 draw_curve(int16_t base) {
    graphics::moveto(0, panel_row(Sum(order, x_min), base));
    start_timer();
    panel_columns<Sum>(base, [](int16_t x, int16_t row) { graphics::lineto(x, row); });
    return stop_timer();
}

} // namespace

void draw_panels() {
    x_min = 0.0f;
    y_max = 1.0f;
    y_min = -1.0f;

    graph_driver = graphics::DETECT;
    graphics::initgraph(graph_driver, graph_mode, "");
    graph_error = graphics::graphresult();
    if (graph_error != graphics::grOk) report_graphics_failure();

    // Upper panel: library sine.
    compute_geometry();
    graphics::rectangle(0, 0, max_x, half_y);
    lib_time = draw_curve<wave_sum_lib>(half_y);

    // Lower panel: FSIN, its frame sharing the upper panel's bottom row.
    y_offset = half_y;
    compute_geometry();
    graphics::rectangle(0, y_offset, max_x, static_cast<int16_t>(half_y + y_offset));
    fast_time = draw_curve<wave_sum_387>(static_cast<int16_t>(y_offset + half_y));

    // Any key ends the drawing, a key without a character code with both
    // its codes; the key itself is not looked at.
    read_whole_key();

    graphics::closegraph();
}

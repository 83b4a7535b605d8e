/*
 * Splits the drawing of one wave panel into steps that can be timed apart: opening the screen, the
 * column loop with or without lineto, and the lines alone. The steps share the plotter's global
 * variables, so panel_open has to succeed before a loop runs, and panel_close ends the panel.
 * panel_rows goes through the whole sequence on an off-screen adapter to obtain the rows that
 * panel_lines later draws.
 */
#include "bench/panel_loop.h"

#include "graphics/given_adapter.h"
#include "graphics/graph.h"
#include "oddsum/panel_columns.h"
#include "oddsum/panel_geometry.h"
#include "oddsum/panel_rows.h"
#include "oddsum/plotter_state.h"
#include "oddsum/wave_sums.h"

namespace {

// Valid after panel_open, which sets y_offset to half_y: with half_y at 239, the lower panel's
// base row is 478.
int16_t base_row(panel_kind kind) {
    return kind == panel_kind::library ? half_y : static_cast<int16_t>(y_offset + half_y);
}

// The program's own column loop (panel_columns.h), drawing as draw_panels
// does, or storing the rows.
template <float (*Sum)(int16_t, float)> void columns_drawn(int16_t base) {
    panel_columns<Sum>(base, [](int16_t x, int16_t row) { graphics::lineto(x, row); });
}

template <float (*Sum)(int16_t, float)> void columns_stored(int16_t base, int16_t *rows) {
    panel_columns<Sum>(base, [rows](int16_t x, int16_t row) { rows[x] = row; });
}

} // namespace

bool panel_open(panel_kind kind, int16_t order_value, float x_max_value) {
    order = order_value;
    x_max = x_max_value;
    x_min = 0.0f;
    y_max = 1.0f;
    y_min = -1.0f;
    // Set anew for each panel, because initgraph puts the driver it found in place of DETECT.
    graph_driver = graphics::DETECT;
    graphics::initgraph(graph_driver, graph_mode, "");
    graph_error = graphics::graphresult();
    if (graph_error != graphics::grOk) return false;

    compute_geometry();
    // Has to come before base_row is called for the lower panel, which adds y_offset.
    y_offset = half_y;
    if (kind == panel_kind::library) {
        graphics::rectangle(0, 0, max_x, half_y);
        // lineto draws from the current position, so the curve's first point is set here;
        // otherwise the first line would start wherever the position happened to be.
        graphics::moveto(0, panel_row(wave_sum_lib(order, x_min), base_row(kind)));
    } else {
        graphics::rectangle(0, y_offset, max_x, static_cast<int16_t>(half_y + y_offset));
        graphics::moveto(0, panel_row(wave_sum_387(order, x_min), base_row(kind)));
    }
    return true;
}

void panel_close() {
    graphics::closegraph();
}

void panel_loop(panel_kind kind) {
    if (kind == panel_kind::library)
        columns_drawn<wave_sum_lib>(base_row(kind));
    else
        columns_drawn<wave_sum_387>(base_row(kind));
}

void panel_loop_without_drawing(panel_kind kind, int16_t *rows) {
    if (kind == panel_kind::library)
        columns_stored<wave_sum_lib>(base_row(kind), rows);
    else
        columns_stored<wave_sum_387>(base_row(kind), rows);
}

void panel_lines(const int16_t *rows) {
    const int16_t last = max_x;
    for (int16_t c = 0;; ++c) {
        graphics::lineto(c, rows[c]);
        // Tested after drawing, so that column max_x is included and c is never incremented past
        // it, even if max_x were the largest int16_t.
        if (c == last) break;
    }
}

std::vector<int16_t> panel_rows(panel_kind kind, int16_t order_value, float x_max_value, int width,
                                int height) {
    graphics::use_adapter(graphics::offscreen_adapter(width, height));
    std::vector<int16_t> rows;
    if (panel_open(kind, order_value, x_max_value)) {
        rows.resize(static_cast<std::size_t>(max_x) + 1);
        panel_loop_without_drawing(kind, rows.data());
        panel_close();
    }
    // The adapter chosen by the caller is not restored: whoever opens a panel next has to choose
    // one again. The rows are empty if initgraph failed.
    graphics::use_adapter(std::nullopt);
    return rows;
}

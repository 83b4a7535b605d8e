/*
 * Draws two stacked frames and both curves once for each size, then hands out the stored picture
 * by reference; map nodes stay put, so earlier references survive later insertions.
 */
#include "bench/two_panel_plot.h"

#include <map>
#include <utility>
#include <vector>

#include "bench/panel_loop.h"

const graphics::frame &two_panel_plot(int width, int height) {
    static std::map<std::pair<int, int>, graphics::frame> plots;
    auto [it, fresh] = plots.try_emplace({width, height});
    graphics::frame &f = it->second;
    if (!fresh) return f;
    graphics::frame_init(f, width, height);
    const int max_col = width - 1;
    const int h = (height - 1) / 2;
    // The frames share row h: at height 480, h is 239 and the lower one ends at row 478.
    const int corners[2][4] = {{0, 0, max_col, h}, {0, h, max_col, 2 * h}};
    for (const auto &c : corners) {
        graphics::frame_line(f, c[0], c[1], c[2], c[1]);
        graphics::frame_line(f, c[2], c[1], c[2], c[3]);
        graphics::frame_line(f, c[2], c[3], c[0], c[3]);
        graphics::frame_line(f, c[0], c[3], c[0], c[1]);
    }
    for (const panel_kind kind : {panel_kind::library, panel_kind::coprocessor}) {
        const std::vector<int16_t> rows = panel_rows(kind, 601, 25.0f, width, height);
        // Starts at 1, since each segment reaches back to the previous column.
        for (int c = 1; c < static_cast<int>(rows.size()); ++c)
            graphics::frame_line(f, c - 1, rows[c - 1], c, rows[c]);
    }
    return f;
}

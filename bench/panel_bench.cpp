// One panel's column loop on the off-screen adapter, with its drawing,
// without it, and the drawing alone: what lineto adds to a measured panel.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/panel_loop.h"
#include "bench/repetitions.h"
#include "graphics/given_adapter.h"
#include "graphics/graph.h"
#include "oddsum/plotter_state.h"

namespace {

constexpr int16_t suggested_order = 601;
constexpr float suggested_x_max = 25.0f;

enum class variant { drawn, not_drawn, lines_only };

// Each iteration is one whole panel on a fresh screen, as in a pass of the
// plotter; opening and closing the screen are not timed.
void panel_benchmark(benchmark::State &st, panel_kind kind, variant v, int width, int height) {
    graphics::use_adapter(graphics::offscreen_adapter(width, height));
    std::vector<int16_t> rows(static_cast<std::size_t>(width));
    if (v == variant::lines_only)
        rows = panel_rows(kind, suggested_order, suggested_x_max, width, height);
    graphics::use_adapter(graphics::offscreen_adapter(width, height));
    for (auto _ : st) {
        st.PauseTiming();
        if (!panel_open(kind, suggested_order, suggested_x_max)) {
            st.SkipWithError("initgraph failed");
            break;
        }
        st.ResumeTiming();
        switch (v) {
        case variant::drawn:
            panel_loop(kind);
            break;
        case variant::not_drawn:
            panel_loop_without_drawing(kind, rows.data());
            break;
        case variant::lines_only:
            panel_lines(rows.data());
            break;
        }
        st.PauseTiming();
        panel_close();
        st.ResumeTiming();
    }
    graphics::use_adapter(std::nullopt);
    st.counters["columns"] = width;
}

[[maybe_unused]] const bool registered = [] {
    struct size {
        int w, h;
    };
    for (const size s : {size{640, 480}, size{1920, 1080}})
        for (const panel_kind kind : {panel_kind::library, panel_kind::coprocessor})
            for (const variant v : {variant::drawn, variant::not_drawn, variant::lines_only}) {
                const std::string name =
                    std::string(v == variant::drawn       ? "panel_drawn"
                                : v == variant::not_drawn ? "panel_not_drawn"
                                                          : "panel_lines_only") +
                    (kind == panel_kind::library ? "/lib/" : "/387/") + std::to_string(s.w) + "x" +
                    std::to_string(s.h);
                benchmark::RegisterBenchmark(name.c_str(), panel_benchmark, kind, v, s.w, s.h)
                    ->Unit(benchmark::kMillisecond)
                    ->Apply(repeated_usually);
            }
    return true;
}();

} // namespace

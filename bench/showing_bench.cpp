// A long drawing shows as it grows: one panel's column loop on a terminal
// driver whose bytes really are encoded and written (into a pipe that a
// thread empties), against the same loop on the off-screen adapter, which
// shows nothing. At order 601 a panel ends before the first showing at half
// a second; at order 32765 it runs for seconds and is shown about four
// times a second.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/panel_loop.h"
#include "bench/repetitions.h"
#include "bench/stdout_drain.h"
#include "graphics/graph.h"

namespace {

constexpr float suggested_x_max = 25.0f;
constexpr int sixel_cell_height = 20; // pixel rows per text row

const char *marker_of(int16_t driver, bool through_tmux) {
    // The start of one image: every showing sends one (inside tmux's
    // passthrough with its ESC doubled).
    if (through_tmux) return driver == graphics::driver_kitty ? "\x1b\x1b_Ga=T" : "\x1b\x1bP0;0;0q";
    return driver == graphics::driver_kitty ? "\x1b_Ga=T" : "\x1bP0;0;0q";
}

void showing_benchmark(benchmark::State &st, panel_kind kind, int16_t driver, bool through_tmux,
                       int16_t order_value, int width, int height) {
    std::unique_ptr<stdout_drain> drain;
    if (driver != 0) {
        graphics::use_fixed_adapter(driver, width, height, sixel_cell_height, through_tmux);
        drain = std::make_unique<stdout_drain>(marker_of(driver, through_tmux));
    } else {
        graphics::use_offscreen_adapter(width, height);
    }
    for (auto _ : st) {
        st.PauseTiming();
        if (!panel_open(kind, order_value, suggested_x_max)) {
            st.SkipWithError("initgraph failed");
            break;
        }
        st.ResumeTiming();
        panel_loop(kind);
        st.PauseTiming();
        panel_close();
        st.ResumeTiming();
    }
    graphics::use_fixed_adapter(0, 0, 0, 0, false);
    graphics::use_offscreen_adapter(0, 0);
    if (drain) {
        drain->finish();
        const double n = static_cast<double>(st.iterations() > 0 ? st.iterations() : 1);
        st.counters["showings"] = static_cast<double>(drain->markers()) / n;
        st.counters["bytes"] = static_cast<double>(drain->bytes()) / n;
    } else {
        st.counters["showings"] = 0;
        st.counters["bytes"] = 0;
    }
}

[[maybe_unused]] const bool registered = [] {
    struct size {
        int w, h;
    };
    struct driver_case {
        int16_t driver;
        bool through_tmux;
        const char *label;
    };
    const driver_case drivers[] = {{0, false, "off"},
                                   {graphics::driver_sixel, false, "SIXEL"},
                                   {graphics::driver_kitty, false, "KITTY"},
                                   {graphics::driver_sixel, true, "SIXEL-TMUX"},
                                   {graphics::driver_kitty, true, "KITTY-TMUX"}};
    // Order 32765 runs its library panel for seconds: the smaller screen only.
    const std::pair<int16_t, size> cases[] = {
        {601, {640, 480}}, {601, {1920, 1080}}, {32765, {640, 480}}};
    for (const auto &[order_value, s] : cases)
        for (const panel_kind kind : {panel_kind::library, panel_kind::coprocessor})
            for (const auto &[driver, through_tmux, label] : drivers) {
                const std::string name = std::string("showing/") + label +
                                         (kind == panel_kind::library ? "/lib/" : "/387/") +
                                         std::to_string(order_value) + "/" + std::to_string(s.w) +
                                         "x" + std::to_string(s.h);
                auto *b = benchmark::RegisterBenchmark(name.c_str(), showing_benchmark, kind,
                                                       driver, through_tmux, order_value, s.w, s.h);
                b->Unit(benchmark::kMillisecond);
                // A panel of order 32765 runs for seconds: one at a time,
                // three times.
                if (order_value > 601)
                    repeated(b->Iterations(1), 3);
                else
                    repeated_usually(b);
            }
    return true;
}();

} // namespace

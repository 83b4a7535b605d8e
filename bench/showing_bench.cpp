// A long drawing shows as it grows: one panel's column loop on a terminal
// driver whose bytes really are encoded and written (into a pipe that a
// thread empties), against the same loop on the off-screen adapter, which
// shows nothing. At order 601 a panel ends before the first showing at half
// a second; at order 32765 it runs for seconds and is shown about four
// times a second. The same panels run again pinned to one processor, where
// the showing cannot run alongside the loop. After each panel, the time
// from its last lineto to the final picture written (what the key wait
// does first) is the counter "final_ms".
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <sched.h>
#include <string>

#include "bench/panel_loop.h"
#include "bench/repetitions.h"
#include "bench/stdout_drain.h"
#include "graphics/graph.h"
#include "graphics/present.h"

namespace {

constexpr float suggested_x_max = 25.0f;
constexpr int sixel_cell_height = 20; // pixel rows per text row

const char *marker_of(int16_t driver) {
    // The start of one image: every showing sends one.
    return driver == graphics::driver_kitty ? "\x1b_Ga=T" : "\x1bP0;0;0q";
}

// Pins the calling thread, and the threads it starts, to the processor it
// runs on, and puts the old set back at the end of the scope.
class one_processor {
  public:
    one_processor() {
        if (sched_getaffinity(0, sizeof old_, &old_) != 0) return;
        cpu_set_t one;
        CPU_ZERO(&one);
        const int cpu = sched_getcpu();
        CPU_SET(cpu >= 0 ? cpu : 0, &one);
        pinned_ = sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~one_processor() {
        if (pinned_) sched_setaffinity(0, sizeof old_, &old_);
    }
    one_processor(const one_processor &) = delete;
    one_processor &operator=(const one_processor &) = delete;

  private:
    cpu_set_t old_{};
    bool pinned_ = false;
};

void showing_benchmark(benchmark::State &st, panel_kind kind, int16_t driver, int16_t order_value,
                       int width, int height, bool pinned) {
    std::unique_ptr<one_processor> pin;
    if (pinned) pin = std::make_unique<one_processor>();
    std::unique_ptr<stdout_drain> drain;
    if (driver != 0) {
        graphics::use_fixed_adapter(driver, width, height, sixel_cell_height);
        drain = std::make_unique<stdout_drain>(marker_of(driver));
    } else {
        graphics::use_offscreen_adapter(width, height);
    }
    double final_ns = 0;
    for (auto _ : st) {
        st.PauseTiming();
        if (!panel_open(kind, order_value, suggested_x_max)) {
            st.SkipWithError("initgraph failed");
            break;
        }
        st.ResumeTiming();
        panel_loop(kind);
        st.PauseTiming();
        const auto last_line = std::chrono::steady_clock::now();
        graphics::present_before_wait();
        final_ns +=
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - last_line)
                .count();
        panel_close();
        st.ResumeTiming();
    }
    graphics::use_fixed_adapter(0, 0, 0, 0);
    graphics::use_offscreen_adapter(0, 0);
    st.counters["final_ms"] =
        final_ns / 1e6 / static_cast<double>(st.iterations() > 0 ? st.iterations() : 1);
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
    const std::pair<int16_t, const char *> drivers[] = {
        {0, "off"}, {graphics::driver_sixel, "SIXEL"}, {graphics::driver_kitty, "KITTY"}};
    struct showing_case {
        int16_t order;
        size s;
        bool pinned;
    };
    // Order 32765 runs its library panel for seconds (six at 1920x1080).
    const showing_case cases[] = {{601, {640, 480}, false},   {601, {1920, 1080}, false},
                                  {32765, {640, 480}, false}, {32765, {1920, 1080}, false},
                                  {32765, {640, 480}, true},  {32765, {1920, 1080}, true}};
    for (const auto &[order_value, s, pinned] : cases)
        for (const panel_kind kind : {panel_kind::library, panel_kind::coprocessor})
            for (const auto &[driver, label] : drivers) {
                const std::string name = std::string(pinned ? "showing1cpu/" : "showing/") + label +
                                         (kind == panel_kind::library ? "/lib/" : "/387/") +
                                         std::to_string(order_value) + "/" + std::to_string(s.w) +
                                         "x" + std::to_string(s.h);
                auto *b = benchmark::RegisterBenchmark(name.c_str(), showing_benchmark, kind,
                                                       driver, order_value, s.w, s.h, pinned);
                b->Unit(benchmark::kMillisecond);
                // A panel of order 32765 runs for seconds: one at a time.
                if (order_value > 601)
                    repeated(b->Iterations(1), usual_repetitions);
                else
                    repeated_usually(b);
            }
    return true;
}();

} // namespace

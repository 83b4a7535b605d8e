/*
 * Times the same panel under several ways of showing it and keeps every sample instead of an
 * average. For each case and panel kind, the rounds run each way once in a freshly shuffled order,
 * and time_panel makes one sample: it sets the adapter, opens the panel, times the loop, then the
 * final picture, and clears the adapter again. Two scoped helpers change the conditions around a
 * sample: one holds the thread on a single processor, the other keeps a second thread busy. The
 * adapter is shared state, so samples have to run one after another.
 */
#include "bench/showing_rounds.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <memory>
#include <random>
#include <sched.h>
#include <string>
#include <thread>

#include "bench/process_timing.h"
#include "bench/sinks.h"
#include "bench/stdout_drain.h"
#include "bench/two_panel_plot.h"
#include "graphics/encode/kitty.h"
#include "graphics/given_adapter.h"
#include "graphics/graph.h"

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
        // When the old set cannot be read, pinned_ stays false and the destructor leaves the
        // affinity alone.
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

// For its lifetime, a thread that encodes the picture as KITTY without a
// pause: the heaviest work a showing does, all the time instead of a
// fraction of a percent of it.
class busy_neighbour {
  public:
    explicit busy_neighbour(const graphics::frame &picture)
        : thread_([this, &picture] {
              while (!stop_.load(std::memory_order_relaxed)) {
                  const std::string bytes = graphics::encode_kitty(picture, 7301);
                  row_sink = static_cast<int16_t>(bytes.back());
              }
          }) {}
    ~busy_neighbour() {
        // The flag must be set before the join, or the loop would never end. It is read only
        // between encodings, so the destructor waits for the current one to finish.
        stop_ = true;
        thread_.join();
    }
    // The thread holds this object's address, so the object must stay where it was built.
    busy_neighbour(const busy_neighbour &) = delete;
    busy_neighbour &operator=(const busy_neighbour &) = delete;

  private:
    // Declared before thread_ so that it is initialised before the thread starts reading it.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// One panel the way draw_panels runs it, then what the key wait does first:
// the final picture.
showing_time time_panel(panel_kind kind, int16_t driver, int16_t order_value, int width,
                        int height) {
    std::unique_ptr<stdout_drain> drain;
    if (driver != 0) {
        graphics::use_adapter(graphics::terminal_adapter(driver, width, height, sixel_cell_height));
        drain = std::make_unique<stdout_drain>(marker_of(driver));
    } else {
        graphics::use_adapter(graphics::offscreen_adapter(width, height));
    }
    showing_time t;
    // A running total, so the panel's share is a difference. The second reading comes after the
    // final picture and the close, and thus spans more than cpu_ns and wall_ns do.
    const long long showing_before = graphics::show_thread_cpu_ns();
    if (panel_open(kind, order_value, suggested_x_max)) {
        using clock = std::chrono::steady_clock;
        const auto wall_start = clock::now();
        // The CPU readings sit inside the wall readings, directly around the loop, so opening the
        // panel and the final picture stay out of cpu_ns.
        const double cpu_start = thread_cpu_ms();
        panel_loop(kind);
        const double cpu_end = thread_cpu_ms();
        const auto last_line = clock::now();
        graphics::present_before_wait();
        const auto final_picture = clock::now();
        panel_close();
        t.ran = true;
        t.cpu_ns = (cpu_end - cpu_start) * 1e6;
        t.wall_ns = std::chrono::duration<double, std::nano>(last_line - wall_start).count();
        t.final_ms = std::chrono::duration<double, std::milli>(final_picture - last_line).count();
        t.showing_cpu_ns = static_cast<double>(graphics::show_thread_cpu_ns() - showing_before);
    }
    // Reached also when the panel did not open, so the next sample does not inherit this adapter.
    graphics::use_adapter(std::nullopt);
    if (drain) {
        drain->finish();
        t.images = drain->markers();
    }
    return t;
}

// Indexed by the way_ constants, so the order must match theirs. A 0 makes time_panel draw
// off-screen without a drain.
const int16_t way_drivers[showing_ways] = {0, graphics::driver_sixel, graphics::driver_kitty, 0};

} // namespace

// Returns twelve entries, six cases times two kinds, in table order with library before
// coprocessor.
std::vector<showing_case_times> time_showing_in_rounds(int short_rounds, int long_rounds) {
    struct size {
        int w, h;
    };
    struct showing_case {
        int16_t order;
        size s;
        bool pinned;
    };
    const showing_case cases[] = {{601, {640, 480}, false},   {601, {1920, 1080}, false},
                                  {32765, {640, 480}, false}, {32765, {1920, 1080}, false},
                                  {32765, {640, 480}, true},  {32765, {1920, 1080}, true}};
    // The fixed seed repeats the same orders on every run with the same round counts.
    std::mt19937 shuffle(20261213);
    std::vector<showing_case_times> all;
    // Made here, before any thread needs it: making it opens the graphics.
    const graphics::frame &picture = two_panel_plot(1920, 1080);
    for (const auto &[order_value, s, pinned] : cases) {
        std::unique_ptr<one_processor> pin;
        if (pinned) pin = std::make_unique<one_processor>();
        const int rounds = order_value > 601 ? long_rounds : short_rounds;
        for (const panel_kind kind : {panel_kind::library, panel_kind::coprocessor}) {
            std::cerr << "showing: order " << order_value << ", " << s.w << "x" << s.h
                      << (kind == panel_kind::library ? ", lib" : ", 387")
                      << (pinned ? ", one processor" : "") << " ...\n";
            showing_case_times c;
            c.order = order_value;
            c.width = s.w;
            c.height = s.h;
            c.one_processor = pinned;
            c.kind = kind;
            std::vector<int> ways = {way_off, way_sixel, way_kitty};
            // Left out when pinned, where the neighbour would take turns with the loop on the one
            // processor.
            if (order_value > 601 && !pinned) ways.push_back(way_busy_neighbour);
            for (int r = 0; r < rounds; ++r) {
                std::shuffle(ways.begin(), ways.end(), shuffle);
                for (const int w : ways) {
                    // Lives for one sample only: it is stopped and joined before the next way is
                    // timed.
                    std::unique_ptr<busy_neighbour> neighbour;
                    if (w == way_busy_neighbour)
                        neighbour = std::make_unique<busy_neighbour>(picture);
                    // A sample is added even if its panel failed to open, so index r means round r
                    // in each way that ran.
                    c.ways[w].push_back(time_panel(kind, way_drivers[w], order_value, s.w, s.h));
                }
            }
            all.push_back(std::move(c));
        }
    }
    return all;
}

// Each terminal driver's encoding of a typical two-panel plot (order 601,
// maximum x 25): the whole frame, as it is sent when the plot is first shown.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "bench/repetitions.h"
#include "bench/sinks.h"
#include "bench/two_panel_plot.h"
#include "graphics/drivers.h"
#include "graphics/encode/ascii.h"
#include "graphics/encode/braille.h"
#include "graphics/encode/kitty.h"
#include "graphics/encode/sixel.h"
#include "graphics/frame.h"
#include "graphics/screen_output.h"
#include "graphics/tmux/pane_output.h"

namespace {

enum class driver { sixel, kitty, braille, ascii, sixel_tmux, kitty_tmux };

constexpr int tmux_cell_height = 20; // pixel rows per text row of the pane
// The way out of a screen whose images go through tmux (made at its first
// call, after the layer's state is there).
const graphics::screen_output &through_tmux() {
    return graphics::tmux_pane_output();
}

void encode_benchmark(benchmark::State &st, driver d, int width, int height) {
    const graphics::frame &f = two_panel_plot(width, height);
    // The text drivers send only cells that differ from what is on the
    // screen: a blank screen, so the whole plot.
    const std::size_t cells = d == driver::braille
                                  ? static_cast<std::size_t>(width / 2) * (height / 4)
                              : d == driver::ascii ? static_cast<std::size_t>(width) * height
                                                   : 0;
    std::vector<uint8_t> shown(cells, 0);
    std::size_t bytes = 0;
    for (auto _ : st) {
        std::string out;
        switch (d) {
        case driver::sixel:
            out = graphics::encode_sixel(f, 0, f.height - 1);
            break;
        case driver::kitty:
            out = graphics::encode_kitty(f, 7301);
            break;
        case driver::braille:
            out = graphics::encode_braille(f, shown, 0, height / 4 - 1);
            break;
        case driver::ascii:
            out = graphics::encode_ascii(f, shown, 0, height - 1);
            break;
        // Through tmux's passthrough: the same images wrapped (every ESC
        // doubled, kitty chunk by chunk), with the cursor moves for tmux.
        case driver::sixel_tmux:
            out = graphics::output_bytes(
                through_tmux(), {graphics::sixel_pieces(f, 0, f.height - 1, tmux_cell_height,
                                                        graphics::image_room(through_tmux())),
                                 {}});
            break;
        case driver::kitty_tmux:
            out = graphics::output_bytes(
                through_tmux(),
                {{{graphics::encode_kitty(f, 7301), graphics::image_place::home, 0, true}}, {}});
            break;
        }
        bytes = out.size();
        row_sink = static_cast<int16_t>(out.back());
        if (cells > 0) {
            st.PauseTiming();
            std::fill(shown.begin(), shown.end(), 0);
            st.ResumeTiming();
        }
    }
    st.counters["bytes"] = static_cast<double>(bytes);
}

[[maybe_unused]] const bool registered = [] {
    struct size {
        int w, h;
    };
    const std::pair<driver, const char *> drivers[] = {
        {driver::sixel, "SIXEL"},           {driver::kitty, "KITTY"},
        {driver::braille, "BRAILLE"},       {driver::ascii, "ASCII"},
        {driver::sixel_tmux, "SIXEL-TMUX"}, {driver::kitty_tmux, "KITTY-TMUX"}};
    for (const auto &[d, label] : drivers)
        for (const size s : {size{640, 480}, size{1920, 1080}}) {
            const std::string name = std::string("encode/") + label + "/" + std::to_string(s.w) +
                                     "x" + std::to_string(s.h);
            benchmark::RegisterBenchmark(name.c_str(), encode_benchmark, d, s.w, s.h)
                ->Unit(benchmark::kMillisecond)
                ->Apply(repeated_usually);
        }
    return true;
}();

} // namespace

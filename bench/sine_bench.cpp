// The sines one call at a time, and the square-wave sums one pixel column at a
// time. Every iteration hands the function an argument the compiler cannot
// know (opaque, or the next entry of a table) and stores the result.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "bench/opaque.h"
#include "bench/repetitions.h"
#include "bench/sinks.h"
#include "fpupack/fpupack.h"
#include "oddsum/wave_sums.h"
#include "services/fpservices.h"

namespace {

// Arguments spread evenly over a panel's range, 0 to 25 x 601 (the largest
// product i * x at the suggested order and maximum x), visited in a scrambled
// order so that no two neighbouring calls see close arguments.
constexpr std::size_t range_count = 4096; // a power of two: the index wraps by a mask
constexpr long double range_top = 25.0L * 601.0L;

struct range_arguments {
    std::array<long double, range_count> extended{};
    std::array<float, range_count> single{};
    range_arguments() {
        for (std::size_t k = 0; k < range_count; ++k) {
            // 1237 is odd, so k * 1237 mod 4096 visits every slot once.
            const std::size_t slot = (k * 1237) % range_count;
            extended[slot] = range_top * static_cast<long double>(k) / (range_count - 1);
            single[slot] = static_cast<float>(extended[slot]);
        }
    }
};
const range_arguments arguments;

void library_sine_at_1_3(benchmark::State &st) {
    for (auto _ : st)
        extended_sink = services::sin(opaque(1.3L));
}

void x_sin_at_1_3(benchmark::State &st) {
    for (auto _ : st)
        extended_sink = fpupack::x_sin(opaque(1.3L));
}

void s_sin_at_1_3(benchmark::State &st) {
    for (auto _ : st)
        extended_sink = fpupack::s_sin(opaque(1.3f));
}

void library_sine_over_range(benchmark::State &st) {
    std::size_t k = 0;
    for (auto _ : st) {
        extended_sink = services::sin(arguments.extended[k]);
        k = (k + 1) & (range_count - 1);
    }
}

void x_sin_over_range(benchmark::State &st) {
    std::size_t k = 0;
    for (auto _ : st) {
        extended_sink = fpupack::x_sin(arguments.extended[k]);
        k = (k + 1) & (range_count - 1);
    }
}

void s_sin_over_range(benchmark::State &st) {
    std::size_t k = 0;
    for (auto _ : st) {
        extended_sink = fpupack::s_sin(arguments.single[k]);
        k = (k + 1) & (range_count - 1);
    }
}

// The x of each column of a 640-column panel up to 25, as draw_panels computes
// it: column * x_step in extended, rounded to single.
struct column_arguments {
    std::array<float, 640> x{};
    column_arguments() {
        const float step = static_cast<float>(25.0L / 639);
        for (std::size_t c = 0; c < x.size(); ++c)
            x[c] = static_cast<float>(static_cast<long double>(c) * step);
    }
};
const column_arguments columns;

template <float (*Sum)(int16_t, float)> void wave_sum_per_column(benchmark::State &st) {
    const auto order = static_cast<int16_t>(st.range(0));
    std::size_t c = 0;
    for (auto _ : st) {
        single_sink = Sum(order, columns.x[c]);
        if (++c == columns.x.size()) c = 0;
    }
    st.counters["sines"] = static_cast<double>((order + 1) / 2);
}

} // namespace

BENCHMARK(library_sine_at_1_3)->Apply(repeated_usually);
BENCHMARK(x_sin_at_1_3)->Apply(repeated_usually);
BENCHMARK(s_sin_at_1_3)->Apply(repeated_usually);
BENCHMARK(library_sine_over_range)->Apply(repeated_usually);
BENCHMARK(x_sin_over_range)->Apply(repeated_usually);
BENCHMARK(s_sin_over_range)->Apply(repeated_usually);
BENCHMARK(wave_sum_per_column<wave_sum_lib>)
    ->Name("wave_sum_lib")
    ->Arg(1)
    ->Arg(601)
    ->Arg(32765)
    ->Apply(repeated_usually);
BENCHMARK(wave_sum_per_column<wave_sum_387>)
    ->Name("wave_sum_387")
    ->Arg(1)
    ->Arg(601)
    ->Arg(32765)
    ->Apply(repeated_usually);

// How every benchmark is repeated and summarised. The machine is shared:
// another job's burst only ever makes a repetition slower, so the fastest
// repetition is the figure least disturbed, and the one compared.
#pragma once

#include <benchmark/benchmark.h>

constexpr int usual_repetitions = 5;

// Repetitions, reported as their aggregates, with the minimum among them
// (the figure compared) and the maximum (for a bound that every repetition
// must keep, as a counter "max_NAME").
void repeated(benchmark::internal::Benchmark *b, int repetitions);

// The usual case, for Apply().
inline void repeated_usually(benchmark::internal::Benchmark *b) {
    repeated(b, usual_repetitions);
}

// Where the benchmarks store their results: volatile, so that every store
// happens and the work that produced the value cannot be dropped.
#pragma once

#include <cstdint>

extern volatile long double extended_sink;
extern volatile float single_sink;
extern volatile int16_t row_sink;

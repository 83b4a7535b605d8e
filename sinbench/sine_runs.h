// The two timed runs of the sine benchmark and the globals they work on.
#pragma once

#include <cstdint>

// Evaluations per run. The count does not fit in 16 bits.
constexpr int32_t sine_count = 300000;

// The argument of every evaluation: the extended value nearest to 1.3.
extern const long double sine_argument;

// Receives every result of both runs; volatile, so that each of the stores
// happens although nothing reads the value.
extern volatile long double sine_value;

// The counter of both runs: 1 to sine_count. volatile, so that it stays one
// global that is increased by 1 and compared after each evaluation, in memory,
// the same way in both runs (not turned into a register count-down).
extern volatile int32_t loop_index;

// sine_count evaluations of the library sine, each a call into the C library.
void library_run();

// sine_count evaluations of FPUPACK's x_sin, each the FSIN instruction.
void coprocessor_run();

/*
 * Gives the benchmarks' shared result variables their one definition, starting at zero.
 */
#include "bench/sinks.h"

volatile long double extended_sink = 0.0L;
volatile float single_sink = 0.0f;
volatile int16_t row_sink = 0;

// The two timed runs: the loop body is the evaluation and the store, and the
// counter is increased and compared after each one.
#include "sinbench/sine_runs.h"

#include "fpupack/fpupack.h"
#include "services/fpservices.h"

const long double sine_argument = 1.3L;
volatile long double sine_value = 0.0L;
volatile int32_t loop_index = 0;

// services::sin lives in another translation unit, so every iteration makes the call.
void library_run() {
    loop_index = 1;
    for (;;) {
        sine_value = services::sin(sine_argument);
        if (loop_index == sine_count) break;
        loop_index = loop_index + 1;
    }
}

// x_sin is volatile inline assembly: one FSIN per iteration, never hoisted.
void coprocessor_run() {
    loop_index = 1;
    for (;;) {
        sine_value = fpupack::x_sin(sine_argument);
        if (loop_index == sine_count) break;
        loop_index = loop_index + 1;
    }
}

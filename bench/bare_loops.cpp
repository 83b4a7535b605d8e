#include "bench/bare_loops.h"

#include <cmath>

#include "bench/opaque.h"
#include "bench/sinks.h"

// The argument is made opaque in every iteration, so the sine of the
// constant 1.3 is neither computed while compiling nor once for all
// iterations; the volatile store keeps every result.
void bare_sinl_loop() {
    for (int32_t i = 0; i < bare_count; ++i)
        extended_sink = ::sinl(opaque(1.3L));
}

void bare_fsin_loop() {
    for (int32_t i = 0; i < bare_count; ++i) {
        long double x = opaque(1.3L);
        __asm__ volatile("fsin" : "+t"(x));
        extended_sink = x;
    }
}

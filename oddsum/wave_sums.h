// Partial sums of the odd harmonics of a square wave: the sum over odd i from
// 1 to n of sin(i*x)/i, with extended intermediates and the running sum
// rounded to single after every addition. wave_sum_lib uses the library sine
// on the extended product; wave_sum_387 rounds the product to single and uses
// the co-processor sine s_sin (needs a 387-class co-processor).
#pragma once

#include <cstdint>

float wave_sum_lib(int16_t n, float x);
float wave_sum_387(int16_t n, float x);

// Partial sums of the odd harmonics of a square wave, one per panel: the
// library sine on the extended product, or FSIN on the product rounded to
// single. Every term is computed afresh (a division per term, no table) and
// the running sum is rounded to single after every addition.
//
// The index runs in 32 bits. Its values are the odd numbers 1, 3, ... up to
// n, all of which fit in 16 bits; but for n = 32766 or 32767 the step after
// the last index would pass 32767 and wrap a 16-bit index to a negative value,
// and the loop would never end. With 32 bits the step to 32769 simply ends it,
// so every call ends: n = 32766 sums up to 32765, n = 32767 up to 32767.
#include "oddsum/wave_sums.h"

#include "fpupack/fpupack.h"
#include "services/fpservices.h"

float wave_sum_lib(int16_t n, float x) {
    float sum = 0.0f;
    for (int32_t i = 1; i <= n; i += 2) {
        const long double reciprocal = 1.0L / static_cast<long double>(i);
        const long double product = static_cast<long double>(i) * static_cast<long double>(x);
        const long double sine = services::sin(product);
        const long double term = reciprocal * sine;
        sum = static_cast<float>(static_cast<long double>(sum) + term);
    }
    return sum;
}

float wave_sum_387(int16_t n, float x) {
    float sum = 0.0f;
    for (int32_t i = 1; i <= n; i += 2) {
        const long double reciprocal = 1.0L / static_cast<long double>(i);
        const long double product = static_cast<long double>(i) * static_cast<long double>(x);
        const long double sine = fpupack::s_sin(static_cast<float>(product));
        const long double term = reciprocal * sine;
        sum = static_cast<float>(static_cast<long double>(sum) + term);
    }
    return sum;
}

// The six-byte real: any extended value within its range rounds to the
// nearest 40-bit value (halves away from zero) and widens back exactly; any
// six bytes widen to a value that rounds back to the same bytes. Values that
// would overflow (run-time error 205, which ends the program) are left out:
// that path has its own death test.
#include <cmath>
#include <cstring>

#include "fuzz/fuzz_check.h"
#include "oddsum/real48.h"
#include "tests/support/extended_bits.h"

namespace {

using test_support::extended_bits;

// The largest six-byte real and the smallest: (2 - 2^-39) * 2^126, 2^-128.
const long double largest = std::ldexp(2.0L - std::ldexp(1.0L, -39), 126);
const long double smallest = std::ldexp(1.0L, -128);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    if (size == 6) {
        real48 r;
        std::memcpy(r.data(), data, 6);
        const long double w = real48_to_extended(r);
        real48 canonical = r;
        if (r[0] == 0) canonical = real48{}; // every zero exponent is zero
        FUZZ_CHECK(real48_from_extended(w) == canonical);
        return 0;
    }
    if (size != 10) return 0;
    extended_bits b;
    std::memcpy(&b.significand, data, 8);
    std::memcpy(&b.sign_exponent, data + 8, 2);
    // Only the values arithmetic produces: normal numbers and zero (the
    // conversion also takes the odd encodings, but has nothing to promise
    // about them beyond not crashing).
    const int exponent = b.sign_exponent & 0x7FFF;
    const bool normal = exponent != 0x7FFF && exponent != 0 && (b.significand >> 63) != 0;
    const long double v = test_support::extended_from(b.sign_exponent, b.significand);
    if (!normal) {
        // Bringing an unnormal to normal form only lowers its exponent, so
        // below the largest exponent byte it cannot overflow.
        if (exponent != 0x7FFF && exponent - 16254 < 255) (void)real48_from_extended(v);
        return 0;
    }
    const long double magnitude = std::fabs(v);
    // Halves away from zero: from halfway above the largest on, it overflows.
    if (magnitude >= largest + std::ldexp(1.0L, 126 - 40)) return 0;

    const real48 r = real48_from_extended(v);
    const long double w = real48_to_extended(r);
    if (magnitude < smallest) {
        FUZZ_CHECK(r == real48{});
        return 0;
    }
    FUZZ_CHECK(std::signbit(w) == std::signbit(v));
    // Within half a unit in the 40th bit, and a half rounds away from zero.
    const long double ulp = std::ldexp(1.0L, std::ilogb(v) - 39);
    const long double error = std::fabs(w) - magnitude;
    FUZZ_CHECK(error <= ulp / 2 && error > -ulp / 2);
    FUZZ_CHECK(real48_from_extended(w) == r);
    return 0;
}

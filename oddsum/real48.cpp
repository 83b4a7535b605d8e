// Conversions between the x87 extended format and the six-byte real. Both
// work on the bits: the extended value is taken apart into its 64-bit
// significand (explicit leading one) and its sign/exponent word.
#include "oddsum/real48.h"

#include <cstring>

#include "services/error_stop.h"

namespace {

// Extended biased exponent minus this is the six-byte real's exponent byte
// (bias 16383 against bias 129).
constexpr int exponent_shift = 16254;

struct extended_bits {
    uint64_t significand;
    uint16_t sign_exponent;
};

extended_bits bits_of(long double v) {
    unsigned char raw[sizeof(long double)];
    std::memcpy(raw, &v, sizeof v);
    extended_bits b;
    std::memcpy(&b.significand, raw, 8);
    std::memcpy(&b.sign_exponent, raw + 8, 2);
    return b;
}

long double from_bits(extended_bits b) {
    unsigned char raw[sizeof(long double)] = {};
    std::memcpy(raw, &b.significand, 8);
    std::memcpy(raw + 8, &b.sign_exponent, 2);
    long double v;
    std::memcpy(&v, raw, sizeof v);
    return v;
}

} // namespace

real48 real48_from_extended(long double v) {
    const extended_bits b = bits_of(v);
    const bool negative = (b.sign_exponent & 0x8000) != 0;
    int exponent = b.sign_exponent & 0x7FFF;
    uint64_t significand = b.significand;

    // Infinities and NaNs lie beyond every six-byte value.
    if (exponent == 0x7FFF) services::runtime_error(services::err_fp_overflow);
    // Zero and the extended denormals are far below 2^-128.
    if (significand == 0 || exponent == 0) return real48{};
    // An unnormal (leading bit clear with a nonzero exponent) is brought to
    // normal form first; arithmetic never produces one.
    while ((significand & (uint64_t{1} << 63)) == 0) {
        significand <<= 1;
        --exponent;
    }

    // The magnitude is judged before rounding: anything below 2^-128 is zero,
    // even a value that rounding would carry up to 2^-128.
    int e = exponent - exponent_shift;
    if (e < 1) return real48{};

    // The 40 top bits, plus one unit in the last place when the next lower
    // bit is set; the 23 bits below that one are not looked at.
    uint64_t mantissa = significand >> 24;
    if ((significand >> 23) & 1) {
        ++mantissa;
        if (mantissa == (uint64_t{1} << 40)) { // carry out of the top
            mantissa >>= 1;
            ++e;
        }
    }
    if (e > 255) services::runtime_error(services::err_fp_overflow);

    real48 r{};
    r[0] = static_cast<uint8_t>(e);
    const uint64_t fraction = mantissa & ((uint64_t{1} << 39) - 1);
    for (int k = 0; k < 5; ++k)
        r[1 + k] = static_cast<uint8_t>(fraction >> (8 * k));
    if (negative) r[5] |= 0x80;
    return r;
}

long double real48_to_extended(const real48 &r) {
    if (r[0] == 0) return 0.0L;
    uint64_t fraction = 0;
    for (int k = 4; k >= 0; --k)
        fraction = (fraction << 8) | r[1 + k];
    fraction &= (uint64_t{1} << 39) - 1;
    extended_bits b;
    b.significand = (uint64_t{1} << 63) | (fraction << 24);
    b.sign_exponent = static_cast<uint16_t>(r[0] + exponent_shift);
    if (r[5] & 0x80) b.sign_exponent |= 0x8000;
    return from_bits(b);
}

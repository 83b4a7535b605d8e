// The bit fields of an x87 80-bit extended value, read from a long double and
// put together into one.
#pragma once

#include <cstdint>
#include <cstring>

namespace test_support {

struct extended_bits {
    uint64_t significand;   // 64 bits, the integer bit explicit
    uint16_t sign_exponent; // sign in bit 15, biased exponent below
    bool operator==(const extended_bits &) const = default;
};

inline extended_bits bits_of(long double x) {
    extended_bits b{};
    std::memcpy(&b.significand, &x, 8);
    std::memcpy(&b.sign_exponent, reinterpret_cast<const char *>(&x) + 8, 2);
    return b;
}

inline long double extended_from(uint16_t sign_exponent, uint64_t significand) {
    long double x = 0.0L;
    std::memcpy(&x, &significand, 8);
    std::memcpy(reinterpret_cast<char *>(&x) + 8, &sign_exponent, 2);
    return x;
}

} // namespace test_support

// The six-byte real: bit patterns of the rounding from extended, the exact
// widening back, and the overflow stop.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>

#include "oddsum/real48.h"
#include "tests/support/extended_bits.h"

namespace {

// An extended value built from its parts: sign, unbiased exponent and the
// 64-bit significand with its explicit leading one.
long double extended(bool negative, int exponent, uint64_t significand) {
    const uint16_t se = static_cast<uint16_t>((negative ? 0x8000 : 0) | (exponent + 16383));
    return test_support::extended_from(se, significand);
}

constexpr uint64_t one = uint64_t{1} << 63;

struct rounding_case {
    const char *name;
    long double value;
    real48 bytes;
};

TEST(Real48, RoundsExtendedToTheSixBytePattern) {
    volatile long double hundred = 100.0L; // 1234 / 100 divided at run time
    const rounding_case cases[] = {
        {"one", 1.0L, {0x81, 0, 0, 0, 0, 0}},
        {"minus two", -2.0L, {0x82, 0, 0, 0, 0, 0x80}},
        // 12.34 = 1.5425 * 2^3; fraction bits of 1234/100 in extended, then
        // rounded up on bit 40 (worked out with exact rationals).
        {"12.34", 1234.0L / hundred, {0x84, 0x0A, 0xD7, 0xA3, 0x70, 0x45}},
        // 86399.5 = 172799 / 2 = 1.0101000101111111 1b * 2^16, exact in 40 bits.
        {"-86399.5", -86399.5L, {0x91, 0x00, 0x00, 0xC0, 0xBF, 0xA8}},
        // 1 + 2^-40: exactly half a unit of the last place; rounds away from zero.
        {"half up", extended(false, 0, one | (uint64_t{1} << 23)), {0x81, 1, 0, 0, 0, 0}},
        {"half up negative",
         extended(true, 0, one | (uint64_t{1} << 23)),
         {0x81, 1, 0, 0, 0, 0x80}},
        // Just below the half: bit 23 clear, all lower bits set; not looked at.
        {"lower bits ignored",
         extended(false, 0, one | ((uint64_t{1} << 23) - 1)),
         {0x81, 0, 0, 0, 0, 0}},
        // 40 ones and the rounding bit: the carry gives 2.0.
        {"carry raises exponent", extended(false, 0, ~uint64_t{0} << 23), {0x82, 0, 0, 0, 0, 0}},
        {"2^-128 smallest", std::ldexp(1.0L, -128), {0x01, 0, 0, 0, 0, 0}},
        {"below 2^-128", std::ldexp(1.0L, -129), {0, 0, 0, 0, 0, 0}},
        // The largest extended below 2^-128 would round up to 2^-128; the
        // magnitude decides first, so it is zero.
        {"just below 2^-128", extended(false, -129, ~uint64_t{0}), {0, 0, 0, 0, 0, 0}},
        {"extended denormal", extended(false, -16383, 1), {0, 0, 0, 0, 0, 0}},
        {"zero", 0.0L, {0, 0, 0, 0, 0, 0}},
        {"minus zero", -0.0L, {0, 0, 0, 0, 0, 0}},
        {"largest", extended(false, 126, ~uint64_t{0} << 24), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(real48_from_extended(c.value), c.bytes) << c.name;
    }
}

TEST(Real48, WideningIsExact) {
    // A 40-bit significand at several exponents and both signs survives the
    // round trip bit for bit.
    const uint64_t significand = one | (uint64_t{0x5A5A5A5A5B} << 24);
    for (int exponent : {-128, -20, 0, 3, 16, 126}) {
        for (bool negative : {false, true}) {
            const long double v = extended(negative, exponent, significand);
            const long double back = real48_to_extended(real48_from_extended(v));
            EXPECT_EQ(std::memcmp(&back, &v, 10), 0) << exponent << " " << negative;
        }
    }
    // A zero exponent byte is zero, whatever the other bytes hold.
    EXPECT_EQ(real48_to_extended({0, 0x12, 0x34, 0x56, 0x78, 0x9A}), 0.0L);
    EXPECT_FALSE(std::signbit(real48_to_extended({0, 0, 0, 0, 0, 0x80})));
    // The lowest fraction bit is 2^-39.
    EXPECT_EQ(real48_to_extended({0x81, 1, 0, 0, 0, 0}), 1.0L + std::ldexp(1.0L, -39));
}

TEST(Real48DeathTest, BeyondTheLargestIsFloatingPointOverflow) {
    const long double too_large[] = {
        std::ldexp(1.0L, 127),
        -std::ldexp(1.0L, 127),
        // Rounds up past the largest value.
        extended(false, 126, ~uint64_t{0} << 23),
        HUGE_VALL,
    };
    for (long double v : too_large) {
        EXPECT_EXIT(real48_from_extended(v), testing::ExitedWithCode(205), "") << v;
    }
}

} // namespace

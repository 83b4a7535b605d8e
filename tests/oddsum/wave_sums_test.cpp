// The square-wave sums against reference loops written out here: sinl for
// the library panel, FSIN on the single-rounded product for the other.
#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>

#include "oddsum/wave_sums.h"
#include "wrapped_calls.h"

namespace {

long double reference_fsin(float x) {
    long double r = x;
    __asm__ volatile("fsin" : "+t"(r));
    return r;
}

// The sum over odd i up to n of sin(i*x)/i, each term in extended and the
// running sum stored as single after every addition.
float reference_sum(int n, float x, bool fsin) {
    float sum = 0.0f;
    for (int i = 1; i <= n; i += 2) {
        const long double product = static_cast<long double>(i) * x;
        const long double sine = fsin ? reference_fsin(static_cast<float>(product)) : sinl(product);
        const long double term = (1.0L / i) * sine;
        sum = static_cast<float>(sum + term);
    }
    return sum;
}

uint32_t bits(float f) {
    return std::bit_cast<uint32_t>(f);
}

struct sum_case {
    int16_t n;
    float x;
};

const sum_case sum_cases[] = {
    {1, 0.5f},     {2, 0.5f},     {3, 2.0f},        {7, 1.0f},        {600, 0.25f},
    {601, 1.0f},   {601, 4.0f},   {601, 9999.99f},  {1001, 123.456f}, {32765, 3.0f},
    {32766, 7.5f}, {32767, 7.5f}, {32767, 9999.0f},
};

TEST(WaveSums, MatchTheReferenceLoopBitForBit) {
    for (const auto &c : sum_cases) {
        EXPECT_EQ(bits(wave_sum_lib(c.n, c.x)), bits(reference_sum(c.n, c.x, false)))
            << "lib n=" << c.n << " x=" << c.x;
        EXPECT_EQ(bits(wave_sum_387(c.n, c.x)), bits(reference_sum(c.n, c.x, true)))
            << "387 n=" << c.n << " x=" << c.x;
    }
}

TEST(WaveSums, EvaluateOneSinePerOddIndex) {
    // The largest counts end too: the index does not wrap past 32767.
    const struct {
        int16_t n;
        long sines;
    } cases[] = {{-32768, 0}, {-1, 0},    {0, 0},         {1, 1},
                 {2, 1},      {601, 301}, {32766, 16383}, {32767, 16384}};
    for (const auto &c : cases) {
        const long before = wrapped_calls::lib_sines;
        const float s = wave_sum_lib(c.n, 1.5f);
        EXPECT_EQ(wrapped_calls::lib_sines - before, c.sines) << "n=" << c.n;
        if (c.n < 1) {
            EXPECT_EQ(bits(s), bits(0.0f));
            EXPECT_EQ(bits(wave_sum_387(c.n, 1.5f)), bits(0.0f));
        }
    }
}

TEST(WaveSums, FirstHarmonicIsTheSineRoundedToSingle) {
    for (float x : {0.5f, 1.0f, 3.0f, 1000.25f}) {
        for (int16_t n : {1, 2}) {
            EXPECT_EQ(bits(wave_sum_lib(n, x)), bits(static_cast<float>(sinl(x)))) << x;
            EXPECT_EQ(bits(wave_sum_387(n, x)), bits(static_cast<float>(reference_fsin(x)))) << x;
        }
    }
}

TEST(WaveSums, ZeroArgumentGivesZeroForEveryCount) {
    for (int16_t n : {1, 2, 601, 32767}) {
        EXPECT_EQ(bits(wave_sum_lib(n, 0.0f)), bits(0.0f)) << n;
        EXPECT_EQ(bits(wave_sum_387(n, 0.0f)), bits(0.0f)) << n;
    }
}

TEST(WaveSums, ManyHarmonicsApproachAQuarterPi) {
    const float quarter_pi = 0.785398f;
    EXPECT_NEAR(wave_sum_lib(601, 1.0f), quarter_pi, 2e-3);
    EXPECT_NEAR(wave_sum_387(601, 1.0f), quarter_pi, 2e-3);
    EXPECT_NEAR(wave_sum_lib(601, 4.0f), -quarter_pi, 2e-3);
    EXPECT_NEAR(wave_sum_387(601, 4.0f), -quarter_pi, 2e-3);
}

TEST(WaveSums, SingleRoundedProductMakesThePanelsDiffer) {
    // Near 3e8 single values lie 32 apart: the 387 sum sines other arguments.
    EXPECT_NE(bits(wave_sum_lib(32767, 9999.0f)), bits(wave_sum_387(32767, 9999.0f)));
    EXPECT_NE(bits(wave_sum_lib(601, 9999.99f)), bits(wave_sum_387(601, 9999.99f)));
}

} // namespace

// The co-processor sines: FSIN of the argument at its parameter precision,
// the extended result left unrounded.
#include "fpupack/fpupack.h"

#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using fpupack::s_sin;
using fpupack::x_sin;

// Arguments go through volatile so that the rounding to single happens at run
// time, as at a place of use.
long double run_time(long double x) {
    volatile long double v = x;
    return v;
}

TEST(CoprocessorSines, SineOfOnePointThree) {
    const long double s = s_sin(run_time(1.3L)); // the single 1.2999999523162842
    const long double x = x_sin(run_time(1.3L));
    EXPECT_NEAR(static_cast<double>(s), 0.9635581726618537, 1e-15);
    EXPECT_NEAR(static_cast<double>(x), 0.963558185417193, 1e-15);
    // Against the C library's extended sine of the same argument.
    EXPECT_NEAR(s, sinl(static_cast<long double>(1.3f)), 4 * LDBL_EPSILON);
    EXPECT_NEAR(x, sinl(1.3L), 4 * LDBL_EPSILON);
    // The result keeps extended precision: it is not rounded to single.
    EXPECT_NE(static_cast<long double>(static_cast<float>(s)), s);
    EXPECT_NE(static_cast<long double>(static_cast<double>(x)), x);
}

TEST(CoprocessorSines, SingleArgumentIsRoundedBeforeTheSine) {
    const long double two_24 = 16777216.0L;
    // 2^24 + 1 lies halfway between the singles 2^24 and 2^24 + 2: to even.
    const long double s = s_sin(run_time(two_24 + 1));
    const long double x_exact = x_sin(run_time(two_24 + 1));
    const long double x_rounded = x_sin(run_time(two_24));
    EXPECT_EQ(s, x_rounded);
    EXPECT_NE(x_exact, x_rounded);
    EXPECT_NEAR(x_exact, sinl(two_24 + 1), 1e-12L);
    EXPECT_NEAR(x_rounded, sinl(two_24), 1e-12L);
}

TEST(CoprocessorSines, ZeroKeepsItsSign) {
    for (long double zero : {0.0L, -0.0L}) {
        SCOPED_TRACE(std::signbit(zero) ? "-0" : "+0");
        const long double s = s_sin(run_time(zero));
        const long double x = x_sin(run_time(zero));
        EXPECT_EQ(s, 0.0L);
        EXPECT_EQ(x, 0.0L);
        EXPECT_EQ(std::signbit(s), std::signbit(zero));
        EXPECT_EQ(std::signbit(x), std::signbit(zero));
    }
}

} // namespace

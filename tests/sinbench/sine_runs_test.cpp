// The two runs: exactly 300000 evaluations each, the library run through the
// C library's sinl (wrapped here to count the calls), the co-processor run
// without it.
#include "fpupack/fpupack.h"
#include "sinbench/sine_runs.h"
#include "tests/support/counted_wrap.h"
#include "tests/support/extended_bits.h"

#include <gtest/gtest.h>

TEST_SUPPORT_COUNTED_WRAP(sinl, sinl_calls)

namespace {

using test_support::bits_of;
using test_support::extended_bits;

TEST(SineRuns, ArgumentIsTheExtendedNearestToOnePointThree) {
    // 1.3 = 1.4CCC... hex: the 64-bit significand A666...6 is followed by
    // binary 0110..., so it rounds down.
    EXPECT_EQ(bits_of(sine_argument), (extended_bits{0xA666666666666666ULL, 0x3FFF}));
}

TEST(SineRuns, LibraryRunCallsTheLibrarySineForEveryEvaluation) {
    sinl_calls = 0;
    sine_value = 0.0L;
    library_run();
    EXPECT_EQ(sinl_calls, 300000);
    EXPECT_EQ(loop_index, 300000);
    EXPECT_EQ(bits_of(sine_value), bits_of(__real_sinl(sine_argument)));
}

TEST(SineRuns, CoprocessorRunMakesNoLibraryCall) {
    sinl_calls = 0;
    sine_value = 0.0L;
    coprocessor_run();
    EXPECT_EQ(sinl_calls, 0);
    EXPECT_EQ(loop_index, 300000);
    // The last store holds FSIN of the argument, at extended precision.
    long double fsin_result = sine_argument;
    __asm__("fsin" : "+t"(fsin_result));
    EXPECT_EQ(bits_of(sine_value), bits_of(fsin_result));
    EXPECT_NEAR(static_cast<double>(sine_value), 0.963558185417193, 1e-15);
}

} // namespace

// The forms of typed numbers: what is a number, its value, and what fails
// with 106.
#include "services/fpservices.h"
#include "services/number_parse.h"

#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

namespace {

struct integer_case {
    const char *text;
    std::optional<int32_t> value; // nothing: the read fails with 106
    int16_t low;                  // what read_integer gives
};

TEST(NumberParse, IntegerForms) {
    const integer_case cases[] = {
        {"12", 12, 12},
        {"-5", -5, -5},
        {"+7", 7, 7},
        {"0", 0, 0},
        {"000000000000042", 42, 42}, // leading zeros do not count against the range
        {"$FF", 255, 255},
        {"$ff", 255, 255},
        {"$7fff", 32767, 32767},
        {"$8000", 32768, -32768},
        {"$ffffffff", -1, -1},
        {"$0000000000010", 16, 16},
        {"-$10", -16, -16},
        {"65537", 65537, 1},
        {"40000", 40000, -25536},
        {"-40000", -40000, 25536},
        {"2147483647", 2147483647, -1},
        {"-2147483648", INT32_MIN, 0},
        {"abc", std::nullopt, 0},
        {"12abc", std::nullopt, 0},
        {"1.5", std::nullopt, 0},
        {".", std::nullopt, 0}, // a point has no place in an integer
        {"1e3", std::nullopt, 0},
        {"2147483648", std::nullopt, 0},
        {"-2147483649", std::nullopt, 0},
        {"99999999999999999999999", std::nullopt, 0},
        {"$100000000", std::nullopt, 0},
        {"$", std::nullopt, 0},
        {"-", std::nullopt, 0},
        {"+", std::nullopt, 0},
        {"", std::nullopt, 0},
        {"$1G", std::nullopt, 0},
        {"$-1", std::nullopt, 0},
        {"+-1", std::nullopt, 0},
        {"1-", std::nullopt, 0},
    };
    for (const integer_case &c : cases) {
        SCOPED_TRACE(c.text);
        std::optional<int32_t> v = services::parse_integer(c.text);
        EXPECT_EQ(v, c.value);
        if (v && v == c.value) {
            EXPECT_EQ(services::low_16_bits(*v), c.low);
        }
    }
}

struct real_case {
    const char *text;
    std::optional<long double> value;
};

TEST(NumberParse, RealForms) {
    const real_case cases[] = {
        {"1", 1.0L},
        {"-2.5", -2.5L},
        {".5", 0.5L},
        {"5.", 5.0L},
        {"007.25", 7.25L},
        {"1e3", 1000.0L},
        {"1E-3", 1E-3L},
        {"+1.5e+2", 150.0L},
        {"0.1", 0.1L}, // rounded once, to extended: not via double
        {"1e4932", 1e4932L},
        {"1e5000", std::nullopt},
        {"-1e5000", std::nullopt},
        {".", 0.0L}, // a digit or the point makes a real
        {"-.", -0.0L},
        {"+.", 0.0L},
        {".e5", 0.0L},
        {"-.E-7", -0.0L},
        {"..", std::nullopt},
        {".-", std::nullopt},
        {".e", std::nullopt},
        {"e5", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"1.2.3", std::nullopt},
        {"12abc", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"0x10", std::nullopt},
        {"1,5", std::nullopt},
        {"--1", std::nullopt},
        {"$10", std::nullopt},
    };
    for (const real_case &c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<long double> v = services::parse_real(c.text);
        EXPECT_EQ(v, c.value);
        // The sign typed is the zero's sign too, as with "-0".
        if (v && c.value) {
            EXPECT_EQ(std::signbit(*v), std::signbit(*c.value));
        }
    }
}

TEST(NumberParse, RealBelowExtendedRangeIsZeroOrTiny) {
    for (const char *text : {"1e-5000", "1e-4940", "-1e-5000"}) {
        SCOPED_TRACE(text);
        std::optional<long double> v = services::parse_real(text);
        EXPECT_TRUE(v.has_value());
        if (v) {
            EXPECT_LT(std::fabs(*v), LDBL_MIN);
        }
    }
    EXPECT_GT(*services::parse_real("1e-4940"), 0.0L); // a denormal, not flushed to zero
}

// With the x87 overflow trap unmasked, as the programs run, an out-of-range
// real is a bad number, not the run-time error 205 of the trap; and the traps
// are armed again afterwards.
TEST(NumberParseDeathTest, OverflowingRealDoesNotTrap) {
    EXPECT_EXIT(
        {
            services::fp_start();
            bool rejected = !services::parse_real("1e5000").has_value();
            bool still_parses = services::parse_real("2.5") == 2.5L;
            _exit(rejected && still_parses ? 106 : 1);
        },
        testing::ExitedWithCode(106), "");
    EXPECT_EXIT(
        {
            services::fp_start();
            (void)services::parse_real("1e5000");
            volatile long double big = 1e4000L;
            volatile long double product = big * big; // must trap: 205
            (void)product;
            _exit(0);
        },
        testing::ExitedWithCode(205), "Runtime error 205");
}

} // namespace

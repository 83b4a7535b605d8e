// Formatting of whole numbers and of the two-decimal fixed form.
#include "services/number_format.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(NumberFormat, Integer) {
    const std::pair<int32_t, const char *> cases[] = {
        {0, "0"}, {7, "7"}, {-1, "-1"}, {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"}};
    for (auto [v, text] : cases)
        EXPECT_EQ(services::format_integer(v), text);
}

struct fixed_case {
    long double value;
    const char *text;
};

TEST(NumberFormat, FixedTwoDecimalsInEightColumns) {
    const fixed_case cases[] = {
        {12.34L, "   12.34"},
        {-86399.5L, "-86399.50"},
        {0.125L, "    0.13"}, // an exact half: away from zero
        {-0.125L, "   -0.13"},
        {0.625L, "    0.63"},
        {2.675L, "    2.67"},                       // not a half: the binary value lies below
        {std::nextafter(0.125L, 0.0L), "    0.12"}, // just below the half
        {std::nextafter(-0.005L, 0.0L), "   -0.00"},
        {-0.001L, "   -0.00"}, // negative, rounds to zero, keeps its sign
        {0.0L, "    0.00"},
        {0.004999L, "    0.00"},
        {0.995L, "    1.00"}, // 0.995 is stored a little above
        {std::nextafter(0.995L, 0.0L), "    0.99"},
        {99999.995L, "99999.99"}, // this one a little below
        {99999.996L, "100000.00"},
        {12345.0L, "12345.00"},
        {123456.789L, "123456.79"},
        {123456789.0L, "123456789.00"},
        {0x1p63L, "9223372036854775808.00"},
        {-1e20L, "-100000000000000000000.00"},
        {1e-4940L, "    0.00"},
    };
    for (const fixed_case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(services::format_fixed(c.value), c.text);
    }
}

} // namespace

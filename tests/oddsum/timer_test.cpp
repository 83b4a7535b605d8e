// The interval timer on a scripted clock: tick counts, elapsed seconds, a
// measurement across midnight and repeated stops.
#include <cmath>
#include <ctime>
#include <gtest/gtest.h>

#include "oddsum/real48.h"
#include "oddsum/timer.h"
#include "services/number_format.h"

namespace {

// The readings the fake clock gives, one per call, in order.
const clock_reading *script = nullptr;
int script_length = 0;
int script_next = 0;

clock_reading scripted_clock() {
    EXPECT_LT(script_next, script_length) << "more clock readings than scripted";
    if (script_next >= script_length) return {0, 0, 0, 0};
    return script[script_next++];
}

class TimerTest : public testing::Test {
  protected:
    template <int N> void use_clock(const clock_reading (&readings)[N]) {
        script = readings;
        script_length = N;
        script_next = 0;
        set_clock_source(scripted_clock);
    }
    void TearDown() override { set_clock_source(nullptr); }
};

TEST_F(TimerTest, TicksCountHundredthsSinceMidnight) {
    const clock_reading readings[] = {{23, 59, 59, 99}, {0, 0, 0, 0}, {12, 34, 56, 78}};
    use_clock(readings);
    EXPECT_EQ(get_ticks(), 8639999);
    EXPECT_EQ(get_ticks(), 0);
    EXPECT_EQ(get_ticks(), 12 * 360000 + 34 * 6000 + 56 * 100 + 78);
}

TEST_F(TimerTest, StopGivesSecondsAsTheNearestSixByteReal) {
    // 1234 ticks across an hour boundary: 10:59:59.50 to 11:00:11.84.
    const clock_reading readings[] = {{10, 59, 59, 50}, {11, 0, 11, 84}};
    use_clock(readings);
    start_timer();
    const real48 t = stop_timer();
    EXPECT_EQ(services::format_fixed(real48_to_extended(t)), "   12.34");
    // Nearest: within half a unit of the 40th bit (2^3 * 2^-40) of 12.34.
    volatile long double hundred = 100.0L;
    EXPECT_LE(std::abs(real48_to_extended(t) - 1234.0L / hundred), std::ldexp(1.0L, -37));
}

TEST_F(TimerTest, SameClockStepGivesZero) {
    const clock_reading readings[] = {{8, 15, 0, 42}, {8, 15, 0, 42}};
    use_clock(readings);
    start_timer();
    EXPECT_EQ(stop_timer(), (real48{0, 0, 0, 0, 0, 0}));
}

// A stop reading below the start reading means the clock passed midnight:
// the day that passed is counted, and the report gives the real interval.
TEST_F(TimerTest, AcrossMidnightTheDayThatPassedIsCounted) {
    struct case_ {
        clock_reading start, stop;
        long double seconds;
        const char *shown;
    };
    const case_ cases[] = {
        {{23, 59, 59, 90}, {0, 0, 0, 40}, 0.5L, "    0.50"},
        {{23, 59, 59, 99}, {0, 0, 0, 0}, 0.01L, "    0.01"},
        {{22, 0, 0, 0}, {1, 30, 0, 0}, 12600.0L, "12600.00"},
    };
    for (const case_ &c : cases) {
        const clock_reading readings[] = {c.start, c.stop};
        use_clock(readings);
        start_timer();
        const long double t = real48_to_extended(stop_timer());
        EXPECT_LE(std::abs(t - c.seconds), std::ldexp(1.0L, -30)) << c.shown;
        EXPECT_EQ(services::format_fixed(t), c.shown);
    }
}

TEST_F(TimerTest, RepeatedStopsMeasureFromTheSameStart) {
    const clock_reading readings[] = {{1, 0, 0, 0}, {1, 0, 1, 0}, {1, 0, 2, 50}};
    use_clock(readings);
    start_timer();
    EXPECT_EQ(start_ticks, 360000);
    EXPECT_EQ(real48_to_extended(stop_timer()), 1.0L);
    EXPECT_EQ(real48_to_extended(stop_timer()), 2.5L);
    EXPECT_EQ(start_ticks, 360000);
    EXPECT_EQ(script_next, 3); // one clock reading per start and per stop
}

TEST_F(TimerTest, RealClockGivesTheLocalTimeOfDay) {
    set_clock_source(nullptr);
    timespec before_ts{}, after_ts{};
    clock_gettime(CLOCK_REALTIME, &before_ts);
    const int32_t ticks = get_ticks();
    clock_gettime(CLOCK_REALTIME, &after_ts);
    const time_t before = before_ts.tv_sec;
    const time_t after = after_ts.tv_sec;
    ASSERT_GE(ticks, 0);
    ASSERT_LE(ticks, 8639999);
    tm b{}, a{};
    localtime_r(&before, &b);
    localtime_r(&after, &a);
    const int32_t low = (b.tm_hour * 3600 + b.tm_min * 60 + b.tm_sec) * 100;
    const int32_t high = (a.tm_hour * 3600 + a.tm_min * 60 + a.tm_sec) * 100 + 99;
    if (low <= high) { // not across midnight
        EXPECT_GE(ticks, low);
        EXPECT_LE(ticks, high);
    }
}

} // namespace

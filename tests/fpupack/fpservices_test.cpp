// The floating-point services: class detection with the "87" override, the
// control word, the traps as run-time errors, the trap guard and rounding.
#include "services/console.h"
#include "services/fpservices.h"
#include "tests/fpupack/x87_state.h"
#include "tests/support/child_process.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using test_support::control_word;
using test_support::run_forked;
using test_support::status_word;

namespace {

using FpStart = test_support::x87_fixture;

TEST_F(FpStart, ClassAndControlWordFollowTheOverrideOrTheProcessor) {
    struct Case {
        const char *value; // nullptr: "87" unset
        uint8_t cls;
        uint16_t cw;
    };
    // Every x86-64 processor reports its x87 unit in CPUID, so unset gives 3.
    const Case cases[] = {
        {nullptr, 3, 0x1332}, {"Y", 3, 0x1332}, {"y", 3, 0x1332},
        {"yes", 3, 0x1332},   {"N", 0, 0x1330}, {"n", 0, 0x1330},
        {"", 0, 0x1330},      {"1", 0, 0x1330}, {" Y", 0, 0x1330},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value == nullptr ? "unset" : c.value);
        if (c.value == nullptr) {
            unsetenv("87");
        } else {
            setenv("87", c.value, 1);
        }
        services::TEST8087 = 99;
        services::fp_start();
        EXPECT_EQ(services::TEST8087, c.cls);
        EXPECT_EQ(control_word(), c.cw);
        EXPECT_EQ(services::fp_control_word(c.cls), c.cw);
        test_support::set_control_word(test_support::linux_default_control_word);
    }
    unsetenv("87");
}

using RoundToInt32 = test_support::x87_fixture;

TEST_F(RoundToInt32, RoundsToNearestTiesToEven) {
    struct Case {
        long double x;
        int32_t expected;
    };
    const Case cases[] = {
        {2.5L, 2},
        {3.5L, 4},
        {-2.5L, -2},
        {-3.5L, -4},
        {0.5L, 0},
        {1.5L, 2},
        {-0.4L, 0},
        {std::nextafter(0.5L, 0.0L), 0},
        {std::nextafter(2.5L, 3.0L), 3},
        {1000000000.5L, 1000000000},
        {1000000001.5L, 1000000002},
        {2147483647.0L, std::numeric_limits<int32_t>::max()},
        {-2147483648.0L, std::numeric_limits<int32_t>::min()},
    };
    unsetenv("87");
    services::fp_start(); // the traps on: none of these may raise one
    for (const Case &c : cases) {
        volatile long double x = c.x; // rounded at run time
        EXPECT_EQ(services::round_to_int32(x), c.expected) << static_cast<double>(c.x);
    }
    EXPECT_EQ(status_word() & 0x3F & ~0x20, 0) << "no exception but precision";
}

// A process that starts the run-time and the floating-point services, then
// runs the operation; a trap must end it with the run-time error stop.
void trapping_child(const std::function<void()> &operation) {
    services::runtime_start();
    unsetenv("87");
    services::fp_start();
    operation();
    _exit(0); // no trap
}

TEST(FpTraps, UnmaskedExceptionsStopWithTheirRunTimeError) {
    struct Case {
        const char *name;
        std::function<void()> operation;
        int status;
    };
    const Case cases[] = {
        {"1 / 0",
         [] {
             volatile long double one = 1.0L, zero = 0.0L;
             volatile long double r = one / zero;
             (void)r;
         },
         200},
        {"max * max",
         [] {
             volatile long double big = LDBL_MAX;
             volatile long double r = big * big;
             (void)r;
         },
         205},
        {"0 * inf",
         [] {
             volatile long double zero = 0.0L, inf = HUGE_VALL;
             volatile long double r = zero * inf;
             (void)r;
         },
         207},
        {"round 3e9",
         [] {
             volatile long double x = 3.0e9L;
             volatile int32_t r = services::round_to_int32(x);
             (void)r;
         },
         207},
        {"underflow is masked",
         [] {
             volatile long double tiny = LDBL_MIN;
             volatile long double r = tiny * tiny;
             (void)r;
         },
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = run_forked([&] { trapping_child(c.operation); });
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.status, c.status);
        if (c.status != 0) {
            EXPECT_NE(result.err.find("Runtime error " + std::to_string(c.status)),
                      std::string::npos)
                << result.err;
        }
    }
}

// Library code that raises the exceptions on purpose runs under the guard;
// afterwards the control word is back and no flag is left to trap later.
TEST(FpTraps, GuardMasksTheTrapsAndLeavesNothingPending) {
    const auto result = run_forked([] {
        trapping_child([] {
            {
                services::fp_traps_masked guard;
                if (control_word() != 0x133F) _exit(10);
                volatile long double parsed = std::strtold("1e5000", nullptr); // overflow
                volatile long double one = 1.0L, zero = 0.0L;
                volatile long double r = one / zero;      // zero divide
                volatile long double nan = zero * parsed; // invalid
                if (parsed != HUGE_VALL || r != HUGE_VALL || nan == nan) _exit(11);
            }
            if (control_word() != 0x1332) _exit(12);
            if ((status_word() & 0x0D) != 0) _exit(13);
            volatile long double two = 2.0L;
            volatile long double r = two * two; // any pending flag would trap here
            if (r != 4.0L) _exit(14);
        });
    });
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, 0) << result.err;
}

} // namespace

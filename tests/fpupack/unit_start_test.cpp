// FPUPACK linked into a program of its own, without the programs'
// floating-point start-up: the initialisation classifies the co-processor,
// changes nothing else in the process, and the traps come only with
// fpupack_unmask_traps; check_387's lines come after what the program
// printed through stdio. Each case runs in a fresh child process, where
// nothing has been classified yet.
#include "fpupack/fpupack.h"
#include "services/fpservices.h"
#include "tests/fpupack/x87_state.h"
#include "tests/support/child_process.h"

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

using test_support::run_forked;

// The child's exit status when every check in it held.
constexpr int all_held = 0;

// The SIGFPE action in force: true when it is still the default.
bool sigfpe_is_default() {
    struct sigaction current {};
    sigaction(SIGFPE, nullptr, &current);
    return (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL;
}

TEST(UnitStart, InitialisationClassifiesAndChangesNothingElse) {
    struct Case {
        const char *value; // "87", nullptr: unset
        bool is_387;
    };
    // Every x86-64 processor reports its x87 unit in CPUID.
    const Case cases[] = {{nullptr, true}, {"Y", true}, {"yes", true}, {"N", false}, {"", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value == nullptr ? "unset" : c.value);
        std::fflush(stdout); // the child must not inherit the test's buffered lines
        const auto result = run_forked([&c] {
            if (c.value == nullptr) {
                unsetenv("87");
            } else {
                setenv("87", c.value, 1);
            }
            const uint16_t cw_before = test_support::control_word();
            fpupack::fpupack_init();
            if (fpupack::is_387 != c.is_387) _exit(10);
            if (services::TEST8087 != (c.is_387 ? 3 : 0)) _exit(11);
            if (test_support::control_word() != cw_before) _exit(12);
            if (!sigfpe_is_default()) _exit(13);
            _exit(all_held);
        });
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.status, all_held);
        EXPECT_EQ(result.out, "");
    }
}

// The programs' start-up classifies first; the initialisation keeps that
// class even if the environment changed since.
TEST(UnitStart, InitialisationKeepsTheClassOfTheStartUp) {
    const auto result = run_forked([] {
        setenv("87", "N", 1);
        services::fp_start();
        setenv("87", "Y", 1);
        fpupack::fpupack_init();
        _exit(fpupack::is_387 ? 10 : all_held);
    });
    EXPECT_EQ(result.status, all_held);
}

// An x87 division by zero: infinity with the traps masked, run-time error
// 200 once the program asked for the traps.
TEST(UnitStart, TrapsOnlyWhenAsked) {
    for (bool unmask : {false, true}) {
        SCOPED_TRACE(unmask ? "unmasked" : "as found");
        std::fflush(stdout);
        const auto result = run_forked([unmask] {
            unsetenv("87");
            fpupack::fpupack_init();
            if (unmask) {
                fpupack::fpupack_unmask_traps();
                if (test_support::control_word() != 0x1332) _exit(10);
            }
            volatile long double one = 1.0L, zero = 0.0L;
            volatile long double r = one / zero;
            _exit(r == HUGE_VALL ? all_held : 11);
        });
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.status, unmask ? 200 : all_held);
        if (unmask) {
            EXPECT_NE(result.err.find("Runtime error 200"), std::string::npos) << result.err;
        }
    }
}

// A program's own line, still in stdio's buffer (standard output is a pipe
// here), is written before the unit's two lines, not after them at the exit.
TEST(UnitStart, CheckWritesAfterTheProgramsStdioOutput) {
    std::fflush(stdout);
    const auto result = run_forked([] {
        setenv("87", "N", 1);
        std::printf("the program's own line\n");
        fpupack::fpupack_init();
        if (!fpupack::is_387) fpupack::check_387();
        _exit(20);
    });
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "the program's own line\n"
                          "There is no co-processor installed in this computer!\n"
                          "This program requires at least a 386 with a 387 co-processor.\n");
}

} // namespace

// Floating-point services: the co-processor class, the x87 arithmetic
// environment with its traps, the library sine and exponential, and rounding
// to a 32-bit integer.
#pragma once

#include <cstdint>

namespace services {

// Co-processor class: 0 none, 1 8087, 2 80287, 3 80387 or later. Set by
// fp_classify; tests may set other values in-process.
extern uint8_t TEST8087;

// The co-processor class alone, changing nothing else in the process: reads
// the "87" environment variable (a value beginning with Y or y skips the
// presence check, any other value gives class 0), otherwise checks CPUID
// leaf 1 EDX bit 0, and sets TEST8087.
void fp_classify();

// fp_classify, unless it has run in this process already (the programs'
// start-up has classified before a unit's own start-up asks).
void fp_classify_once();

// The arithmetic environment for the class in TEST8087, for the whole
// process: installs the SIGFPE handler that turns the unmasked x87 traps into
// run-time errors 207, 200 and 205, then loads control word 1332 hex (1330
// hex for classes below 3), which unmasks them.
void fp_environment_start();

// Floating-point start-up of the programs: fp_classify, then
// fp_environment_start.
void fp_start();

// The x87 control word that fp_start loads for the class.
uint16_t fp_control_word(uint8_t cls);

// The library sine and exponential: out-of-line calls of the C library's sinl
// and expl, one real call per use. sin: finite |x| < 2^63.
long double sin(long double x);
long double exp(long double x);

// Rounds to the nearest signed 32-bit integer, ties to even (2.5 -> 2,
// 3.5 -> 4, -2.5 -> -2). |x| well inside the 32-bit range.
int32_t round_to_int32(long double x);

// While alive, the x87 invalid, zero-divide and overflow traps are masked; on
// destruction the exception flags raised meanwhile are cleared and the
// previous control word is loaded again. For library code that raises them on
// purpose (strtold on "1e5000" raises overflow).
class fp_traps_masked {
  public:
    fp_traps_masked();
    ~fp_traps_masked();
    fp_traps_masked(const fp_traps_masked &) = delete;
    fp_traps_masked &operator=(const fp_traps_masked &) = delete;

  private:
    uint16_t saved_cw_; // control word in force before the guard
};

} // namespace services

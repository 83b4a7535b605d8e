// FPUPACK: the co-processor maths unit. It guards a program against machines
// without a 387-class co-processor, computes Euler's number with x87
// instructions, and offers sines that are the x87 FSIN instruction alone.
#pragma once

#include <cstdint>

namespace fpupack {

// True exactly when the co-processor class is 3 (80387 or later). Set once by
// fpupack_init, read only afterwards.
extern bool is_387;

// Euler's number, computed once at extended precision; the single and double
// values are each rounded directly from the extended one.
extern float s_euler;
extern double d_euler;
extern long double x_euler;

// The unit's initialisation: sets is_387, then Euler's number (by FLDL2E,
// F2XM1 and friends when is_387, by the library exponential otherwise).
// Writes nothing and never ends the program.
void fpupack_init();

// Tells why the machine is unsuitable and ends the program (status 1 for
// classes 0 to 2, 2 for any other class); returns at once for class 3.
void check_387();

// Sine of a single argument: the argument is loaded onto the x87 stack
// (widening exactly) and replaced by FSIN's extended result. Preconditions,
// not tested: is_387, and x finite with |x| < 2^63. volatile keeps every use
// at run time: never folded, merged with another use or moved out of a loop.
[[gnu::always_inline]] inline long double s_sin(float x) {
    long double r;
    __asm__ volatile("fsin" : "=t"(r) : "0"(x));
    return r;
}

// Sine of an extended argument by FSIN; same preconditions as s_sin.
[[gnu::always_inline]] inline long double x_sin(long double x) {
    __asm__ volatile("fsin" : "+t"(x));
    return x;
}

} // namespace fpupack

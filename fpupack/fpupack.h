// FPUPACK: the co-processor maths unit. It guards a program against machines
// without a 387-class co-processor, computes Euler's number with x87
// instructions, and offers sines that are the x87 FSIN instruction alone.
//
// Use from another program (x86-64, GCC or Clang): include <fpupack/fpupack.h>
// and link the library, `find_package(fpupack)` and fpupack::fpupack, or
// `pkg-config --cflags --libs fpupack`; see fpupack(3). The start-up is
//     fpupack::fpupack_init();
//     if (!fpupack::is_387) fpupack::check_387();
// and changes nothing in the process; fpupack_unmask_traps is the one call
// that does, and only when the program makes it.
#pragma once

namespace fpupack {

// True exactly when the co-processor class is 3 (80387 or later). Set once by
// fpupack_init, read only afterwards.
extern bool is_387;

// Euler's number, computed once at extended precision; the single and double
// values are each rounded directly from the extended one.
extern float s_euler;
extern double d_euler;
extern long double x_euler;

// The unit's initialisation: classifies the co-processor unless the
// program's floating-point start-up did so already (the "87" environment
// variable: a value beginning with Y or y gives class 3 without looking, any
// other value class 0; unset, the processor's CPUID says), sets is_387, then
// Euler's number (by FLDL2E, F2XM1 and friends when is_387, by the library
// exponential otherwise). Writes nothing, never ends the program, and leaves
// the x87 control word and the signal handlers as they were.
void fpupack_init();

// Tells why the machine is unsuitable and ends the program (status 1 for
// classes 0 to 2, 2 for any other class); returns at once for class 3. The
// caller's standard output (stdio) is flushed before the unit's lines, so
// they come after what the program printed; a line that cannot be written
// ends the program with "Runtime error 101" on standard error and status 101.
void check_387();

// Optional, for the whole process: the arithmetic environment of the unit's
// own programs. Installs a SIGFPE handler (replacing the program's) and loads
// the x87 control word 1332 hex (1330 hex below class 3): invalid operation,
// division by zero and overflow of x87 arithmetic (long double) then stop the
// program with "Runtime error 207", "200" or "205" on standard error and that
// status. Call after fpupack_init; the control word is the calling thread's
// and is inherited by threads it starts later. SSE arithmetic (float and
// double) is not affected.
void fpupack_unmask_traps();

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

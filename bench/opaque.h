// Values the optimiser cannot see through. An empty asm statement that may
// change its operand makes the compiler forget the value at that point, at no
// cost: a sine of an opaque argument cannot be computed while compiling,
// moved out of the loop or merged with the previous iteration's.
#pragma once

[[gnu::always_inline]] inline long double opaque(long double x) {
    __asm__ volatile("" : "+t"(x)); // stays on the x87 stack
    return x;
}

[[gnu::always_inline]] inline float opaque(float x) {
    __asm__ volatile("" : "+x"(x)); // stays in an SSE register
    return x;
}

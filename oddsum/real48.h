// The six-byte real in which the plotter keeps its measured times: byte 0 the
// exponent biased by 129 (0 means zero), bytes 1 to 5 the 39 fraction bits,
// least significant byte first, bit 7 of byte 5 the sign. 40 significant
// bits; magnitudes from 2^-128 to just below 2^127; no infinities or NaNs.
#pragma once

#include <array>
#include <cstdint>

using real48 = std::array<uint8_t, 6>;

// Rounds an extended value to the 48-bit real: the 40 top significand bits,
// plus one unit in the last place when the next lower bit is 1 (halves away
// from zero), a carry raising the exponent. Below 2^-128 gives zero; beyond
// the largest value is run-time error 205.
real48 real48_from_extended(long double v);

// Exact widening to extended.
long double real48_to_extended(const real48 &r);

// Formatting of numbers for the console. Pure functions.
#pragma once

#include <cstdint>
#include <string>

namespace services {

// Signed 32-bit value in decimal, minus sign if negative, unpadded.
std::string format_integer(int32_t v);

// v with exactly two decimals, rounded to the nearest hundredth with halves
// away from zero (judged on the exact binary value: 0.125 gives "0.13"), a
// minus sign when v is negative even if it rounds to zero ("-0.00"), blanks on
// the left up to 8 characters; longer text is whole. v finite.
std::string format_fixed(long double v);

} // namespace services

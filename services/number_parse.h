// Parsing of one typed number (the run of characters up to a blank or the
// line end). Pure functions, no I/O: the console's reads and the fuzzers use
// them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace services {

// Integer form: optional sign, then decimal digits, or "$" and hexadecimal
// digits; the value must fit in 32 bits (signed, or as a hexadecimal bit
// pattern up to $FFFFFFFF). Gives the 32-bit value, or nothing when the text
// is not of the form (the read then fails with 106).
std::optional<int32_t> parse_integer(std::string_view token);

// Low 16 bits of a 32-bit value as two's complement (65537 -> 1,
// 40000 -> -25536).
int16_t low_16_bits(int32_t v);

// Real form: optional sign, digits with an optional point and fraction (at
// least a digit or the point: "." alone is zero), optional exponent (E or e,
// optional sign, digits). The value must fit in extended precision: a value
// beyond its range gives nothing; a value below its smallest gives zero.
// Never raises an x87 trap.
std::optional<long double> parse_real(std::string_view token);

} // namespace services

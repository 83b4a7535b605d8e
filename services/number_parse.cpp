// Parsing of one typed number: the integer form (decimal or "$" hexadecimal)
// and the real form.
#include "services/number_parse.h"
#include "services/fpservices.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace services {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<int32_t> parse_integer(std::string_view token) {
    std::size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
        negative = token[i] == '-';
        ++i;
    }
    bool hex = i < token.size() && token[i] == '$';
    if (hex) ++i;
    if (i == token.size()) return std::nullopt; // a sign or "$" alone
    // Accumulated in 64 bits; stopped as soon as it leaves the 32-bit range,
    // so that no count of digits can overflow it.
    const uint64_t limit = hex ? 0xFFFFFFFFu : (negative ? 2147483648u : 2147483647u);
    uint64_t value = 0;
    for (; i < token.size(); ++i) {
        int d = hex ? hex_value(token[i]) : (is_digit(token[i]) ? token[i] - '0' : -1);
        if (d < 0) return std::nullopt;
        value = value * (hex ? 16 : 10) + static_cast<uint64_t>(d);
        if (value > limit) return std::nullopt;
    }
    // A hexadecimal value is a 32-bit pattern ($FFFFFFFF is -1); the sign
    // negates it in two's complement.
    auto bits = static_cast<uint32_t>(value);
    if (negative) bits = 0u - bits;
    return static_cast<int32_t>(bits);
}

int16_t low_16_bits(int32_t v) {
    return static_cast<int16_t>(static_cast<uint16_t>(v));
}

std::optional<long double> parse_real(std::string_view token) {
    // The form is checked here; strtold alone would also take "inf", "nan",
    // hexadecimal floats and leading blanks.
    std::size_t i = 0;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
    std::size_t whole_digits = 0;
    while (i < token.size() && is_digit(token[i])) {
        ++i;
        ++whole_digits;
    }
    std::size_t fraction_digits = 0;
    const bool point = i < token.size() && token[i] == '.';
    if (point) {
        ++i;
        while (i < token.size() && is_digit(token[i])) {
            ++i;
            ++fraction_digits;
        }
    }
    // A digit or the point makes the mantissa: "." and "-." are zero.
    if (whole_digits + fraction_digits == 0 && !point) return std::nullopt; // "", "e5", "-"
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
        std::size_t exponent_digits = 0;
        while (i < token.size() && is_digit(token[i])) {
            ++i;
            ++exponent_digits;
        }
        if (exponent_digits == 0) return std::nullopt; // "1e", "1e+"
    }
    if (i != token.size()) return std::nullopt; // "12abc", "1.2.3"

    // strtold takes no number without a digit ("." or ".e5"): its zero,
    // with the sign typed.
    if (whole_digits + fraction_digits == 0) return token[0] == '-' ? -0.0L : 0.0L;

    std::string text(token);
    long double value;
    {
        // strtold raises the overflow exception for a value beyond the range
        // of extended; that must become a read error, not the overflow trap.
        fp_traps_masked guard;
        value = std::strtold(text.c_str(), nullptr);
    }
    if (std::isinf(value)) return std::nullopt;
    return value;
}

} // namespace services

// Decimal formatting of whole numbers and of two-decimal fixed-point values.
#include "services/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace services {

std::string format_integer(int32_t v) {
    char text[16];
    auto end = std::to_chars(text, text + sizeof text, v).ptr;
    return std::string(text, end);
}

namespace {

constexpr std::size_t fixed_width = 8;

std::string pad_left(std::string text) {
    if (text.size() < fixed_width) text.insert(0, fixed_width - text.size(), ' ');
    return text;
}

// |v| * 100 rounded to the nearest integer, halves away from zero, computed
// exactly on the binary value of v. For |v| < 2^63.
unsigned __int128 hundredths(long double magnitude) {
    int exponent = 0;
    long double fraction = std::frexp(magnitude, &exponent); // magnitude = fraction * 2^exponent
    // The 64-bit significand as an integer: magnitude = mantissa * 2^(exponent - 64).
    auto mantissa = static_cast<uint64_t>(std::ldexp(fraction, 64));
    unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * 100u;
    int shift = 64 - exponent; // bits below the point in scaled
    if (shift <= 0) return scaled << -shift;
    if (shift > 127) return 0; // below 2^-63: far less than half a hundredth
    unsigned __int128 whole = scaled >> shift;
    unsigned __int128 rest = scaled - (whole << shift);
    unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
    return rest >= half ? whole + 1 : whole;
}

} // namespace

std::string format_fixed(long double v) {
    if (!std::isfinite(v)) {
        char text[16];
        std::snprintf(text, sizeof text, "%Lf", v);
        return pad_left(text);
    }
    bool negative = v < 0;
    long double magnitude = std::fabs(v);
    std::string digits;
    if (magnitude >= 0x1p63L) {
        // Every long double this large is a whole number: printing it is exact.
        char text[64];
        std::snprintf(text, sizeof text, "%.0Lf", magnitude);
        digits = std::string(text) + ".00";
    } else {
        unsigned __int128 h = magnitude == 0 ? 0 : hundredths(magnitude);
        unsigned __int128 whole = h / 100;
        unsigned cents = static_cast<unsigned>(h % 100);
        std::string w;
        do {
            w.insert(w.begin(), static_cast<char>('0' + static_cast<unsigned>(whole % 10)));
            whole /= 10;
        } while (whole != 0);
        digits =
            w + '.' + static_cast<char>('0' + cents / 10) + static_cast<char>('0' + cents % 10);
    }
    return pad_left(negative ? "-" + digits : digits);
}

} // namespace services

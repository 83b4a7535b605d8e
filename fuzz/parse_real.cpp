// The real form of a typed number, with the x87 traps unmasked as in the
// programs: any bytes give a finite value or a refusal and never trap, and
// the control word is as it was afterwards. A trap would end the run with
// SIGFPE, which libFuzzer reports as a crash.
#include <cmath>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "services/number_parse.h"

namespace {

uint16_t control_word() {
    uint16_t cw;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    return cw;
}

bool real_form(std::string_view t) {
    std::size_t i = 0, digits = 0;
    auto is_digit = [&](std::size_t k) { return k < t.size() && t[k] >= '0' && t[k] <= '9'; };
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    while (is_digit(i))
        ++i, ++digits;
    const bool point = i < t.size() && t[i] == '.';
    if (point) {
        ++i;
        while (is_digit(i))
            ++i, ++digits;
    }
    if (digits == 0 && !point) return false; // a digit or the point
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        if (!is_digit(i)) return false;
        while (is_digit(i))
            ++i;
    }
    return i == t.size();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // The programs' control word: invalid, zero-divide and overflow unmasked.
    const uint16_t cw = 0x1332;
    __asm__ volatile("fldcw %0" : : "m"(cw));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    const std::string_view token(reinterpret_cast<const char *>(data), size);
    const uint16_t before = control_word();
    const std::optional<long double> value = services::parse_real(token);
    FUZZ_CHECK(control_word() == before);
    if (value) {
        FUZZ_CHECK(real_form(token));
        FUZZ_CHECK(std::isfinite(*value));
    } else if (real_form(token) && token.find_first_of("eE") == std::string_view::npos) {
        // Without an exponent a number of the form is below 10^size, and
        // every such value up to 10^4000 fits in extended precision.
        FUZZ_CHECK(size > 4000);
    }
    return 0;
}

// The integer form of a typed number: any bytes give a value or a refusal,
// and a value is the one the decimal or hexadecimal digits name.
#include <charconv>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "services/number_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    const std::string_view token(reinterpret_cast<const char *>(data), size);
    const std::optional<int32_t> value = services::parse_integer(token);

    // An independent reading of the same form: sign, then "$" and hex digits
    // or decimal digits, all of the token.
    std::string_view rest = token;
    bool negative = false;
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
        negative = rest[0] == '-';
        rest.remove_prefix(1);
    }
    const bool hex = !rest.empty() && rest[0] == '$';
    if (hex) rest.remove_prefix(1);
    bool digits_only = !rest.empty();
    for (char c : rest) {
        const bool digit =
            (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
        digits_only = digits_only && digit;
    }
    if (!digits_only) {
        FUZZ_CHECK(!value);
        return 0;
    }
    uint64_t magnitude = 0;
    const auto [end, error] =
        std::from_chars(rest.data(), rest.data() + rest.size(), magnitude, hex ? 16 : 10);
    const uint64_t limit = hex ? 0xFFFFFFFFu : (negative ? 2147483648u : 2147483647u);
    const bool fits =
        error == std::errc() && end == rest.data() + rest.size() && magnitude <= limit;
    FUZZ_CHECK(value.has_value() == fits);
    if (fits) {
        uint32_t bits = static_cast<uint32_t>(magnitude);
        if (negative) bits = 0u - bits;
        FUZZ_CHECK(*value == static_cast<int32_t>(bits));
        FUZZ_CHECK(services::low_16_bits(*value) == static_cast<int16_t>(bits & 0xFFFF));
    }
    return 0;
}

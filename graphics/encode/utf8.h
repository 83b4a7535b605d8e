// UTF-8: the bytes of a code point, appended to a string. Inline, so that
// the braille cells (all below U+10000) take the three-byte branch only.
#pragma once

#include <cstdint>
#include <string>

namespace graphics {

// Appends the UTF-8 bytes of `c` (at most U+10FFFF) to `out`.
inline void append_utf8(std::string &out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The UTF-8 bytes of `c`.
inline std::string utf8(uint32_t c) {
    std::string out;
    append_utf8(out, c);
    return out;
}

} // namespace graphics

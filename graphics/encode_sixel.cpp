/*
 * Writes a range of frame rows as a sixel string, band by band. Each column of a band becomes one
 * character, and equal neighbours are gathered into runs before they are written.
 */
#include "graphics/encode_sixel.h"

#include "graphics/terminal_sequences.h"

namespace graphics {

namespace {

void append_run(std::string &out, char c, int count) {
    // A repeat costs at least three bytes, so it saves nothing up to three characters: "DDD" is as
    // short as "!3D".
    if (count > 3) {
        out += '!';
        out += std::to_string(count);
        out += c;
    } else {
        out.append(static_cast<std::size_t>(count), c);
    }
}

} // namespace

std::string encode_sixel(const frame &f, int y_first, int y_last) {
    std::string out;
    const int height = y_last - y_first + 1;
    out += "\x1bP0;0;0q\"1;1;";
    out += std::to_string(f.width);
    out += ';';
    out += std::to_string(height);
    out += "#0;2;0;0;0#1;2;100;100;100";
    for (int top = y_first; top <= y_last; top += seq::sixel_band) {
        if (top != y_first) out += '-';
        out += "#1";
        // The last band may be shorter; its missing rows stay zero bits, so rows beyond y_last are
        // not drawn.
        const int rows = y_last - top + 1 < seq::sixel_band ? y_last - top + 1 : seq::sixel_band;
        char run_char = 0;
        int run = 0;
        for (int x = 0; x < f.width; ++x) {
            int mask = 0;
            for (int r = 0; r < rows; ++r)
                if (frame_pixel(f, x, top + r)) mask |= 1 << r;
            // Bit 0 is the top row: pixels in the first and third rows give mask 5, character
            // 0x44, 'D'.
            const char c = static_cast<char>(0x3F + mask);
            if (run > 0 && c == run_char) {
                ++run;
            } else {
                if (run > 0) append_run(out, run_char, run);
                run_char = c;
                run = 1;
            }
        }
        // The loop writes a run when the next one starts, so the last is still pending here.
        if (run > 0) append_run(out, run_char, run);
    }
    out += "\x1b\\";
    return out;
}

} // namespace graphics

#include "graphics/encode/sixel.h"

#include "services/terminal_sequences.h"

namespace graphics {

namespace {

void append_run(std::string &out, char c, int count) {
    if (count > 3) {
        out += '!';
        out += std::to_string(count);
        out += c;
    } else {
        out.append(static_cast<std::size_t>(count), c);
    }
}

// The sixel character of a band's column: bit r is row top + r.
char band_column(const frame &f, int x, int top, int rows) {
    int mask = 0;
    for (int r = 0; r < rows; ++r)
        if (frame_pixel(f, x, top + r)) mask |= 1 << r;
    return static_cast<char>(0x3F + mask);
}

} // namespace

std::string encode_sixel(const frame &f, int y_first, int y_last) {
    constexpr char empty = 0x3F; // no pixel of the column
    std::string out;
    const int height = y_last - y_first + 1;
    out += services::seq::sixel_start;
    out += "\"1;1;";
    out += std::to_string(f.width);
    out += ';';
    out += std::to_string(height);
    out += "#0;2;0;0;0#1;2;100;100;100";
    for (int top = y_first; top <= y_last; top += services::seq::sixel_band) {
        if (top != y_first) out += '-';
        const int rows = y_last - top + 1 < services::seq::sixel_band ? y_last - top + 1
                                                                      : services::seq::sixel_band;
        // The whole band black in register 0, then back to its start for
        // the white pixels over it: no pixel is left to the terminal's idea
        // of the background.
        out += "#0";
        append_run(out, static_cast<char>(0x3F + (1 << rows) - 1), f.width);
        const std::size_t before_white = out.size();
        out += "$#1";
        char run_char = 0;
        int run = 0;
        bool any = false;
        for (int x = 0; x < f.width; ++x) {
            const char c = band_column(f, x, top, rows);
            any = any || c != empty;
            if (run > 0 && c == run_char) {
                ++run;
            } else {
                if (run > 0) append_run(out, run_char, run);
                run_char = c;
                run = 1;
            }
        }
        // Blank columns at the band's end are black already.
        if (run > 0 && run_char != empty) append_run(out, run_char, run);
        if (!any) out.resize(before_white);
    }
    out += services::seq::st;
    return out;
}

} // namespace graphics

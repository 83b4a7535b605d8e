// The braille and ASCII encoders: from any screen state they were told of,
// their bytes (cursor moves and cells) bring a terminal's text rows to the
// frame, and `shown` records what is then on the screen.
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "graphics/encode/ascii.h"
#include "graphics/encode/braille.h"

namespace {

// Plays the bytes on a screen of cols x rows cells; a cell holds the
// braille mask or 1/0 for '#'/' '.
void play(const std::string &s, std::vector<uint8_t> &screen, int cols, int rows, bool braille) {
    int row = -1, col = -1; // unknown until the first cursor move
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] == '\x1b') {
            FUZZ_CHECK(s.compare(i, 2, "\x1b[") == 0);
            std::size_t j = i + 2;
            int r = 0, c = 0;
            while (s[j] >= '0' && s[j] <= '9')
                r = r * 10 + (s[j++] - '0');
            FUZZ_CHECK(s[j++] == ';');
            while (s[j] >= '0' && s[j] <= '9')
                c = c * 10 + (s[j++] - '0');
            FUZZ_CHECK(s[j++] == 'H');
            row = r - 1;
            col = c - 1;
            i = j;
            continue;
        }
        FUZZ_CHECK(row >= 0 && row < rows && col >= 0 && col < cols);
        uint8_t value;
        if (!braille) {
            FUZZ_CHECK(s[i] == '#' || s[i] == ' ');
            value = s[i] == '#';
            ++i;
        } else if (s[i] == ' ') {
            value = 0;
            ++i;
        } else {
            FUZZ_CHECK(i + 2 < s.size() && static_cast<uint8_t>(s[i]) == 0xE2);
            const auto b1 = static_cast<uint8_t>(s[i + 1]), b2 = static_cast<uint8_t>(s[i + 2]);
            FUZZ_CHECK((b1 & 0xFC) == 0xA0 && (b2 & 0xC0) == 0x80);
            value = static_cast<uint8_t>((b1 & 3) << 6 | (b2 & 0x3F));
            FUZZ_CHECK(value != 0);
            i += 3;
        }
        screen[static_cast<std::size_t>(row) * cols + col] = value;
        ++col;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    fuzz::input_reader in{data, size};
    const bool braille = in.byte() & 1;
    const uint8_t a = in.byte(), b = in.byte(), seed = in.byte();
    graphics::frame f = fuzz::frame_from(in);
    const int cols = braille ? graphics::braille_columns(f) : f.width;
    const int rows = braille ? graphics::braille_rows(f) : f.height;
    if (cols == 0 || rows == 0) return 0;
    int first = a % rows, last = b % rows;
    if (first > last) std::swap(first, last);

    // What the screen shows before: some cells from the seed, and `shown`
    // says the same.
    std::vector<uint8_t> screen(static_cast<std::size_t>(cols) * rows);
    uint32_t s = seed;
    for (uint8_t &cell : screen) {
        s = s * 1103515245u + 12345u;
        cell = braille ? static_cast<uint8_t>(s >> 16) : static_cast<uint8_t>(s >> 16 & 1);
    }
    std::vector<uint8_t> shown = screen;
    const std::string bytes = braille ? graphics::encode_braille(f, shown, first, last)
                                      : graphics::encode_ascii(f, shown, first, last);
    play(bytes, screen, cols, rows, braille);
    FUZZ_CHECK(screen == shown);
    for (int r = first; r <= last; ++r)
        for (int c = 0; c < cols; ++c) {
            const uint8_t want = braille ? graphics::braille_mask(f, c, r)
                                         : (graphics::frame_pixel(f, c, r) ? 1 : 0);
            FUZZ_CHECK(screen[static_cast<std::size_t>(r) * cols + c] == want);
        }
    return 0;
}

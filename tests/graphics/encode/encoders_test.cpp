// The drivers' encoders on a small frame: exact bytes for sixel, braille and
// ASCII; kitty checked by decoding its chunks and the PNG they carry.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>
#include <zlib.h>

#include "graphics/encode/ascii.h"
#include "graphics/encode/braille.h"
#include "graphics/encode/kitty.h"
#include "graphics/encode/kitty_placeholders.h"
#include "graphics/encode/sixel.h"
#include "graphics/frame.h"
#include "tests/graphics/sixel_paint.h"

using graphics::frame;

namespace {

// 8 x 12: two single dots in the top rows, a dot at the top right, a run of
// six on row 5, and column 3 at rows 6 and 11.
frame sample_frame() {
    frame f;
    graphics::frame_init(f, 8, 12);
    graphics::frame_set(f, 0, 0);
    graphics::frame_set(f, 1, 1);
    graphics::frame_set(f, 7, 0);
    for (int x = 2; x <= 7; ++x)
        graphics::frame_set(f, x, 5);
    graphics::frame_set(f, 3, 6);
    graphics::frame_set(f, 3, 11);
    return f;
}

std::string base64_decode(const std::string &s) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        return c == '+' ? 62 : c == '/' ? 63 : -1;
    };
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (char c : s) {
        const int v = value(c);
        if (v < 0) break;
        bits = bits << 6 | static_cast<unsigned>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>(bits >> count & 0xFF);
        }
    }
    return out;
}

struct kitty_chunk {
    std::string keys;
    std::string data;
};

// Splits "ESC _ G keys ; data ESC \" strings.
std::vector<kitty_chunk> split_apc(const std::string &bytes) {
    std::vector<kitty_chunk> chunks;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        EXPECT_EQ(bytes.compare(pos, 3, "\x1b_G"), 0) << "at " << pos;
        const std::size_t end = bytes.find("\x1b\\", pos);
        const std::size_t semi = bytes.find(';', pos);
        if (end == std::string::npos || semi == std::string::npos || semi > end) {
            ADD_FAILURE() << "malformed chunk at " << pos;
            break;
        }
        chunks.push_back(
            {bytes.substr(pos + 3, semi - pos - 3), bytes.substr(semi + 1, end - semi - 1)});
        pos = end + 2;
    }
    return chunks;
}

uint32_t be32(const std::string &s, std::size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(s[at])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[at + 2])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[at + 3]));
}

// The pixels of a one-bit greyscale PNG (0 or 1 each, row by row), checking
// the signature, the header, every chunk's CRC and the filter bytes.
std::vector<uint8_t> pixels_of_png(const std::string &png, int width, int height) {
    std::vector<uint8_t> pixels;
    EXPECT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
    std::string idat;
    std::vector<std::string> types;
    for (std::size_t pos = 8; pos + 12 <= png.size();) {
        const uint32_t size = be32(png, pos);
        const std::string type = png.substr(pos + 4, 4);
        const std::string data = png.substr(pos + 8, size);
        const uLong crc = crc32(crc32(0L, Z_NULL, 0),
                                reinterpret_cast<const Bytef *>(png.data() + pos + 4), size + 4);
        EXPECT_EQ(be32(png, pos + 8 + size), crc) << type;
        types.push_back(type);
        if (type == "IHDR") {
            EXPECT_EQ(be32(data, 0), static_cast<uint32_t>(width));
            EXPECT_EQ(be32(data, 4), static_cast<uint32_t>(height));
            EXPECT_EQ(data.substr(8), std::string("\x01\0\0\0\0", 5)); // 1 bit, grey
        }
        if (type == "IDAT") idat += data;
        pos += 12 + size;
    }
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    const std::size_t row_bytes = (static_cast<std::size_t>(width) + 7) / 8;
    std::string raw(height * (row_bytes + 1) + 16, '\0');
    uLongf size = raw.size();
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef *>(raw.data()), &size,
                         reinterpret_cast<const Bytef *>(idat.data()), idat.size()),
              Z_OK);
    EXPECT_EQ(size, height * (row_bytes + 1));
    for (int y = 0; y < height; ++y) {
        const std::size_t row = y * (row_bytes + 1);
        EXPECT_EQ(raw[row], '\0') << "filter of row " << y;
        for (int x = 0; x < width; ++x)
            pixels.push_back(static_cast<unsigned char>(raw[row + 1 + x / 8]) >> (7 - x % 8) & 1);
    }
    return pixels;
}

} // namespace

TEST(Sixel, WholeFrameGolden) {
    const frame f = sample_frame();
    EXPECT_EQ(graphics::encode_sixel(f, 0, 11), "\x1bP0;0;0q\"1;1;8;12#0;2;0;0;0#1;2;100;100;100"
                                                "#0!8~$#1@A!5_`-#0!8~$#1???`\x1b\\");
}

TEST(Sixel, PartsOfTheFrameAndNoFinalBandSeparator) {
    const frame f = sample_frame();
    // The lower band alone, placed by the caller at its own row.
    EXPECT_EQ(graphics::encode_sixel(f, 6, 11),
              "\x1bP0;0;0q\"1;1;8;6#0;2;0;0;0#1;2;100;100;100#0!8~$#1???`\x1b\\");
    // Eight rows: a partial last band holds only rows 6 and 7, and its
    // black paints those two.
    EXPECT_EQ(graphics::encode_sixel(f, 0, 7),
              "\x1bP0;0;0q\"1;1;8;8#0;2;0;0;0#1;2;100;100;100#0!8~$#1@A!5_`-#0!8B$#1???@\x1b\\");
    for (int last = 0; last < 12; ++last) {
        const std::string s = graphics::encode_sixel(f, 0, last);
        EXPECT_GE(s.size(), 3u);
        if (s.size() < 3) continue;
        EXPECT_NE(s[s.size() - 3], '-') << "rows 0.." << last;
        EXPECT_EQ(s.substr(s.size() - 2), "\x1b\\");
    }
}

// Every pixel of the image is painted, black in register 0 or white in
// register 1, exactly as in the frame: a terminal that paints unset pixels
// in its text background (mlterm inside tmux: white) shows the same.
TEST(Sixel, EveryPixelPaintedFromTheFrame) {
    struct paint_case {
        const char *name;
        int width, height, first, last;
        void (*draw)(frame &f);
    };
    const paint_case cases[] = {
        {"blank", 7, 12, 0, 11, [](frame &) {}},
        {"all white", 5, 9, 0, 8,
         [](frame &f) {
             for (int y = 0; y < f.height; ++y)
                 graphics::frame_line(f, 0, y, f.width - 1, y);
         }},
        {"sample, partial band", 8, 12, 2, 9, [](frame &f) { f = sample_frame(); }},
        {"frame lines and a diagonal", 40, 30, 0, 29,
         [](frame &f) {
             graphics::frame_line(f, 0, 0, 39, 0);
             graphics::frame_line(f, 39, 0, 39, 29);
             graphics::frame_line(f, 0, 29, 39, 29);
             graphics::frame_line(f, 0, 0, 0, 29);
             graphics::frame_line(f, 0, 3, 39, 25);
         }},
    };
    for (const paint_case &c : cases) {
        frame f;
        graphics::frame_init(f, c.width, c.height);
        c.draw(f);
        int width = 0, height = 0;
        const std::vector<int> paint =
            graphics_test::sixel_paint(graphics::encode_sixel(f, c.first, c.last), width, height);
        ASSERT_EQ(width, c.width) << c.name;
        ASSERT_EQ(height, c.last - c.first + 1) << c.name;
        int unset = 0, wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int p = paint[static_cast<std::size_t>(y) * width + x];
                unset += p < 0;
                wrong += p >= 0 && p != (graphics::frame_pixel(f, x, c.first + y) ? 1 : 0);
            }
        EXPECT_EQ(unset, 0) << c.name << ": pixels left to the terminal's background";
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

TEST(Braille, EachPixelSetsExactlyItsDot) {
    const uint8_t dots[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x) {
            frame f;
            graphics::frame_init(f, 4, 8);
            graphics::frame_set(f, x, y);
            for (int row = 0; row < 2; ++row)
                for (int col = 0; col < 2; ++col) {
                    const bool own = col == x / 2 && row == y / 4;
                    EXPECT_EQ(graphics::braille_mask(f, col, row), own ? dots[y % 4][x % 2] : 0)
                        << "pixel " << x << "," << y << " cell " << col << "," << row;
                }
        }
    std::string full;
    graphics::braille_write_cell(full, 0xFF);
    EXPECT_EQ(full, "\xe2\xa3\xbf"); // U+28FF
}

TEST(Braille, GoldenAndOnlyChangedCells) {
    frame f = sample_frame();
    std::vector<uint8_t> shown(4 * 3, 0);
    EXPECT_EQ(graphics::encode_braille(f, shown, 0, 2),
              "\x1b[1;1H\xe2\xa0\x91"                         // (0,0) + (1,1): 0x01 | 0x10
              "\x1b[1;4H\xe2\xa0\x88"                         // (7,0): 0x08
              "\x1b[2;2H\xe2\xa0\xb2\xe2\xa0\x92\xe2\xa0\x92" // row 5 and (3,6)
              "\x1b[3;2H\xe2\xa2\x80");                       // (3,11): 0x80
    EXPECT_EQ(graphics::encode_braille(f, shown, 0, 2), "") << "nothing changed";
    graphics::frame_set(f, 0, 4);
    EXPECT_EQ(graphics::encode_braille(f, shown, 1, 1), "\x1b[2;1H\xe2\xa0\x81");
    // A cell that was shown with dots and became blank is written as a space.
    std::vector<uint8_t> stale(4 * 3, 0);
    stale[2] = 0x40;
    frame empty;
    graphics::frame_init(empty, 8, 12);
    EXPECT_EQ(graphics::encode_braille(empty, stale, 0, 2), "\x1b[1;3H ");
}

TEST(Ascii, GoldenAndOnlyChangedCells) {
    frame f = sample_frame();
    std::vector<uint8_t> shown(8 * 12, 0);
    EXPECT_EQ(graphics::encode_ascii(f, shown, 0, 11), "\x1b[1;1H#\x1b[1;8H#"
                                                       "\x1b[2;2H#"
                                                       "\x1b[6;3H######"
                                                       "\x1b[7;4H#"
                                                       "\x1b[12;4H#");
    graphics::frame_set(f, 1, 0);
    EXPECT_EQ(graphics::encode_ascii(f, shown, 0, 11), "\x1b[1;2H#");
}

TEST(Kitty, SmallFrameOneChunkRoundTrip) {
    const frame f = sample_frame();
    const std::string bytes = graphics::encode_kitty(f, 7301);
    const auto chunks = split_apc(bytes);
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].keys, "a=T,f=100,i=7301,q=2,C=1,m=0");
    EXPECT_EQ(pixels_of_png(base64_decode(chunks[0].data), 8, 12), f.pixels);
}

TEST(Kitty, LargeFrameChunkedRoundTrip) {
    frame f;
    graphics::frame_init(f, 300, 200);
    uint32_t seed = 12345; // noise, so that the data does not compress away
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            seed = seed * 1103515245u + 12345u;
            if (seed >> 31) graphics::frame_set(f, x, y);
        }
    const auto chunks = split_apc(graphics::encode_kitty(f, 9));
    ASSERT_GT(chunks.size(), 2u);
    std::string data;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        const bool last = i + 1 == chunks.size();
        EXPECT_LE(chunks[i].data.size(), 4096u);
        if (!last) {
            EXPECT_EQ(chunks[i].data.size() % 4, 0u) << "chunk " << i;
        }
        const std::string more = last ? "m=0" : "m=1";
        EXPECT_EQ(chunks[i].keys, i == 0 ? "a=T,f=100,i=9,q=2,C=1," + more : more);
        data += chunks[i].data;
    }
    EXPECT_EQ(pixels_of_png(base64_decode(data), 300, 200), f.pixels);
}

TEST(Kitty, Base64AndDelete) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xff\xfe\0", 3), "//4A"}};
    for (const auto &[raw, encoded] : cases)
        EXPECT_EQ(graphics::base64_encode(reinterpret_cast<const unsigned char *>(raw.data()),
                                          raw.size()),
                  encoded);
    EXPECT_EQ(graphics::kitty_delete(7301), "\x1b_Ga=d,d=I,i=7301,q=2\x1b\\");
}

// Each run's image ids follow from its process id: the directly placed
// image's is the process id; the placeholder image's low byte (the cells'
// 256-colour index, never 0) and high byte (the cells' third mark) are
// worked out here by hand.
TEST(Kitty, ImageIdsOfARun) {
    struct {
        long pid;
        uint32_t direct, placeholder;
    } cases[] = {
        {1, 1, 2},
        {254, 254, 255},
        {255, 255, (1u << 24) + 1},
        {7301, 7301, (28u << 24) + 162},      // 7301 = 28 * 255 + 161
        {65280, 65280, 1},                    // 65280 = 256 * 255: the cycle
        {4194304, 4194304, (64u << 24) + 65}, // the largest pid: 16448 * 255 + 64
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pid);
        EXPECT_EQ(graphics::kitty_image_id_of(c.pid), c.direct);
        EXPECT_EQ(graphics::kitty_placeholder_id_of(c.pid), c.placeholder);
    }
    // Runs whose process ids are less than 255 * 256 apart never share an
    // id, and no placeholder id has a low byte of 0 (no colour index).
    std::set<uint32_t> seen;
    long without_colour = 0;
    for (long pid = 30000; pid < 30000 + 255 * 256; ++pid) {
        const uint32_t id = graphics::kitty_placeholder_id_of(pid);
        if ((id & 0xff) == 0) ++without_colour;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 255u * 256u);
    EXPECT_EQ(without_colour, 0);
}

// The sixel encoder: for any frame and row range the DCS string decodes back
// to exactly the frame's rows with every pixel painted black or white, has
// no byte that could end it early, and ends without a "-" (no scrolling).
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "graphics/encode/sixel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    fuzz::input_reader in{data, size};
    const uint8_t a = in.byte(), b = in.byte();
    graphics::frame f = fuzz::frame_from(in);
    int first = a % f.height, last = b % f.height;
    if (first > last) std::swap(first, last);
    const std::string s = graphics::encode_sixel(f, first, last);

    const std::string head = "\x1bP0;0;0q\"1;1;" + std::to_string(f.width) + ";" +
                             std::to_string(last - first + 1) + "#0;2;0;0;0#1;2;100;100;100";
    FUZZ_CHECK(s.compare(0, head.size(), head) == 0);
    FUZZ_CHECK(s.size() >= head.size() + 2 && s.compare(s.size() - 2, 2, "\x1b\\") == 0);
    const std::string body = s.substr(head.size(), s.size() - head.size() - 2);
    FUZZ_CHECK(body.empty() || body.back() != '-');

    // Decode: "#0" selects black, "#1" white, "!n c" repeats, "$" goes back
    // to the band's start, "-" to the next band. Every pixel is painted.
    const int height = last - first + 1;
    std::vector<int> got(static_cast<std::size_t>(f.width) * height, -1);
    int band = 0, x = 0, colour = -1;
    for (std::size_t i = 0; i < body.size();) {
        const char c = body[i];
        FUZZ_CHECK(c >= 0x20 && c < 0x7f); // nothing that ends or breaks the string
        if (c == '#') {
            FUZZ_CHECK(i + 1 < body.size() && (body[i + 1] == '0' || body[i + 1] == '1'));
            colour = body[i + 1] - '0';
            i += 2;
            continue;
        }
        if (c == '-' || c == '$') {
            band += c == '-';
            x = 0;
            ++i;
            continue;
        }
        int count = 1;
        if (c == '!') {
            std::size_t j = i + 1;
            count = 0;
            while (j < body.size() && body[j] >= '0' && body[j] <= '9')
                count = count * 10 + (body[j++] - '0');
            FUZZ_CHECK(count > 3 && j < body.size());
            i = j;
        }
        FUZZ_CHECK(colour >= 0);
        const int bits = body[i++] - 0x3F;
        FUZZ_CHECK(bits >= 0 && bits < 64);
        for (int k = 0; k < count; ++k, ++x) {
            FUZZ_CHECK(x < f.width);
            for (int r = 0; r < 6; ++r)
                if (bits >> r & 1) {
                    const int y = band * 6 + r;
                    FUZZ_CHECK(y < height);
                    got[static_cast<std::size_t>(y) * f.width + x] = colour;
                }
        }
    }
    FUZZ_CHECK(band == (height - 1) / 6);
    for (int y = 0; y < height; ++y)
        for (int xx = 0; xx < f.width; ++xx)
            FUZZ_CHECK(got[static_cast<std::size_t>(y) * f.width + xx] ==
                       (graphics::frame_pixel(f, xx, first + y) ? 1 : 0));
    return 0;
}

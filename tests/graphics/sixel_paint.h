// A sixel string decoded as a terminal paints it, for the tests of the
// encoders and of the images sent through tmux.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace graphics_test {

// What a terminal paints from a sixel string, pixel by pixel: -1 where no
// sixel set the pixel (left to the terminal's background), else the colour
// register drawn last. Colour definitions ("#n;2;r;g;b") are skipped.
inline std::vector<int> sixel_paint(const std::string &s, int &width, int &height) {
    std::vector<int> paint;
    const std::size_t raster = s.find('"');
    if (raster == std::string::npos ||
        std::sscanf(s.c_str() + raster, "\"1;1;%d;%d", &width, &height) != 2)
        return paint;
    paint.assign(static_cast<std::size_t>(width) * height, -1);
    int colour = 0, x = 0, band = 0;
    std::size_t i = raster + 1;
    while (i < s.size() && (s[i] == ';' || (s[i] >= '0' && s[i] <= '9')))
        ++i;
    while (i < s.size() && s[i] != '\x1b') {
        const char c = s[i];
        if (c == '#') {
            std::size_t end = 0;
            colour = std::stoi(s.substr(i + 1), &end);
            i += 1 + end;
            if (i < s.size() && s[i] == ';') // a definition: its parameters
                while (i < s.size() && (s[i] == ';' || (s[i] >= '0' && s[i] <= '9')))
                    ++i;
        } else if (c == '-' || c == '$') {
            band += c == '-';
            x = 0;
            ++i;
        } else {
            int count = 1;
            if (c == '!') {
                std::size_t end = 0;
                count = std::stoi(s.substr(i + 1), &end);
                i += 1 + end;
            }
            const int bits = s[i++] - 0x3F;
            for (int n = 0; n < count; ++n, ++x)
                for (int b = 0; b < 6; ++b) {
                    const int y = band * 6 + b;
                    if ((bits >> b & 1) && x < width && y < height)
                        paint[static_cast<std::size_t>(y) * width + x] = colour;
                }
        }
    }
    return paint;
}

} // namespace graphics_test

// Shared by the fuzz targets: a failed property aborts, so that libFuzzer
// keeps the input, and a frame built from the fuzzer's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "graphics/frame.h"

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition);  \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

namespace fuzz {

// Takes bytes from the front of the input; 0 once it is used up.
struct input_reader {
    const uint8_t *data;
    std::size_t size;
    uint8_t byte() {
        if (size == 0) return 0;
        --size;
        return *data++;
    }
};

// A frame of 1 to 256 x 1 to 128 pixels (the size from the first two bytes),
// its pixels from the bits of the rest, black where the input runs out.
inline graphics::frame frame_from(input_reader &in) {
    graphics::frame f;
    const int width = 1 + in.byte();
    const int height = 1 + in.byte() % 128;
    graphics::frame_init(f, width, height);
    int bit = 8;
    uint8_t bits = 0;
    for (int y = 0; y < height && in.size > 0; ++y)
        for (int x = 0; x < width; ++x) {
            if (bit == 8) {
                if (in.size == 0) break;
                bits = in.byte();
                bit = 0;
            }
            if (bits >> bit++ & 1) graphics::frame_set(f, x, y);
        }
    return f;
}

} // namespace fuzz

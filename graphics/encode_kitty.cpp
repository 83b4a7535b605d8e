/*
 * Turns a frame into kitty graphics escape strings: pixels become 24-bit RGB, zlib packs them,
 * base64 makes them text, and the text goes out in chunks. The id given to the transmission is the
 * one a later deletion must name.
 */
#include "graphics/encode_kitty.h"

#include <new>
#include <vector>
#include <zlib.h>

namespace graphics {

std::string base64_encode(const unsigned char *data, std::size_t size) {
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const unsigned v = data[i] << 16 | data[i + 1] << 8 | data[i + 2];
        out += alphabet[v >> 18 & 63];
        out += alphabet[v >> 12 & 63];
        out += alphabet[v >> 6 & 63];
        out += alphabet[v & 63];
    }
    // One byte left over fills two characters, its last four bits zero: 0x4D gives "TQ==".
    if (size - i == 1) {
        const unsigned v = data[i] << 16;
        out += alphabet[v >> 18 & 63];
        out += alphabet[v >> 12 & 63];
        out += "==";
    } else if (size - i == 2) {
        const unsigned v = data[i] << 16 | data[i + 1] << 8;
        out += alphabet[v >> 18 & 63];
        out += alphabet[v >> 12 & 63];
        out += alphabet[v >> 6 & 63];
        out += '=';
    }
    return out;
}

std::string encode_kitty(const frame &f, uint32_t id) {
    std::vector<unsigned char> rgb(f.pixels.size() * 3);
    for (std::size_t i = 0; i < f.pixels.size(); ++i) {
        const unsigned char v = f.pixels[i] ? 255 : 0;
        rgb[3 * i] = v;
        rgb[3 * i + 1] = v;
        rgb[3 * i + 2] = v;
    }
    // Goes in as the buffer's capacity and comes back as the length written, so the encoding below
    // must use it and not packed.size().
    uLongf packed_size = compressBound(static_cast<uLong>(rgb.size()));
    std::vector<unsigned char> packed(packed_size);
    // The fastest level: a one-bit picture compresses well at any level, and
    // a long drawing sends the frame four times a second.
    const int rc = compress2(packed.data(), &packed_size, rgb.data(),
                             static_cast<uLong>(rgb.size()), Z_BEST_SPEED);
    if (rc != Z_OK) throw std::bad_alloc();
    const std::string data = base64_encode(packed.data(), packed_size);

    // Cutting at a multiple of 4 keeps each base64 group whole: 5000 characters go as 4096 with
    // m=1, then 904 with m=0.
    constexpr std::size_t chunk = 4096; // a multiple of 4
    std::string out;
    std::size_t pos = 0;
    do {
        const std::size_t n = data.size() - pos < chunk ? data.size() - pos : chunk;
        const bool more = pos + n < data.size();
        out += "\x1b_G";
        // The image's keys go in the first chunk; later ones carry just m. The size in s and v
        // must match the RGB bytes, as the terminal cannot infer it. q=2 keeps the terminal's
        // replies out of the program's input.
        if (pos == 0) {
            out += "a=T,f=24,s=" + std::to_string(f.width) + ",v=" + std::to_string(f.height) +
                   ",i=" + std::to_string(id) + ",q=2,C=1,o=z,";
        }
        out += more ? "m=1;" : "m=0;";
        out.append(data, pos, n);
        out += "\x1b\\";
        pos += n;
    } while (pos < data.size());
    return out;
}

std::string kitty_delete(uint32_t id) {
    return "\x1b_Ga=d,d=I,i=" + std::to_string(id) + ",q=2\x1b\\";
}

} // namespace graphics

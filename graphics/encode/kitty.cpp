#include "graphics/encode/kitty.h"
#include "graphics/encode/kitty_placeholders.h"
#include "services/terminal_sequences.h"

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

namespace {

void append_be32(std::vector<unsigned char> &out, uint32_t v) {
    out.push_back(static_cast<unsigned char>(v >> 24));
    out.push_back(static_cast<unsigned char>(v >> 16));
    out.push_back(static_cast<unsigned char>(v >> 8));
    out.push_back(static_cast<unsigned char>(v));
}

// A PNG chunk: length, type, data, and the CRC of type and data.
void append_png_chunk(std::vector<unsigned char> &png, const char *type, const unsigned char *data,
                      std::size_t size) {
    append_be32(png, static_cast<uint32_t>(size));
    const std::size_t type_at = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data, data + size);
    const uLong crc =
        crc32(crc32(0L, Z_NULL, 0), png.data() + type_at, static_cast<uInt>(png.size() - type_at));
    append_be32(png, static_cast<uint32_t>(crc));
}

// The frame as a one-bit greyscale PNG (1 white, 0 black): one bit per
// pixel, so a 1920 x 1080 frame is a quarter of a megabyte before zlib
// where RGB would be six megabytes, and it compresses in a millisecond or two.
std::vector<unsigned char> png_of(const frame &f) {
    const std::size_t row_bytes = (static_cast<std::size_t>(f.width) + 7) / 8;
    std::vector<unsigned char> raw((row_bytes + 1) * static_cast<std::size_t>(f.height), 0);
    for (int y = 0; y < f.height; ++y) {
        unsigned char *row = &raw[(row_bytes + 1) * static_cast<std::size_t>(y)];
        row[0] = 0; // filter type None
        const uint8_t *px = &f.pixels[static_cast<std::size_t>(y) * f.width];
        for (int x = 0; x < f.width; ++x)
            row[1 + x / 8] |= static_cast<unsigned char>((px[x] & 1) << (7 - x % 8));
    }
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> packed(packed_size);
    // The fastest level: a one-bit picture compresses well at any level, and
    // a long drawing sends the frame four times a second.
    const int rc = compress2(packed.data(), &packed_size, raw.data(),
                             static_cast<uLong>(raw.size()), Z_BEST_SPEED);
    if (rc != Z_OK) throw std::bad_alloc();

    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header;
    append_be32(header, static_cast<uint32_t>(f.width));
    append_be32(header, static_cast<uint32_t>(f.height));
    // Bit depth 1, colour type 0 (greyscale), deflate, filter set 0, no
    // interlace.
    header.insert(header.end(), {1, 0, 0, 0, 0});
    append_png_chunk(png, "IHDR", header.data(), header.size());
    append_png_chunk(png, "IDAT", packed.data(), packed_size);
    append_png_chunk(png, "IEND", nullptr, 0);
    return png;
}

} // namespace

std::string encode_kitty(const frame &f, uint32_t id, std::string_view placement) {
    const std::vector<unsigned char> png = png_of(f);
    const std::string data = base64_encode(png.data(), png.size());

    constexpr std::size_t chunk = 4096; // a multiple of 4
    std::string out;
    std::size_t pos = 0;
    do {
        const std::size_t n = data.size() - pos < chunk ? data.size() - pos : chunk;
        const bool more = pos + n < data.size();
        out += services::seq::kitty_command;
        if (pos == 0) {
            out += "a=T,f=100,i=" + std::to_string(id) + ",q=2,";
            out += placement;
            out += ',';
        }
        out += more ? "m=1;" : "m=0;";
        out.append(data, pos, n);
        out += services::seq::st;
        pos += n;
    } while (pos < data.size());
    return out;
}

std::string kitty_delete(uint32_t id) {
    return services::seq::kitty_command + std::string("a=d,d=I,i=") + std::to_string(id) + ",q=2" +
           services::seq::st;
}

std::string kitty_delete_ours() {
    return kitty_delete(kitty_image_id()) + kitty_delete(kitty_placeholder_image_id());
}

} // namespace graphics

// The kitty encoder: APC chunks of at most 4096 base64 characters, all but
// the last a multiple of 4 with m=1, the last with m=0; the data is a PNG
// whose pixels are the frame's.
#include <string>
#include <vector>
#include <zlib.h>

#include "fuzz/fuzz_check.h"
#include "graphics/encode/kitty.h"

namespace {

// Gives 0 to 63 for the standard alphabet and -1 for anything else, '=' included, so the decoder
// must deal with padding before it calls this.
int base64_value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Each group of four characters packs into 24 bits, and each '=' drops one byte from the end.
// "TWE=" has the values 19, 22, 4 and 0, so n is 0x4D6100 and, with pad 1, the bytes are 4D 61.
std::vector<unsigned char> base64_decode(const std::string &s) {
    FUZZ_CHECK(s.size() % 4 == 0);
    std::vector<unsigned char> out;
    for (std::size_t i = 0; i < s.size(); i += 4) {
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            if (s[i + k] == '=') {
                // Padding may stand only in the very last group, at its third or fourth place.
                FUZZ_CHECK(i + 4 == s.size() && k >= 2);
                v[k] = 0;
                ++pad;
            } else {
                // Once a '=' was seen, no data character may follow it: "TW=E" fails here.
                FUZZ_CHECK(pad == 0);
                v[k] = base64_value(s[i + k]);
                FUZZ_CHECK(v[k] >= 0);
            }
        }
        const unsigned n =
            unsigned(v[0]) << 18 | unsigned(v[1]) << 12 | unsigned(v[2]) << 6 | unsigned(v[3]);
        out.push_back(static_cast<unsigned char>(n >> 16));
        if (pad < 2) out.push_back(static_cast<unsigned char>(n >> 8));
        if (pad < 1) out.push_back(static_cast<unsigned char>(n));
    }
    return out;
}

uint32_t be32(const unsigned char *p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    fuzz::input_reader in{data, size};
    graphics::frame f = fuzz::frame_from(in);
    const std::string s = graphics::encode_kitty(f, 7301);

    std::string payload;
    std::size_t i = 0;
    bool last_seen = false;
    while (i < s.size()) {
        // A chunk with m=0 ends the image, so any byte after its terminator fails.
        FUZZ_CHECK(!last_seen);
        FUZZ_CHECK(s.compare(i, 3, "\x1b_G") == 0);
        const std::size_t end = s.find("\x1b\\", i);
        FUZZ_CHECK(end != std::string::npos);
        const std::string body = s.substr(i + 3, end - i - 3);
        const std::size_t semi = body.find(';');
        FUZZ_CHECK(semi != std::string::npos);
        const std::string keys = body.substr(0, semi), chunk = body.substr(semi + 1);
        // The search above stops at ESC followed by a backslash, so an ESC before any other byte
        // would still be inside the chunk.
        FUZZ_CHECK(chunk.size() <= 4096 && chunk.find('\x1b') == std::string::npos);
        if (i == 0) FUZZ_CHECK(keys.rfind("a=T,f=100,i=7301,q=2,C=1,", 0) == 0);
        const bool more = keys.size() >= 3 && keys.compare(keys.size() - 3, 3, "m=1") == 0;
        FUZZ_CHECK(more || keys.compare(keys.size() - 3, 3, "m=0") == 0);
        // Whole groups in every chunk but the last let the joined payload decode as one base64
        // string.
        if (more) FUZZ_CHECK(chunk.size() % 4 == 0);
        last_seen = !more;
        payload += chunk;
        i = end + 2;
    }
    // Fails for an empty string too, since the loop then never ran.
    FUZZ_CHECK(last_seen);

    const std::vector<unsigned char> png = base64_decode(payload);
    static const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    FUZZ_CHECK(png.size() > 8 && std::equal(signature, signature + 8, png.begin()));
    std::vector<unsigned char> idat;
    int width = 0, height = 0;
    // A PNG chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC: 12 bytes besides
    // the data.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = be32(&png[at]);
        FUZZ_CHECK(at + 12 + length <= png.size());
        const std::string type(png.begin() + at + 4, png.begin() + at + 8);
        const unsigned char *chunk = &png[at + 8];
        // The CRC covers the type and the data but not the length field, hence length + 4 bytes
        // from at + 4.
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), &png[at + 4], length + 4);
        FUZZ_CHECK(crc == be32(chunk + length));
        if (type == "IHDR") {
            width = static_cast<int>(be32(chunk));
            height = static_cast<int>(be32(chunk + 4));
            FUZZ_CHECK(chunk[8] == 1 && chunk[9] == 0); // one bit, greyscale
        } else if (type == "IDAT") {
            // The IDAT chunks together hold one zlib stream, so they are joined before anything is
            // inflated.
            idat.insert(idat.end(), chunk, chunk + length);
        }
        at += 12 + length;
    }
    FUZZ_CHECK(width == f.width && height == f.height);
    // Rows are padded to whole bytes: a width of 9 takes 2, and the filter byte in front makes 3
    // per row.
    const std::size_t row_bytes = (static_cast<std::size_t>(width) + 7) / 8;
    std::vector<unsigned char> raw((row_bytes + 1) * height);
    uLongf raw_size = raw.size();
    // raw_size goes in as the room available and comes back as the bytes written. Too much data
    // makes uncompress fail; too little is caught by the next check.
    FUZZ_CHECK(uncompress(raw.data(), &raw_size, idat.data(), idat.size()) == Z_OK);
    FUZZ_CHECK(raw_size == raw.size());
    for (int y = 0; y < height; ++y) {
        const unsigned char *row = &raw[(row_bytes + 1) * y];
        // Filter type 0 leaves the row's bytes unchanged, so they can be compared with the frame
        // directly.
        FUZZ_CHECK(row[0] == 0);
        // The leftmost pixel is the highest bit: x = 10 is read from row[2], shifted right by 5.
        for (int x = 0; x < width; ++x)
            FUZZ_CHECK(((row[1 + x / 8] >> (7 - x % 8)) & 1) ==
                       (graphics::frame_pixel(f, x, y) ? 1 : 0));
    }
    return 0;
}

// The parser of the terminal's replies to the detection's queries, on any
// bytes: no crash, and what it reports is there in the bytes.
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "graphics/detect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const graphics::terminal_replies r = graphics::parse_replies(bytes);
    if (r.da1 || r.sixel) FUZZ_CHECK(bytes.find("\x1b[?") != std::string_view::npos);
    if (r.sixel) FUZZ_CHECK(r.da1);
    if (r.kitty) FUZZ_CHECK(bytes.find("\x1b_G") != std::string_view::npos);
    FUZZ_CHECK(r.text_width_px >= 0 && r.text_height_px >= 0);
    // A prefix of the bytes never reports a DA1 that the whole does not.
    if (size > 0) {
        const graphics::terminal_replies p = graphics::parse_replies(bytes.substr(0, size - 1));
        if (p.da1) FUZZ_CHECK(r.da1 && r.sixel == p.sixel && r.kitty == p.kitty);
    }
    return 0;
}

// The replies to the detection's queries in any bytes, read as the program
// reads them (the console's key decoder takes them out of the bytes, the
// router files them in a round that asked every query): no crash, what the
// round concludes is there in the bytes, and it is the same however the
// bytes arrive, all at once or byte by byte.
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "tests/graphics/replies_read.h"

namespace {

bool has(std::string_view bytes, std::string_view what) {
    return bytes.find(what) != std::string_view::npos;
}

bool same(const graphics::terminal_replies &a, const graphics::terminal_replies &b) {
    return a.da1 == b.da1 && a.sixel == b.sixel && a.kitty == b.kitty && a.tmux == b.tmux &&
           a.named == b.named && a.sync == b.sync && a.text_width_px == b.text_width_px &&
           a.text_height_px == b.text_height_px && a.sixel_max_width == b.sixel_max_width &&
           a.sixel_max_height == b.sixel_max_height && a.cell_width == b.cell_width &&
           a.cell_height == b.cell_height && a.version == b.version;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const graphics::terminal_replies r = replies_read::told(bytes);
    // CSI comes as ESC [ or in one byte, the APC string's ESC _ too.
    if (r.da1) FUZZ_CHECK(has(bytes, "\x1b[?") || has(bytes, "\x9b?"));
    if (r.sixel) FUZZ_CHECK(r.da1);
    if (r.kitty) FUZZ_CHECK(has(bytes, "\x1b_G") || has(bytes, "\x9fG"));
    FUZZ_CHECK(r.text_width_px >= 0 && r.text_height_px >= 0);
    FUZZ_CHECK(same(replies_read::told(bytes, 1), r));
    // A prefix of the bytes never reports a DA1 that the whole does not.
    if (size > 0) {
        const graphics::terminal_replies p = replies_read::told(bytes.substr(0, size - 1));
        if (p.da1) FUZZ_CHECK(r.da1 && r.sixel == p.sixel && r.kitty == p.kitty);
    }
    return 0;
}

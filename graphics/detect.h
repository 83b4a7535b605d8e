// Detection of the display adapter: what the terminal on standard output can
// show, asked with one write of queries (DA1 last) and one deadline.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace graphics {

// What the replies to the queries said.
struct terminal_replies {
    bool da1 = false;      // the DA1 reply came
    bool sixel = false;    // DA1 lists 4 among its parameters after the first
    bool kitty = false;    // the kitty query was answered OK before DA1
    int text_width_px = 0; // from CSI 4 ; height ; width t, 0 when not given
    int text_height_px = 0;
    int sixel_max_width = 0;  // largest sixel image, from CSI ? 2 ; 0 ; W ; H S
    int sixel_max_height = 0; // (xterm's default is 1000 x 1000), 0 when not given
};

// Reads the replies in `bytes` (everything received so far). Stops at the
// end of the DA1 reply: what comes after it is not a reply. Unknown bytes and
// an incomplete sequence at the end are skipped.
terminal_replies parse_replies(std::string_view bytes);

// The adapter found: driver number and screen size in pixels.
struct adapter {
    int16_t driver = 0;
    int width = 0;       // pixels
    int height = 0;      // pixels
    int cell_height = 0; // pixel rows per text row (sixel placement)
    int cols = 0;        // text area of the terminal
    int rows = 0;
    bool through_tmux = false; // images go through tmux's passthrough
};

// What detection knows about the terminal before asking it.
struct terminal_facts {
    int cols = 0, rows = 0;     // TIOCGWINSZ text size
    int xpixel = 0, ypixel = 0; // TIOCGWINSZ pixel size (0 when not given)
    bool utf8 = false;          // the locale's character set is UTF-8
};

// The adapter for a terminal with these facts and replies (replies ignored
// when `asked` is false). Pixel drivers need a plausible pixel size: at
// least 2 x columns by 4 x rows. A sixel screen is no larger than the image
// limit the terminal reported: a larger image would not be shown at all.
adapter choose_adapter(const terminal_facts &facts, const terminal_replies &replies, bool asked);

// The query bytes: the kitty query and the sixel image limit (XTSMGRAPHICS)
// unless the terminal is the Linux console, CSI 14 t when the pixel size is
// not known, DA1 last.
std::string query_bytes(bool kitty_and_sixel_queries, bool ask_pixel_size);

// Full detection on standard input and output. Returns 0 and fills `found`,
// or grNotDetected when standard output is not a terminal or TERM is unset
// or "dumb". Waits at most about 300 ms for the replies.
int16_t detect_adapter(adapter &found);

// True when the locale's character set (LC_CTYPE from the environment) is
// UTF-8.
bool locale_is_utf8();

} // namespace graphics

// Detection of the display adapter: what the terminal on standard output can
// show, asked with one write of queries (DA1 last). The replies are read
// through the console's input whenever they come: in time for this drawing,
// or late, for the next one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace graphics {

// What the replies to the queries said (detect_replies.cpp).
struct terminal_replies {
    bool da1 = false;      // the DA1 reply came
    bool sixel = false;    // DA1 lists 4 among its parameters after the first
    bool kitty = false;    // the kitty query was answered OK before DA1
    bool tmux = false;     // XTVERSION names tmux
    bool named = false;    // XTVERSION was answered (with any name)
    bool sync = false;     // DECRQM 2026: synchronized output is supported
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
    bool through_tmux = false;       // images go through tmux's passthrough
    bool kitty_placeholders = false; // ... placed with kitty's Unicode placeholders
    bool sync = false;               // show inside synchronized output
};

// What detection knows about the terminal before asking it.
struct terminal_facts {
    int cols = 0, rows = 0;     // TIOCGWINSZ text size
    int xpixel = 0, ypixel = 0; // TIOCGWINSZ pixel size (0 when not given)
    bool utf8 = false;          // the locale's character set is UTF-8
};

// The bounds of a screen: what a driver can show and a drawing can fill in
// reasonable time and memory (detect_choice.cpp).
// A kitty image (and a sixel one where the terminal reports no limit) is at
// most this many pixels each way: 64 MB of frame, a 4K screen twice over.
constexpr int largest_image = 8192;
// A text driver shows at most this many cells each way, as large as a real
// terminal gets on a wall of monitors; its screen in pixels (2 x 4 per
// braille cell) stays a whole number of cells and below 8192 rows.
constexpr int largest_text_cols = 1024;
constexpr int largest_text_rows = 1024;
// The pixel size per text cell that a pixel driver chosen by GRAPHICS_DRIVER
// takes where the terminal tells no pixel size.
constexpr int default_cell_width = 10;
constexpr int default_cell_height = 20;

// The adapter for a terminal with these facts and replies (replies ignored
// when `asked` is false). Pixel drivers need a plausible pixel size: at
// least 2 x columns by 4 x rows. A sixel screen is no larger than the image
// limit the terminal reported: a larger image would not be shown at all.
// `forced` (a driver number, 0 for none) is the driver GRAPHICS_DRIVER
// chose: it is taken whatever the replies say, with a default cell size
// where the terminal tells none.
adapter choose_adapter(const terminal_facts &facts, const terminal_replies &replies, bool asked,
                       int16_t forced = 0);

// Which queries one detection sends (detect_queries.cpp).
struct query_plan {
    bool kitty = false;       // the kitty graphics query
    bool sixel_limit = false; // XTSMGRAPHICS, the largest sixel image
    bool sync = false;        // DECRQM 2026, synchronized output
    bool version = false;     // XTVERSION, the terminal's name
    bool text_area = false;   // CSI 14 t, the text area in pixels
};

// What the plan is made from.
struct query_context {
    const char *term = "";    // TERM
    bool inside_tmux = false; // TMUX set, TERM tmux* or screen*, or XTVERSION said tmux
    bool size_known = false;  // TIOCGWINSZ gave a plausible pixel size
    int16_t forced = 0;       // the driver GRAPHICS_DRIVER chose, 0 for none
};

// The queries for a terminal. Nothing that could change a terminal's state
// is sent plainly: not the kitty query to the Linux console (it prints APC
// strings as text) nor to tmux (it takes an APC string as the pane's title).
query_plan plan_queries(const query_context &context);

// The bytes of a plan, in one write with DA1 last.
std::string query_bytes(const query_plan &plan);

// True when TMUX is set (and tmux does not say that its pane is another
// terminal), or TERM names tmux or screen (also where TMUX did not travel,
// as over ssh from a pane).
bool environment_says_tmux(const char *term);

// True when the environment was inherited from a multiplexer that may sit
// between this program and the terminal without TERM saying so: TMUX of a
// pane that is not this terminal (GNU screen started in a tmux pane, or a
// terminal window started from one), or STY (GNU screen's, or inherited
// from it likewise). Only a terminal that names itself (XTVERSION, which
// the multiplexers here do not answer) then gets the kitty query.
bool environment_inherits_multiplexer();

// GRAPHICS_DRIVER: 0 when unset or empty, the driver's number when it names
// one (any case), grInvalidDriver otherwise. `name` receives the value as
// the error message shows it: upper case, at most 16 characters, any byte
// that is not printable ASCII as "?".
int16_t driver_override(std::string &name);

// Full detection on standard input and output. Returns 0 and fills `found`,
// grInvalidDriver for an unknown GRAPHICS_DRIVER (`found` unchanged), or
// grNotDetected when standard output is not a terminal or TERM is unset or
// "dumb". Waits for the DA1 reply at most about two seconds, or 300 ms once a
// detection of this run got no reply at all.
int16_t detect_adapter(adapter &found);

// How long detection waits for the DA1 reply.
constexpr int long_deadline_ms = 2000;
constexpr int short_deadline_ms = 300;

// Watching a detection (the termprobe tool): each query write and each reply
// as it arrives. nullptr members are not called.
struct detection_observer {
    void (*sent)(std::string_view bytes, int deadline_ms) = nullptr;
    void (*reply)(std::string_view reply) = nullptr;
};
void observe_detection(const detection_observer &observer);

// Replies go to the detection's handler again, after another part of the
// graphics layer took them for a while.
void restore_reply_handler();

// True when the locale's character set (LC_CTYPE from the environment) is
// UTF-8.
bool locale_is_utf8();

} // namespace graphics

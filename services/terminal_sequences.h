// The terminal protocol's sequences and numbers that the programs send or
// read: the queries of the detection, the graphics screen's entry and exit,
// and the constants of the image formats. (The key sequences are in the key
// decoder's table, the kitty placeholders' id in encode/kitty_placeholders.h.)
#pragma once

#include <string>

namespace services::seq {

// The building blocks: the escape byte, the introducers of control
// sequences (CSI), of single shifts (SS3), of device control strings (DCS)
// and application program commands (APC), and the string terminator (ST).
constexpr char esc = '\x1b';
constexpr char csi[] = "\x1b[";
constexpr char ss3[] = "\x1bO";
constexpr char dcs[] = "\x1bP";
constexpr char apc[] = "\x1b_";
constexpr char st[] = "\x1b\\";
// CAN, then ST: aborts a DCS or APC string cut off in the middle (CAN), and
// closes it for a terminal that ignores CAN (ST).
constexpr char cancel_string[] = "\x18\x1b\\";

// Cursor and text.
// The cursor to row, column (from 1): CUP, CSI row ; col H.
inline std::string cursor_position(int row, int col) {
    return csi + std::to_string(row) + ';' + std::to_string(col) + 'H';
}
// The rest of the line erased (EL), after a carriage return: the line blank.
constexpr char blank_line[] = "\r\x1b[K";
// SGR: the foreground one of the 256 indexed colours, and the default again.
inline std::string foreground_256(int index) {
    return csi + std::string("38;5;") + std::to_string(index) + 'm';
}
constexpr char default_foreground[] = "\x1b[39m";

// Queries. DA1 goes last in every write: every terminal answers it, so its
// reply ends the wait for the others.
constexpr char da1_query[] = "\x1b[c";
// The replies: a DA1 reply is CSI ? parameters c; a string (DCS, APC, OSC,
// PM or SOS) is ESC and its introducer, its text, then ST or, as terminals
// also end an OSC string, BEL.
constexpr char bel = '\x07';
constexpr char csi_8bit = '\x9b'; // CSI in one byte
// The second byte of a string introducer: DCS P, APC _, OSC ], PM ^, SOS X.
constexpr bool is_string_introducer(char second) {
    return second == 'P' || second == '_' || second == ']' || second == '^' || second == 'X';
}
// The cell size in pixels, reply CSI 6 ; height ; width t.
constexpr char cell_size_query[] = "\x1b[16t";
// The kitty graphics query: a 1 x 1 image that is only checked, never kept;
// a terminal with the protocol answers "ESC _ G i=31 ; OK ST".
constexpr int kitty_query_id = 31;
constexpr char kitty_query[] = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
// The text area's size in pixels, reply CSI 4 ; height ; width t.
constexpr char text_area_query[] = "\x1b[14t";
// XTSMGRAPHICS: read the sixel graphics geometry, the largest image shown;
// reply CSI ? 2 ; 0 ; width ; height S.
constexpr char sixel_limit_query[] = "\x1b[?2;1;0S";

// DECRQM for mode 2026, synchronized output; reply CSI ? 2026 ; Ps $ y,
// Ps 1 (set) or 2 (reset) where the terminal has it.
constexpr char sync_query[] = "\x1b[?2026$p";
// XTVERSION: the terminal's name and version, reply DCS > | text ST.
constexpr char version_query[] = "\x1b[>0q";

// Synchronized output: the terminal holds the screen from begin to end, so
// that an image appears at once.
constexpr char sync_begin[] = "\x1b[?2026h";
constexpr char sync_end[] = "\x1b[?2026l";

// The graphics screen: alternate screen, cursor hidden, no wrap at the right
// margin (a window made narrower clips the picture instead of scrolling it),
// white on black, cleared, cursor home; and what undoes it: attributes reset,
// cleared, wrapping on, cursor shown, alternate screen left.
constexpr char enter_screen[] = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[40;97m\x1b[2J\x1b[H";
constexpr char leave_screen[] = "\x1b[0m\x1b[2J\x1b[?7h\x1b[?25h\x1b[?1049l";
// The alternate screen alone (the terminal saves the cursor and clears that
// screen) and back to the user's screen as it was: where termprobe asks.
constexpr char alternate_screen[] = "\x1b[?1049h";
constexpr char main_screen[] = "\x1b[?1049l";
// The graphics screen cleared again, as initgraph left it: white on black.
constexpr char clear_screen[] = "\x1b[40;97m\x1b[2J\x1b[H";
// The text screen after closegraph: blank, cursor at the top left.
constexpr char blank_text_screen[] = "\x1b[H\x1b[2J";
constexpr char cursor_home[] = "\x1b[H";

// Sixel: an image is drawn in bands of six pixel rows.
constexpr int sixel_band = 6;
// The start of a sixel image: DCS q with aspect ratio 0, P2 0 (a pixel not
// drawn takes the background colour; here every pixel is drawn, the unset
// ones in colour register 0) and grid 0.
constexpr char sixel_start[] = "\x1bP0;0;0q";

// Kitty: the last, empty chunk of a transfer: a transfer cut off between or
// inside its chunks is ended with it, so that the terminal waits for no more
// (q=2: no reply, also where no transfer was open). (The image's id is the
// run's own: graphics/encode/kitty_placeholders.h.)
constexpr char kitty_transfer_end[] = "\x1b_Gq=2,m=0;\x1b\\";
// The start of every kitty graphics command: APC G.
constexpr char kitty_command[] = "\x1b_G";

// Placement and passthrough
// DECSC and DECRC: the cursor saved and restored.
constexpr char save_cursor[] = "\x1b"
                               "7";
constexpr char restore_cursor[] = "\x1b"
                                  "8";
// tmux's passthrough: a DCS string "tmux;" whose bytes (every ESC doubled)
// tmux hands on to the terminal around it.
constexpr char tmux_passthrough_begin[] = "\x1bPtmux;";

} // namespace services::seq

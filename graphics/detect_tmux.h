// Detection inside tmux. tmux answers plain queries itself (its DA1 lists 4
// only when it draws sixel itself, 3.4 and later built with it), so the
// terminal around it is asked through passthrough: one write with tmux's own
// XTVERSION and DA1 first and the wrapped queries after them, the wrapped
// DA1 last. tmux answers its part before it hands anything on, so the first
// DA1 reply is tmux's and the second the outer terminal's. Nothing goes to
// tmux plainly that would change its state (a plain kitty query becomes the
// pane's title).
#pragma once

#include <string>
#include <string_view>

#include "graphics/detect.h"
#include "graphics/tmux_passthrough_option.h"

namespace graphics {

// What tmux and the terminal around it answered.
struct tmux_replies {
    bool tmux_da1 = false;           // tmux's own DA1 reply came
    bool tmux_sixel = false;         // ... and lists 4: tmux can draw sixel itself
    bool client_sixel = false;       // tmux's client terminal has sixel (client_termfeatures)
    std::string tmux_version;        // its XTVERSION text, e.g. "tmux 3.3a"
    terminal_replies outer;          // the outer terminal's, through passthrough
    std::string outer_version;       // its XTVERSION text, e.g. "XTerm(379)"
    bool outer_placeholders = false; // it is kitty 0.28 or later: Unicode placeholders
    int cell_width = 0;              // CSI 6 ; height ; width t from the outer
    int cell_height = 0;             // terminal (0 when not given)
};

// True when the program runs in a tmux pane it can name (TMUX and TMUX_PANE
// set).
bool inside_tmux();

// The query bytes: tmux's XTVERSION and DA1 plainly, then, with
// `passthrough`, wrapped XTVERSION, kitty query, XTSMGRAPHICS, CSI 16 t and
// DA1 for the outer terminal.
std::string tmux_query_bytes(bool passthrough);

// Reads the replies received so far: up to the end of the first DA1 reply
// tmux's, after it the outer terminal's.
tmux_replies parse_tmux_replies(std::string_view bytes);

// All replies that can come have come.
bool tmux_replies_complete(const tmux_replies &r, bool passthrough);

// The adapter inside tmux. Kitty graphics through passthrough when the outer
// terminal has them, else plain sixel when tmux draws sixel itself, else
// sixel through passthrough when the outer terminal has it, else text
// cells. The image covers the pane: its columns and rows times the cell
// size the outer terminal gave (or the pane's pixel size); a sixel image
// keeps off the pane's last row.
// `forced` is the driver GRAPHICS_DRIVER chose (0: none), taken whatever
// the replies say.
adapter choose_tmux_adapter(const terminal_facts &facts, const tmux_replies &r, bool passthrough,
                            int16_t forced = 0);

// Full detection inside tmux, standard input and output being terminals in
// raw mode: allow-passthrough turned on for the asking (and kept on only for
// a driver that uses it), queries, replies, choice. The replies are taken
// through the console's input; the caller installs its reply handler again
// afterwards.
void detect_in_tmux(const terminal_facts &facts, int16_t forced, const detection_observer &observer,
                    adapter &found);

// What the last detect_in_tmux sent and received (for diagnostics).
struct tmux_detection_record {
    bool passthrough = false;      // passthrough was allowed for the asking
    tmux_passthrough_state option; // the pane's option as found
    std::string sent;
    std::string received;
};
const tmux_detection_record &last_tmux_detection();

} // namespace graphics

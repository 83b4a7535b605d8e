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

// Whether TMUX and TMUX_PANE name the pane this program's terminal is: they
// are inherited by anything started from a pane (a new kitty or xterm
// window), so only tmux's word that the pane's tty (#{pane_tty}) is our
// standard output proves it. Asked once per run.
enum class tmux_pane_check {
    none,    // TMUX or TMUX_PANE not set
    ours,    // the pane is this terminal
    foreign, // tmux runs, and the pane is another terminal
    unknown, // tmux could not be asked (not on PATH, its server gone)
};
tmux_pane_check check_tmux_pane();

// True when the program runs in the tmux pane that TMUX_PANE names.
bool inside_tmux();

// True when the pane of TMUX_PANE is the active pane of its window, that
// window is the one its session shows, and a client is attached to the
// session: what the terminal around tmux sends (replies to queries
// included) comes to this pane and to no other.
bool tmux_pane_active_on_attached_client();

// What tmux knows of the client terminal that shows the pane's session.
struct tmux_client_facts {
    std::string termname; // #{client_termname}, e.g. "xterm-kitty"
    std::string features; // #{client_termfeatures}, e.g. "256,RGB,sixel,title"
    int cell_width = 0;   // #{client_cell_width} and height in pixels (3.3 and
    int cell_height = 0;  // later, 0 where the terminal does not tell)
};
tmux_client_facts tmux_client_of_pane();

// A terminal name of a multiplexer (tmux, GNU screen): it does not pass
// passthrough strings on, and takes an APC string for a title.
bool names_multiplexer(std::string_view termname);

// The query bytes: tmux's XTVERSION and DA1 plainly, then, with
// `ask_outer`, wrapped XTVERSION, kitty query, XTSMGRAPHICS, CSI 16 t and
// DA1 for the outer terminal.
std::string tmux_query_bytes(bool ask_outer);

// Reads the replies received so far: up to the end of the first DA1 reply
// tmux's, after it the outer terminal's.
tmux_replies parse_tmux_replies(std::string_view bytes);

// All replies that can come have come.
bool tmux_replies_complete(const tmux_replies &r, bool passthrough);

// What tmux's client tells of the terminal around tmux without asking it:
// replies as the outer terminal would have given them (outer.da1 false when
// it tells nothing sure). kitty (TERM xterm-kitty) has kitty graphics;
// "sixel" among the features is sixel; the client's cell size is the cell
// size.
tmux_replies outer_from_client(const tmux_client_facts &client);

// The adapter inside tmux. Kitty graphics through passthrough when the outer
// terminal has them, else plain sixel when tmux draws sixel itself, else
// sixel through passthrough when the outer terminal has it, else text
// cells. The image covers the pane: its columns and rows times the cell
// size the outer terminal gave (or the pane's pixel size); a sixel image
// keeps off the pane's last row.
// `forced` is the driver GRAPHICS_DRIVER chose (0: none), taken whatever
// the replies say, but for kitty graphics without passthrough: tmux would
// take the image's APC strings for the pane's title (text cells instead).
adapter choose_tmux_adapter(const terminal_facts &facts, const tmux_replies &r, bool passthrough,
                            int16_t forced = 0);

// Full detection inside tmux, standard input and output being terminals in
// raw mode: allow-passthrough turned on for the asking (and kept on only for
// a driver that uses it), queries, replies, choice. The replies are taken
// through the console's input; the caller installs its reply handler again
// afterwards. The outer terminal is asked through passthrough only when
// tmux's client does not tell enough, nothing of this run has told it
// already, the client is no multiplexer, and this pane is the active one
// on an attached client (its replies come to the active pane); what it
// answered is kept for the rest of the run.
void detect_in_tmux(const terminal_facts &facts, int16_t forced, const detection_observer &observer,
                    adapter &found);

// What the last detect_in_tmux sent and received (for diagnostics).
struct tmux_detection_record {
    bool passthrough = false;      // passthrough was allowed for the asking
    const char *outer = "";        // where the outer terminal's facts came from
    tmux_passthrough_state option; // the pane's option as found
    std::string sent;
    std::string received;
};
const tmux_detection_record &last_tmux_detection();

} // namespace graphics

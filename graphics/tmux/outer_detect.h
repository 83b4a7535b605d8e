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

#include "graphics/detect/replies.h"
#include "graphics/detect/terminal_knowledge.h"
#include "graphics/tmux/passthrough_option.h"
#include "graphics/tmux/presence.h"

namespace graphics {

// The queries: tmux's own, and those for the terminal around it.
constexpr query_set tmux_own_queries = query_bit(query::version);
constexpr query_set outer_queries = query_bit(query::version) | query_bit(query::kitty) |
                                    query_bit(query::sixel_limit) | query_bit(query::cell_size);

// The clients of the pane (those of every session that holds its window, as
// tmux/clients.h has them), as one `tmux list-clients` tells.
struct tmux_pane_clients {
    int count = 0;             // clients of the pane
    bool multiplexer = false;  // one of them is itself tmux or GNU screen
    bool active_shown = false; // one shows the pane's window, the pane active in it
};
tmux_pane_clients tmux_clients_of_pane();
// The same from the lines of tmux_pane_clients_line_format(pane).
std::string tmux_pane_clients_line_format(std::string_view pane);
tmux_pane_clients parse_tmux_pane_clients(std::string_view text);

// True when the pane of TMUX_PANE is the active pane of its window and a
// client shows that window: what the terminal around tmux sends (replies
// to queries included) comes to this pane and to no other.
bool tmux_pane_active_on_attached_client();

// What tmux knows of the client terminal that shows the pane's session (the
// one tmux names for the pane).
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
// `ask_outer`, the outer queries and DA1, each wrapped.
std::string tmux_query_bytes(bool ask_outer);

// What tmux's client tells of the terminal around tmux without asking it
// (da1 false when it tells nothing sure): kitty (TERM xterm-kitty) has
// kitty graphics; "sixel" among the features is sixel; the client's cell
// size is the cell size.
terminal_replies told_by_client(const tmux_client_facts &client);

// What is known in a tmux pane, standard input and output being terminals
// in raw mode: allow-passthrough turned on for the asking (the caller puts
// it back unless the chosen adapter uses it), queries, replies. The outer
// terminal is asked through passthrough only when tmux's client does not
// tell enough, nothing of this run has told it already at the pane's
// present size, the client is no multiplexer, and this pane is the active
// one on an attached client (its replies come to the active pane); what it
// answered is kept for the rest of the run, and used also at another size
// when it cannot be asked again.
terminal_knowledge detect_in_tmux(const terminal_facts &facts);

// What the last detect_in_tmux sent and found (for diagnostics).
struct tmux_detection_record {
    bool passthrough = false;      // passthrough was allowed for the asking
    const char *outer = "";        // where the outer terminal's facts came from
    tmux_passthrough_state option; // the pane's option as found
    std::string sent;
};
const tmux_detection_record &last_tmux_detection();

} // namespace graphics

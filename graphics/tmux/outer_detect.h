// Detection inside tmux, and what it keeps for the run. tmux answers plain
// queries itself (its DA1 lists 4 only when it draws sixel itself), so the
// terminal around it is asked through passthrough, after tmux's own
// XTVERSION and DA1: tmux answers its part before it hands anything on, so
// the first DA1 reply is tmux's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/detect/choice.h"
#include "graphics/detect/terminal_knowledge.h"
#include "graphics/tmux/pane_view.h"
#include "graphics/tmux/passthrough_option.h"

namespace graphics {

// The queries: tmux's own, the outer terminal's (its name first), and the
// kitty query alone in a second write once the outer terminal has named
// itself as no multiplexer. An APC string becomes a tmux pane's title: this
// one's if sent plainly, and a tmux around this one's (over ssh, or with a
// default-terminal that names no tmux) if passed through.
constexpr query_set tmux_own_queries = query_bit(query::version);
constexpr query_set outer_queries =
    query_bit(query::version) | query_bit(query::sixel_limit) | query_bit(query::cell_size);
constexpr query_set outer_kitty_query = query_bit(query::kitty);

// The first write: tmux's queries and DA1 plainly, then, with `ask_outer`,
// the outer queries and DA1 wrapped. The second: the kitty query and DA1
// wrapped.
std::string tmux_query_bytes(bool ask_outer);
std::string tmux_kitty_query_bytes();

// The pane's clients in a snapshot: those on a terminal of every session
// that holds its window.
struct tmux_pane_clients {
    int count = 0;             // clients of the pane
    bool multiplexer = false;  // one of them is itself tmux or GNU screen
    bool active_shown = false; // one shows the pane's window, the pane active in it
    // What the one active last (tmux's own choice for the pane) tells of
    // its terminal without asking it: kitty by its name (xterm-kitty), sixel
    // among its features, its cell size; da1 false when nothing sure.
    terminal_replies told;
};
tmux_pane_clients pane_clients_of(const std::vector<tmux_client> &clients);
// The same from a snapshot read now; none when tmux did not answer.
tmux_pane_clients tmux_clients_of_pane();

// What is known in a tmux pane (standard input and output terminals in raw
// mode), allow-passthrough turned on for the asking. The outer terminal is
// asked only when tmux's client does not tell enough, nothing of this run
// told it at the pane's present size, no client of the pane is a
// multiplexer, and the pane is the active one on an attached client (its
// replies come to the active pane; another gets them typed in): looked at
// again right before each wrapped write. What it told is kept for the run,
// and used at another size when it cannot be asked again.
terminal_knowledge detect_in_tmux(const terminal_facts &facts);

// detect_in_tmux, the adapter chosen with the GRAPHICS_DRIVER choice
// `forced` (0 for none), and the pane's option left as that adapter needs
// it: put back when its images do not go through the pane, the guardian
// told of a kitty image when they do.
adapter detect_through_tmux_pane(const terminal_facts &facts, int16_t forced);

// What the last detection in the pane found, for termprobe.
struct tmux_detection_record {
    bool passthrough = false;      // passthrough was allowed for the asking
    const char *outer = "";        // where the outer terminal's facts came from
    tmux_passthrough_state option; // the pane's option as found
};
const tmux_detection_record &last_tmux_detection();

// What detection in the pane keeps for the run, a member of the tmux
// part's state (tmux/tmux_state.h). Main thread only.
struct outer_detection {
    tmux_detection_record record;
    // The rounds of the write in progress (number `asking`) as they
    // complete; late rounds of an earlier write are not this one's.
    unsigned asking = 0;
    std::vector<reply_round> rounds;
    // What the outer terminal told in this run, and the pane's size then:
    // asked again at another size (xterm's sixel limit is its window's size
    // at the asking: kept, it would cut the screen of a larger one).
    terminal_replies learned;
    bool outer_learned = false;
    int learned_cols = 0, learned_rows = 0;
};
outer_detection &outer_detect_part();

} // namespace graphics

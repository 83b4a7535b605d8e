// Detection inside tmux, and what it keeps for the run. tmux answers plain
// queries itself (its DA1 lists 4 only when it draws sixel itself), and its
// part before it hands anything on: the first DA1 reply is tmux's, and the
// terminal around it is asked through passthrough after tmux's own queries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/detect/choice.h"
#include "graphics/detect/terminal_knowledge.h"
#include "graphics/tmux/pane_view.h"
#include "graphics/tmux/passthrough_option.h"

namespace graphics {

// The kitty query goes alone in a second write, once the outer terminal has
// named itself as no multiplexer: an APC string becomes a tmux pane's title,
// this one's if sent plainly, a tmux around this one's if passed through.
constexpr query_set tmux_own_queries = query_bit(query::version);
constexpr query_set outer_queries =
    query_bit(query::version) | query_bit(query::sixel_limit) | query_bit(query::cell_size);
constexpr query_set outer_kitty_query = query_bit(query::kitty);

// tmux's queries and DA1 plainly, then with `ask_outer` the outer ones and
// DA1 wrapped; the second write, the kitty query and DA1 wrapped.
std::string tmux_query_bytes(bool ask_outer);
std::string tmux_kitty_query_bytes();

// The pane's clients in a snapshot: those on a terminal of every session
// that holds its window.
struct tmux_pane_clients {
    int count = 0;
    bool multiplexer = false;  // one names tmux or GNU screen (termname or version reply)
    bool active_shown = false; // one shows the pane's window, the pane active in it
    // What the client active last (tmux's choice for the pane) tells unasked:
    // kitty by its name, sixel among its features, its cell size; da1 false
    // when nothing sure.
    terminal_replies told;
};
tmux_pane_clients pane_clients_of(const std::vector<tmux_client> &clients);
// The same from a snapshot read now; none when tmux did not answer.
tmux_pane_clients tmux_clients_of_pane();

// What is known in a tmux pane (standard input and output terminals in raw
// mode), allow-passthrough turned on for the asking. The outer terminal is
// asked only when tmux's client does not tell enough, this run has not
// learned it at the pane's present size, no client of the pane is a
// multiplexer, and the pane is the active one on an attached client (replies
// go to the active pane, another gets them typed in), checked again before
// each wrapped write. What it told is used at another size when it cannot be
// asked again.
terminal_knowledge detect_in_tmux(const terminal_facts &facts);

// detect_in_tmux, the adapter chosen with GRAPHICS_DRIVER choice `forced`
// (0: none), and the pane's option put back unless images go through it
// (then the guardian is told of a kitty image).
adapter detect_through_tmux_pane(const terminal_facts &facts, int16_t forced);

// What the last detection in the pane found, for termprobe.
struct tmux_detection_record {
    bool passthrough = false;      // passthrough was allowed for the asking
    bool multiplexer = false;      // not allowed: a client of the pane is a multiplexer
    const char *outer = "";        // where the outer terminal's facts came from
    tmux_passthrough_state option; // the pane's option as found
};
const tmux_detection_record &last_tmux_detection();

// What detection in the pane keeps for the run (tmux_state.h). Main thread.
struct outer_detection {
    tmux_detection_record record;
    unsigned asking = 0; // the write in progress; an earlier one's late rounds are dropped
    std::vector<reply_round> rounds; // its rounds as they complete
    // What the outer terminal told in this run, at this size of the pane:
    // asked again at another (xterm's sixel limit is its window's size then).
    terminal_replies learned;
    bool outer_learned = false;
    int learned_cols = 0, learned_rows = 0;
};
outer_detection &outer_detect_part();

} // namespace graphics

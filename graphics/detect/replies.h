// The queries the detection can send and the replies to them, in one table
// (detect/replies.cpp): each row holds a query's bytes and the reader of its
// reply, which fills that reply's fields of terminal_replies. A new query is
// one row there and its fields here.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace graphics {

// The queries, in the order of the table and of a write; DA1 last, as every
// terminal answers it and its reply ends the wait for the others.
enum class query : unsigned {
    kitty,       // the kitty graphics query
    sixel_limit, // XTSMGRAPHICS, the largest sixel image
    sync,        // DECRQM 2026, synchronized output
    version,     // XTVERSION, the terminal's name
    text_area,   // CSI 14 t, the text area in pixels
    cell_size,   // CSI 16 t, the cell size in pixels
    da1,         // DA1, the end of every write
};
constexpr std::size_t query_count = static_cast<std::size_t>(query::da1) + 1;

// A set of queries.
using query_set = unsigned;
constexpr query_set query_bit(query q) {
    return 1u << static_cast<unsigned>(q);
}

// What the replies to the queries said.
struct terminal_replies {
    bool da1 = false;      // the DA1 reply came
    bool sixel = false;    // DA1 lists 4 among its parameters after the first
    bool kitty = false;    // the kitty query was answered OK
    bool tmux = false;     // XTVERSION names a multiplexer (tmux)
    bool named = false;    // XTVERSION was answered (with any name)
    bool sync = false;     // DECRQM 2026: synchronized output is supported
    int text_width_px = 0; // from CSI 4 ; height ; width t, 0 when not given
    int text_height_px = 0;
    int sixel_max_width = 0;  // largest sixel image, from CSI ? 2 ; 0 ; W ; H S
    int sixel_max_height = 0; // (xterm's default is 1000 x 1000), 0 when not given
    int cell_width = 0;       // from CSI 6 ; height ; width t, 0 when not given
    int cell_height = 0;
    std::string version; // XTVERSION's text, e.g. "XTerm(379)" or "tmux 3.3a"
};

// The bytes of a write of the queries in `asked`, in the table's order, DA1
// last (always); each query passed through `wrap` when given (tmux's
// passthrough).
std::string query_bytes(query_set asked, std::string (*wrap)(std::string_view) = nullptr);

// The replies to one write of queries (one round, ended by its DA1 reply):
// for each query asked, the reply that answered it.
struct reply_round {
    query_set asked = 0;
    std::array<std::string, query_count> answers; // "" where none came
    bool complete = false;                        // the DA1 reply came
    unsigned write = 0;                           // which write (detect/reply_router.h)

    // Takes one whole reply (CSI ..., or a DCS, APC, OSC string) if it
    // answers a query asked. True when it is the DA1 reply that ends the
    // round.
    bool take(std::string_view reply);
    // The answers of `newer` replace these, for the queries it asked.
    void update(const reply_round &newer);
    // What the answers say.
    terminal_replies told() const;
};

// Whether `word` is one of the items, whole, of a list of words separated
// by commas, as terminals and tmux give them ("i=31,s=1,v=1",
// "256,RGB,sixel,title").
inline bool comma_list_has(std::string_view list, std::string_view word) {
    for (;;) {
        const std::size_t comma = list.find(',');
        if (list.substr(0, comma) == word) return true;
        if (comma == std::string_view::npos) return false;
        list.remove_prefix(comma + 1);
    }
}

// The terminal named by an XTVERSION text is kitty 0.28 or later, which
// places images with Unicode placeholders.
bool kitty_with_placeholders(const std::string &version);

} // namespace graphics

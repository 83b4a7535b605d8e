// The decision whether a multiplexer is between the program and the
// terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/detect/multiplexer.h"

namespace g = graphics;

// The one decision whether a multiplexer is between the program and the
// terminal, from its named facts.
TEST(MultiplexerVerdict, Table) {
    using pane = g::tmux_pane_check;
    // One row of the table: the facts handed to the judge and the three answers expected back. The
    // name only labels a failure, since the rows are otherwise hard to tell apart.
    struct verdict_case {
        const char *name;
        g::multiplexer_signs signs;
        // In every row an answer that is true makes those after it true as well: our own pane
        // gives true, true, true, a TERM match false, true, true, and a bare STY false, false,
        // true. A new row should keep to that.
        bool tmux_pane, known, possible;
    };
    // The five flags are all bool, so two swapped in a row still compile and quietly test another
    // case. Their order is TMUX, TERM, STY, XTVERSION said tmux, XTVERSION said another name.
    auto signs = [](pane p, bool tmux, bool term, bool sty, bool v_tmux, bool v_other) {
        g::multiplexer_signs s;
        s.pane = p;
        s.tmux_variable = tmux;
        s.term_multiplexer = term;
        s.screen_variable = sty;
        s.version_tmux = v_tmux;
        s.version_other = v_other;
        return s;
    };
    // Neighbouring rows mostly differ in one fact, to show which one outweighs which. A gone
    // server cancels TMUX, yet an XTVERSION reply of tmux still makes the multiplexer known.
    // Another terminal's name clears the doubt left by STY or a foreign pane, but not a TERM that
    // names a multiplexer.
    const std::vector<verdict_case> cases = {
        {"nothing", signs(pane::none, false, false, false, false, false), false, false, false},
        {"our pane", signs(pane::ours, true, true, false, false, false), true, true, true},
        {"TERM over ssh", signs(pane::none, false, true, false, false, false), false, true, true},
        {"tmux not to be asked", signs(pane::unknown, true, false, false, false, false), false,
         true, true},
        {"TMUX of a server that is gone", signs(pane::gone, true, false, false, false, false),
         false, false, false},
        {"TMUX of a server that is gone, XTVERSION said tmux",
         signs(pane::gone, true, false, false, true, false), false, true, true},
        {"TMUX without TMUX_PANE", signs(pane::none, true, false, false, false, false), false, true,
         true},
        {"XTVERSION said tmux", signs(pane::none, false, false, false, true, false), false, true,
         true},
        {"a foreign pane, unnamed", signs(pane::foreign, true, false, false, false, false), false,
         false, true},
        {"a foreign pane, kitty named itself",
         signs(pane::foreign, true, false, false, false, true), false, false, false},
        {"STY, unnamed", signs(pane::none, false, false, true, false, false), false, false, true},
        {"STY, named", signs(pane::none, false, false, true, false, true), false, false, false},
        {"TERM screen, named all the same", signs(pane::none, false, true, false, false, true),
         false, true, true},
    };
    for (const verdict_case &c : cases) {
        const g::multiplexer_verdict v = g::judge_multiplexer(c.signs);
        // EXPECT rather than ASSERT lets the remaining answers and rows run after a mismatch, so
        // one run shows every row that a changed rule affects.
        EXPECT_EQ(v.tmux_pane, c.tmux_pane) << c.name;
        EXPECT_EQ(v.known, c.known) << c.name;
        EXPECT_EQ(v.possible, c.possible) << c.name;
    }
}

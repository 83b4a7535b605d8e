// Detection inside tmux: the first write of queries (tmux's own first, the
// wrapped ones for the outer terminal after, DA1 last in each part) and the
// wrapped kitty query alone in a second, the replies split between tmux and
// the outer terminal as seen with tmux 3.3a in xterm and kitty, and the
// choice of adapter for the pane.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/detect/choice.h"
#include "graphics/graph.h"
#include "graphics/tmux/outer_detect.h"
#include "tests/graphics/fake_terminal.h"
#include "tests/graphics/outside_passthrough.h"
#include "tests/graphics/replies_read.h"
#include "tests/support/private_tmux.h"

namespace g = graphics;

namespace {

const std::string tmux_own = "\x1bP>|tmux 3.3a\x1b\\\x1b[?1;2c";
const std::string xterm_outer =
    "\x1bP>|XTerm(379)\x1b\\\x1b[?2;0;600;520S\x1b[?63;1;2;4;6;9;15;16;22;28c";
const std::string kitty_outer =
    "\x1b_Gi=31;OK\x1b\\\x1b[6;20;9t\x1bP>|kitty(0.26.5)\x1b\\\x1b[?62;c";

// What tmux and the terminal around it answered to the detection in a tmux
// pane: the replies read as the program reads them, the first round tmux's,
// the second the outer terminal's (to both writes' queries).
struct pane_replies {
    g::terminal_replies tmux;
    g::terminal_replies outer;
};

pane_replies read_pane_replies(const std::string &bytes, std::size_t piece = 0) {
    const std::vector<g::reply_round> rounds = replies_read::rounds(
        bytes, {g::tmux_own_queries, g::outer_queries | g::outer_kitty_query}, piece);
    return {rounds[0].told(), rounds[1].told()};
}

// What is known in a tmux pane whose tmux and outer terminal gave these
// replies.
g::terminal_knowledge in_pane(const pane_replies &r, bool passthrough, bool client_sixel = false) {
    g::terminal_knowledge known;
    known.terminal = r.outer;
    known.asked = true;
    known.in_tmux = true;
    known.passthrough = passthrough;
    known.tmux_sixel = r.tmux.sixel;
    known.client_sixel = client_sixel;
    return known;
}

} // namespace

TEST(TmuxDetection, QueriesTmuxPlainlyFirstAndNothingThatChangesIt) {
    const std::string with = g::tmux_query_bytes(true);
    const std::string without = g::tmux_query_bytes(false);
    const std::string kitty = g::tmux_kitty_query_bytes();
    EXPECT_EQ(without, "\x1b[>0q\x1b[c");
    EXPECT_EQ(with.rfind(without, 0), 0u) << "tmux's own queries first";
    EXPECT_EQ(outside_passthrough(with), without) << "no kitty query or other plainly to tmux";
    EXPECT_EQ(outside_passthrough(kitty), "");
    const std::string wrapped_da1 = "\x1bPtmux;\x1b\x1b[c\x1b\\";
    for (const std::string &write : {with, kitty})
        EXPECT_EQ(write.substr(write.size() - wrapped_da1.size()), wrapped_da1) << "DA1 last";
    for (const char *q : {"\x1b\x1b[?2;1;0S", "\x1b\x1b[16t", "\x1b\x1b[>0q"})
        EXPECT_NE(with.find(q), std::string::npos) << testing::PrintToString(q);
    // The kitty query waits for the outer terminal's name: an APC string,
    // it would become the title of a tmux around tmux.
    EXPECT_EQ(with.find("\x1b\x1b_"), std::string::npos);
    EXPECT_EQ(kitty,
              "\x1bPtmux;\x1b\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\x1b\\\x1b\\" + wrapped_da1);
}

// Whole and byte by byte, as they may arrive.
TEST(TmuxDetection, RepliesSplitBetweenTmuxAndTheOuterTerminal) {
    for (const std::size_t piece : {0, 1}) {
        SCOPED_TRACE(piece == 1 ? "byte by byte" : "whole");
        const pane_replies x = read_pane_replies(tmux_own + xterm_outer, piece);
        EXPECT_TRUE(x.tmux.da1);
        EXPECT_FALSE(x.tmux.sixel);
        EXPECT_EQ(x.tmux.version, "tmux 3.3a");
        EXPECT_TRUE(x.outer.da1);
        EXPECT_TRUE(x.outer.sixel);
        EXPECT_FALSE(x.outer.kitty);
        EXPECT_EQ(x.outer.version, "XTerm(379)");
        EXPECT_EQ(x.outer.sixel_max_width, 600);
        EXPECT_EQ(x.outer.cell_width, 0);
        EXPECT_TRUE(x.tmux.da1 && x.outer.da1) << "both DA1 replies came";

        const pane_replies k = read_pane_replies(tmux_own + kitty_outer, piece);
        EXPECT_TRUE(k.outer.kitty);
        EXPECT_FALSE(k.outer.sixel);
        EXPECT_EQ(k.outer.version, "kitty(0.26.5)");
        EXPECT_EQ(k.outer.cell_width, 9);
        EXPECT_EQ(k.outer.cell_height, 20);

        // tmux 3.4 with sixel lists 4 itself.
        const pane_replies t34 = read_pane_replies("\x1b[?1;2;4c", piece);
        EXPECT_TRUE(t34.tmux.sixel);
        EXPECT_FALSE(t34.outer.da1);

        // Only tmux has answered yet, or the outer DA1 is cut off.
        for (const std::string &partial :
             {tmux_own, tmux_own + xterm_outer.substr(0, xterm_outer.size() - 3),
              std::string("\x1bP>|tmux 3.3a\x1b\\")}) {
            const pane_replies p = read_pane_replies(partial, piece);
            EXPECT_FALSE(p.tmux.da1 && p.outer.da1) << testing::PrintToString(partial);
            EXPECT_FALSE(p.outer.sixel) << testing::PrintToString(partial);
        }
        EXPECT_TRUE(read_pane_replies(tmux_own, piece).tmux.da1)
            << "all that comes without passthrough";
    }
}

TEST(TmuxDetection, AdapterCoversThePane) {
    struct choose_case {
        const char *name;
        std::string replies;
        bool passthrough;
        int xpixel, ypixel; // the pane's pixel size from tmux (0: none)
        int16_t driver;
        bool through;
        int width, height, cell_height;
    };
    // A 100 x 39 pane.
    const std::vector<choose_case> cases = {
        {"xterm: sixel through, cells from the pane's pixels, last row free",
         tmux_own + xterm_outer, true, 600, 507, g::driver_sixel, true, 600, 494, 13},
        {"kitty: kitty through, cells from CSI 16 t", tmux_own + kitty_outer, true, 0, 0,
         g::driver_kitty, true, 900, 780, 20},
        {"tmux draws sixel: plain sixel", "\x1b[?1;2;4c" + xterm_outer, true, 600, 507,
         g::driver_sixel, false, 600, 494, 13},
        {"tmux draws sixel, outer kitty: kitty through", "\x1b[?1;2;4c" + kitty_outer, true, 0, 0,
         g::driver_kitty, true, 900, 780, 20},
        {"passthrough refused", tmux_own, false, 600, 507, g::driver_braille, false, 200, 156, 0},
        {"outer terminal without graphics", tmux_own + "\x1b[?62;22c", true, 600, 507,
         g::driver_braille, false, 200, 156, 0},
        {"cell size unknown", tmux_own + xterm_outer, true, 0, 0, g::driver_braille, false, 200,
         156, 0},
        {"sixel limit of the outer terminal", tmux_own + "\x1b[?2;0;400;300S\x1b[?62;4c", true, 600,
         507, g::driver_sixel, true, 400, 300, 13},
    };
    for (const choose_case &c : cases) {
        g::terminal_facts facts;
        facts.cols = 100;
        facts.rows = 39;
        facts.xpixel = c.xpixel;
        facts.ypixel = c.ypixel;
        facts.utf8 = true;
        const g::adapter a =
            g::choose_adapter(facts, in_pane(read_pane_replies(c.replies), c.passthrough));
        EXPECT_EQ(a.driver, c.driver) << c.name;
        EXPECT_EQ(a.output == g::output_kind::tmux_pane, c.through) << c.name;
        EXPECT_EQ(a.width, c.width) << c.name;
        EXPECT_EQ(a.height, c.height) << c.name;
        EXPECT_EQ(a.cell_height, c.cell_height) << c.name;
        EXPECT_FALSE(a.kitty_placeholders) << c.name;
    }
}

// A tmux built with sixel lists it in its own DA1 also when the terminal
// around it has none: it draws sixel only for a client that has it (its
// client_termfeatures name sixel, or the outer terminal's DA1 does).
TEST(TmuxDetection, TmuxDrawsSixelOnlyForAClientWithSixel) {
    struct sixel_case {
        const char *name;
        std::string replies;
        bool passthrough;
        bool client_sixel;
        int16_t driver;
    };
    const sixel_case cases[] = {
        {"client without sixel, no passthrough", "\x1b[?1;2;4c", false, false, g::driver_braille},
        {"client with sixel, no passthrough", "\x1b[?1;2;4c", false, true, g::driver_sixel},
        {"outer terminal without sixel", "\x1b[?1;2;4c\x1b[?62;22c", true, false,
         g::driver_braille},
    };
    for (const sixel_case &c : cases) {
        g::terminal_facts facts;
        facts.cols = 100;
        facts.rows = 39;
        facts.xpixel = 600;
        facts.ypixel = 507;
        facts.utf8 = true;
        const pane_replies r = read_pane_replies(c.replies);
        ASSERT_TRUE(r.tmux.sixel) << c.name;
        const g::adapter a = g::choose_adapter(facts, in_pane(r, c.passthrough, c.client_sixel));
        EXPECT_EQ(a.driver, c.driver) << c.name;
        EXPECT_NE(a.output, g::output_kind::tmux_pane) << c.name;
    }
}

// kitty 0.28 and later place the image with Unicode placeholders, which tmux
// moves and redraws like text; kitty 0.26 (Debian 12's) has none.
TEST(TmuxDetection, KittyPlaceholdersFromVersion028) {
    struct version_case {
        const char *version;
        bool placeholders;
    };
    const version_case cases[] = {{"kitty(0.26.5)", false}, {"kitty(0.27.1)", false},
                                  {"kitty(0.28.0)", true},  {"kitty(0.35.2)", true},
                                  {"kitty(1.0.0)", true},   {"WezTerm 20240203", false}};
    for (const version_case &c : cases) {
        const std::string outer =
            "\x1b_Gi=31;OK\x1b\\\x1b[6;20;9t\x1bP>|" + std::string(c.version) + "\x1b\\\x1b[?62;c";
        const pane_replies r = read_pane_replies(tmux_own + outer);
        EXPECT_EQ(g::kitty_with_placeholders(r.outer.version), c.placeholders) << c.version;
        g::terminal_facts facts;
        facts.cols = 100;
        facts.rows = 39;
        facts.utf8 = true;
        const g::adapter a = g::choose_adapter(facts, in_pane(r, true));
        EXPECT_EQ(a.driver, g::driver_kitty) << c.version;
        EXPECT_EQ(a.kitty_placeholders, c.placeholders) << c.version;
        // Without passthrough nothing is placed through tmux.
        EXPECT_FALSE(g::choose_adapter(facts, in_pane(r, false)).kitty_placeholders) << c.version;
    }
}

// TMUX and TMUX_PANE inherited by a terminal that is not that pane (a kitty
// window started from a pane keeps both): tmux says the pane's tty is
// another one, so the terminal is asked as itself (the kitty query after
// it named itself) and gets kitty graphics; the pane's option is untouched
// and nothing is wrapped for tmux.
TEST(TmuxDetection, VariablesOfAnotherPaneAreNotOurs) {
    test_support::private_tmux server;
    server.run("new-session -d -x 80 -y 24 'sleep 600'");
    const std::string tmux = server.tmux_variable();
    fake_terminal_setup setup;
    setup.xpixel = 800;
    setup.ypixel = 480;
    setup.tmux = tmux.c_str();
    setup.tmux_pane = "%0";
    setup.reply = "\x1bP>|kitty(0.26.5)\x1b\\\x1b_Gi=31;OK\x1b\\\x1b[?62;c";
    const fake_terminal_run run = run_on_fake_terminal(setup, [] {
        int16_t driver = g::DETECT, mode = 0;
        g::initgraph(driver, mode, "");
        std::string report = std::to_string(driver);
        if (driver > 0) g::closegraph();
        return report;
    });
    EXPECT_EQ(run.report, std::to_string(g::driver_kitty)) << testing::PrintToString(run.written);
    EXPECT_EQ(run.written.find("\x1bPtmux;"), std::string::npos);
    EXPECT_EQ(server.run("show -pv -t %0 allow-passthrough"), "");
}

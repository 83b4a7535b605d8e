// Detection: the readers of the replies, the choice of adapter, and whole
// detections against a fake terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "fake_terminal.h"
#include "graphics/detect.h"
#include "graphics/graph.h"
#include "graphics/tmux_presence.h"
#include "open_detected.h"
#include "replies_read.h"
#include "services/console.h"

namespace g = graphics;

namespace {

// What a terminal of its own answered (`asked` false: nothing was asked).
g::terminal_knowledge answered(const g::terminal_replies &replies, bool asked = true) {
    g::terminal_knowledge known;
    known.terminal = replies;
    known.asked = asked;
    return known;
}

} // namespace

// The replies to a write of every query, read as the program reads them,
// whole and byte by byte: what the table's readers conclude. Keys and bytes
// that are no reply are passed over; a reply after the DA1 reply belongs to
// no round; an incomplete one tells nothing.
TEST(ReplyReaders, Table) {
    struct parse_case {
        std::string bytes;
        bool da1, sixel, kitty;
        int width_px, height_px;
    };
    const std::vector<parse_case> cases = {
        {"\x1b[?62;4;22c", true, true, false, 0, 0},
        {"\x1b[?64;42c", true, false, false, 0, 0}, // 42 is not 4
        {"\x1b[?4;22c", true, false, false, 0, 0},  // the first parameter is the class
        {"\x1b[?1;2c", true, false, false, 0, 0},
        {"\x1b[?62;4c", true, true, false, 0, 0},
        {"\x1b_Gi=31;OK\x1b\\\x1b[?62;22c", true, false, true, 0, 0},
        {"\x1b[?62;4c\x1b_Gi=31;OK\x1b\\", true, true, false, 0, 0}, // after DA1: not a reply
        {"\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62c", true, false, false, 0, 0},
        {"\x1b_Gi=7;OK\x1b\\\x1b[?62c", true, false, false, 0, 0}, // another image's id
        {"\x1b[4;480;800t\x1b[?62;4c", true, true, false, 800, 480},
        {"\x1b[6;20;10t\x1b[?62c", true, false, false, 0, 0}, // cell size is not the text area
        {"\x1b]0;t\x07\x1b_Gi=31;OK\x1b\\\x1b[?62c", true, false, true, 0, 0}, // BEL ends OSC
        {"xy\x01\x1b]11;rgb:0/0/0\x1b\\z\x1bOP\x1b[?6c", true, false, false, 0, 0},
        {"", false, false, false, 0, 0},
        {"\x1b[?62;4", false, false, false, 0, 0},         // cut off
        {"\x1b_Gi=31;OK\x1b\\", false, false, true, 0, 0}, // DA1 still to come
        {"\x1b[4;480;80", false, false, false, 0, 0},
        {"\x1b", false, false, false, 0, 0},
    };
    for (const parse_case &c : cases) {
        for (const std::size_t piece : {0, 1}) {
            SCOPED_TRACE(testing::PrintToString(c.bytes) + (piece == 1 ? ", byte by byte" : ""));
            const g::terminal_replies r = replies_read::told(c.bytes, piece);
            EXPECT_EQ(r.da1, c.da1);
            EXPECT_EQ(r.sixel, c.sixel);
            EXPECT_EQ(r.kitty, c.kitty);
            EXPECT_EQ(r.text_width_px, c.width_px);
            EXPECT_EQ(r.text_height_px, c.height_px);
        }
    }
}

// The sixel image limit: XTSMGRAPHICS's reply for the graphics geometry,
// taken only when it reports success.
TEST(ReplyReaders, SixelImageLimit) {
    struct limit_case {
        std::string bytes;
        int width, height;
    };
    const std::vector<limit_case> cases = {
        {"\x1b[?2;0;1000;1000S\x1b[?63;1;4c", 1000, 1000},
        {"\x1b[?2;0;4096;2048S\x1b[?62;4c", 4096, 2048},
        {"\x1b[?2;3;0S\x1b[?62;4c", 0, 0},         // the terminal failed to read it
        {"\x1b[?1;0;256S\x1b[?62;4c", 0, 0},       // colour registers, not geometry
        {"\x1b[2;0;1000;1000S\x1b[?62;4c", 0, 0},  // not a private reply
        {"\x1b[?62;4c\x1b[?2;0;1000;1000S", 0, 0}, // after DA1: not a reply
    };
    for (const limit_case &c : cases) {
        for (const std::size_t piece : {0, 1}) {
            SCOPED_TRACE(testing::PrintToString(c.bytes) + (piece == 1 ? ", byte by byte" : ""));
            const g::terminal_replies r = replies_read::told(c.bytes, piece);
            EXPECT_TRUE(r.da1);
            EXPECT_EQ(r.sixel_max_width, c.width);
            EXPECT_EQ(r.sixel_max_height, c.height);
        }
    }
}

// A round of replies keeps, for each query it asked, the reply that
// answered it; replies to queries it did not ask are not its. A newer round
// replaces the answers to what it asked, and only those.
TEST(ReplyRound, AnswersOfTheQueriesAskedOnly) {
    g::reply_round first;
    first.asked = g::query_bit(g::query::kitty) | g::query_bit(g::query::version) |
                  g::query_bit(g::query::da1);
    EXPECT_FALSE(first.take("\x1b_Gi=31;OK\x1b\\"));
    EXPECT_FALSE(first.take("\x1bP>|kitty(0.26.5)\x1b\\"));
    EXPECT_FALSE(first.take("\x1b[4;480;800t")) << "the text area was not asked";
    EXPECT_TRUE(first.take("\x1b[?62;4c")) << "DA1 ends the round";
    EXPECT_TRUE(first.complete);
    g::terminal_replies told = first.told();
    EXPECT_TRUE(told.kitty && told.named && told.da1 && told.sixel);
    EXPECT_EQ(told.version, "kitty(0.26.5)");
    EXPECT_EQ(told.text_width_px, 0);

    // The next write asks the text area and DA1 only: the kitty answer and
    // the name stay; DA1's answer is the newer one.
    g::reply_round second;
    second.asked = g::query_bit(g::query::text_area) | g::query_bit(g::query::da1);
    EXPECT_FALSE(second.take("\x1b[4;480;800t"));
    EXPECT_TRUE(second.take("\x1b[?62c"));
    first.update(second);
    told = first.told();
    EXPECT_TRUE(told.kitty && told.named);
    EXPECT_FALSE(told.sixel);
    EXPECT_EQ(told.text_width_px, 800);
    EXPECT_EQ(told.text_height_px, 480);

    // Asked again and not answered: the kitty answer is gone.
    g::reply_round third;
    third.asked = g::query_bit(g::query::kitty) | g::query_bit(g::query::da1);
    EXPECT_TRUE(third.take("\x1b[?62;4c"));
    first.update(third);
    EXPECT_FALSE(first.told().kitty);
    EXPECT_TRUE(first.told().named);
}

// Each query's bytes once, in the table's order, DA1 last whatever was
// asked.
TEST(ReplyRound, QueryBytesEndWithDa1) {
    EXPECT_EQ(g::query_bytes(0), "\x1b[c");
    EXPECT_EQ(g::query_bytes(g::query_bit(g::query::version) | g::query_bit(g::query::text_area)),
              "\x1b[>0q\x1b[14t\x1b[c");
    const std::string all = g::query_bytes(replies_read::all_queries);
    EXPECT_EQ(all.rfind("\x1b[c"), all.size() - 3);
    EXPECT_EQ(all.find("\x1b[c"), all.size() - 3) << "DA1 once";
}

// The one decision whether a multiplexer is between the program and the
// terminal, from its named facts.
TEST(MultiplexerVerdict, Table) {
    using pane = g::tmux_pane_check;
    struct verdict_case {
        const char *name;
        g::multiplexer_signs signs;
        bool tmux_pane, known, possible;
    };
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
    const std::vector<verdict_case> cases = {
        {"nothing", signs(pane::none, false, false, false, false, false), false, false, false},
        {"our pane", signs(pane::ours, true, true, false, false, false), true, true, true},
        {"TERM over ssh", signs(pane::none, false, true, false, false, false), false, true, true},
        {"tmux not to be asked", signs(pane::unknown, true, false, false, false, false), false,
         true, true},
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
        EXPECT_EQ(v.tmux_pane, c.tmux_pane) << c.name;
        EXPECT_EQ(v.known, c.known) << c.name;
        EXPECT_EQ(v.possible, c.possible) << c.name;
    }
}

TEST(ChooseAdapter, Table) {
    g::terminal_replies none;
    g::terminal_replies sixel;
    sixel.da1 = sixel.sixel = true;
    g::terminal_replies kitty = sixel;
    kitty.kitty = true;
    g::terminal_replies plain;
    plain.da1 = true;
    g::terminal_replies sixel_sized = sixel;
    sixel_sized.text_width_px = 800;
    sixel_sized.text_height_px = 480;
    g::terminal_replies kitty_no_da1;
    kitty_no_da1.kitty = true;
    g::terminal_replies sixel_limited = sixel;
    sixel_limited.sixel_max_width = 1000;
    sixel_limited.sixel_max_height = 1000;
    g::terminal_replies kitty_limited = sixel_limited;
    kitty_limited.kitty = true;

    const g::terminal_facts px{80, 24, 800, 480, true};
    const g::terminal_facts no_px{80, 24, 0, 0, true};
    const g::terminal_facts small_px{80, 24, 100, 40, false}; // below 2 x cols, 4 x rows
    const g::terminal_facts no_px_ascii{80, 24, 0, 0, false};
    const g::terminal_facts big_px{220, 70, 1760, 1120, true};
    const g::terminal_facts xterm_no_px{100, 40, 0, 0, true};
    const g::terminal_facts xterm_px{100, 40, 604, 524, true};
    const g::terminal_facts konsole_px{100, 40, 802, 680, true};
    const g::terminal_facts one_row{80, 1, 800, 20, true}; // a pane split down to one row
    g::terminal_replies xterm_sized = sixel;
    xterm_sized.text_width_px = 604;
    xterm_sized.text_height_px = 524;
    struct choose_case {
        const char *name;
        g::terminal_facts facts;
        g::terminal_replies replies;
        bool asked;
        int16_t driver;
        int width, height;
    };
    const std::vector<choose_case> cases = {
        {"sixel", px, sixel, true, g::driver_sixel, 800, 460},
        {"kitty wins", px, kitty, true, g::driver_kitty, 800, 480},
        {"no graphics utf8", px, plain, true, g::driver_braille, 160, 96},
        {"no graphics plain", small_px, plain, true, g::driver_ascii, 80, 24},
        {"not asked", px, sixel, false, g::driver_braille, 160, 96},
        {"size from CSI 14 t", no_px, sixel_sized, true, g::driver_sixel, 800, 460},
        {"no pixel size", no_px, sixel, true, g::driver_braille, 160, 96},
        {"implausible size", small_px, sixel, true, g::driver_ascii, 80, 24},
        {"timeout", px, none, true, g::driver_braille, 160, 96},
        {"kitty without DA1", no_px_ascii, kitty_no_da1, true, g::driver_ascii, 80, 24},
        {"sixel within its limit", px, sixel_limited, true, g::driver_sixel, 800, 460},
        {"sixel beyond its limit", big_px, sixel_limited, true, g::driver_sixel, 1000, 1000},
        {"the limit is sixel's only", big_px, kitty_limited, true, g::driver_kitty, 1760, 1120},
        // Whole cells, wherever the size comes from: xterm's 604 x 524 for
        // 100 x 40 cells of 6 x 13 (its inner border counted), konsole's
        // 802 x 680 for cells of 8 x 17.
        {"xterm's border, CSI 14 t", xterm_no_px, xterm_sized, true, g::driver_sixel, 600, 507},
        {"xterm's border, TIOCGWINSZ", xterm_px, sixel, true, g::driver_sixel, 600, 507},
        {"konsole's two more, kitty", konsole_px, kitty, true, g::driver_kitty, 800, 680},
        {"konsole's two more, sixel", konsole_px, sixel, true, g::driver_sixel, 800, 663},
        // A sixel image keeps off the last text row: on one row it has no
        // height, and initgraph reports the screen as an invalid mode.
        {"sixel on one row", one_row, sixel, true, g::driver_sixel, 800, 0},
        {"kitty on one row", one_row, kitty, true, g::driver_kitty, 800, 20},
    };
    for (const choose_case &c : cases) {
        const g::adapter a = g::choose_adapter(c.facts, answered(c.replies, c.asked));
        EXPECT_EQ(a.driver, c.driver) << c.name;
        EXPECT_EQ(a.width, c.width) << c.name;
        EXPECT_EQ(a.height, c.height) << c.name;
    }
}

// A terminal that reports absurd sizes gets a screen no larger than its
// driver can show: kitty at most 8192 x 8192 pixels, sixel its own limit or
// the same, text drivers at most 1024 x 1024 cells (braille 2048 x 4096
// dots, a whole number of cells).
TEST(ChooseAdapter, AbsurdSizesAreBounded) {
    g::terminal_replies sixel;
    sixel.da1 = sixel.sixel = true;
    g::terminal_replies kitty = sixel;
    kitty.kitty = true;
    g::terminal_replies sixel_limited = sixel;
    sixel_limited.sixel_max_width = 4096;
    sixel_limited.sixel_max_height = 4096;
    g::terminal_replies plain;
    plain.da1 = true;
    const g::terminal_facts huge_px{200, 60, 65535, 65535, true};
    const g::terminal_facts huge_cells_utf8{65535, 65535, 0, 0, true};
    const g::terminal_facts huge_cells{65535, 65535, 0, 0, false};
    struct bound_case {
        const char *name;
        g::terminal_facts facts;
        g::terminal_replies replies;
        int16_t driver;
        int width, height;
    };
    const std::vector<bound_case> cases = {
        {"kitty", huge_px, kitty, g::driver_kitty, 8192, 8192},
        {"sixel without a limit", huge_px, sixel, g::driver_sixel, 8192, 8192},
        {"sixel with its limit", huge_px, sixel_limited, g::driver_sixel, 4096, 4096},
        {"braille", huge_cells_utf8, plain, g::driver_braille, 2048, 4096},
        {"ascii", huge_cells, plain, g::driver_ascii, 1024, 1024},
    };
    for (const bound_case &c : cases) {
        const g::adapter a = g::choose_adapter(c.facts, answered(c.replies));
        EXPECT_EQ(a.driver, c.driver) << c.name;
        EXPECT_EQ(a.width, c.width) << c.name;
        EXPECT_EQ(a.height, c.height) << c.name;
        EXPECT_EQ(a.height % 4 == 0 || a.driver != g::driver_braille, true) << c.name;
    }
}

namespace {

// The child's view after initgraph: "driver maxx maxy result ms".
std::string open_and_report() {
    const auto start = std::chrono::steady_clock::now();
    int16_t driver = g::DETECT, mode = 0;
    g::initgraph(driver, mode, "");
    const int16_t result = g::graphresult();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    std::string report = std::to_string(driver) + " " + std::to_string(g::getmaxx()) + " " +
                         std::to_string(g::getmaxy()) + " " + std::to_string(result);
    if (result == 0) g::closegraph();
    return report + " " + std::to_string(ms);
}

std::string without_time(const std::string &report) {
    return report.substr(0, report.rfind(' '));
}

long time_of(const std::string &report) {
    return std::stol(report.substr(report.rfind(' ') + 1));
}

const std::string kitty_query = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
const std::string sixel_limit_query = "\x1b[?2;1;0S";
// DECRQM 2026 (synchronized output) and XTVERSION.
const std::string sync_and_version = "\x1b[?2026$p\x1b[>0q";
// What a terminal other than the Linux console is asked first, before its
// pixel size; and then, once it has not named itself tmux, the kitty query.
const std::string asked = sixel_limit_query + sync_and_version;
const std::string kitty_write = kitty_query + "\x1b[c";

} // namespace

TEST(DetectOnFakeTerminal, AnswersChooseTheDriver) {
    struct terminal_case {
        const char *name;
        fake_terminal_setup setup;
        std::string query;
        std::string report; // driver maxx maxy result
    };
    fake_terminal_setup sixel_px;
    sixel_px.xpixel = 800;
    sixel_px.ypixel = 480;
    sixel_px.reply = "\x1b[?62;4;22c";
    fake_terminal_setup kitty_px = sixel_px;
    kitty_px.reply = "\x1b_Gi=31;OK\x1b\\\x1b[?62;4;22c";
    fake_terminal_setup sized_by_reply;
    sized_by_reply.reply = "\x1b[4;480;800t\x1b[?62;4c";
    fake_terminal_setup sixel_limited = sixel_px;
    sixel_limited.reply = "\x1b[?2;0;640;400S\x1b[?62;4;22c";
    fake_terminal_setup console;
    console.term = "linux";
    console.reply = "\x1b[?6c";
    fake_terminal_setup silent_utf8;
    silent_utf8.lc_all = "C.UTF-8";
    const std::vector<terminal_case> cases = {
        {"sixel", sixel_px, asked + "\x1b[c" + kitty_write, "2 799 459 0"},
        {"sixel limited", sixel_limited, asked + "\x1b[c" + kitty_write, "2 639 399 0"},
        {"kitty", kitty_px, asked + "\x1b[c" + kitty_write, "1 799 479 0"},
        {"size asked", sized_by_reply, asked + "\x1b[14t\x1b[c" + kitty_write, "2 799 459 0"},
        {"linux console", console, "\x1b[14t\x1b[c", "4 79 23 0"},
        {"silent", silent_utf8, asked + "\x1b[14t\x1b[c", "3 159 95 0"},
    };
    for (const terminal_case &c : cases) {
        const fake_terminal_run run = run_on_fake_terminal(c.setup, open_and_report);
        EXPECT_EQ(without_time(run.report), c.report) << c.name;
        // The queries go out first, each write with DA1 last.
        EXPECT_EQ(run.written.substr(0, c.query.size()), c.query) << c.name;
        // No hang: a silent terminal costs one deadline of about two
        // seconds.
        EXPECT_LT(time_of(run.report), 2000 + 3000) << c.name;
    }
}

TEST(DetectOnFakeTerminal, NoAdapterWithoutATerminalOrTerm) {
    fake_terminal_setup dumb;
    dumb.term = "dumb";
    fake_terminal_setup unset;
    unset.term = nullptr;
    fake_terminal_setup empty;
    empty.term = "";
    fake_terminal_setup piped;
    piped.stdout_tty = false;
    for (const fake_terminal_setup &setup : {dumb, unset, empty, piped}) {
        const fake_terminal_run run = run_on_fake_terminal(setup, open_and_report);
        EXPECT_EQ(without_time(run.report), "-2 0 0 -2") << (setup.term ? setup.term : "unset");
        EXPECT_EQ(run.written, "") << "nothing is sent";
    }
}

TEST(DetectOnFakeTerminal, InputNotATerminalGivesTextCellsWithoutQueries) {
    fake_terminal_setup setup;
    setup.stdin_tty = false;
    setup.cols = 100;
    setup.rows = 30;
    const fake_terminal_run run = run_on_fake_terminal(setup, open_and_report);
    EXPECT_EQ(without_time(run.report), "4 99 29 0");
    EXPECT_EQ(run.written.find("\x1b[c"), std::string::npos);
    EXPECT_EQ(run.written.rfind("\x1b[?1049h", 0), 0u) << "the screen opens at once";
}

// Keys typed while the terminal answers are kept for the next key read; the
// replies around them never come out as keys.
TEST(DetectOnFakeTerminal, KeysTypedDuringTheQueriesAreKept) {
    fake_terminal_setup setup;
    setup.reply = "x\x1b[4;480;800tq\x1b[?62;4;22c";
    const fake_terminal_run run = run_on_fake_terminal(setup, [] {
        open_detected_screen();
        std::string keys = std::to_string(services::read_key());
        keys += " " + std::to_string(services::read_key());
        g::closegraph();
        return keys;
    });
    EXPECT_EQ(run.report, "120 113");
}

namespace {

// The report of two openings, one after the other, `pause_ms` apart.
std::string open_twice(int pause_ms) {
    std::string first = open_and_report();
    std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
    return first + "|" + open_and_report();
}

} // namespace

// Slow links: replies that come late or in pieces still choose the driver,
// and a terminal that never answers costs the long deadline once, then the
// short one.
TEST(DetectOnFakeTerminal, SlowLinks) {
    fake_terminal_setup late;
    late.xpixel = 800;
    late.ypixel = 480;
    late.reply = "\x1b[?62;4;22c";
    late.reply_delay_ms = 900;
    fake_terminal_run run = run_on_fake_terminal(late, open_and_report);
    EXPECT_EQ(without_time(run.report), "2 799 459 0") << "900 ms late: sixel";

    fake_terminal_setup split = late;
    split.reply_delay_ms = 0;
    split.reply = "\x1b[?2;0;640;400S\x1b[?62;4;22c";
    split.split_at = std::string(split.reply).find(";22c"); // ESC[?62;4 | ;22c
    split.split_gap_ms = 150;
    split.type_after = "<typed>";
    split.typed = "k";
    run = run_on_fake_terminal(split, [] {
        std::string report = open_and_report();
        // Nothing of the reply is left over as a key: the next key is the
        // one typed now.
        services::write_bytes("<typed>", 7);
        services::flush_output();
        return report + " key " + std::to_string(services::read_key());
    });
    EXPECT_EQ(run.report.substr(0, 11), "2 639 399 0") << run.report;
    EXPECT_EQ(run.report.substr(run.report.rfind(" key ")), " key 107") << run.report;

    fake_terminal_setup silent;
    silent.lc_all = "C.UTF-8";
    run = run_on_fake_terminal(silent, [] { return open_twice(0); });
    const std::string first = run.report.substr(0, run.report.find('|'));
    const std::string second = run.report.substr(run.report.find('|') + 1);
    EXPECT_EQ(without_time(first), "3 159 95 0");
    EXPECT_EQ(without_time(second), "3 159 95 0");
    // The first opening waits for the long deadline (and not much more);
    // the second only for the short one.
    EXPECT_GE(time_of(first), g::long_deadline_ms - 50);
    EXPECT_LT(time_of(first), g::long_deadline_ms + 3000);
    EXPECT_LT(time_of(second), g::short_deadline_ms + 1500);
}

// Replies that come after the deadline count for the next drawing: the
// first opening gives up (text cells), the second finds the late reply's
// sixel at once.
TEST(DetectOnFakeTerminal, LateRepliesCountForTheNextDrawing) {
    fake_terminal_setup setup;
    setup.xpixel = 800;
    setup.ypixel = 480;
    setup.reply = "\x1b[?62;4;22c";
    setup.reply_delay_ms = g::long_deadline_ms + 500;
    const fake_terminal_run run = run_on_fake_terminal(setup, [] { return open_twice(1500); });
    const std::string first = run.report.substr(0, run.report.find('|'));
    const std::string second = run.report.substr(run.report.find('|') + 1);
    EXPECT_EQ(without_time(first), "4 79 23 0");
    EXPECT_EQ(without_time(second), "2 799 459 0");
}

// GRAPHICS_DRIVER overrules the detection, in any case; a pixel driver takes
// a default cell size where the terminal tells no pixel size; a value that
// names no driver is ignored: the detection chooses as if it were unset.
TEST(DetectOnFakeTerminal, GraphicsDriverOverrules) {
    struct override_case {
        const char *value;
        std::string report; // driver maxx maxy result
        bool asks;          // queries are sent
    };
    const std::vector<override_case> named = {
        {"kitty", "1 799 479 0", true},   // 80 x 24 cells of 10 x 20 pixels
        {"SIXEL", "2 799 459 0", true},   // less the last text row
        {"Braille", "3 159 95 0", false}, // text drivers need no answer
        {"ascii", "4 79 23 0", false},
    };
    fake_terminal_setup setup;
    setup.reply = "\x1b[?62;22c"; // a terminal without pixel graphics
    for (const override_case &c : named) {
        setup.graphics_driver = c.value;
        const fake_terminal_run run = run_on_fake_terminal(setup, open_and_report);
        EXPECT_EQ(without_time(run.report), c.report) << c.value;
        EXPECT_EQ(run.written.find("\x1b[c") != std::string::npos, c.asks) << c.value;
        EXPECT_EQ(run.written.find(kitty_query), std::string::npos)
            << c.value << ": no proof needed";
    }

    // Empty, or no driver's name: the same queries and the same choice as
    // with GRAPHICS_DRIVER unset.
    setup.graphics_driver = nullptr;
    const fake_terminal_run unset = run_on_fake_terminal(setup, open_and_report);
    EXPECT_EQ(without_time(unset.report), "4 79 23 0");
    for (const char *value : {"", "vga", "kitty2", "ascii "}) {
        setup.graphics_driver = value;
        const fake_terminal_run run = run_on_fake_terminal(setup, open_and_report);
        EXPECT_EQ(without_time(run.report), without_time(unset.report)) << value;
        EXPECT_EQ(run.written, unset.written) << value;
    }

    // A value with a title sequence in it: ignored, and nothing of it is
    // sent; no driver file is named.
    fake_terminal_setup bad;
    bad.reply = "\x1b[?62;4;22c"; // a sixel terminal
    bad.xpixel = 800;
    bad.ypixel = 480;
    bad.graphics_driver = "ascii\x1b]0;owned\x07";
    const fake_terminal_run run = run_on_fake_terminal(bad, [] { return open_and_report(); });
    EXPECT_EQ(without_time(run.report), "2 799 459 0");
    EXPECT_EQ(run.written.find("owned"), std::string::npos);
}

// Inside tmux the kitty query (an APC string, which tmux takes as the pane's
// title) is never sent; tmux's own DA1 lists no sixel, so braille is drawn.
TEST(DetectOnFakeTerminal, InsideTmuxNoApcIsSent) {
    fake_terminal_setup by_variable;
    by_variable.lc_all = "C.UTF-8";
    by_variable.xpixel = 800;
    by_variable.ypixel = 480;
    by_variable.tmux = "/tmp/tmux-0/default,1234,0";
    by_variable.reply = "\x1bP>|tmux 3.3a\x1b\\\x1b[?1;2c";
    fake_terminal_setup by_term = by_variable;
    by_term.tmux = nullptr;
    by_term.term = "tmux-256color";
    for (const fake_terminal_setup &setup : {by_variable, by_term}) {
        const fake_terminal_run run = run_on_fake_terminal(setup, [] { return open_twice(0); });
        EXPECT_EQ(run.written.find("\x1b_"), std::string::npos) << setup.term;
        EXPECT_NE(run.written.find("\x1b[c"), std::string::npos) << setup.term;
        EXPECT_EQ(without_time(run.report.substr(0, run.report.find('|'))), "3 159 95 0");
    }

    // Where neither says so, tmux's XTVERSION reply does, before the kitty
    // query would go out.
    fake_terminal_setup by_reply = by_variable;
    by_reply.tmux = nullptr;
    const fake_terminal_run run = run_on_fake_terminal(by_reply, [] { return open_twice(0); });
    const std::size_t first_da1 = run.written.find("\x1b[c");
    ASSERT_NE(first_da1, std::string::npos);
    ASSERT_NE(run.written.find("\x1b[c", first_da1 + 3), std::string::npos) << "asked again";
    EXPECT_EQ(run.written.find("\x1b_"), std::string::npos);
}

// GRAPHICS_DRIVER=KITTY where a multiplexer is between the program and the
// terminal and no passthrough can carry the image: TERM names tmux or
// screen (no TMUX: over ssh, or GNU screen), or TMUX names a pane that tmux
// cannot be asked about (not on PATH, its server gone). A kitty image
// would become the multiplexer's title: text cells, and no APC at all.
TEST(DetectOnFakeTerminal, ForcedKittyNeverGoesPlainlyToAMultiplexer) {
    fake_terminal_setup by_term;
    by_term.lc_all = "C.UTF-8";
    by_term.xpixel = 800;
    by_term.ypixel = 480;
    by_term.graphics_driver = "kitty";
    by_term.term = "tmux-256color";
    by_term.reply = "\x1bP>|tmux 3.3a\x1b\\\x1b[?1;2c";
    fake_terminal_setup by_screen = by_term;
    by_screen.term = "screen";
    by_screen.reply = "\x1b[?1;2c";
    fake_terminal_setup by_dead_server = by_term;
    by_dead_server.term = "xterm";
    by_dead_server.tmux = "/nonexistent/tmux-test/socket,1,0";
    by_dead_server.tmux_pane = "%0";
    for (const fake_terminal_setup &setup : {by_term, by_screen, by_dead_server}) {
        const fake_terminal_run run = run_on_fake_terminal(setup, open_and_report);
        EXPECT_EQ(run.written.find("\x1b_"), std::string::npos)
            << setup.term << ": " << testing::PrintToString(run.written);
        EXPECT_EQ(without_time(run.report), "3 159 95 0") << setup.term;
    }
}

// STY set (GNU screen, or a terminal started from a screen window): a
// screen in between answers no XTVERSION and would pass an APC string up
// as a title, so the kitty query goes only to a terminal that named itself.
TEST(DetectOnFakeTerminal, UnderInheritedScreenOnlyANamedTerminalGetsTheKittyQuery) {
    fake_terminal_setup unnamed;
    unnamed.lc_all = "C.UTF-8";
    unnamed.xpixel = 800;
    unnamed.ypixel = 480;
    unnamed.sty = "1234.pts-0.host";
    unnamed.reply = "\x1b[?1;2c"; // screen's DA1, no XTVERSION
    fake_terminal_setup named = unnamed;
    named.reply = "\x1bP>|kitty(0.26.5)\x1b\\\x1b_Gi=31;OK\x1b\\\x1b[?62;c";
    const fake_terminal_run screen = run_on_fake_terminal(unnamed, open_and_report);
    EXPECT_EQ(screen.written.find("\x1b_"), std::string::npos)
        << testing::PrintToString(screen.written);
    EXPECT_EQ(without_time(screen.report), "3 159 95 0");
    const fake_terminal_run kitty = run_on_fake_terminal(named, open_and_report);
    EXPECT_NE(kitty.written.find(kitty_query), std::string::npos);
    EXPECT_EQ(without_time(kitty.report), "1 799 479 0");
}

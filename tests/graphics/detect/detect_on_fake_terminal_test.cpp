// Whole detections against a fake terminal: what is asked, what the answers
// choose, slow links, keys typed meanwhile, the multiplexers in between.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "fake_terminal.h"
#include "graphics/detect/detect.h"
#include "graphics/graph.h"
#include "open_detected.h"
#include "services/console.h"

namespace g = graphics;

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
    // st, as Debian's stterm sets it up: its DA1 reply, and a pixel size.
    fake_terminal_setup st = sixel_px;
    st.term = "st-256color";
    st.reply = "\x1b[?6c";
    fake_terminal_setup silent_utf8;
    silent_utf8.lc_all = "C.UTF-8";
    const std::vector<terminal_case> cases = {
        {"sixel", sixel_px, asked + "\x1b[c" + kitty_write, "2 799 459 0"},
        {"sixel limited", sixel_limited, asked + "\x1b[c" + kitty_write, "2 639 399 0"},
        {"kitty", kitty_px, asked + "\x1b[c" + kitty_write, "1 799 479 0"},
        {"size asked", sized_by_reply, asked + "\x1b[14t\x1b[c" + kitty_write, "2 799 459 0"},
        {"linux console", console, "\x1b[14t\x1b[c", "4 79 23 0"},
        // Never the sixel limit's query: st scrolls two lines up for it.
        {"st", st, sync_and_version + "\x1b[c" + kitty_write, "4 79 23 0"},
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
    // TMUX names a server that runs (a socket that takes connections).
    const live_tmux_socket server;
    fake_terminal_setup by_variable;
    by_variable.lc_all = "C.UTF-8";
    by_variable.xpixel = 800;
    by_variable.ypixel = 480;
    by_variable.tmux = server.tmux_variable().c_str();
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
// screen (no TMUX: over ssh, or GNU screen), or TMUX names a pane of a
// server that runs but cannot be asked about it (here it takes the
// connection and says nothing). A kitty image would become the
// multiplexer's title: text cells, and no APC at all.
TEST(DetectOnFakeTerminal, ForcedKittyNeverGoesPlainlyToAMultiplexer) {
    const live_tmux_socket server;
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
    fake_terminal_setup by_silent_server = by_term;
    by_silent_server.term = "xterm";
    by_silent_server.tmux = server.tmux_variable().c_str();
    by_silent_server.tmux_pane = "%0";
    by_silent_server.reply = "\x1b[?1;2c";
    for (const fake_terminal_setup &setup : {by_term, by_screen, by_silent_server}) {
        const fake_terminal_run run = run_on_fake_terminal(setup, open_and_report);
        EXPECT_EQ(run.written.find("\x1b_"), std::string::npos)
            << setup.term << ": " << testing::PrintToString(run.written);
        EXPECT_EQ(without_time(run.report), "3 159 95 0") << setup.term;
    }
}

// TMUX left from a tmux server that is gone (its socket missing, or a file
// that takes no connection): no tmux is between, and a kitty terminal gets
// the kitty query and draws kitty images, chosen or forced; with
// TMUX_PANE and without.
TEST(DetectOnFakeTerminal, TmuxOfAServerThatIsGoneIsNoMultiplexer) {
    char folder[] = "/tmp/gone-tmux-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string stale = std::string(folder) + "/default"; // a socket file, no server
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        stale.copy(address.sun_path, sizeof address.sun_path - 1);
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        ::close(fd); // bound, never listened: connections are refused
    }
    const std::string refused = stale + ",4242,0";
    fake_terminal_setup kitty;
    kitty.lc_all = "C.UTF-8";
    kitty.xpixel = 800;
    kitty.ypixel = 480;
    kitty.reply = "\x1bP>|kitty(0.26.5)\x1b\\\x1b_Gi=31;OK\x1b\\\x1b[?62;c";
    struct gone_case {
        const char *name, *tmux, *pane, *driver;
    } cases[] = {
        {"missing socket, pane", "/nonexistent/tmux-test/socket,1,0", "%0", nullptr},
        {"missing socket, no pane", "/nonexistent/tmux-test/socket,1,0", nullptr, nullptr},
        {"refused, pane", refused.c_str(), "%3", nullptr},
        {"refused, pane, forced kitty", refused.c_str(), "%3", "kitty"},
    };
    for (const gone_case &c : cases) {
        fake_terminal_setup setup = kitty;
        setup.tmux = c.tmux;
        setup.tmux_pane = c.pane;
        setup.graphics_driver = c.driver;
        const fake_terminal_run run = run_on_fake_terminal(setup, open_and_report);
        // Asked, unless forced (a forced driver needs no asking).
        if (c.driver == nullptr) {
            EXPECT_NE(run.written.find(kitty_query), std::string::npos) << c.name;
        }
        EXPECT_EQ(without_time(run.report), "1 799 479 0") << c.name;
    }
    ::unlink(stale.c_str());
    ::rmdir(folder);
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

// The clients of the program's pane: those of every session that holds the
// pane's window (the sessions of a group share their windows, and tmux
// names only the one used last for the pane). What the view of the pane,
// the writes to the clients' terminals and the detection make of them, on
// a private tmux server with clients on played terminals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include "graphics/detect/terminal_knowledge.h"
#include "graphics/tmux/clients.h"
#include "graphics/tmux/command.h"
#include "graphics/tmux/outer_detect.h"
#include "graphics/tmux/pane_view.h"
#include "tests/graphics/fake_terminal.h"
#include "tests/support/deadline.h"
#include "tests/support/private_tmux.h"
#include "tests/support/terminal_player.h"

namespace g = graphics;

namespace {

using test_support::player_setup;
using test_support::private_tmux;
using test_support::terminal_player;

// The pane's id goes into tmux formats: nothing but a pane id is taken.
TEST(TmuxPaneClients, FormatsTakeOnlyAPaneId) {
    for (const char *pane : {"%3", "%120"}) {
        EXPECT_NE(g::tmux_pane_clients_format(pane), "") << pane;
        EXPECT_NE(g::tmux_clients_format(pane), "") << pane;
        EXPECT_NE(g::tmux_shown_pane_format(pane, "1"), "") << pane;
    }
    for (const char *pane : {"", "%", "3", "%3#(touch x)", "%3}", "%3,1", "%0\x1b]0;t\x07"}) {
        EXPECT_EQ(g::tmux_pane_clients_format(pane), "") << pane;
        EXPECT_EQ(g::tmux_clients_format(pane), "") << pane;
        EXPECT_EQ(g::tmux_shown_pane_format(pane, "1"), "") << pane;
    }
}

// A line of the snapshot (tmux_clients_format) as tmux writes it: `client`
// "pid control termname width height status position", and where the
// client's window holds the pane, `shown` "left top width height in_mode
// zoomed active"; `termtype` the terminal's XTVERSION reply to tmux.
std::string snapshot_line(const std::string &client, const std::string &shown,
                          const std::string &window = "@0",
                          const std::string &termtype = "XTerm(379)") {
    char pid[16], control[4], term[32], width[8], height[8], status[8], position[8];
    std::sscanf(client.c_str(), "%15s %3s %31s %7s %7s %7s %7s", pid, control, term, width, height,
                status, position);
    return std::string(pid) + "\t" + control + "\t" + term + "\t" + termtype + "\t/dev/pts/9\t" +
           width + "\t" + height + "\t" + status + "\t" + position +
           "\t$0\t1797283161\t256,RGB\t10\t20\t" + window + "\t" + shown + "\n";
}

// The pane's clients for the detection: each on a terminal whose session
// holds the pane's window counts (`window` not empty), whether or not it
// shows that window; "active_shown" where one shows it with the pane active.
// A multiplexer by its terminal's name or by its version reply to tmux.
TEST(TmuxPaneClients, CountedFromTheSnapshot) {
    struct line {
        const char *client, *shown, *window;
        const char *termtype = "XTerm(379)";
    };
    struct {
        std::vector<line> lines;
        int count;
        bool multiplexer, active_shown;
    } cases[] = {
        {{}, 0, false, false},
        {{{"1 0 xterm-kitty 80 24 on bottom", "", ""}, {"2 0 xterm 80 24 on bottom", "", ""}},
         0,
         false,
         false},
        {{{"1 0 xterm-kitty 80 24 on bottom", "0 0 80 23 0 0 1", "@0"}}, 1, false, true},
        {{{"1 0 xterm-kitty 80 24 on bottom", "0 0 40 23 0 0 0", "@0"}}, 1, false, false},
        {{{"1 0 xterm-kitty 80 24 on bottom", "", "@0"},
          {"2 0 xterm-kitty 80 24 on bottom", "0 0 80 23 0 0 1", "@0"}},
         2,
         false,
         true},
        // The client tmux names is kitty; another session's is tmux.
        {{{"1 0 xterm-kitty 80 24 on bottom", "0 0 80 23 0 0 1", "@0"},
          {"2 0 tmux-256color 80 24 on bottom", "", "@0"}},
         2,
         true,
         true},
        {{{"1 0 xterm 80 24 on bottom", "", ""},
          {"2 0 screen.xterm-256color 80 24 on bottom", "0 0 80 23 0 0 1", "@0"}},
         1,
         true,
         true},
        // A tmux whose panes are named xterm-256color, by its XTVERSION reply.
        {{{"1 0 xterm-256color 80 24 on bottom", "0 0 80 23 0 0 1", "@0", "tmux 3.3a"}},
         1,
         true,
         true},
        // A control-mode client has no terminal: not one of them.
        {{{"1 1 tmux-256color 80 24 on bottom", "0 0 80 23 0 0 1", "@0"}}, 0, false, false},
    };
    for (const auto &c : cases) {
        std::string text;
        for (const line &l : c.lines)
            text += snapshot_line(l.client, l.shown, l.window, l.termtype);
        SCOPED_TRACE(text);
        std::vector<g::tmux_client> snapshot;
        ASSERT_TRUE(g::parse_tmux_clients(text, snapshot));
        const g::tmux_pane_clients clients = g::pane_clients_of(snapshot);
        EXPECT_EQ(clients.count, c.count);
        EXPECT_EQ(clients.multiplexer, c.multiplexer);
        EXPECT_EQ(clients.active_shown, c.active_shown);
    }
}

// How tmux shows the pane, from the snapshot: where its top left is on the
// client's terminal (a status line at the top moves it down by its lines),
// whether a client shows it, and the part of it every such client has room
// for. A client whose terminal is itself a multiplexer and shows the pane
// keeps everything from going through.
TEST(TmuxPaneView, PlaceAndVisibilityFromTheSnapshot) {
    struct {
        std::vector<std::pair<std::string, std::string>> lines;
        int row, col, cols, rows;
        bool visible;
        long client;
        bool multiplexer = false;
    } cases[] = {
        {{{"4242 0 xterm-kitty 80 24 on bottom", "0 0 80 23 0 0 1"}}, 0, 0, 80, 23, true, 4242},
        {{{"4242 0 xterm-kitty 80 24 on bottom", "41 0 39 23 0 0 0"}}, 0, 41, 39, 23, true, 4242},
        {{{"7 0 xterm 80 24 on top", "0 0 80 23 0 0 1"}}, 1, 0, 80, 23, true, 7},
        {{{"7 0 xterm 80 26 3 top", "0 12 80 11 0 0 1"}}, 15, 0, 80, 11, true, 7},
        {{{"7 0 xterm 80 24 off top", "0 0 80 24 0 0 1"}}, 0, 0, 80, 24, true, 7},
        {{}, 0, 0, 0, 0, false, 0},                                                  // no client
        {{{"7 0 xterm 80 24 on bottom", ""}}, 0, 0, 0, 0, false, 0},                 // other window
        {{{"7 0 xterm 80 24 on bottom", "0 0 80 23 1 0 1"}}, 0, 0, 0, 0, false, 0},  // copy mode
        {{{"7 0 xterm 80 24 on bottom", "0 0 80 23 0 1 0"}}, 0, 0, 0, 0, false, 0},  // another
                                                                                     // zoomed
        {{{"7 0 xterm 80 24 on bottom", "0 0 80 23 0 1 1"}}, 0, 0, 80, 23, true, 7}, // itself
                                                                                     // zoomed
        {{{"7 1 xterm 80 24 on bottom", "0 0 80 23 0 0 1"}}, 0, 0, 0, 0, false, 0},  // control mode
        // Grouped sessions: the client of the session tmux names for the
        // pane shows another window, a client of another session of the
        // group shows the pane.
        {{{"7 0 xterm 80 24 on bottom", ""}, {"9 0 xterm 80 24 on top", "0 0 80 23 0 0 1"}},
         1,
         0,
         80,
         23,
         true,
         9},
        // A larger client used last sized the window: the smaller one has
        // room for 90 x 19 cells of the pane (the larger's first).
        {{{"6 0 xterm 120 40 on bottom", "0 0 120 39 0 0 1"},
          {"5 0 xterm 90 20 on bottom", "0 0 120 39 0 0 1"}},
         0,
         0,
         90,
         19,
         true,
         6 * 1000003L + 5},
        // The right pane of a wide window: on the smaller client only its
        // first 10 columns; a pane beyond a client's right edge has none.
        {{{"5 0 xterm 110 40 on bottom", "100 0 20 39 0 0 1"}}, 0, 100, 10, 39, true, 5},
        {{{"5 0 xterm 90 40 on bottom", "100 0 20 39 0 0 1"}}, 0, 100, 0, 39, true, 5},
        // A client on tmux or GNU screen that shows the pane: nothing goes
        // through; one that shows another window does not count.
        {{{"5 0 xterm-kitty 80 24 on bottom", "0 0 80 23 0 0 1"},
          {"6 0 tmux-256color 80 24 on bottom", "0 0 80 23 0 0 1"}},
         0,
         0,
         80,
         23,
         false,
         5 * 1000003L + 6,
         true},
        {{{"6 0 screen.xterm 80 24 on bottom", "0 0 80 23 0 0 1"}}, 0, 0, 0, 0, false, 6, true},
        {{{"5 0 xterm-kitty 80 24 on bottom", "0 0 80 23 0 0 1"},
          {"6 0 tmux-256color 80 24 on bottom", ""}},
         0,
         0,
         80,
         23,
         true,
         5},
    };
    for (const auto &c : cases) {
        std::string text;
        for (const auto &[client, shown] : c.lines)
            text += snapshot_line(client, shown);
        SCOPED_TRACE(text);
        std::vector<g::tmux_client> clients;
        ASSERT_TRUE(g::parse_tmux_clients(text, clients));
        const g::tmux_pane_view v = g::view_of(clients);
        EXPECT_TRUE(v.known);
        EXPECT_EQ(v.origin.row, c.row);
        EXPECT_EQ(v.origin.col, c.col);
        EXPECT_EQ(v.cols, c.cols);
        EXPECT_EQ(v.rows, c.rows);
        EXPECT_EQ(v.visible, c.visible);
        EXPECT_EQ(v.client, c.client);
        EXPECT_EQ(v.multiplexer, c.multiplexer);
    }
    // Not the snapshot's lines (tmux's complaint): no clients, not parsed.
    std::vector<g::tmux_client> clients(1);
    EXPECT_FALSE(g::parse_tmux_clients("no server running on /tmp/x\n", clients));
    EXPECT_TRUE(clients.empty());
}

// A client is judged as the detection judges the terminal: its name and its
// own XTVERSION reply to tmux must name no multiplexer, and one that has not
// answered (GNU screen, or not yet) takes images only where the detection
// judged it (the pids of its clients). While a client that takes none shows
// the pane, nothing goes through.
TEST(TmuxPaneView, AClientIsJudgedByItsNameAndItsVersionReply) {
    struct {
        const char *termname, *termtype;
        bool judged, takes;
    } cases[] = {
        {"xterm-256color", "tmux 3.3a", false, false},
        {"xterm-256color", "tmux 3.3a", true, false},
        {"xterm-256color", "", false, false},
        {"xterm-256color", "", true, true},
        {"xterm-kitty", "kitty(0.26.5)", false, true},
        {"xterm", "XTerm(379)", false, true},
        {"screen.xterm", "", true, false},
        {"tmux-256color", "kitty(0.26.5)", true, false},
    };
    for (const auto &c : cases) {
        const std::string text =
            snapshot_line("5 0 xterm-kitty 80 24 on bottom", "0 0 80 23 0 0 1", "@0",
                          "kitty(0.26.5)") +
            snapshot_line(std::string("6 0 ") + c.termname + " 80 24 on bottom", "0 0 80 23 0 0 1",
                          "@0", c.termtype);
        SCOPED_TRACE(text);
        std::vector<g::tmux_client> clients;
        ASSERT_TRUE(g::parse_tmux_clients(text, clients));
        ASSERT_EQ(clients.size(), 2u);
        EXPECT_EQ(clients[1].termtype, c.termtype);
        const std::vector<long> judged = c.judged ? std::vector<long>{5, 6} : std::vector<long>{5};
        EXPECT_EQ(g::takes_images(clients[1], judged), c.takes);
        const g::tmux_pane_view v = g::view_of(clients, judged);
        EXPECT_EQ(v.visible, c.takes);
        EXPECT_EQ(v.multiplexer, !c.takes);
        // The same client on another window holds nothing up.
        clients[1].shows = false;
        EXPECT_TRUE(g::view_of(clients, judged).visible);
    }
}

// The fields of a client as the snapshot has them, from a line as tmux
// writes it.
TEST(TmuxPaneView, ClientFieldsFromTheSnapshot) {
    std::vector<g::tmux_client> clients;
    ASSERT_TRUE(
        g::parse_tmux_clients("812\t0\txterm-kitty\tkitty(0.26.5) "
                              "x\t/dev/pts/4\t120\t40\t2\ttop\t$3\t1797283161\t256,RGB,sixel\t"
                              "9\t18\t@7\t3 4 50 30 0 1 1\n",
                              clients));
    ASSERT_EQ(clients.size(), 1u);
    const g::tmux_client &c = clients[0];
    EXPECT_EQ(c.pid, 812);
    EXPECT_FALSE(c.control);
    EXPECT_EQ(c.termname, "xterm-kitty");
    EXPECT_EQ(c.termtype, "kitty(0.26.5) x");
    EXPECT_EQ(c.tty, "/dev/pts/4");
    EXPECT_EQ(c.features, "256,RGB,sixel");
    EXPECT_EQ(c.activity, 1797283161LL);
    EXPECT_EQ(c.width, 120);
    EXPECT_EQ(c.height, 40);
    EXPECT_EQ(c.cell_width, 9);
    EXPECT_EQ(c.cell_height, 18);
    EXPECT_EQ(c.status_lines, 2);
    EXPECT_TRUE(c.status_top);
    EXPECT_EQ(c.session, "$3");
    EXPECT_EQ(c.window, "@7");
    EXPECT_TRUE(c.shows);
    EXPECT_EQ(c.left, 3);
    EXPECT_EQ(c.top, 4);
    EXPECT_EQ(c.cols, 50);
    EXPECT_EQ(c.rows, 30);
    EXPECT_FALSE(c.in_mode);
    EXPECT_TRUE(c.zoomed);
    EXPECT_TRUE(c.active);
}

// A client of `server` attached to `session` on a played terminal of cols x
// rows whose TERM is `term`; it answers tmux's XTVERSION as kitty, or as
// tmux when `term` names tmux.
std::unique_ptr<terminal_player> attach(const private_tmux &server, const std::string &session,
                                        const std::string &term, int cols, int rows) {
    player_setup s;
    s.argv = {"/usr/bin/tmux", "-S", server.socket(), "-f", "/dev/null", "attach", "-t", session};
    s.env = {"TERM=" + term, "PATH=/usr/bin:/bin", "LANG=C.UTF-8", "HOME=" + server.folder()};
    s.cols = cols;
    s.rows = rows;
    s.reply = "\x1b[?62;c";
    s.secondary_reply = "\x1b[>1;4000;29c";
    s.version_reply =
        term.rfind("tmux", 0) == 0 ? "\x1bP>|tmux 3.3a\x1b\\" : "\x1bP>|kitty(0.26.5)\x1b\\";
    return std::make_unique<terminal_player>(s);
}

// Grouped sessions "a" and "b" sharing windows 0 (pane %0) and 1: the client
// on "b" (90 x 20, attached first) shows window 0, the client on "a"
// (120 x 40, attached last: tmux names "a" for the pane) shows window 1 or,
// with `both_on_the_pane`, window 0 too.
struct grouped_sessions {
    private_tmux server;
    std::unique_ptr<terminal_player> on_b, on_a;

    grouped_sessions(const std::string &term_b, bool both_on_the_pane) {
        server.run("new-session -d -s a -x 120 -y 40 'exec sleep 600'");
        server.run("new-window -d -t a:1 'exec sleep 600'");
        server.run("new-session -d -t a -s b");
        on_b = attach(server, "b", term_b, 90, 20);
        wait_for_clients(1);
        on_a = attach(server, "a", "xterm-kitty", 120, 40);
        wait_for_clients(2);
        if (!both_on_the_pane) server.run("select-window -t a:1");
        server.run("select-window -t b:0");
        pump(300);
    }
    ~grouped_sessions() {
        server.end();
        on_a->wait_exit(5000);
        on_b->wait_exit(5000);
    }
    void pump(int ms) {
        on_a->pump(ms / 2);
        on_b->pump(ms / 2);
    }
    // Until `count` clients are attached, each with its terminal's name.
    void wait_for_clients(std::size_t count) {
        test_support::wait_until(
            [&] {
                const std::string list = server.run("list-clients -F '#{client_termtype}.'");
                return static_cast<std::size_t>(std::count(list.begin(), list.end(), '\n')) + 1 ==
                           count &&
                       !list.empty() && list.find('.') != 0 &&
                       list.find("\n.") == std::string::npos;
            },
            10000, 100,
            [&](int ms) {
                if (on_a) on_a->pump(ms / 2);
                if (on_b) on_b->pump(ms / 2);
            });
    }
};

// Runs `action` on a fake terminal with TMUX and TMUX_PANE of the pane %0.
fake_terminal_run in_pane_environment(const private_tmux &server,
                                      const std::function<std::string()> &action) {
    const std::string tmux = server.tmux_variable();
    fake_terminal_setup setup;
    setup.tmux = tmux.c_str();
    setup.tmux_pane = "%0";
    setup.reply = "\x1b[?1;2c"; // tmux's own DA1
    return run_on_fake_terminal(setup, action);
}

std::string view_report() {
    const g::tmux_pane_view v = g::latest_pane_view(); // no watch: read now
    return std::to_string(v.known) + " " + std::to_string(v.visible) + " " +
           std::to_string(v.origin.col) + "," + std::to_string(v.origin.row) + " " +
           std::to_string(v.cols) + "x" + std::to_string(v.rows);
}

} // namespace

// tmux names session "a" for the pane, whose client shows another window:
// the client of "b" shows the pane all the same, 90 x 19 cells of it (the
// window is sized for the larger client, used last).
TEST(TmuxPaneClients, AClientOfAnotherSessionOfTheGroupShowsThePane) {
    grouped_sessions s("xterm-kitty", false);
    ASSERT_EQ(s.server.run("display -p -t %0 '#{session_name} #{window_active}'"), "a 0");
    ASSERT_EQ(s.server.run("display -p -t %0 '#{pane_width}x#{pane_height}'"), "120x39");
    const fake_terminal_run run = in_pane_environment(s.server, view_report);
    EXPECT_EQ(run.report, "1 1 0,0 90x19");
}

// Both clients show the pane: the picture is clipped for the smaller one,
// whose status line stays free (19 rows above it).
TEST(TmuxPaneClients, ThePaneIsClippedForTheSmallestClientThatShowsIt) {
    grouped_sessions s("xterm-kitty", true);
    ASSERT_EQ(s.server.run("display -p -t %0 '#{session_name} #{window_active}'"), "a 1");
    const fake_terminal_run run = in_pane_environment(s.server, view_report);
    EXPECT_EQ(run.report, "1 1 0,0 90x19");
}

// Written around tmux (a kitty image's deletion): every client of the pane
// gets it, whatever session of the group it is attached to, but a client
// whose terminal is itself a multiplexer gets nothing.
TEST(TmuxPaneClients, WritesReachTheClientsOfEverySessionOfTheGroup) {
    for (const char *term_b : {"xterm-kitty", "tmux-256color"}) {
        SCOPED_TRACE(term_b);
        grouped_sessions s(term_b, false);
        const std::size_t a_before = s.on_a->output().size();
        const std::size_t b_before = s.on_b->output().size();
        // Both ways: the snapshot's, and the guardian's own list.
        const fake_terminal_run run = in_pane_environment(s.server, [] {
            std::vector<g::tmux_client> clients;
            if (!g::read_tmux_clients(clients)) return std::string("no snapshot");
            g::write_to_pane_clients(clients, "<to the clients>");
            const std::string format = g::tmux_pane_clients_format("%0");
            std::string list;
            if (!g::run_tmux({"list-clients", "-F", format.c_str()}, list))
                return std::string("no list");
            g::write_to_listed_clients(list, "", "<by the list>");
            return std::string("done");
        });
        ASSERT_EQ(run.report, "done");
        for (const char *bytes : {"<to the clients>", "<by the list>"}) {
            EXPECT_TRUE(s.on_a->wait_for(bytes, 3000, a_before)) << bytes;
            if (std::string(term_b) == "xterm-kitty") {
                EXPECT_TRUE(s.on_b->wait_for(bytes, 3000, b_before)) << bytes;
            } else {
                s.pump(500);
                EXPECT_EQ(s.on_b->output().find(bytes, b_before), std::string::npos) << bytes;
            }
        }
    }
}

// The detection in the pane: tmux names the kitty client of "a", but the
// client of "b" is itself tmux, and would take anything passed through for
// its pane's title: the pane's clients count as a multiplexer.
TEST(TmuxPaneClients, AMultiplexerAmongTheClientsOfTheGroupCounts) {
    grouped_sessions s("tmux-256color", true);
    ASSERT_EQ(s.server.run("display -p -t %0 '#{client_termname}'"), "xterm-kitty");
    const fake_terminal_run run = in_pane_environment(s.server, [] {
        const g::tmux_pane_clients clients = g::tmux_clients_of_pane();
        g::terminal_facts facts;
        facts.cols = 80;
        facts.rows = 24;
        g::detect_in_tmux(facts);
        return std::to_string(clients.count) + " " + std::to_string(clients.multiplexer) + " " +
               g::last_tmux_detection().outer;
    });
    EXPECT_EQ(run.report, "2 1 not asked: the client is a multiplexer");
}

// The guardian's last resort, the clients' terminals as recorded at the
// start: a terminal whose change time is no longer the recorded one (closed,
// and its name given to another program's new pseudo-terminal) gets
// nothing; the same terminal gets the bytes; a multiplexer's terminal and a
// forged record get nothing either. A client listed now is judged by the
// record too.
TEST(TmuxPaneClients, RecordedClientsGetBytesOnlyWhileTheirTerminalIsTheSame) {
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    char tty[256];
    ASSERT_EQ(::ttyname_r(slave, tty, sizeof tty), 0);
    const std::string name = tty;
    auto read_all = [&] {
        std::string got;
        char buf[256];
        pollfd p{master, POLLIN, 0};
        while (::poll(&p, 1, 200) > 0) {
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, static_cast<std::size_t>(n));
        }
        return got;
    };
    // tmux's lines: "termname tty termtype"; a multiplexer by either name.
    const std::string kitty = "xterm-kitty " + name + " kitty(0.26.5) x\n";
    const std::string record = g::record_clients(kitty + "tmux-256color " + name + " \n" +
                                                 "xterm-256color " + name + " tmux 3.3a\n");
    ASSERT_EQ(std::count(record.begin(), record.end(), '\n'), 3) << record;
    EXPECT_TRUE(g::lists_multiplexer("", record));
    EXPECT_FALSE(g::lists_multiplexer("", g::record_clients(kitty)));
    g::write_to_listed_clients("", record, "A");
    EXPECT_EQ(read_all(), "A") << "the same terminal, once (the multiplexers' lines get nothing)";
    // Listed now without a version reply: a multiplexer (GNU screen
    // answers none) unless its terminal is one of the start.
    const std::string unnamed = "xterm-256color " + name + " \n";
    EXPECT_TRUE(g::lists_multiplexer(unnamed, ""));
    EXPECT_FALSE(g::lists_multiplexer(unnamed, g::record_clients(kitty)));
    g::write_to_listed_clients(unnamed, "", "D");
    EXPECT_EQ(read_all(), "") << "an unnamed client that came later";
    g::write_to_listed_clients(unnamed, g::record_clients(kitty), "E");
    EXPECT_EQ(read_all(), "E") << "an unnamed client of the start";
    const std::string forged = "xterm-kitty " + name + " kitty 1 2\n";
    g::write_to_listed_clients("", forged, "B");
    EXPECT_EQ(read_all(), "") << "a record of another change time";
    // A change of the terminal's mode changes its change time, as a new
    // terminal under the same name has another.
    struct stat st {};
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    usleep(20 * 1000);
    ASSERT_EQ(::chmod(name.c_str(), st.st_mode & 07777), 0);
    g::write_to_listed_clients("", record, "C");
    EXPECT_EQ(read_all(), "") << "the terminal is not the one recorded";
    ::close(slave);
    ::close(master);
}

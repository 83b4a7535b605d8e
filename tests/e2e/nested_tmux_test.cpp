// termprobe in a tmux whose client runs in another tmux's pane, where the
// outer tmux gives its panes the terminal name xterm-256color (common in
// configurations, and what a tmux over ssh sees): nothing in the name says
// that the terminal around the inner tmux is a multiplexer. The outer tmux
// names itself when asked (XTVERSION: to the inner tmux at its attach, or
// through passthrough), and no APC string may go to it: it would take one
// for its pane's title.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/deadline.h"
#include "tests/support/file_text.h"
#include "tests/support/private_tmux.h"
#include "tests/support/terminal_player.h"

namespace {

void pause_ms(int ms) {
    struct timespec t = {ms / 1000, (ms % 1000) * 1000L * 1000L};
    nanosleep(&t, nullptr);
}

} // namespace

TEST(NestedTmux, TheOuterTmuxGetsNoApcString) {
    test_support::private_tmux outer, inner;
    outer.run("new-session -d -s o -x 120 -y 40 'exec sleep 600'");
    outer.run("set -g default-terminal xterm-256color");
    // termprobe waits for a line, so that the outer pane's bytes are
    // recorded from before its first write.
    inner.run(std::string("new-session -d -s i -x 118 -y 38 \"sh -c 'read go; ") + TERMPROBE_BIN +
              "; echo probe-ended; exec sleep 600'\"");
    outer.run("respawn-pane -k -t o:0.0 'exec env -u TMUX -u TMUX_PANE " + inner.command_prefix() +
              " attach -t i'");
    ASSERT_TRUE(test_support::wait_until(
        [&] { return inner.run("list-clients -F '#{client_termname}'") == "xterm-256color"; },
        10000, 100, pause_ms))
        << "the inner tmux's client runs in the outer pane";
    const std::string title = outer.run("display -p -t o:0.0 '#{pane_title}'");
    const std::string bytes = outer.file("pane-bytes");
    outer.run("pipe-pane -O -t o:0.0 'cat > " + bytes + "'");
    inner.run("send-keys -t i Enter");
    std::string screen;
    ASSERT_TRUE(test_support::wait_until(
        [&] {
            screen = inner.run("capture-pane -p -t i");
            return screen.find("probe-ended") != std::string::npos;
        },
        20000, 100, pause_ms))
        << screen;
    // The inner tmux's client has the outer tmux's version reply: a
    // multiplexer, not asked through passthrough.
    EXPECT_NE(screen.find("outer terminal: not asked: the client is a multiplexer"),
              std::string::npos)
        << screen;
    EXPECT_NE(screen.find("passthrough allowed for the asking: no (a client of the pane is "
                          "itself a multiplexer)"),
              std::string::npos)
        << screen;
    EXPECT_EQ(outer.run("display -p -t o:0.0 '#{pane_title}'"), title);
    outer.run("pipe-pane -t o:0.0");
    const std::string seen = test_support::file_text(bytes);
    EXPECT_EQ(seen.find("\x1b[>0q"), std::string::npos)
        << "a query passed through to the outer tmux";
    EXPECT_EQ(seen.find("\x1b_"), std::string::npos) << "an APC string reached the outer tmux";
    EXPECT_EQ(seen.find("Gi=31"), std::string::npos) << "the kitty query reached the outer tmux";
}

// The wrapped kitty query goes to the terminal around tmux only in a write
// after that terminal's XTVERSION reply named it as no multiplexer: a tmux
// around tmux (named "tmux ...") would take it for its pane's title, and
// GNU screen does not answer XTVERSION. termprobe in a pane of a tmux whose
// client runs on a played terminal that answers each DA1 query with the
// case's replies; what tmux passes on to it is read in order.
TEST(NestedTmux, KittyQueryOnlyAfterTheOuterTerminalNamedItself) {
    struct order_case {
        const char *name;
        const char *reply;
        bool kitty_asked;
    };
    const order_case cases[] = {
        {"xterm names itself", "\x1bP>|XTerm(379)\x1b\\\x1b[?62;4c", true},
        {"kitty names itself", "\x1bP>|kitty(0.26.5)\x1b\\\x1b_Gi=31;OK\x1b\\\x1b[?62;c", true},
        {"a tmux around tmux", "\x1bP>|tmux 3.3a\x1b\\\x1b[?1;2c", false},
        {"a terminal that does not name itself (GNU screen)", "\x1b[?62;c", false},
    };
    for (const order_case &c : cases) {
        SCOPED_TRACE(c.name);
        test_support::private_tmux server;
        test_support::player_setup s;
        s.argv = {"/usr/bin/tmux",
                  "-S",
                  server.socket(),
                  "-f",
                  "/dev/null",
                  "new-session",
                  std::string("read go; ") + TERMPROBE_BIN + "; exec sleep 600"};
        s.env = {"TERM=xterm-256color", "PATH=/usr/bin:/bin", "LANG=C.UTF-8",
                 "HOME=" + server.folder()};
        s.xpixel = 800;
        s.ypixel = 480;
        s.reply = c.reply;
        s.secondary_reply = "\x1b[>1;4000;29c";
        s.version_reply = "\x1bP>|played terminal\x1b\\";
        test_support::terminal_player p(s);
        ASSERT_TRUE(test_support::wait_until(
            [&] { return server.run("display -p -t %0 '#{session_attached}'") == "1"; }, 20000, 100,
            [&](int ms) { p.pump(ms); }));
        p.pump(300);
        const std::size_t start = p.output().size();
        server.run("send-keys -t %0 Enter");
        std::string screen;
        ASSERT_TRUE(test_support::wait_until(
            [&] {
                screen = server.run("capture-pane -p -J -t %0");
                return screen.find("outer terminal:") != std::string::npos;
            },
            20000, 100, [&](int ms) { p.pump(ms); }))
            << screen;
        const std::string seen = p.output().substr(start);
        const std::size_t first_da1 = seen.find("\x1b[c");
        ASSERT_NE(first_da1, std::string::npos) << screen;
        const std::size_t kitty_at = seen.find("\x1b_Gi=31,");
        EXPECT_EQ(kitty_at != std::string::npos, c.kitty_asked) << screen;
        if (kitty_at != std::string::npos) {
            EXPECT_GT(kitty_at, first_da1) << "the kitty query after the naming's write";
        }
        server.end();
        p.wait_exit(5000);
    }
}

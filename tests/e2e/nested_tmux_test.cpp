// termprobe in a tmux whose client runs in another tmux's pane, where the
// outer tmux gives its panes the terminal name xterm-256color (common in
// configurations, and what a tmux over ssh sees): nothing in the name says
// that the terminal around the inner tmux is a multiplexer. The outer tmux
// names itself when asked (XTVERSION), and from then on no APC string may
// go to it: it would take one for its pane's title.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/deadline.h"
#include "tests/support/private_tmux.h"

namespace {

std::string file_text(const std::string &path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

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
    EXPECT_NE(screen.find("passthrough allowed for the asking: yes"), std::string::npos) << screen;
    EXPECT_EQ(outer.run("display -p -t o:0.0 '#{pane_title}'"), title);
    outer.run("pipe-pane -t o:0.0");
    const std::string seen = file_text(bytes);
    EXPECT_NE(seen.find("\x1b[>0q"), std::string::npos) << "the outer tmux was asked its name";
    EXPECT_EQ(seen.find("\x1b_"), std::string::npos) << "an APC string reached the outer tmux";
    EXPECT_EQ(seen.find("Gi=31"), std::string::npos) << "the kitty query reached the outer tmux";
}

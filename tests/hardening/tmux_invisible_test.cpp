// ODDSUM at the picture in a private tmux whose client is on a played kitty
// terminal: the user's tmux behaves as without it (its clients, sessions,
// hooks and commands without a target), a client on a multiplexer's terminal
// that attaches later gets no image, and a stall of the tmux server costs
// the stall, not the rest of the run.
#include "tests/hardening/programs.h"

#include <csignal>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>

#include "tests/support/deadline.h"
#include "tests/support/file_text.h"
#include "tests/support/private_tmux.h"

namespace hardening {
namespace {

using test_support::private_tmux;

std::size_t count_of(const std::string &text, const std::string &what, std::size_t from = 0) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what, from); at != std::string::npos;
         at = text.find(what, at + 1))
        ++n;
    return n;
}

// A played terminal with a tmux client of `server` on it running `args`.
player_setup client_on(const private_tmux &server, const std::vector<std::string> &args,
                       const std::string &term = "TERM=xterm-kitty", int cols = 80, int rows = 24) {
    player_setup s = oddsum_on(kitty_reply);
    s.env = environment(term);
    s.argv = {"/usr/bin/tmux", "-S", server.socket(), "-f", "/dev/null"};
    s.argv.insert(s.argv.end(), args.begin(), args.end());
    s.cols = cols;
    s.rows = rows;
    // tmux takes the first DA1 reply for its own until its terminal has
    // answered the secondary DA (as kitty does).
    s.secondary_reply = "\x1b[>1;4000;29c";
    return s;
}

// ODDSUM in session "main", its client on the user's played kitty terminal;
// `before` runs on the server once the session is there, before the picture.
struct picture_in_tmux {
    private_tmux server;
    std::string pid_file = server.file("oddsum.pid");
    std::unique_ptr<terminal_player> user;

    explicit picture_in_tmux(const std::vector<std::string> &before = {}) {
        const std::string pane = "trap true INT QUIT TERM HUP; sh -c 'echo $$ > " + pid_file +
                                 "; exec " + ODDSUM_BIN + "'; exec sleep 600";
        user = std::make_unique<terminal_player>(
            client_on(server, {"new-session", "-s", "main", pane}));
        if (!enter_values(*user, "601", "25")) return;
        for (const std::string &command : before)
            server.run(command);
        const std::size_t at = user->output().size();
        user->type(" ");
        shown = user->wait_for(image_start(kitty_reply), 20000, at);
    }
    ~picture_in_tmux() {
        server.end();
        user->wait_exit(5000);
    }
    picture_in_tmux(const picture_in_tmux &) = delete;
    picture_in_tmux &operator=(const picture_in_tmux &) = delete;

    bool shown = false;

    pid_t program() const {
        pid_t pid = 0;
        if (std::FILE *f = std::fopen(pid_file.c_str(), "r")) {
            if (std::fscanf(f, "%d", &pid) != 1) pid = 0;
            std::fclose(f);
        }
        return pid;
    }
    bool program_running() const { return program() > 0 && ::kill(program(), 0) == 0; }
};

} // namespace

// With the picture up, tmux knows one client, the user's: `tmux ls` and
// #{session_attached} count it alone, the user's client-attached and
// client-detached hooks run for the user only, display-message and
// detach-client without -t go to the user's client; once the user has
// detached, the session is unattached while ODDSUM runs on.
TEST(OddsumInvisibleToTmux, ClientsSessionsHooksAndUntargetedCommands) {
    const std::string hooks_file = "/tmp/oddsum-hooks-" + std::to_string(::getpid());
    ::unlink(hooks_file.c_str());
    picture_in_tmux t(
        {"set-hook -g client-attached \"run-shell 'echo attached >> " + hooks_file + "'\"",
         "set-hook -g client-detached \"run-shell 'echo detached >> " + hooks_file + "'\""});
    ASSERT_TRUE(t.shown) << "no image through tmux";
    // The watch has started and looked a few times.
    t.user->pump(2500);
    const std::string user_tty = t.server.run("list-clients -F '#{client_tty}'");
    EXPECT_EQ(count_of(user_tty, "/dev/"), 1u) << user_tty;
    EXPECT_EQ(t.server.run("display -p -t main '#{session_attached}'"), "1");
    EXPECT_EQ(count_of(t.server.run("ls"), "(attached)"), 1u);
    EXPECT_EQ(test_support::file_text(hooks_file), "")
        << "a hook ran for a client that is not the user's";
    EXPECT_EQ(t.server.run("display-message -p '#{client_tty}'"), user_tty);

    // Detached by a command without -t: the user's client goes.
    t.server.run("detach-client");
    EXPECT_GE(t.user->wait_exit(10000), 0) << "the user's client was not detached";
    std::string listed;
    for (int i = 0; i < 30; ++i) {
        usleep(100 * 1000);
        listed = t.server.run("list-clients -F '#{client_tty}'");
    }
    EXPECT_EQ(listed, "");
    EXPECT_EQ(t.server.run("display -p -t main '#{session_attached}'"), "0");
    EXPECT_EQ(count_of(t.server.run("ls"), "(attached)"), 0u) << t.server.run("ls");
    EXPECT_TRUE(t.program_running());
    EXPECT_EQ(test_support::file_text(hooks_file), "detached\n");
    ::unlink(hooks_file.c_str());
}

// A session with destroy-unattached on ends when its user detaches, and
// ODDSUM in it with it.
TEST(OddsumInvisibleToTmux, DestroyUnattachedEndsTheSessionAtTheDetach) {
    picture_in_tmux t({"set -t main destroy-unattached on"});
    ASSERT_TRUE(t.shown) << "no image through tmux";
    t.user->pump(2500);
    const pid_t program = t.program();
    ASSERT_GT(program, 0);
    // The user detaches (as with prefix d: the user's own client).
    const std::string user_tty =
        t.server.run("list-clients -F '#{?client_control_mode,,#{client_tty}}'");
    ASSERT_NE(user_tty.find("/dev/"), std::string::npos);
    t.server.run("detach-client -t " + user_tty.substr(user_tty.find("/dev/")));
    EXPECT_GE(t.user->wait_exit(10000), 0) << "the user's client was not detached";
    const bool ended = test_support::wait_until(
        [&] {
            return ::kill(program, 0) != 0 &&
                   t.server.run("has-session -t main 2>&1; echo $?").back() != '0';
        },
        15000, 100, [](int ms) { usleep(static_cast<useconds_t>(ms) * 1000); });
    EXPECT_TRUE(ended) << "sessions: " << t.server.run("ls 2>&1")
                       << ", ODDSUM running: " << (::kill(program, 0) == 0);
}

// A client whose terminal is tmux itself attaches while the picture is up,
// at another size (the window and the pane change size: the picture is
// shown again): it gets no image string, which its tmux would take for the
// pane's title, and neither does the kitty client meanwhile; once it has
// gone, the picture comes back on the kitty terminal.
TEST(OddsumInvisibleToTmux, AMultiplexerClientThatComesLaterGetsNoImage) {
    picture_in_tmux t;
    ASSERT_TRUE(t.shown) << "no image through tmux";
    t.user->pump(1000);
    terminal_player nested(
        client_on(t.server, {"attach", "-t", "main"}, "TERM=tmux-256color", 100, 30));
    const bool both = test_support::wait_until(
        [&] { return count_of(t.server.run("list-clients -F '#{client_tty}'"), "/dev/") == 2; },
        10000, 100,
        [&](int ms) {
            t.user->pump(ms / 2);
            nested.pump(ms / 2);
        });
    ASSERT_TRUE(both) << "the second client did not attach";
    const std::size_t user_at = t.user->output().size();
    for (int i = 0; i < 8; ++i) {
        t.user->pump(250);
        nested.pump(250);
    }
    // tmux hands a passed-through string on to every client that shows the
    // pane; the nested tmux would take it as its pane's title.
    EXPECT_EQ(nested.output().find("\x1b_G"), std::string::npos)
        << "image bytes to the nested tmux";
    EXPECT_EQ(t.user->output().find(image_start(kitty_reply), user_at), std::string::npos)
        << "shown again while the nested tmux shows the pane";

    const std::string nested_tty =
        t.server.run("list-clients -F '#{?#{==:#{client_termname},tmux-256color},#{client_tty},}'");
    const std::size_t at = t.user->output().size();
    t.server.run("detach-client -t " + nested_tty.substr(nested_tty.find("/dev/")));
    nested.wait_exit(5000);
    EXPECT_TRUE(t.user->wait_for(image_start(kitty_reply), 10000, at))
        << "not shown again once the nested tmux had gone";
}

// The tmux server stalls for two seconds (a paused process) right after the
// user switched to another window, three times in a row: each time the kitty
// image is deleted while the other window shows, and shown again when the
// user comes back.
TEST(OddsumInvisibleToTmux, AStallAfterAWindowSwitchCostsOnlyTheStall) {
    picture_in_tmux t;
    ASSERT_TRUE(t.shown) << "no image through tmux";
    t.user->pump(1500);
    const pid_t server = static_cast<pid_t>(std::atol(t.server.run("display -p '#{pid}'").c_str()));
    ASSERT_GT(server, 0);
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE("switch " + std::to_string(i));
        std::size_t at = t.user->output().size();
        t.server.run("new-window -t main 'exec sleep 600'");
        ::kill(server, SIGSTOP);
        t.user->pump(2000);
        ::kill(server, SIGCONT);
        EXPECT_TRUE(t.user->wait_for("\x1b_Ga=d", 10000, at))
            << "the image not deleted while another window shows";
        t.user->pump(500);
        at = t.user->output().size();
        t.server.run("select-window -t main:0");
        EXPECT_TRUE(t.user->wait_for(image_start(kitty_reply), 10000, at))
            << "not shown again back on its window";
        t.server.run("kill-window -t main:1");
        t.user->pump(1000);
    }
}

} // namespace hardening

// ODDSUM in one of two panes of a private tmux whose client is on a played
// kitty terminal, with a tmux on PATH that records each of its runs before
// it runs the real one. Showing costs no tmux run (the watch tells the
// showing where the pane is; its own looks are one a second), switching the
// active pane back and forth shows nothing again, and no listener of the
// watch outlives the program.
#include "tests/hardening/programs.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tests/support/file_text.h"
#include "tests/support/private_tmux.h"

namespace hardening {
namespace {

std::size_t count_of(const std::string &text, const std::string &what, std::size_t from) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what, from); at != std::string::npos;
         at = text.find(what, at + 1))
        ++n;
    return n;
}

// The clients of the server in control mode.
std::size_t control_clients(const test_support::private_tmux &server) {
    return count_of(server.run("list-clients -F '#{client_control_mode}'"), "1", 0);
}

// The pids of the listeners of the watch of `program` (`tmux -C wait-for
// oddsum-watch-<program>-<n>`) running now.
std::vector<pid_t> listeners(pid_t program) {
    const std::string mark =
        std::string("-C\0wait-for\0oddsum-watch-", 25) + std::to_string(program) + "-";
    std::vector<pid_t> found;
    DIR *proc = ::opendir("/proc");
    if (proc == nullptr) return found;
    while (const dirent *e = ::readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atol(e->d_name));
        if (pid <= 0) continue;
        std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        if (text.str().find(mark) != std::string::npos) found.push_back(pid);
    }
    ::closedir(proc);
    return found;
}

struct two_panes {
    test_support::private_tmux server;
    std::string runs = server.file("tmux-runs");
    std::string pid_file = server.file("oddsum.pid");

    // A tmux on PATH that notes its arguments and runs the real one.
    player_setup setup() {
        const std::string bin = server.folder() + "/bin";
        ::mkdir(bin.c_str(), 0700);
        std::ofstream wrapper(bin + "/tmux");
        wrapper << "#!/bin/sh\necho \"$*\" >> " << runs << "\nexec /usr/bin/tmux \"$@\"\n";
        wrapper.close();
        ::chmod((bin + "/tmux").c_str(), 0700);
        player_setup s = oddsum_on(kitty_reply);
        const std::string pane = "trap true INT QUIT TERM HUP; PATH=" + bin +
                                 ":$PATH sh -c 'echo $$ > " + pid_file + "; exec " + ODDSUM_BIN +
                                 "'; exec sleep 600";
        s.argv = {"/usr/bin/tmux", "-S", server.socket(), "-f", "/dev/null", "new-session", pane};
        s.secondary_reply = "\x1b[>41;379;0c";
        return s;
    }

    pid_t program() const {
        pid_t pid = 0;
        if (std::FILE *f = std::fopen(pid_file.c_str(), "r")) {
            if (std::fscanf(f, "%d", &pid) != 1) pid = 0;
            std::fclose(f);
        }
        return pid;
    }
};

} // namespace

TEST(OddsumInTmuxWatch, ShowingRunsNoTmuxAndSwitchingPanesShowsNothingAgain) {
    two_panes t;
    terminal_player p(t.setup());
    ASSERT_TRUE(enter_values(p, "601", "25")) << p.output();
    // A neighbour pane, there before the picture.
    t.server.run("split-window -d -h -t %0 'exec sleep 600'");
    p.pump(500);
    std::size_t at = p.output().size();
    const std::size_t runs_start = test_support::file_text(t.runs).size();
    const auto runs_since = std::chrono::steady_clock::now();
    p.type(" ");
    ASSERT_TRUE(p.wait_for(image_start(kitty_reply), 20000, at)) << "no image through tmux";
    p.pump(3000);
    // The drawing's showings asked tmux nothing about the pane: its view
    // was read at the watch's start and by the watch's looks, one a second.
    const std::string runs = test_support::file_text(t.runs);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::steady_clock::now() - runs_since)
                             .count();
    EXPECT_LE(count_of(runs, "#{pane_left}", runs_start), static_cast<std::size_t>(seconds) + 3)
        << runs.substr(runs_start);
    EXPECT_EQ(listeners(t.program()).size(), 1u) << "the watch listens to tmux";
    // The listener is no client of the server: one client, on a terminal.
    EXPECT_EQ(control_clients(t.server), 0u);
    EXPECT_EQ(count_of(t.server.run("list-clients -F '#{?client_control_mode,,x}'"), "x", 0), 1u);

    // A second terminal attached to the session; in each terminal in turn
    // the other pane made the active one (prefix o), ten times: the user
    // types in one pane and then the other.
    player_setup second = oddsum_on(kitty_reply);
    second.argv = {"/usr/bin/tmux", "-S", t.server.socket(), "-f", "/dev/null", "attach"};
    second.secondary_reply = "\x1b[>41;379;0c";
    terminal_player q(second);
    for (int i = 0;
         i < 30 && count_of(t.server.run("list-clients -F '#{client_control_mode}'"), "0", 0) < 2;
         ++i) {
        p.pump(100);
        q.pump(100);
    }
    // Its arrival shows the picture there too: a new terminal needs it.
    EXPECT_TRUE(q.wait_for(image_start(kitty_reply), 10000)) << "not shown to the second";
    p.pump(1000);
    q.pump(1000);
    at = p.output().size();
    const std::size_t at_second = q.output().size();
    bool switched = false;
    for (int i = 0; i < 10; ++i) {
        p.type("\x02o");
        p.pump(250);
        q.pump(250);
        if (i == 0) switched = t.server.run("display -p -t %1 '#{pane_active}'") == "1";
        q.type("\x02o");
        p.pump(250);
        q.pump(250);
    }
    EXPECT_TRUE(switched) << "the keys did not make the other pane the active one";
    p.pump(1500);
    q.pump(1500);
    const std::string after = p.output().substr(at), after_second = q.output().substr(at_second);
    EXPECT_EQ(count_of(after, image_start(kitty_reply), 0), 0u) << "the picture shown again";
    EXPECT_EQ(count_of(after_second, image_start(kitty_reply), 0), 0u) << "shown again there";
    EXPECT_EQ(count_of(after, "a=d", 0), 0u) << "the picture deleted";

    // A real change still shows it again: the pane zoomed.
    at = p.output().size();
    t.server.run("resize-pane -Z -t %0");
    EXPECT_TRUE(p.wait_for(image_start(kitty_reply), 10000, at)) << "not shown after a zoom";

    // Its listener gone (killed here), the watch starts another: a change
    // after that still shows the picture again.
    const std::vector<pid_t> listening = listeners(t.program());
    ASSERT_EQ(listening.size(), 1u);
    ::kill(listening[0], SIGKILL);
    std::vector<pid_t> next;
    for (int i = 0; i < 100 && (next.empty() || next[0] == listening[0]); ++i) {
        p.pump(100);
        next = listeners(t.program());
    }
    ASSERT_EQ(next.size(), 1u) << "no listener after the first was killed";
    EXPECT_NE(next[0], listening[0]);
    p.pump(500);
    at = p.output().size();
    t.server.run("set -g status-position top");
    EXPECT_TRUE(p.wait_for(image_start(kitty_reply), 10000, at))
        << "not shown after the status line moved";

    t.server.run("kill-server");
    p.wait_exit(10000);
}

// Every ending takes the watch's listener with it, also SIGKILL, which no
// handler sees.
TEST(OddsumInTmuxWatch, NoControlClientOutlivesTheProgram) {
    for (const int sig : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
        SCOPED_TRACE(sig);
        two_panes t;
        terminal_player p(t.setup());
        ASSERT_TRUE(enter_values(p, "601", "25")) << p.output();
        const std::size_t at = p.output().size();
        p.type(" ");
        ASSERT_TRUE(p.wait_for(image_start(kitty_reply), 20000, at)) << "no image through tmux";
        p.pump(500);
        EXPECT_EQ(listeners(t.program()).size(), 1u);
        const pid_t pid = t.program();
        ASSERT_GT(pid, 0);
        ::kill(pid, sig);
        bool gone = false;
        for (int i = 0; i < 100 && !gone; ++i) {
            p.pump(100);
            gone = ::kill(pid, 0) != 0 && listeners(pid).empty();
        }
        EXPECT_TRUE(gone) << "running: " << (::kill(pid, 0) == 0)
                          << ", listeners: " << listeners(pid).size();
        t.server.run("kill-server");
        p.wait_exit(10000);
    }
}

} // namespace hardening

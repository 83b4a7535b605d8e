// The pane's allow-passthrough option in a real tmux: on while the program
// needs it, and afterwards exactly as found (unset, set off at the pane, or
// on from the window, which is left alone), whether the program put it back
// itself or died by SIGKILL and left that to its guardian.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/e2e/tmux_session.h"
#include "tests/support/deadline.h"
#include "tests/support/run_command.h"

namespace {

struct option_case {
    const char *name;
    const char *setup; // tmux command before the program starts, or ""
    // "restore", "kill", or "pkill": SIGKILL to the processes of the
    // probe's name on the pane's terminal, as `pkill -KILL -x oddsum` does to
    // ODDSUM (the guardian has a name of its own and lives on).
    const char *mode;
    bool changes; // the program must turn the option on itself
};

std::string own_value(tmux_session &s) {
    std::string v = s.tmux("show -pv -t 0 allow-passthrough");
    while (!v.empty() && v.back() == '\n')
        v.pop_back();
    return v;
}

// Waits in slices of 50 ms until `done` holds, at most `timeout_ms`.
template <class Done> bool wait_for(Done done, int timeout_ms) {
    return test_support::wait_until(done, timeout_ms, 50, [](int ms) { ::usleep(ms * 1000); });
}

std::size_t lines_of(const std::string &path) {
    std::ifstream in(path);
    std::size_t n = 0;
    for (std::string line; std::getline(in, line);)
        ++n;
    return n;
}

// The pid the probe printed on its screen ("pid=123"), -1 before.
pid_t probe_pid(tmux_session &s) {
    const std::string screen = s.screen();
    const std::size_t at = screen.find("pid=");
    return at == std::string::npos ? -1 : std::atoi(screen.c_str() + at + 4);
}

// How many guardians run for the tmux server of `socket` (their TMUX names
// it).
int guardians_of(const std::string &socket) {
    int count = 0;
    std::error_code error;
    for (const auto &e : std::filesystem::directory_iterator("/proc", error)) {
        std::string name;
        std::getline(std::ifstream(e.path() / "comm"), name);
        std::stringstream environment;
        environment << std::ifstream(e.path() / "environ").rdbuf();
        if (name == "tmux-passguard" &&
            environment.str().find("TMUX=" + socket + ",") != std::string::npos)
            ++count;
    }
    return count;
}

// SIGCONT for a stopped tmux server on every way out of the test: its
// cleanup asks the server.
struct continued_at_end {
    pid_t server;
    ~continued_at_end() { ::kill(server, SIGCONT); }
};

} // namespace

TEST(TmuxPassthroughOption, OnWhileNeededThenExactlyAsFound) {
    const option_case cases[] = {
        {"unset, put back", "", "restore", true},
        {"unset, killed", "", "kill", true},
        {"off at the pane, put back", "set -p -t 0 allow-passthrough off", "restore", true},
        {"off at the pane, killed", "set -p -t 0 allow-passthrough off", "kill", true},
        {"unset, pkill -KILL -x", "", "pkill", true},
        {"on from the window", "set -w -t 0 allow-passthrough on", "restore", false},
    };
    for (const option_case &c : cases) {
        SCOPED_TRACE(c.name);
        // The shell reads a line first, so that the option can be set up
        // before the program looks at it.
        const std::string mode = c.mode;
        tmux_session s(std::string("sh -c 'read go; exec ") + PASSTHROUGH_OPTION_PROBE + " " +
                           (mode == "pkill" ? "wait" : c.mode) + "'",
                       80, 24);
        if (*c.setup != '\0') s.tmux(c.setup);
        const std::string before = own_value(s);
        s.press("Enter");
        ASSERT_TRUE(s.wait_for("enabled=")) << s.screen();
        EXPECT_NE(s.screen().find("enabled=1"), std::string::npos) << s.screen();
        EXPECT_NE(s.screen().find(c.changes ? "changed=1" : "changed=0"), std::string::npos)
            << s.screen();
        if (mode == "kill" || mode == "pkill") {
            EXPECT_EQ(s.pane_format("#{allow-passthrough}"), "1");
            EXPECT_EQ(own_value(s), c.changes ? "on" : before);
            if (mode == "kill") {
                s.press("Enter");
            } else {
                // Only on the pane's terminal: the probes of other tests
                // run beside it.
                std::string pkill = "pkill -KILL -x ";
                pkill += std::filesystem::path(PASSTHROUGH_OPTION_PROBE).filename().string();
                pkill += " -t ";
                pkill += s.pane_format("#{pane_tty}").substr(5); // after "/dev/"
                EXPECT_EQ(std::system(pkill.c_str()), 0);
            }
        } else {
            ASSERT_TRUE(s.wait_for("restored")) << s.screen();
        }
        ASSERT_TRUE(s.exit_status().has_value());
        // After SIGKILL the guardian puts it back within its grace period.
        for (int i = 0; i < 200 && own_value(s) != before; ++i)
            usleep(50 * 1000);
        EXPECT_EQ(own_value(s), before);
    }
}

// The way back is in hand from the start: the option is put back at the
// end also when the tmux on the program's PATH is gone by then (a copy of
// tmux or a wrapper script, in a folder removed after the picture came up),
// when that tmux hangs at every command from then on for a while (a wrapper
// that waits while a file exists), or when the server is stopped (SIGSTOP)
// for a while: the program restores or dies by SIGKILL meanwhile, and the
// option is back once tmux answers again. The guardian ends then, and as
// soon as tmux answers that the pane is gone.
TEST(TmuxPassthroughOption, PutBackWhenTmuxIsGoneOrHangsAtTheEnd) {
    struct trouble_case {
        const char *name;
        bool copy;           // a copy of the tmux binary on PATH, else a wrapper script
        const char *trouble; // "remove", "hang", "hang, pane gone" or "stall"
        const char *mode;    // the probe's ending: "later", "kill", or "wait" (killed by pid)
    };
    const trouble_case cases[] = {
        {"a copy of tmux, removed; put back", true, "remove", "later"},
        {"a wrapper, removed; killed", false, "remove", "kill"},
        {"a wrapper that hangs for a while; put back", false, "hang", "later"},
        {"a wrapper that hangs for a while; killed", false, "hang", "kill"},
        {"a wrapper that hangs until the pane is gone", false, "hang, pane gone", "later"},
        {"the server stopped for a while; killed", false, "stall", "wait"},
    };
    std::string real = test_support::run_command("command -v tmux").out;
    while (!real.empty() && real.back() == '\n')
        real.pop_back();
    ASSERT_FALSE(real.empty());
    for (const trouble_case &c : cases) {
        SCOPED_TRACE(c.name);
        char templ[] = "/tmp/pt-option-XXXXXX";
        ASSERT_NE(::mkdtemp(templ), nullptr);
        const std::string dir = templ, bin = dir + "/bin", log = dir + "/calls",
                          marker = dir + "/hang";
        ::mkdir(bin.c_str(), 0755);
        if (c.copy) {
            std::filesystem::copy_file(real, bin + "/tmux");
        } else {
            // Every call logged; while the marker exists each call hangs.
            std::ofstream(bin + "/tmux")
                << "#!/bin/sh\necho call >> " << log << "\nwhile [ -e " << marker
                << " ]; do sleep 0.1; done\nexec " << real << " \"$@\"\n";
        }
        ::chmod((bin + "/tmux").c_str(), 0755);
        const std::string trouble = c.trouble;
        tmux_session s(std::string("sh -c 'read go; exec ") + PASSTHROUGH_OPTION_PROBE + " " +
                           c.mode + "'",
                       80, 24, "PATH=" + bin + ":/usr/bin:/bin");
        const std::string before = own_value(s);
        s.press("Enter");
        ASSERT_TRUE(s.wait_for("enabled=")) << s.screen();
        EXPECT_NE(s.screen().find("enabled=1 changed=1"), std::string::npos) << s.screen();
        EXPECT_EQ(own_value(s), "on");
        std::string socket = s.tmux("display -p '#{socket_path}'");
        socket = socket.substr(0, socket.find('\n'));
        EXPECT_EQ(guardians_of(socket), 1) << socket;
        const pid_t probe = probe_pid(s);
        ASSERT_GT(probe, 0) << s.screen();
        const std::size_t calls = lines_of(log);

        if (trouble == "remove") {
            std::filesystem::remove_all(bin);
            s.press("Enter");
        } else if (trouble != "stall") {
            std::ofstream(marker).close();
            s.press("Enter");
            // Tried, and tried again after the first try's deadline.
            EXPECT_TRUE(wait_for([&] { return lines_of(log) >= calls + 2; }, 15000))
                << lines_of(log) - calls << " calls";
            EXPECT_EQ(own_value(s), "on") << "put back while tmux hung";
            if (trouble == "hang, pane gone") {
                ASSERT_TRUE(s.exit_status().has_value());
                s.tmux("kill-pane -t 0");
            }
            ::unlink(marker.c_str());
        } else {
            const pid_t server = std::atoi(s.tmux("display -p '#{pid}'").c_str());
            ASSERT_GT(server, 0);
            {
                continued_at_end resume{server};
                ASSERT_EQ(::kill(server, SIGSTOP), 0);
                ::kill(probe, SIGKILL);
                EXPECT_TRUE(wait_for([&] { return lines_of(log) >= calls + 2; }, 15000))
                    << lines_of(log) - calls << " calls";
            }
        }
        ASSERT_TRUE(s.exit_status().has_value());
        if (trouble != "hang, pane gone") {
            EXPECT_TRUE(wait_for([&] { return own_value(s) == before; }, 15000))
                << "left: " << own_value(s);
        }
        EXPECT_TRUE(wait_for([&] { return guardians_of(socket) == 0; }, 10000));
        std::filesystem::remove_all(dir);
    }
}

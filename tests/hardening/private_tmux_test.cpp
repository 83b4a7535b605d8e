// The tests' own tmux server leaves nothing behind: a pane's shell that
// traps SIGHUP, as the tests' panes do to outlive the program they run,
// survives a kill-server that a test sends itself and goes on to its last
// command (a `sleep 600`, in the tests); ending the server's fixture ends
// it too.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>
#include <unistd.h>

#include "tests/support/deadline.h"
#include "tests/support/end_session.h"
#include "tests/support/private_tmux.h"

namespace {

pid_t pid_in(const std::string &path) {
    long pid = 0;
    std::ifstream(path) >> pid;
    return static_cast<pid_t>(pid);
}

} // namespace

TEST(PrivateTmux, APaneShellThatOutlivedTheServerEndsWithTheFixture) {
    pid_t shell = 0;
    std::string after_hangup;
    {
        test_support::private_tmux server;
        const std::string pid_file = server.file("shell.pid");
        after_hangup = server.file("after-hangup");
        // The shell notes its pid; its program (cat) ends when the terminal
        // hangs up, and the shell notes that it goes on to its last command
        // (the pid stays the same through exec).
        server.run("new-session -d 'trap true INT QUIT TERM HUP; echo $$ > " + pid_file +
                   "; cat > /dev/null; : > " + after_hangup + "; exec sleep 600'");
        ASSERT_TRUE(test_support::wait_until([&] { return pid_in(pid_file) > 0; }, 10000, 20,
                                             [](int ms) { ::usleep(ms * 1000); }));
        shell = pid_in(pid_file);
        server.run("kill-server");
        ASSERT_TRUE(
            test_support::wait_until([&] { return ::access(after_hangup.c_str(), F_OK) == 0; },
                                     10000, 20, [](int ms) { ::usleep(ms * 1000); }))
            << "the shell did not outlive the server";
        EXPECT_TRUE(test_support::process_running(shell));
    }
    EXPECT_TRUE(test_support::wait_until([&] { return !test_support::process_running(shell); },
                                         5000, 20, [](int ms) { ::usleep(ms * 1000); }))
        << "left running: " << shell;
    if (test_support::process_running(shell)) ::kill(shell, SIGKILL);
}

// Running a program with a deadline, against stand-ins written as shell
// scripts: one that hangs (and leaves a child behind it), one that fails,
// one that prints more than is read. Each call returns by its deadline and
// leaves no process running.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "services/child_process.h"
#include "tests/support/deadline.h"
#include "tests/support/end_session.h"
#include "tests/support/fake_program.h"

namespace {

using test_support::clock_type;
using test_support::ms_since;

// A folder with one executable script named program in it; removed at the end.
struct fake_program : test_support::fake_program {
    explicit fake_program(const std::string &body) : test_support::fake_program("program", body) {}
};

// The pids written one per line into `path`.
std::vector<pid_t> pids_in(const std::string &path) {
    std::vector<pid_t> pids;
    std::ifstream in(path);
    for (long pid; in >> pid;)
        pids.push_back(static_cast<pid_t>(pid));
    return pids;
}

// A stand-in that hangs: it writes its pid and its child's, then waits for
// the child, which sleeps for ten minutes.
const char *const hanging = "echo $$ >> \"$(dirname \"$0\")/pids\"\n"
                            "sleep 600 &\n"
                            "echo $! >> \"$(dirname \"$0\")/pids\"\n"
                            "wait";

TEST(RunBounded, HungProgramIsKilledWithItsChildrenAtTheDeadline) {
    const fake_program fake(hanging);
    char *const argv[] = {const_cast<char *>("program"), nullptr};
    char out[64];
    std::size_t size = 99;
    const auto start = clock_type::now();
    EXPECT_EQ(services::run_bounded(fake.path().c_str(), argv, out, sizeof out, &size, 300),
              services::run_overdue);
    const long took = ms_since(start);
    EXPECT_GE(took, 300);
    EXPECT_LT(took, 2000);
    EXPECT_EQ(size, 0u);
    const std::vector<pid_t> pids = pids_in(fake.file("pids"));
    ASSERT_EQ(pids.size(), 2u) << "the script and its sleep";
    // The sleep was the script's child; its new parent reaps it.
    for (int waited = 0; waited < 2000 && (test_support::process_running(pids[0]) ||
                                           test_support::process_running(pids[1]));
         waited += 20)
        ::usleep(20'000);
    for (pid_t pid : pids)
        EXPECT_FALSE(test_support::process_running(pid)) << pid;
}

TEST(RunBounded, StatusAndOutput) {
    struct case_ {
        const char *what;
        std::string body;
        int status;
        std::string out; // what lands in a buffer of 16 bytes
    };
    const case_ cases[] = {
        {"prints and succeeds", "printf 'one\\ntwo\\n'", 0, "one\ntwo\n"},
        {"fails", "echo partial; exit 3", 3, "partial\n"},
        {"prints more than the buffer", "yes garbage | head -c 100000", 0, "garbage\ngarbage\n"},
        {"ends by a signal", "kill -9 $$", services::run_failed, ""},
        {"its child keeps the output open", "(sleep 600 &) ; echo quick", services::run_overdue,
         "quick\n"},
    };
    for (const case_ &c : cases) {
        SCOPED_TRACE(c.what);
        const fake_program fake(c.body);
        char *const argv[] = {const_cast<char *>("program"), nullptr};
        char out[16];
        std::size_t size = 0;
        const auto start = clock_type::now();
        EXPECT_EQ(services::run_bounded(fake.path().c_str(), argv, out, sizeof out, &size, 500),
                  c.status);
        EXPECT_LT(ms_since(start), 2500);
        EXPECT_EQ(std::string(out, size), c.out);
    }
    char *const argv[] = {const_cast<char *>("none"), nullptr};
    EXPECT_EQ(services::run_bounded("/nonexistent/program", argv, nullptr, 0, nullptr, 500), 127);
}

// A script opened O_PATH and close-on-exec runs by its path while that
// names it, and by its /proc/self/fd name once it is gone from there or
// replaced: run bounded and on pipes (its shell opens it by that name after
// the exec, so the file must outlive the exec).
TEST(RunByHeldFile, AScriptGoneOrReplacedStillRunsAsHeld) {
    const fake_program fake("read line; echo \"held $line\"");
    const int fd = ::open(fake.path().c_str(), O_PATH | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::string path = fake.path();
    const std::string by_fd = services::by_fd_path(fd);
    EXPECT_EQ(services::held_program_name(path.c_str(), fd, by_fd.c_str()), path);
    EXPECT_EQ(services::held_program_name(path.c_str(), fd, ""), path) << "no /proc";
    char *const argv[] = {const_cast<char *>("program"), nullptr};
    for (const char *change : {"gone", "replaced"}) {
        SCOPED_TRACE(change);
        if (std::string(change) == "gone") {
            ASSERT_EQ(::unlink(path.c_str()), 0);
        } else {
            std::ofstream(path) << "#!/bin/sh\necho another\n";
            ::chmod(path.c_str(), 0755);
        }
        const char *name = services::held_program_name(path.c_str(), fd, by_fd.c_str());
        EXPECT_EQ(name, by_fd);

        char out[64];
        std::size_t size = 0;
        EXPECT_EQ(services::run_bounded(name, argv, out, sizeof out, &size, 2000), 0);
        EXPECT_EQ(std::string(out, size), "held \n") << "standard input is /dev/null";

        int to = -1, from = -1;
        const pid_t pid = services::start_piped(name, argv, &to, &from);
        ASSERT_GT(pid, 0);
        ASSERT_EQ(::write(to, "x\n", 2), 2);
        std::string answer;
        char c = 0;
        const auto start = clock_type::now();
        for (pollfd p{from, POLLIN, 0}; answer.find('\n') == std::string::npos &&
                                        ms_since(start) < 5000 && ::poll(&p, 1, 100) >= 0;) {
            if ((p.revents & (POLLIN | POLLHUP)) == 0) continue;
            if (::read(from, &c, 1) != 1) break;
            answer += c;
        }
        EXPECT_EQ(answer, "held x\n");
        services::end_piped(pid, to, from, 500, 2000);
    }
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << "this process's file stays close-on-exec";
    ::close(fd);
}

} // namespace

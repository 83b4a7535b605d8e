/*
 * Opens a pseudo-terminal and starts children that have it as their controlling terminal. The
 * caller opens the terminal first and passes its slave end on. The spawn that takes argv wraps an
 * execve in a body and hands it to the other one, which forks, so both share one child setup. Both
 * terminal descriptors are close-on-exec, so an executed program keeps only the copies made by
 * dup2.
 */
#include "tests/support/spawn_on_terminal.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <pty.h>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

namespace test_support {

void open_test_terminal(const winsize &size, int &master, int &slave) {
    winsize wanted = size;
    if (::openpty(&master, &slave, nullptr, nullptr, &wanted) != 0)
        throw std::runtime_error("openpty failed");
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
}

pid_t spawn_on_terminal(const std::function<void()> &body, int slave, int stdin_fd, int stdout_fd,
                        int stderr_fd) {
    // Nothing buffered in stdio may be written twice, by the child too.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    // setsid comes first because only a session leader can take a controlling terminal.
    if (pid == 0) {
        ::setsid();
        ::ioctl(slave, TIOCSCTTY, 0);
        ::dup2(stdin_fd >= 0 ? stdin_fd : slave, STDIN_FILENO);
        ::dup2(stdout_fd >= 0 ? stdout_fd : slave, STDOUT_FILENO);
        ::dup2(stderr_fd >= 0 ? stderr_fd : slave, STDERR_FILENO);
        // Default dispositions, whatever the test runner set.
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP, SIGWINCH})
            ::signal(sig, SIG_DFL);
        // A program that tests make crash leaves no core file behind.
        rlimit no_core{0, 0};
        ::setrlimit(RLIMIT_CORE, &no_core);
        // The child leaves by _exit, so exit handlers copied from the test do not run in it.
        body();
        ::_exit(0);
    }
    return pid;
}

pid_t spawn_on_terminal(const std::vector<std::string> &argv, const std::vector<std::string> &env,
                        int slave, int stdin_fd, int stdout_fd) {
    std::vector<char *> args, environment;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    // execve finds the end of each list by its null pointer. The other pointers refer to the
    // caller's strings, which the forked child has as its own copy.
    args.push_back(nullptr);
    for (const std::string &e : env)
        environment.push_back(const_cast<char *>(e.c_str()));
    environment.push_back(nullptr);
    return spawn_on_terminal(
        [&] {
            ::execve(args[0], args.data(), environment.data());
            ::_exit(127);
        },
        slave, stdin_fd, stdout_fd);
}

} // namespace test_support

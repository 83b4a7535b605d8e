// Runs code or a program in a child process and collects what it wrote and how
// it ended: the run-time's exits, error stops and traps end the process, so
// they are observed from outside.
#pragma once

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace test_support {

struct child_result {
    int status = -1; // exit status, or -1 when ended by a signal
    int signal = 0;  // the signal that ended it, if any
    std::string out; // standard output, unless it went to a file
    std::string err; // standard error
};

namespace detail {

inline void read_both(int out_fd, int err_fd, child_result &result) {
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string *sinks[2] = {&result.out, &result.err};
    int open_count = (out_fd >= 0) + (err_fd >= 0);
    while (open_count > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
}

// Forks; the child gets standard output on a pipe (or on stdout_path) and
// standard error on a pipe, then runs child_body, which must not return.
inline child_result run_child(const std::function<void()> &child_body, const char *stdout_path) {
    int out_pipe[2] = {-1, -1};
    int err_pipe[2];
    if (stdout_path == nullptr && pipe(out_pipe) != 0) return {};
    if (pipe(err_pipe) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        int out_fd = stdout_path != nullptr ? open(stdout_path, O_WRONLY) : out_pipe[1];
        if (out_fd < 0) _exit(127);
        dup2(out_fd, STDOUT_FILENO);
        dup2(err_pipe[1], STDERR_FILENO);
        if (stdout_path == nullptr) {
            close(out_pipe[0]);
            close(out_pipe[1]);
        } else {
            close(out_fd);
        }
        close(err_pipe[0]);
        close(err_pipe[1]);
        child_body();
        _exit(126);
    }
    child_result result;
    if (stdout_path == nullptr) close(out_pipe[1]);
    close(err_pipe[1]);
    read_both(stdout_path == nullptr ? out_pipe[0] : -1, err_pipe[0], result);
    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
    if (WIFSIGNALED(wstatus)) result.signal = WTERMSIG(wstatus);
    return result;
}

} // namespace detail

// Runs body in a forked copy of this process. body ends the process itself
// (halt_program, an error stop); if it returns, the child exits with 126.
inline child_result run_forked(const std::function<void()> &body,
                               const char *stdout_path = nullptr) {
    return detail::run_child(body, stdout_path);
}

// Runs a program with no arguments. The environment is this one without "87",
// plus the NAME=VALUE entries given.
inline child_result run_program(const std::string &path, const std::vector<std::string> &env_added,
                                const char *stdout_path = nullptr) {
    std::vector<std::string> env_strings;
    for (char **e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "87=", 3) != 0) env_strings.emplace_back(*e);
    }
    env_strings.insert(env_strings.end(), env_added.begin(), env_added.end());
    std::vector<char *> envp;
    for (auto &s : env_strings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string program = path;
    char *argv[] = {program.data(), nullptr};
    return detail::run_child([&] { execve(argv[0], argv, envp.data()); }, stdout_path);
}

} // namespace test_support

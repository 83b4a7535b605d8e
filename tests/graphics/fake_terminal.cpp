#include "fake_terminal.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

void write_all(int fd, const std::string &s) {
    std::size_t done = 0;
    while (done < s.size()) {
        const ssize_t n = ::write(fd, s.data() + done, s.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// Reads what is there; false at end or error.
bool read_some(int fd, std::string &into) {
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
        into.append(buffer, static_cast<std::size_t>(n));
        return true;
    }
    return n < 0 && errno == EINTR;
}

} // namespace

fake_terminal_run run_on_fake_terminal(const fake_terminal_setup &setup,
                                       const std::function<std::string()> &action) {
    fake_terminal_run run;
    int master = -1, slave = -1;
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(setup.cols);
    ws.ws_row = static_cast<unsigned short>(setup.rows);
    ws.ws_xpixel = static_cast<unsigned short>(setup.xpixel);
    ws.ws_ypixel = static_cast<unsigned short>(setup.ypixel);
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) return run;
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw); // bytes pass unchanged in both directions
    tcsetattr(slave, TCSANOW, &raw);
    int report_pipe[2], out_pipe[2];
    if (pipe(report_pipe) != 0 || pipe(out_pipe) != 0) return run;

    // Nothing buffered in stdio may be written twice, by the child too.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(master);
        ::close(report_pipe[0]);
        ::close(out_pipe[0]);
        if (setup.stdin_tty) {
            dup2(slave, STDIN_FILENO);
        } else {
            const int null = ::open("/dev/null", O_RDONLY);
            dup2(null, STDIN_FILENO);
        }
        dup2(setup.stdout_tty ? slave : out_pipe[1], STDOUT_FILENO);
        if (setup.term != nullptr)
            setenv("TERM", setup.term, 1);
        else
            unsetenv("TERM");
        setenv("LC_ALL", setup.lc_all, 1);
        for (const auto &[name, value] :
             {std::pair{"GRAPHICS_DRIVER", setup.graphics_driver}, std::pair{"TMUX", setup.tmux}}) {
            if (value != nullptr)
                setenv(name, value, 1);
            else
                unsetenv(name);
        }
        // The fake terminal is no tmux pane that tmux commands could reach.
        unsetenv("TMUX_PANE");
        write_all(report_pipe[1], action());
        _exit(0);
    }
    ::close(slave);
    ::close(report_pipe[1]);
    ::close(out_pipe[1]);

    // Pieces of replies still to send, in the order they are due.
    using clock = std::chrono::steady_clock;
    std::vector<std::pair<clock::time_point, std::string>> due;
    std::size_t queries_seen = 0;
    bool typed = false;
    bool report_open = true, out_open = true, master_open = true, hung = false;
    const clock::time_point give_up = clock::now() + std::chrono::seconds(20);
    while (report_open) {
        int wait_ms = 10000;
        if (!due.empty())
            wait_ms = static_cast<int>(
                std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                           due.front().first - clock::now())
                                           .count()));
        pollfd fds[3] = {{master_open ? master : -1, POLLIN, 0},
                         {out_open ? out_pipe[0] : -1, POLLIN, 0},
                         {report_pipe[0], POLLIN, 0}};
        if ((poll(fds, 3, wait_ms) <= 0 && due.empty()) || clock::now() > give_up) {
            hung = true; // give up rather than hang the test
            break;
        }
        while (!due.empty() && due.front().first <= clock::now()) {
            if (master_open) write_all(master, due.front().second);
            due.erase(due.begin());
        }
        if (fds[0].revents != 0) {
            master_open = read_some(master, run.written);
            if (setup.type_after != nullptr && !typed &&
                run.written.find(setup.type_after) != std::string::npos) {
                write_all(master, setup.typed);
                typed = true;
            }
            // Each DA1 query gets the reply, when it is due.
            for (std::size_t at = run.written.find("\x1b[c", queries_seen);
                 setup.reply != nullptr && at != std::string::npos;
                 at = run.written.find("\x1b[c", queries_seen)) {
                queries_seen = at + 3;
                const std::string reply = setup.reply;
                const clock::time_point when =
                    clock::now() + std::chrono::milliseconds(setup.reply_delay_ms);
                const std::size_t cut = std::min(setup.split_at, reply.size());
                if (cut > 0) {
                    due.emplace_back(when, reply.substr(0, cut));
                    due.emplace_back(when + std::chrono::milliseconds(setup.split_gap_ms),
                                     reply.substr(cut));
                } else {
                    due.emplace_back(when, reply);
                }
                std::stable_sort(due.begin(), due.end(),
                                 [](const auto &a, const auto &b) { return a.first < b.first; });
            }
        }
        if (fds[1].revents != 0) out_open = read_some(out_pipe[0], run.written);
        if (fds[2].revents != 0) report_open = read_some(report_pipe[0], run.report);
    }
    // The child has finished: take what is still buffered.
    for (;;) {
        pollfd fds[2] = {{master_open ? master : -1, POLLIN, 0},
                         {out_open ? out_pipe[0] : -1, POLLIN, 0}};
        if (poll(fds, 2, 50) <= 0) break;
        if (fds[0].revents != 0) master_open = read_some(master, run.written);
        if (fds[1].revents != 0) out_open = read_some(out_pipe[0], run.written);
        if (!master_open && !out_open) break;
    }
    if (hung) kill(pid, SIGKILL);
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    ::close(master);
    ::close(report_pipe[0]);
    ::close(out_pipe[0]);
    return run;
}

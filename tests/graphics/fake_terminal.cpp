#include "fake_terminal.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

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
        // The fake terminal is no tmux pane, even when the tests run in one.
        unsetenv("TMUX");
        unsetenv("TMUX_PANE");
        write_all(report_pipe[1], action());
        _exit(0);
    }
    ::close(slave);
    ::close(report_pipe[1]);
    ::close(out_pipe[1]);

    bool replied = setup.reply == nullptr;
    bool report_open = true, out_open = true, master_open = true, hung = false;
    while (report_open) {
        pollfd fds[3] = {{master_open ? master : -1, POLLIN, 0},
                         {out_open ? out_pipe[0] : -1, POLLIN, 0},
                         {report_pipe[0], POLLIN, 0}};
        if (poll(fds, 3, 10000) <= 0) {
            hung = true; // give up rather than hang the test
            break;
        }
        if (fds[0].revents != 0) {
            master_open = read_some(master, run.written);
            if (!replied && run.written.find("\x1b[c") != std::string::npos) {
                write_all(master, setup.reply);
                replied = true;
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

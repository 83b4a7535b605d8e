#include "graphics/tmux_passthrough_option.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "graphics/detect.h"
#include "graphics/terminal_sequences.h"
#include "services/console.h"
#include "services/terminal.h"
#include "services/terminal_replies.h"

extern char **environ;

namespace graphics {

namespace {

tmux_passthrough_state found;

// The guardian: its pid and the write end of its pipe (-1: none).
pid_t guardian_pid = -1;
int guardian_fd = -1;

// After the program died, the guardian waits this long before it restores
// the option, so that tmux has handled the last bytes the program wrote
// (the deletion of a kitty image goes through passthrough).
constexpr long grace_ns = 300'000'000;

std::string tmux_path() {
    const char *path = std::getenv("PATH");
    std::string dirs = path != nullptr && *path != '\0' ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t from = 0;
    while (from <= dirs.size()) {
        std::size_t colon = dirs.find(':', from);
        if (colon == std::string::npos) colon = dirs.size();
        // An empty entry is the current directory.
        std::string candidate =
            colon > from ? dirs.substr(from, colon - from) : std::string(1, '.');
        candidate += "/tmux";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        from = colon + 1;
    }
    return {};
}

// /dev/null on 0, 1 and 2 (those not given in `keep_stdout`), in a child
// between fork and exec: only async-signal-safe calls.
void child_standard_files(int stdout_fd) {
    const int null_fd = ::open("/dev/null", O_RDWR);
    if (null_fd >= 0) {
        ::dup2(null_fd, STDIN_FILENO);
        ::dup2(stdout_fd >= 0 ? stdout_fd : null_fd, STDOUT_FILENO);
        ::dup2(null_fd, STDERR_FILENO);
        if (null_fd > STDERR_FILENO) ::close(null_fd);
    }
}

bool passthrough_allowed(const std::string &value) {
    return value == "on" || value == "all";
}

// The guardian's life, in the child after fork: no terminal, no signals
// from it, nothing of the program but the pipe; blocks until the program
// says "restore" or dies, then becomes the tmux command that restores.
[[noreturn]] void guardian_main(int read_fd, const char *path, char *const argv[],
                                const char *pane_tty, const std::string &on_death) {
    ::setsid(); // out of the terminal's session: no Ctrl+C, no hang-up
    struct sigaction sa {};
    sa.sa_handler = SIG_IGN;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE})
        ::sigaction(sig, &sa, nullptr);
    sa.sa_handler = SIG_DFL;
    for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGABRT, SIGFPE, SIGCONT, SIGCHLD, SIGWINCH})
        ::sigaction(sig, &sa, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    child_standard_files(-1);
    for (int fd = STDERR_FILENO + 1; fd < 1024; ++fd)
        if (fd != read_fd) ::close(fd);

    char c = 0;
    ssize_t n;
    do {
        n = ::read(read_fd, &c, 1);
    } while (n < 0 && errno == EINTR);
    if (n != 1) {
        // The program is gone: what it could not undo goes to its pane
        // (after all it wrote, in order), then tmux gets time to hand it on.
        if (*pane_tty != '\0' && !on_death.empty()) {
            const int fd = ::open(pane_tty, O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (fd >= 0) {
                std::size_t done = 0;
                while (done < on_death.size()) {
                    const ssize_t w = ::write(fd, on_death.data() + done, on_death.size() - done);
                    if (w > 0)
                        done += static_cast<std::size_t>(w);
                    else if (w < 0 && errno != EINTR)
                        break;
                }
                ::close(fd);
            }
        }
        timespec grace{0, grace_ns};
        while (::nanosleep(&grace, &grace) != 0 && errno == EINTR) {
        }
    }
    ::execve(path, argv, environ);
    _exit(127);
}

} // namespace

bool run_tmux(std::initializer_list<const char *> args, std::string &output) {
    output.clear();
    const std::string path = tmux_path();
    if (path.empty()) return false;
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>("tmux"));
    for (const char *a : args)
        argv.push_back(const_cast<char *>(a));
    argv.push_back(nullptr);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (pid == 0) {
        child_standard_files(fds[1]);
        ::execve(path.c_str(), argv.data(), environ);
        _exit(127);
    }
    ::close(fds[1]);
    char buffer[256];
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n > 0) {
            output.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!output.empty() && output.back() == '\n') output.pop_back();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

tmux_passthrough_state tmux_passthrough_read() {
    tmux_passthrough_state state;
    const char *tmux = std::getenv("TMUX");
    const char *pane = std::getenv("TMUX_PANE");
    if (tmux == nullptr || *tmux == '\0' || pane == nullptr || *pane == '\0') return state;
    std::string version;
    if (!run_tmux({"-V"}, version)) return state;
    state.inside = true;
    if (!run_tmux({"show", "-pAv", "-t", pane, "allow-passthrough"}, state.effective)) {
        state.effective.clear();
        return state;
    }
    state.readable = true;
    run_tmux({"show", "-pv", "-t", pane, "allow-passthrough"}, state.own);
    return state;
}

bool tmux_passthrough_enable(std::string_view on_death) {
    if (found.changed) return true; // still on from the last time
    found = tmux_passthrough_read();
    if (!found.inside) return false;
    // Before 3.3 every pane passed wrapped strings through.
    if (!found.readable || passthrough_allowed(found.effective)) return true;
    const char *pane = std::getenv("TMUX_PANE");

    // The way back, prepared before the fork: the child only reads it.
    static std::string path, pane_arg, own, pane_tty, death_bytes;
    static std::vector<char *> argv;
    path = tmux_path();
    pane_arg = pane;
    own = found.own;
    const char *tty = ::ttyname(STDOUT_FILENO);
    pane_tty = tty != nullptr ? tty : "";
    death_bytes = on_death;
    argv.clear();
    for (const char *a : {"tmux", "set", own.empty() ? "-pu" : "-p", "-t"})
        argv.push_back(const_cast<char *>(a));
    argv.push_back(pane_arg.data());
    argv.push_back(const_cast<char *>("allow-passthrough"));
    if (!own.empty()) argv.push_back(own.data());
    argv.push_back(nullptr);

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (pid == 0) {
        ::close(fds[1]);
        guardian_main(fds[0], path.c_str(), argv.data(), pane_tty.c_str(), death_bytes);
    }
    ::close(fds[0]);
    guardian_pid = pid;
    guardian_fd = fds[1];
    found.changed = true;

    std::string ignored;
    if (!run_tmux({"set", "-p", "-t", pane, "allow-passthrough", "on"}, ignored)) {
        tmux_passthrough_restore();
        return false;
    }
    return true;
}

void tmux_passthrough_restore() {
    if (!found.changed) return;
    found.changed = false;
    if (guardian_fd >= 0) {
        const char restore = 'r';
        while (::write(guardian_fd, &restore, 1) < 0 && errno == EINTR) {
        }
        ::close(guardian_fd);
        guardian_fd = -1;
    }
    if (guardian_pid > 0) {
        while (::waitpid(guardian_pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        guardian_pid = -1;
    }
}

void tmux_wait_for_output() {
    if (!rt::stdin_is_terminal()) return;
    // tmux answers a plain DA1 itself, in order with what came before it.
    rt::set_reply_handler([](std::string_view) {});
    const long long deadline = rt::monotonic_ms() + 1000;
    rt::replies_expect(deadline);
    rt::write_bytes(seq::da1_query, sizeof seq::da1_query - 1);
    rt::flush_output();
    rt::replies_await(deadline);
    restore_reply_handler();
}

bool tmux_client_attached() {
    const char *pane = std::getenv("TMUX_PANE");
    std::string attached;
    if (pane == nullptr ||
        !run_tmux({"display", "-p", "-t", pane, "#{session_attached}"}, attached))
        return false;
    return !attached.empty() && attached != "0";
}

const tmux_passthrough_state &tmux_passthrough_found() {
    return found;
}

} // namespace graphics

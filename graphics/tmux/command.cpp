// Running tmux: its path, found once; the bounded run of a program in a
// process group of its own; the tmux command and its output.
#include "graphics/tmux/command.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "graphics/tmux/tmux_state.h"
#include "services/monotonic_clock.h"

extern char **environ;

namespace graphics {

namespace {

// The tmux of this run (tmux_state.h).
tmux_runner &runner() {
    return tmux_part().runner;
}

std::string search_path() {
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

// In the child between fork and exec: its own process group (so that the
// whole group can be killed at the deadline), the signals as a new program
// expects them (the parent's thread may block them all), /dev/null on
// standard input and errors, standard output on `out_fd` or /dev/null;
// standard input on `in_fd` when it is one (>= 0). Only async-signal-safe
// calls.
[[noreturn]] void exec_child(const char *path, char *const argv[], int out_fd, int in_fd = -1) {
    ::setpgid(0, 0);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int sig = 1; sig < NSIG; ++sig)
        ::sigaction(sig, &dfl, nullptr); // SIGKILL and SIGSTOP just refuse
    sigset_t none;
    sigemptyset(&none);
    ::pthread_sigmask(SIG_SETMASK, &none, nullptr);
    child_standard_files(out_fd);
    if (in_fd >= 0) ::dup2(in_fd, STDIN_FILENO);
    ::execve(path, argv, environ);
    _exit(127);
}

// Milliseconds left until `end_ns` on the monotonic clock, at least 0.
int left_ms(long long end_ns) {
    const long long left = end_ns - services::monotonic_ns();
    return left <= 0 ? 0 : static_cast<int>((left + 999'999) / 1'000'000);
}

} // namespace

void child_standard_files(int stdout_fd) {
    const int null_fd = ::open("/dev/null", O_RDWR);
    if (null_fd >= 0) {
        ::dup2(null_fd, STDIN_FILENO);
        ::dup2(stdout_fd >= 0 ? stdout_fd : null_fd, STDOUT_FILENO);
        ::dup2(null_fd, STDERR_FILENO);
        if (null_fd > STDERR_FILENO) ::close(null_fd);
    }
}

void tmux_find() {
    std::call_once(runner().looked, [] { runner().path = search_path(); });
}

const std::string &tmux_path() {
    tmux_find();
    return runner().path;
}

bool tmux_unresponsive() {
    return runner().unresponsive.load();
}

bool reap_by(pid_t pid, long long deadline_ns, int *status) {
    for (;;) {
        const pid_t done = ::waitpid(pid, status, WNOHANG);
        if (done == pid) return true;
        if (done < 0 && errno != EINTR) return false;
        if (services::monotonic_ns() >= deadline_ns) return false;
        timespec pause{0, 2'000'000};
        ::nanosleep(&pause, nullptr);
    }
}

int run_bounded(const char *path, char *const argv[], char *out, std::size_t capacity,
                std::size_t *size, int deadline_ms) {
    const long long end_ns = services::monotonic_ns() + deadline_ms * 1'000'000LL;
    if (size != nullptr) *size = 0;
    int fds[2] = {-1, -1};
    if (out != nullptr && ::pipe2(fds, O_CLOEXEC) != 0) return run_failed;
    const pid_t pid = ::fork();
    if (pid == 0) exec_child(path, argv, fds[1]);
    if (fds[1] >= 0) ::close(fds[1]);
    if (pid < 0) {
        if (fds[0] >= 0) ::close(fds[0]);
        return run_failed;
    }
    // Both sides set the group: whichever runs first, it exists before a
    // kill at the deadline could name it.
    ::setpgid(pid, pid);

    // The output, until the pipe closes or the deadline passes.
    std::size_t got = 0;
    bool in_time = true;
    if (fds[0] >= 0) {
        char drop[256];
        for (;;) {
            pollfd p{fds[0], POLLIN, 0};
            const int r = ::poll(&p, 1, left_ms(end_ns));
            if (r < 0 && errno == EINTR) continue;
            if (r == 0) in_time = false;
            if (r <= 0) break;
            char *into = got < capacity ? out + got : drop;
            const std::size_t room = got < capacity ? capacity - got : sizeof drop;
            const ssize_t n = ::read(fds[0], into, room);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            if (got < capacity) got += static_cast<std::size_t>(n);
        }
        ::close(fds[0]);
    }
    if (size != nullptr) *size = got;

    // Its end, until the deadline.
    int status = 0;
    if (!in_time || !reap_by(pid, end_ns, &status)) {
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return run_overdue;
    }
    // Children it left in its group (a script's background job) go with it.
    ::kill(-pid, SIGKILL);
    return WIFEXITED(status) ? WEXITSTATUS(status) : run_failed;
}

pid_t start_piped(const char *path, char *const argv[], int *to_fd, int *from_fd) {
    int in[2] = {-1, -1}, out[2] = {-1, -1};
    if (::pipe2(in, O_CLOEXEC) != 0) return -1;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return -1;
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Killed with the thread that started it; a parent already gone
        // before this took effect is caught by the look after it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) _exit(127);
        exec_child(path, argv, out[1], in[0]);
    }
    ::close(in[0]);
    ::close(out[1]);
    if (pid < 0) {
        ::close(in[1]);
        ::close(out[0]);
        return -1;
    }
    ::setpgid(pid, pid);
    *to_fd = in[1];
    *from_fd = out[0];
    return pid;
}

void end_piped(pid_t pid, int to_fd, int from_fd, int grace_ms, int deadline_ms) {
    const long long now = services::monotonic_ns();
    if (to_fd >= 0) ::close(to_fd);
    if (from_fd >= 0) ::close(from_fd);
    if (pid <= 0) return;
    if (!reap_by(pid, now + grace_ms * 1'000'000LL, nullptr)) {
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
        if (!reap_by(pid, now + deadline_ms * 1'000'000LL, nullptr)) return;
    }
    // Whatever it left in its group goes with it.
    ::kill(-pid, SIGKILL);
}

bool run_tmux(std::initializer_list<const char *> args, std::string &output) {
    output.clear();
    const std::string &path = tmux_path();
    if (path.empty() || runner().unresponsive.load()) return false;
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>("tmux"));
    for (const char *a : args)
        argv.push_back(const_cast<char *>(a));
    argv.push_back(nullptr);
    // tmux's answers here are a line or a few: what is beyond this is not
    // an answer to any of the questions asked.
    char text[8192];
    std::size_t size = 0;
    const int status =
        run_bounded(path.c_str(), argv.data(), text, sizeof text, &size, tmux_deadline_ms);
    if (status == run_overdue) runner().unresponsive.store(true);
    output.assign(text, size);
    if (!output.empty() && output.back() == '\n') output.pop_back();
    return status == 0;
}

} // namespace graphics

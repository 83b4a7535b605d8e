// Running a program with a deadline in a process group of its own, and a
// program on pipes.
#include "services/child_process.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "services/monotonic_clock.h"

extern char **environ;

namespace services {

namespace {

// A file open in this process, named by its descriptor: this, then the number.
constexpr char by_fd_prefix[] = "/proc/self/fd/";

// In the child between fork and exec: a program run by its /proc/self/fd
// name keeps that file open across the exec (the kernel execs a binary so
// without it, but a script's interpreter opens it by that name once the
// close-on-exec files are gone). Only async-signal-safe calls.
void keep_named_fd(const char *path) {
    const char *p = by_fd_prefix;
    while (*p != '\0' && *path == *p) {
        ++p;
        ++path;
    }
    if (*p != '\0' || *path == '\0') return;
    int fd = 0;
    for (; *path >= '0' && *path <= '9' && fd < 1'000'000; ++path)
        fd = fd * 10 + (*path - '0');
    if (*path == '\0') ::fcntl(fd, F_SETFD, 0);
}

// In the child between fork and exec: its own process group (so that the
// whole group can be killed at the deadline), a new program's start
// (child_start), standard input on `in_fd` when it is one (>= 0). Only
// async-signal-safe calls.
[[noreturn]] void exec_child(const char *path, char *const argv[], int out_fd, int in_fd = -1) {
    ::setpgid(0, 0);
    child_start(out_fd);
    if (in_fd >= 0) ::dup2(in_fd, STDIN_FILENO);
    keep_named_fd(path);
    ::execve(path, argv, environ);
    _exit(127);
}

// Milliseconds left until `end_ns` on the monotonic clock, at least 0.
int left_ms(long long end_ns) {
    const long long left = end_ns - monotonic_ns();
    return left <= 0 ? 0 : static_cast<int>((left + 999'999) / 1'000'000);
}

} // namespace

std::string by_fd_path(int fd) {
    return by_fd_prefix + std::to_string(fd);
}

const char *held_program_name(const char *path, int fd, const char *by_fd) {
    struct stat held {};
    struct stat named {};
    if (fd < 0 || *by_fd == '\0' || ::fstat(fd, &held) != 0) return path;
    const bool same =
        ::stat(path, &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino;
    return same ? path : by_fd;
}

void child_start(int stdout_fd) {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int sig = 1; sig < NSIG; ++sig)
        ::sigaction(sig, &dfl, nullptr); // SIGKILL and SIGSTOP just refuse
    sigset_t none;
    sigemptyset(&none);
    ::pthread_sigmask(SIG_SETMASK, &none, nullptr);
    const int null_fd = ::open("/dev/null", O_RDWR);
    if (null_fd >= 0) {
        ::dup2(null_fd, STDIN_FILENO);
        ::dup2(stdout_fd >= 0 ? stdout_fd : null_fd, STDOUT_FILENO);
        ::dup2(null_fd, STDERR_FILENO);
        if (null_fd > STDERR_FILENO) ::close(null_fd);
    }
}

bool reap_by(pid_t pid, long long deadline_ns, int *status) {
    for (;;) {
        const pid_t done = ::waitpid(pid, status, WNOHANG);
        if (done == pid) return true;
        if (done < 0 && errno != EINTR) return false;
        if (monotonic_ns() >= deadline_ns) return false;
        timespec pause{0, 2'000'000};
        ::nanosleep(&pause, nullptr);
    }
}

int run_bounded(const char *path, char *const argv[], char *out, std::size_t capacity,
                std::size_t *size, int deadline_ms) {
    const long long end_ns = monotonic_ns() + deadline_ms * 1'000'000LL;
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
    const long long now = monotonic_ns();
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

} // namespace services

// The guardian process of the pane's allow-passthrough option, and the
// program's side of its pipes.
#include "graphics/tmux/guardian.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <utility>

#include "graphics/tmux/clients.h"
#include "graphics/tmux/command.h"
#include "services/child_process.h"
#include "services/monotonic_clock.h"
#include "services/output_buffer.h"

namespace graphics {

namespace {

// After the program died, tmux gets this long to hand on its last bytes
// (the deletion of a kitty image goes through passthrough).
constexpr int grace_ms = 300;
// A restore that tmux did not answer in time is tried again after a pause,
// for a minute at most: a slow or paused server gets it once it answers.
constexpr int retry_pause_ms = 500;
constexpr long long restore_for_ns = 60'000'000'000LL;
// The longest the program waits for an answer or for the guardian's end.
constexpr long long answer_ns = (tmux_deadline_ms + 500) * 1'000'000LL;
// A name of its own: `pkill -x oddsum` leaves it to put the option back.
constexpr char guardian_name[] = "tmux-passguard";

// Runs tmux once, within tmux's deadline.
int run(const guardian_plan &plan, const prepared_argv &argv, char *out = nullptr,
        std::size_t capacity = 0, std::size_t *size = nullptr) {
    return services::run_bounded(plan.tmux.c_str(), argv.get(), out, capacity, size,
                                 tmux_deadline_ms);
}

// Puts the option back: until tmux did (0) or said it cannot (1, tmux's
// every error, the pane or its server gone among them), or time is up.
void restore(const guardian_plan &plan) {
    const long long give_up = services::monotonic_ns() + restore_for_ns;
    while (!plan.restore.empty()) {
        const int status = run(plan, plan.restore);
        if (status == 0 || status == 1 || services::monotonic_ns() >= give_up) return;
        ::poll(nullptr, 0, retry_pause_ms);
    }
}

// The program died: its kitty image is deleted on the terminals of the
// pane's clients directly (its pane may be gone with it, by kill-pane), or
// with the window gone too (no client listed) on the clients of the start.
void delete_on_clients(const guardian_plan &plan) {
    char clients[4096];
    std::size_t size = 0;
    if (plan.clients.empty() || run(plan, plan.clients, clients, sizeof clients, &size) != 0)
        size = 0;
    if (std::any_of(clients, clients + size, [](char c) { return c != '\n'; }))
        write_to_image_clients(clients, size, plan.client_death_bytes);
    else
        write_to_recorded_clients(plan.clients_at_start.data(), plan.clients_at_start.size(),
                                  plan.client_death_bytes);
}

// The guardian's life after the fork, async-signal-safe calls only: no
// terminal, nothing of the program but its pipes and the tmux file. It
// follows the commands until told to restore or until the pipe closes (the
// program died), then puts the option back.
[[noreturn]] void guardian_main(const guardian_plan &plan, int commands, int answers, int tmux_fd) {
    ::setsid(); // out of the terminal's session: no Ctrl+C, no hang-up
    ::prctl(PR_SET_NAME, guardian_name, 0, 0, 0);
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = SIG_IGN;
    for (int sig : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE})
        ::sigaction(sig, &sa, nullptr);
    sa.sa_handler = SIG_DFL;
    for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGABRT, SIGFPE, SIGCONT, SIGCHLD, SIGWINCH})
        ::sigaction(sig, &sa, nullptr);
    sigset_t none;
    sigemptyset(&none);
    // NOLINTNEXTLINE(concurrency-mt-unsafe): the forked guardian has one thread
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    services::child_standard_files(-1);
    for (int fd = STDERR_FILENO + 1; fd < 1024; ++fd)
        if (fd != commands && fd != answers && fd != tmux_fd) ::close(fd);
    // Run by its /proc/self/fd name, tmux inherits it (a script's shell
    // opens it by that name).
    if (tmux_fd >= 0) ::fcntl(tmux_fd, F_SETFD, 0);

    bool kitty = false;
    char c = 0;
    ssize_t n = 0;
    while ((n = ::read(commands, &c, 1)) == 1 || (n < 0 && errno == EINTR)) {
        if (n != 1) continue;
        if (c == guardian_restore) break;
        kitty = kitty || c == guardian_kitty;
        if (c == guardian_stop || c == guardian_continue) {
            if (!plan.restore.empty()) run(plan, c == guardian_stop ? plan.restore : plan.on);
            services::write_all(answers, &c, 1);
        }
    }
    if (n != 1) {
        // The program is gone: what it could not undo goes to its pane
        // (after all it wrote, in order), then tmux gets time to hand it on.
        if (!plan.pane_tty.empty() && !plan.death_bytes.empty())
            write_to_tty(plan.pane_tty.c_str(), plan.death_bytes);
        ::poll(nullptr, 0, grace_ms);
        if (kitty) delete_on_clients(plan);
    }
    restore(plan);
    _exit(0);
}

} // namespace

void prepared_argv::set(std::initializer_list<std::string_view> args) {
    bytes_.clear();
    for (std::string_view a : args)
        (bytes_ += a) += '\0';
    pointers_.clear();
    for (std::size_t at = 0; at < bytes_.size(); at = bytes_.find('\0', at) + 1)
        pointers_.push_back(bytes_.data() + at);
    pointers_.push_back(nullptr);
}

bool guardian_start(guardian_plan &plan, guardian_link &link) {
    // The tmux of the start, opened now: the same file later, wherever PATH
    // points then (by its path where there is no /proc).
    const int tmux_fd = ::open(plan.tmux.c_str(), O_PATH | O_CLOEXEC);
    if (std::string by_fd = "/proc/self/fd/" + std::to_string(tmux_fd);
        tmux_fd >= 0 && ::access(by_fd.c_str(), X_OK) == 0)
        plan.tmux = std::move(by_fd);
    int commands[2] = {-1, -1}, answers[2] = {-1, -1};
    pid_t pid = -1;
    if (::pipe2(commands, O_CLOEXEC) == 0 && ::pipe2(answers, O_CLOEXEC) == 0) pid = ::fork();
    if (pid == 0) {
        ::close(commands[1]);
        ::close(answers[0]);
        guardian_main(plan, commands[0], answers[1], tmux_fd);
    }
    for (int fd :
         {tmux_fd, commands[0], answers[1], pid < 0 ? commands[1] : -1, pid < 0 ? answers[0] : -1})
        if (fd >= 0) ::close(fd);
    if (pid < 0) return false;
    link = {pid, commands[1], answers[0]};
    return true;
}

void guardian_send(int to, int answers, char command) {
    if (to < 0) return;
    services::write_all(to, &command, 1);
    if (answers < 0) return;
    const long long end_ns = services::monotonic_ns() + answer_ns;
    pollfd p{answers, POLLIN, 0};
    while (services::monotonic_ns() < end_ns) {
        char c = 0;
        if (::poll(&p, 1, 50) <= 0) continue;
        if ((::read(answers, &c, 1) == 1 && c == command) || (p.revents & (POLLHUP | POLLERR)) != 0)
            return;
    }
}

void guardian_end(guardian_link &link) {
    if (link.to < 0) return;
    guardian_send(link.to, -1, guardian_restore);
    ::close(link.to);
    ::close(link.answers);
    link.to = link.answers = -1;
    // A child not waited for stays a zombie until this program ends.
    if (services::reap_by(link.pid, services::monotonic_ns() + answer_ns, nullptr)) link.pid = -1;
}

} // namespace graphics

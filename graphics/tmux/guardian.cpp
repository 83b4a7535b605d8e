// The guardian process, and the program's side of it: their socket, and the
// stop and continuation hooks that tell it.
#include "graphics/tmux/guardian.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "graphics/encode/kitty.h"
#include "graphics/tmux/clients.h"
#include "graphics/tmux/command.h"
#include "graphics/tmux/pane.h"
#include "services/child_process.h"
#include "services/monotonic_clock.h"
#include "services/output_buffer.h"
#include "services/terminal.h"
#include "services/terminal_replies.h"
#include "services/terminal_sequences.h"

namespace graphics {

namespace {

// After the program died, tmux gets this long to hand on its last bytes.
constexpr int grace_ms = 300;
// A restore tmux did not answer is tried again for a minute: a slow or
// paused server gets it once it answers.
constexpr int retry_pause_ms = 500;
constexpr long long restore_for_ns = 60'000'000'000LL;
// The longest the program waits for an answer or for the guardian's end.
constexpr long long answer_ns = (tmux_deadline_ms + 500) * 1'000'000LL;
// A name of its own: `pkill -x oddsum` leaves it to put the option back.
constexpr char guardian_name[] = "tmux-passguard";

// Its commands; a stop or a continuation is answered with its own byte.
constexpr char restore_command = 'r';  // put the option back, then end
constexpr char stop_command = 's';     // put it back while the program is stopped
constexpr char continue_command = 'c'; // on again
constexpr char kitty_command = 'k';    // the outer terminal shows kitty images

// Prepared before the fork: after a fork of a program with threads the
// child may allocate nothing, so it reads its copy.
struct guardian_plan {
    std::string tmux;               // the tmux held by the runner: its path,
    int tmux_fd = -1;               // its file, kept open (-1: none),
    std::string tmux_by_fd;         // that file's /proc/self/fd name ("": none)
    std::string pane;               // the pane's id, "%3"
    bool restore = false;           // the option is to be put back as found:
    std::string own;                // its own value ("": unset it)
    std::string clients;            // tmux_pane_clients_format ("": none)
    std::string clients_at_start;   // record_clients'
    std::string pane_tty;           // the program's pane
    std::string death_bytes;        // for the pane's terminal after a death
    std::string client_death_bytes; // for the clients' terminals
};

// The guardian's socket for the job hooks, which take no context (-1: none).
std::atomic<int> stop_hooks_fd{-1};

// Runs the held tmux with `args` (ended by a null pointer) within its deadline.
int run(const guardian_plan &plan, const char *const *args, char *out = nullptr,
        std::size_t capacity = 0, std::size_t *size = nullptr) {
    return services::run_bounded(
        services::held_program_name(plan.tmux.c_str(), plan.tmux_fd, plan.tmux_by_fd.c_str()),
        const_cast<char *const *>(args), out, capacity, size, tmux_deadline_ms);
}

// Turns the option on, or puts it back: its own value, or unset at the pane
// (the arguments then end where the value would be).
int set_option(const guardian_plan &plan, bool on) {
    const char *value = on ? "on" : plan.own.empty() ? nullptr : plan.own.c_str();
    const char *flag = value != nullptr ? "-p" : "-pu";
    const char *args[] = {"tmux", "set",  flag, "-t", plan.pane.c_str(), "allow-passthrough",
                          value,  nullptr};
    return run(plan, args);
}

// Until tmux did (0) or said it cannot (1: tmux's every error, the pane or
// its server gone among them), or time is up.
void restore(const guardian_plan &plan) {
    const long long give_up = services::monotonic_ns() + restore_for_ns;
    while (plan.restore) {
        const int status = set_option(plan, false);
        if (status == 0 || status == 1 || services::monotonic_ns() >= give_up) return;
        ::poll(nullptr, 0, retry_pause_ms);
    }
}

// What the dead program could not undo goes to its pane, after all it wrote,
// but not while a client may be a multiplexer, which tmux would hand it to
// as well. A kitty deletion goes to the clients' terminals directly too (the
// pane may be gone with the program, by kill-pane).
void after_death(const guardian_plan &plan, bool kitty) {
    char listed[16384]; // a line for each client of the server
    std::size_t size = 0;
    const char *args[] = {"tmux", "list-clients", "-F", plan.clients.c_str(), nullptr};
    if (plan.clients.empty() || run(plan, args, listed, sizeof listed, &size) != 0) size = 0;
    const std::string_view now(listed, size);
    if (!lists_multiplexer(now, plan.clients_at_start))
        write_to_tty(plan.pane_tty.c_str(), plan.death_bytes);
    ::poll(nullptr, 0, grace_ms);
    if (kitty) write_to_listed_clients(now, plan.clients_at_start, plan.client_death_bytes);
}

// Async-signal-safe calls only: nothing of the program but its socket and
// the tmux file, until told to restore or the socket closes (a death).
[[noreturn]] void guardian_main(const guardian_plan &plan, int fd) {
    ::setsid(); // out of the terminal's session: no Ctrl+C, no hang-up
    ::prctl(PR_SET_NAME, guardian_name, 0, 0, 0);
    services::child_start(-1); // none of the program's handlers
    for (int sig : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE})
        ::signal(sig, SIG_IGN);
    for (int other = STDERR_FILENO + 1; other < 1024; ++other)
        if (other != fd && other != plan.tmux_fd) ::close(other);

    bool kitty = false;
    char c = 0;
    ssize_t n = 0;
    while ((n = ::read(fd, &c, 1)) == 1 || (n < 0 && errno == EINTR)) {
        if (n != 1) continue;
        if (c == restore_command) break;
        kitty = kitty || c == kitty_command;
        if (c == stop_command || c == continue_command) {
            if (plan.restore) set_option(plan, c == continue_command);
            services::write_all(fd, &c, 1);
        }
    }
    if (n != 1) after_death(plan, kitty);
    restore(plan);
    _exit(0);
}

// Reads `fd` until `done(bytes, n)`, its end or `end_ns`. Async-signal-safe.
template <typename Done> void read_until(int fd, long long end_ns, Done done) {
    pollfd p{fd, POLLIN, 0};
    char bytes[64];
    while (services::monotonic_ns() < end_ns) {
        if (::poll(&p, 1, 50) <= 0) continue;
        const ssize_t n = ::read(fd, bytes, sizeof bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || done(bytes, n)) return;
    }
}

// Sends `command`; `answered` (a stop or a continuation), waits for its
// answer within answer_ns. Async-signal-safe.
void send(int fd, char command, bool answered = false) {
    if (fd < 0 || !services::write_all(fd, &command, 1) || !answered) return;
    read_until(fd, services::monotonic_ns() + answer_ns, [&](const char *bytes, ssize_t n) {
        return std::find(bytes, bytes + n, command) != bytes + n;
    });
}

// Ctrl+Z: the leave sequence (a kitty deletion through passthrough among it)
// must reach the outer terminal before passthrough goes off. tmux answers a
// DA1 itself once it has handled all before it; in raw mode the reply is not
// echoed, and it is dropped with what came before it. Async-signal-safe.
void off_while_stopped() {
    const int fd = stop_hooks_fd.load();
    if (fd < 0) return;
    if (services::terminal_in_raw_mode()) {
        services::write_all(STDOUT_FILENO, services::seq::da1_query,
                            sizeof services::seq::da1_query - 1);
        services::da1_scanner scan;
        read_until(STDIN_FILENO, services::monotonic_ns() + 1'000'000'000LL,
                   [&](const char *bytes, ssize_t n) {
                       return std::any_of(bytes, bytes + n, [&](char c) { return scan.feed(c); });
                   });
    }
    send(fd, stop_command, true);
}

} // namespace

bool guardian_start(bool restore, const std::string &own, std::string_view on_death,
                    guardian_link &link) {
    guardian_plan plan;
    tmux_held(plan.tmux, plan.tmux_fd, plan.tmux_by_fd);
    plan.pane = tmux_pane_id();
    plan.restore = restore;
    plan.own = own;
    plan.clients = tmux_pane_clients_format(plan.pane);
    std::string clients;
    if (!plan.clients.empty() && run_tmux({"list-clients", "-F", plan.clients.c_str()}, clients))
        plan.clients_at_start = record_clients(clients);
    char tty[PATH_MAX];
    plan.pane_tty = ::ttyname_r(STDOUT_FILENO, tty, sizeof tty) == 0 ? tty : "";
    plan.death_bytes = on_death;
    plan.client_death_bytes = kitty_delete_ours();
    int pair[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pair[0]);
        guardian_main(plan, pair[1]);
    }
    ::close(pair[1]);
    if (pid < 0) {
        ::close(pair[0]);
        return false;
    }
    link = {pid, pair[0]};
    if (restore) {
        stop_hooks_fd.store(link.fd);
        // The continuation: passthrough on again before the frame is shown again.
        services::terminal_set_job_hooks(
            off_while_stopped, [] { send(stop_hooks_fd.load(), continue_command, true); });
    }
    return true;
}

void guardian_kitty_shown(const guardian_link &link) {
    send(link.fd, kitty_command);
}

void guardian_end(guardian_link &link) {
    if (link.fd < 0) return;
    services::terminal_set_job_hooks(nullptr, nullptr);
    stop_hooks_fd.store(-1);
    send(link.fd, restore_command);
    ::close(link.fd);
    link.fd = -1;
    // A child not waited for stays a zombie until this program ends.
    if (services::reap_by(link.pid, services::monotonic_ns() + answer_ns, nullptr)) link.pid = -1;
}

} // namespace graphics

#include "graphics/tmux/passthrough_option.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <initializer_list>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "graphics/detect/replies.h"
#include "graphics/detect/reply_router.h"
#include "graphics/encode/kitty.h"
#include "graphics/tmux/clients.h"
#include "graphics/tmux/pane.h"
#include "graphics/tmux/presence.h"
#include "graphics/tmux/tmux_state.h"
#include "services/console.h"
#include "services/monotonic_clock.h"
#include "services/output_buffer.h"
#include "services/terminal.h"
#include "services/terminal_replies.h"
#include "services/terminal_sequences.h"

namespace graphics {

namespace {

// After the program died, the guardian waits this long before it restores
// the option, so that tmux has handled the last bytes the program wrote
// (the deletion of a kitty image goes through passthrough).
constexpr long grace_ns = 300'000'000;

bool passthrough_allowed(const std::string &value) {
    return value == "on" || value == "all";
}

// What this program keeps of the pane's option (tmux_state.h). Main thread
// only; the guardian reads its plan in its own process after the fork.
// (What the stop and continuation handlers read is below, in sig_atomic_t
// variables of their own.)
passthrough_keeping &keeping() {
    return tmux_part().keeping;
}

// The guardian's commands on its pipe; it answers "stop" and "continue"
// with a byte on its answer pipe once tmux has done them.
constexpr char command_restore = 'r';    // put the option back, then end
constexpr char command_stop = 's';       // put the option back while stopped
constexpr char command_continue = 'c';   // on again
constexpr char command_kitty = 'k';      // the outer terminal shows kitty images
constexpr int guardian_answer_ms = 2000; // the longest a stop waits for it
static_assert(guardian_answer_ms > tmux_deadline_ms, "the guardian's tmux ends before");
// The longest the program waits for the guardian to end after telling it to
// restore: its tmux command's deadline, and some time to start it.
constexpr int guardian_end_ms = tmux_deadline_ms + 500;
// The guardian's process name (at most 15 characters).
constexpr char guardian_name[] = "tmux-passguard";

// Runs tmux with `argv` in the guardian, within the deadline of every tmux
// command. Async-signal-safe.
void guardian_run(char *const argv[]) {
    run_bounded(keeping().plan.path.c_str(), argv, nullptr, 0, nullptr, tmux_deadline_ms);
}

// The program died: a kitty image it showed is deleted on the terminals of
// the pane's clients (of every session that holds its window) directly, also where its pane is gone
// with it (kill-pane) and nothing written to the pane reaches them.
void delete_on_clients() {
    char clients[4096];
    std::size_t size = 0;
    if (keeping().plan.clients_argv.empty() ||
        run_bounded(keeping().plan.path.c_str(), keeping().plan.clients_argv.data(), clients,
                    sizeof clients, &size, tmux_deadline_ms) != 0)
        size = 0;
    // The pane's window is gone too (tmux lists no client of it, only empty
    // lines): its clients as they were at the start.
    bool listed = false;
    for (std::size_t i = 0; i < size && !listed; ++i)
        listed = clients[i] != '\n';
    if (!listed)
        write_to_recorded_clients(keeping().plan.clients_at_start.data(),
                                  keeping().plan.clients_at_start.size(),
                                  keeping().plan.client_death_bytes);
    else
        write_to_image_clients(clients, size, keeping().plan.client_death_bytes);
}

// The guardian's life, in the child after fork: no terminal, no signals
// from it, nothing of the program but its pipes. It follows the program's
// commands until told to restore, or until the pipe closes because the
// program died in any way (even by SIGKILL); then it cleans up what it can
// and becomes the tmux command that restores the option (if that was
// changed).
[[noreturn]] void guardian_main(int read_fd, int answer_fd) {
    ::setsid(); // out of the terminal's session: no Ctrl+C, no hang-up
    // A name of its own: `pkill -x oddsum` ends the program, and the
    // guardian then puts the option back.
    ::prctl(PR_SET_NAME, guardian_name, 0, 0, 0);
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
    // NOLINTNEXTLINE(concurrency-mt-unsafe): the forked guardian has one thread
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    child_standard_files(-1);
    for (int fd = STDERR_FILENO + 1; fd < 1024; ++fd)
        if (fd != read_fd && fd != answer_fd) ::close(fd);

    bool kitty = false;
    for (;;) {
        char c = 0;
        const ssize_t n = ::read(read_fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n == 1 && c == command_restore) break;
        if (n == 1 && c == command_kitty) {
            kitty = true;
            continue;
        }
        if (n == 1 && (c == command_stop || c == command_continue)) {
            char *const *argv = c == command_stop ? keeping().plan.restore_argv.data()
                                                  : keeping().plan.on_argv.data();
            if (!keeping().plan.restore_argv.empty()) guardian_run(argv);
            services::write_all(answer_fd, &c, 1);
            continue;
        }
        if (n == 1) continue;
        // The program is gone: what it could not undo goes to its pane
        // (after all it wrote, in order), then tmux gets time to hand it on.
        if (!keeping().plan.pane_tty.empty() && !keeping().plan.death_bytes.empty())
            write_to_tty(keeping().plan.pane_tty.c_str(), keeping().plan.death_bytes);
        timespec grace{0, grace_ns};
        while (::nanosleep(&grace, &grace) != 0 && errno == EINTR) {
        }
        if (kitty) delete_on_clients();
        break;
    }
    if (!keeping().plan.restore_argv.empty()) guardian_run(keeping().plan.restore_argv.data());
    _exit(0);
}

} // namespace

tmux_passthrough_state tmux_passthrough_read() {
    tmux_passthrough_state state;
    if (!inside_tmux()) return state;
    const char *pane = tmux_pane_id().c_str();
    state.inside = true;
    if (!run_tmux({"show", "-pAv", "-t", pane, "allow-passthrough"}, state.effective)) {
        state.effective.clear();
        return state;
    }
    state.readable = true;
    run_tmux({"show", "-pv", "-t", pane, "allow-passthrough"}, state.own);
    return state;
}

namespace {

// The guardian's answer pipe (read end), its command pipe, and whether it
// changed the option (so that a stop puts it back): read by the stop and
// continuation handlers (passthrough_off_while_stopped and
// passthrough_on_again), hence apart from the tmux part's state and
// volatile sig_atomic_t, set by the main thread only.
volatile sig_atomic_t answer_fd = -1;
volatile sig_atomic_t guardian_command_fd = -1;
volatile sig_atomic_t option_changed = 0;

// Sends `command` to the guardian and waits for its answer: the option is
// as told once this returns. Async-signal-safe.
void guardian_command(char command) {
    const int to = guardian_command_fd, from = answer_fd;
    if (to < 0 || from < 0 || option_changed == 0) return;
    while (::write(to, &command, 1) < 0 && errno == EINTR) {
    }
    pollfd p{from, POLLIN, 0};
    int waited = 0;
    while (waited < guardian_answer_ms) {
        const int r = ::poll(&p, 1, 50);
        if (r > 0) {
            char c;
            if (::read(from, &c, 1) == 1 && c == command) return;
            if (r > 0 && (p.revents & (POLLHUP | POLLERR)) != 0) return;
        }
        waited += 50;
    }
}

// Ctrl+Z: the leave sequence (a kitty image deleted through passthrough
// among it) must reach the outer terminal before passthrough goes off.
// tmux answers a DA1 itself once it has handled all that came before, so
// the reply is waited for (raw mode is still on: it is not echoed, and it
// goes to no one else), then the guardian puts the option back.
// Async-signal-safe.
void passthrough_off_while_stopped() {
    if (guardian_command_fd < 0 || option_changed == 0) return;
    if (services::terminal_in_raw_mode()) {
        services::write_all(STDOUT_FILENO, services::seq::da1_query,
                            sizeof services::seq::da1_query - 1);
        // The reply; anything before it is dropped with it.
        pollfd p{STDIN_FILENO, POLLIN, 0};
        services::da1_scanner scan;
        for (int waited = 0; waited < 1000;) {
            const int r = ::poll(&p, 1, 50);
            if (r <= 0) {
                waited += 50;
                continue;
            }
            char bytes[64];
            const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
            if (n <= 0) break;
            bool done = false;
            for (ssize_t i = 0; i < n && !done; ++i)
                done = scan.feed(bytes[i]);
            if (done) break;
        }
    }
    guardian_command(command_stop);
}

// The continuation: passthrough on again before the frame is shown again.
void passthrough_on_again() {
    guardian_command(command_continue);
}

// One of the guardian's tmux commands: `args` into `argv`, ended by a null
// pointer; the strings are kept in plan.argv_store, which `argv` points
// into.
void add_argv(std::vector<char *> &argv, std::initializer_list<const char *> args) {
    for (const char *a : args) {
        keeping().plan.argv_store.emplace_back(a);
        argv.push_back(keeping().plan.argv_store.back().data());
    }
    argv.push_back(nullptr);
}

} // namespace

bool tmux_passthrough_enable(std::string_view on_death) {
    if (keeping().guardian_fd >= 0) return true; // still on from the last time
    keeping().found = tmux_passthrough_read();
    if (!keeping().found.inside) return false;
    // Before 3.3 every pane passed wrapped strings through.
    if (!keeping().found.readable) return true;
    const char *pane = tmux_pane_id().c_str();
    const bool change = !passthrough_allowed(keeping().found.effective);

    // The guardian's plan, prepared before the fork: the child only reads
    // it. It is started also when the option is on already, to delete what
    // the program leaves on the outer terminal should it die.
    keeping().plan = guardian_plan{};
    keeping().plan.argv_store.reserve(32); // the argv point into these strings
    keeping().plan.path = tmux_path();
    const std::string own = keeping().found.own;
    if (change) {
        // The way back: "set -p" with the pane's own value, or "set -pu"
        // when it had none of its own.
        if (own.empty())
            add_argv(keeping().plan.restore_argv,
                     {"tmux", "set", "-pu", "-t", pane, "allow-passthrough"});
        else
            add_argv(keeping().plan.restore_argv,
                     {"tmux", "set", "-p", "-t", pane, "allow-passthrough", own.c_str()});
        add_argv(keeping().plan.on_argv,
                 {"tmux", "set", "-p", "-t", pane, "allow-passthrough", "on"});
    }
    // The clients of every session that holds the pane's window.
    const std::string clients_format = tmux_pane_clients_format(tmux_pane_id());
    if (!clients_format.empty()) {
        add_argv(keeping().plan.clients_argv,
                 {"tmux", "list-clients", "-F", clients_format.c_str()});
        std::string clients;
        run_tmux({"list-clients", "-F", clients_format.c_str()}, clients);
        keeping().plan.clients_at_start = record_clients(clients);
    }
    char tty[PATH_MAX];
    keeping().plan.pane_tty = ::ttyname_r(STDOUT_FILENO, tty, sizeof tty) == 0 ? tty : "";
    keeping().plan.death_bytes = on_death;
    keeping().plan.client_death_bytes = kitty_delete_ours();

    int fds[2], answer[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    if (::pipe2(answer, O_CLOEXEC) != 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        for (int fd : {fds[0], fds[1], answer[0], answer[1]})
            ::close(fd);
        return false;
    }
    if (pid == 0) {
        ::close(fds[1]);
        ::close(answer[0]);
        guardian_main(fds[0], answer[1]);
    }
    ::close(fds[0]);
    ::close(answer[1]);
    keeping().guardian_pid = pid;
    keeping().guardian_fd = fds[1];
    answer_fd = answer[0];
    guardian_command_fd = fds[1];
    option_changed = change ? 1 : 0;
    keeping().found.changed = change;
    services::terminal_set_job_hooks(passthrough_off_while_stopped, passthrough_on_again);
    if (!change) return true;

    std::string ignored;
    if (!run_tmux({"set", "-p", "-t", pane, "allow-passthrough", "on"}, ignored)) {
        tmux_passthrough_restore();
        return false;
    }
    return true;
}

void tmux_passthrough_kitty_shown() {
    if (keeping().guardian_fd < 0) return;
    const char c = command_kitty;
    while (::write(keeping().guardian_fd, &c, 1) < 0 && errno == EINTR) {
    }
}

void tmux_passthrough_restore() {
    keeping().found.changed = false;
    if (keeping().guardian_fd < 0) return;
    services::terminal_set_job_hooks(nullptr, nullptr);
    guardian_command_fd = -1;
    option_changed = 0;
    const char restore = command_restore;
    while (::write(keeping().guardian_fd, &restore, 1) < 0 && errno == EINTR) {
    }
    ::close(keeping().guardian_fd);
    keeping().guardian_fd = -1;
    if (answer_fd >= 0) ::close(answer_fd);
    answer_fd = -1;
    // The option is back once the guardian has ended. Its tmux command has
    // a deadline, so it ends; should it take longer still, it is left to end
    // by itself rather than hold up the program (a child not waited for, it
    // stays a zombie until this program ends).
    if (keeping().guardian_pid > 0) {
        reap_by(keeping().guardian_pid, services::monotonic_ns() + guardian_end_ms * 1'000'000LL,
                nullptr);
        keeping().guardian_pid = -1;
    }
}

void tmux_wait_for_output() {
    if (!services::stdin_is_terminal()) return;
    // tmux answers a plain DA1 itself, in order with what came before it.
    constexpr int wait_ms = 1000;
    ask_terminal(query_bytes(0), {0}, nullptr, wait_ms);
}

bool tmux_client_attached() {
    // Any session that holds the pane's window (the sessions of a group);
    // a control-mode client (the tmux watch's own among them) gives an
    // empty line.
    const std::string format = tmux_pane_clients_format(tmux_pane_id());
    std::string clients;
    if (format.empty() || !run_tmux({"list-clients", "-F", format.c_str()}, clients)) return false;
    return clients.find_first_not_of('\n') != std::string::npos;
}

const tmux_passthrough_state &tmux_passthrough_found() {
    return keeping().found;
}

} // namespace graphics

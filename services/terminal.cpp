// The terminal behind standard input and output: raw mode and its undoing.
// Everything that a signal handler may need lives in one static struct, in
// lock-free atomics and fixed buffers. The handlers' paths use only
// async-signal-safe calls: write(2), poll(2) and clock_gettime to bound each
// write, read(2) to drain late replies, nanosleep while a piece of output is
// in flight on another thread, tcflow and tcflush for a terminal that reads
// nothing, tcsetattr and tcgetpgrp.
#include "services/terminal.h"
#include "services/monotonic_clock.h"
#include "services/output_buffer.h"
#include "services/terminal_sequences.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace services {

namespace {

constexpr std::size_t leave_capacity = 256;

struct terminal_state {
    termios saved;                         // settings of standard input before raw mode
    termios raw_settings;                  // the settings raw mode put in force
    volatile sig_atomic_t have_saved;      // 1 once `saved` holds the original settings
    volatile sig_atomic_t raw;             // 1 while raw mode is in force and must be undone
    std::atomic<int> string_open;          // 1 while a DCS/APC string may be half written
    char leave[leave_capacity];            // bytes that undo what the program switched on
    volatile sig_atomic_t leave_size;      // bytes used in leave; 0 while it is being changed
    char string_end[64];                   // ends what a cut-off string belonged to
    volatile sig_atomic_t string_end_size; // bytes used in string_end; 0 while changed
    char reenter[leave_capacity];          // bytes that go back to what leave undid
    volatile sig_atomic_t reenter_size;    // bytes used in reenter; 0 while changed
    // Set by the signal handlers, read by the main thread and by the showing
    // thread: lock-free atomics, which a handler may use.
    std::atomic<int> suspended; // 1 from a stop until the foreground resume
    std::atomic<int> resumed;   // 1: continued since terminal_take_events
    std::atomic<int> resized;   // 1: resized since terminal_take_events
    // The handshake between the main thread's stops and endings and a thread
    // writing beside it: the writer announces each piece in `writer` (its
    // thread id) and writes it only while neither `restoring` nor `suspended`
    // is set; terminal_restore and terminal_suspend set theirs and wait for
    // the piece in flight, so that nothing of the thread follows their bytes.
    std::atomic<int> restoring;
    std::atomic<int> writer;
    // terminal_set_job_hooks.
    std::atomic<void (*)()> on_stop;
    std::atomic<void (*)()> on_continue;
    // The terminal of standard output opened a second time, without
    // blocking, for a thread's writes (-1: none, the thread writes to
    // standard output). A blocking write to a terminal that reads nothing
    // sleeps in the kernel holding the terminal's write lock, and an
    // ending's own write would wait behind it; a write here takes what fits
    // and the thread waits in poll(), where it sees an ending or a stop.
    std::atomic<int> thread_fd{-1};
};

// Pieces of a thread's writes: short enough that terminal_restore waits
// little for the one in flight.
constexpr std::size_t thread_piece = 4096;

terminal_state state{};

} // namespace

bool stdin_is_terminal() {
    return ::isatty(STDIN_FILENO) == 1;
}

bool stdout_is_terminal() {
    return ::isatty(STDOUT_FILENO) == 1;
}

void terminal_enter_raw() {
    if (!stdin_is_terminal()) return;
    if (!state.have_saved) {
        if (::tcgetattr(STDIN_FILENO, &state.saved) != 0) return;
        state.have_saved = 1;
    }
    termios t = state.saved;
    // Keys arrive one by one, unechoed; flow control and CR->NL translation
    // are off so that Ctrl+S, Ctrl+Q and Enter reach the program as bytes.
    // ISIG stays: Ctrl+C is SIGINT. Output processing stays: "\n" shows as
    // carriage return and line feed.
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    state.raw_settings = t;
    if (::tcsetattr(STDIN_FILENO, TCSANOW, &t) == 0) state.raw = 1;
    char name[PATH_MAX];
    if (state.thread_fd.load() < 0 && stdout_is_terminal() &&
        ::ttyname_r(STDOUT_FILENO, name, sizeof name) == 0) {
        const int fd = ::open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) state.thread_fd.store(fd);
    }
}

bool terminal_in_raw_mode() {
    return state.raw != 0;
}

// Stores bytes for a signal handler: the size is 0 while the bytes change, so
// a handler that runs in between writes nothing rather than half of them.
template <std::size_t capacity>
static void store_for_handlers(char (&buffer)[capacity], volatile sig_atomic_t &used,
                               const char *bytes, std::size_t size) {
    used = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (size > capacity) size = capacity;
    for (std::size_t i = 0; i < size; ++i)
        buffer[i] = bytes[i];
    std::atomic_signal_fence(std::memory_order_seq_cst); // the bytes before the size
    used = static_cast<sig_atomic_t>(size);
}

void terminal_set_leave_sequence(const char *bytes, std::size_t size) {
    store_for_handlers(state.leave, state.leave_size, bytes, size);
}

void terminal_set_reenter_sequence(const char *bytes, std::size_t size) {
    store_for_handlers(state.reenter, state.reenter_size, bytes, size);
}

namespace {

// True when the terminal may be touched: this process group owns it (or
// neither standard input nor output is a terminal). A background process
// that wrote or changed settings would be stopped by SIGTTOU.
// Async-signal-safe.
bool terminal_in_foreground() {
    const int fd = ::isatty(STDIN_FILENO) == 1    ? STDIN_FILENO
                   : ::isatty(STDOUT_FILENO) == 1 ? STDOUT_FILENO
                                                  : -1;
    if (fd < 0) return true;
    const pid_t owner = ::tcgetpgrp(fd);
    return owner < 0 || owner == ::getpgrp();
}

} // namespace

void terminal_mark_string_open(bool open) {
    state.string_open.store(open ? 1 : 0);
}

bool terminal_write_from_thread(const char *data, std::size_t size) {
    const int self = static_cast<int>(::gettid());
    const int fd = state.thread_fd.load();
    output_lock();
    state.string_open.store(1);
    bool written = true;
    while (size > 0 && written) {
        const std::size_t piece = size < thread_piece ? size : thread_piece;
        state.writer.store(self);
        // The terminal went to another job without a stop that this program
        // saw: written from the background, the picture would land on the
        // shell's screen. It is shown whole again once the program is in
        // the foreground (terminal_resume, at the SIGCONT of fg).
        if (state.suspended.load() == 0 && !terminal_in_foreground()) state.suspended.store(1);
        if (state.restoring.load() != 0 || state.suspended.load() != 0) {
            state.writer.store(0);
            output_unlock();
            // The string stays marked open for the ending or the stop, which
            // closes it. Cut off by a stop, the frame is shown whole after
            // it: nothing is lost. Cut off by an ending, nothing more goes out.
            return state.restoring.load() == 0;
        }
        if (fd < 0) {
            written = write_all(STDOUT_FILENO, data, piece);
            state.writer.store(0);
            data += piece;
            size -= piece;
            continue;
        }
        const ssize_t n = ::write(fd, data, piece);
        state.writer.store(0);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            // Full: wait for room a little at a time, looking for an
            // ending or a stop in between.
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 50);
        } else if (!(n < 0 && errno == EINTR)) {
            written = false;
        }
    }
    state.string_open.store(0);
    output_unlock();
    return written;
}

void terminal_set_string_end(const char *bytes, std::size_t size) {
    store_for_handlers(state.string_end, state.string_end_size, bytes, size);
}

namespace {

// Lets a piece that another thread is writing finish (at most about a
// second, for a terminal that takes no more bytes); one this thread was
// writing, when a crash brought it here, is not waited for.
void wait_for_piece_in_flight() {
    const int self = static_cast<int>(::gettid());
    for (int k = 0; k < 1000; ++k) {
        const int writer = state.writer.load();
        if (writer == 0 || writer == self) break;
        const timespec ms{0, 1'000'000};
        ::nanosleep(&ms, nullptr);
    }
}

// How long an ending or a stop may wait for a terminal that takes no bytes
// (stopped from outside while it was not reading, or a link that hangs):
// after that its bytes are given up and the ending goes on.
constexpr int ending_write_ms = 2000;

// How long an ending waits for a terminal that takes no byte at all before
// it drops what the terminal has not read yet, to make room for its own.
constexpr int stall_ms = 300;

enum class written_as { whole, stalled, given_up };

// Writes what a terminal may never read, waiting at most until deadline_ms
// (monotonic) for it to take each byte, and at most stall_for_ms for room
// for any one byte. A byte at a time after poll() says there is room: a
// write that fits never blocks, and a blocking write of more could wait for
// ever. Async-signal-safe.
written_as write_until(const char *data, std::size_t size, long long deadline_ms,
                       long long stall_for_ms) {
    while (size > 0) {
        const long long left = deadline_ms - monotonic_ms();
        if (left <= 0) return written_as::given_up;
        const bool stall_first = stall_for_ms < left;
        pollfd p{STDOUT_FILENO, POLLOUT, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(stall_first ? stall_for_ms : left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0 && stall_first) return written_as::stalled;
        if (ready <= 0 || (p.revents & POLLOUT) == 0) return written_as::given_up;
        const ssize_t n = ::write(STDOUT_FILENO, data, 1);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return written_as::given_up;
        ++data;
        --size;
    }
    return written_as::whole;
}

// The bytes that leave the terminal sound, written by an ending or a stop
// by deadline_ms: CAN and ST abort a string cut off in the middle (ST
// closes it for terminals that ignore CAN) and the string end finishes what
// it belonged to, then `leave`. Output stopped by flow control (Ctrl+S) is
// started first. A terminal that takes nothing for stall_ms (a link that
// stalls, a terminal that stopped reading) has what it had not read yet
// dropped, once, and everything is written again from the start, CAN and
// ST first: what it did read may end inside a string or a sequence, and
// they end that too. So the terminal is left sound whenever it reads again.
// True when all was written. Async-signal-safe.
bool write_ending(bool string_open, const char *leave, std::size_t leave_size,
                  long long deadline_ms) {
    // NOLINTNEXTLINE(concurrency-mt-unsafe): one ioctl, async-signal-safe; an ending runs once
    ::tcflow(STDOUT_FILENO, TCOON);
    for (bool dropped = false;; dropped = true) {
        // After the drop nothing is left to wait for but the terminal itself.
        const long long stall = dropped ? ending_write_ms : stall_ms;
        written_as w = written_as::whole;
        if (string_open || dropped)
            w = write_until(seq::cancel_string, sizeof seq::cancel_string - 1, deadline_ms, stall);
        if (w == written_as::whole && string_open)
            w = write_until(state.string_end, static_cast<std::size_t>(state.string_end_size),
                            deadline_ms, stall);
        if (w == written_as::whole) w = write_until(leave, leave_size, deadline_ms, stall);
        if (w != written_as::stalled || dropped) return w == written_as::whole;
        ::tcflush(STDOUT_FILENO, TCOFLUSH);
    }
}

} // namespace

void terminal_restore() {
    int saved_errno = errno;
    state.restoring.store(1);
    wait_for_piece_in_flight();
    // From the background the terminal belongs to another job: touching it
    // would stop this process (SIGTTOU) instead of ending it. A stopped
    // program left the screen and the settings at the stop already.
    if (!terminal_in_foreground()) {
        errno = saved_errno;
        return;
    }
    // A terminal that reads nothing holds the ending no longer than this.
    const long long deadline = monotonic_ms() + ending_write_ms;
    const bool string_open = state.string_open.exchange(0) != 0;
    const std::size_t size = static_cast<std::size_t>(state.leave_size);
    state.leave_size = 0;
    if (string_open || size > 0) write_ending(string_open, state.leave, size, deadline);
    if (state.raw) {
        state.raw = 0;
        // TCSAFLUSH also drops unread input, so that late replies to terminal
        // queries never reach the shell as typed keys.
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &state.saved);
    }
    errno = saved_errno;
}

void terminal_suspend() {
    // An ending has begun: it leaves the terminal for good.
    if (state.restoring || state.suspended || !terminal_in_foreground()) return;
    int saved_errno = errno;
    state.suspended = 1;
    wait_for_piece_in_flight();
    const long long deadline = monotonic_ms() + ending_write_ms;
    // The string stays marked open: the interrupted write goes on after the
    // stop, and an ending meanwhile closes it again.
    write_ending(state.string_open != 0, state.leave, static_cast<std::size_t>(state.leave_size),
                 deadline);
    if (void (*hook)() = state.on_stop.load()) hook();
    if (state.raw) ::tcsetattr(STDIN_FILENO, TCSANOW, &state.saved);
    errno = saved_errno;
}

void terminal_resume() {
    // A continuation that comes while an ending runs (its handler
    // interrupted the ending) must not take the terminal back: the ending
    // has left it, or is leaving it, for good.
    if (state.restoring) return;
    // A job continued in the background (bg) stays as the stop left it; it
    // comes here again when fg gives it the terminal and continues it.
    // Stopped from outside (SIGSTOP, which no handler sees) and continued in
    // the background, it was not suspended: it is now, so that nothing is
    // written (the showing thread neither) until fg.
    if (!terminal_in_foreground()) {
        state.suspended = 1;
        return;
    }
    int saved_errno = errno;
    // Also after a stop that was not ours (SIGSTOP): the shell may have put
    // its own settings in force meanwhile.
    if (state.raw) ::tcsetattr(STDIN_FILENO, TCSANOW, &state.raw_settings);
    if (void (*hook)() = state.on_continue.load()) hook();
    write_all(STDOUT_FILENO, state.reenter, static_cast<std::size_t>(state.reenter_size));
    state.suspended = 0;
    state.resumed = 1;
    errno = saved_errno;
}

bool terminal_suspended() {
    return state.suspended != 0;
}

void terminal_set_job_hooks(void (*on_stop)(), void (*on_continue)()) {
    state.on_stop.store(on_stop);
    state.on_continue.store(on_continue);
}

void terminal_note_resize() {
    state.resized = 1;
}

int terminal_take_events() {
    // A handler that sets a flag again between its reading and its clearing
    // is answered by the repaint that follows this call.
    int seen = 0;
    if (state.resumed.exchange(0) != 0) seen |= terminal_resumed;
    if (state.resized.exchange(0) != 0) seen |= terminal_resized;
    return seen;
}

bool terminal_events_pending() {
    return state.resumed != 0 || state.resized != 0;
}

// poll() on standard input for timeout_ms. With `answer_events`, a stop's
// end or a resize that came since the caller last took the events returns
// at once (0, errno EINTR): SIGCONT and SIGWINCH are held while the flags
// are looked at and let in by ppoll() itself, so one that comes between the
// look and the wait still wakes the wait.
static int wait_for_input(int timeout_ms, bool answer_events) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (!answer_events) return ::poll(&p, 1, timeout_ms);
    sigset_t held, old;
    sigemptyset(&held);
    sigaddset(&held, SIGCONT);
    sigaddset(&held, SIGWINCH);
    ::pthread_sigmask(SIG_BLOCK, &held, &old);
    int ready;
    if (terminal_events_pending()) {
        ready = -1;
        errno = EINTR;
    } else {
        timespec limit{timeout_ms / 1000, (timeout_ms % 1000) * 1'000'000L};
        ready = ::ppoll(&p, 1, timeout_ms < 0 ? nullptr : &limit, &old);
    }
    const int saved_errno = errno;
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = saved_errno;
    return ready;
}

long terminal_read(char *buffer, std::size_t size, int timeout_ms) {
    const long long start_ms = monotonic_ms();
    int remaining = timeout_ms;
    for (;;) {
        // Stopped and then continued in the background (bg): wait stopped,
        // as any program reading from the background terminal does, until
        // fg continues us in the foreground. Given the terminal without a
        // SIGCONT, take it back here.
        if (state.suspended) {
            if (!terminal_in_foreground())
                ::raise(SIGTTIN);
            else
                terminal_resume();
            if (timeout_ms < 0 && terminal_events_pending()) return 0;
        }
        int ready = wait_for_input(remaining, timeout_ms < 0);
        if (ready < 0) {
            if (errno != EINTR) return -1;
            if (timeout_ms < 0 && terminal_events_pending()) return 0;
        } else if (ready == 0) {
            return 0;
        } else {
            ssize_t n = ::read(STDIN_FILENO, buffer, size);
            if (n > 0) return n;
            if (n == 0) return -1; // end of file, or a hung-up terminal
            if (errno != EINTR && errno != EAGAIN) return -1;
        }
        if (timeout_ms >= 0) {
            const long long elapsed = monotonic_ms() - start_ms;
            remaining = elapsed >= timeout_ms ? 0 : timeout_ms - static_cast<int>(elapsed);
        }
    }
}

} // namespace services

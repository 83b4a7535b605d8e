// The terminal behind standard input and output: raw mode and its undoing.
// Everything that a signal handler may need lives in one static struct and is
// touched there only with write(2) and tcsetattr.
#include "services/terminal.h"
#include "services/output_buffer.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace rt {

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
    // The handshake between terminal_restore and a thread writing beside the
    // main one: the writer announces each piece in `writer` (its thread id)
    // and writes it only while `restoring` is 0; terminal_restore sets
    // `restoring` and waits for the piece in flight, so that nothing of the
    // thread follows the restoring bytes.
    std::atomic<int> restoring;
    std::atomic<int> writer;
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
}

bool terminal_in_raw_mode() {
    return state.raw != 0;
}

void terminal_set_leave_sequence(const char *bytes, std::size_t size) {
    state.leave_size = 0;
    if (size > leave_capacity) size = leave_capacity;
    for (std::size_t i = 0; i < size; ++i)
        state.leave[i] = bytes[i];
    state.leave_size = static_cast<sig_atomic_t>(size);
}

void terminal_mark_string_open(bool open) {
    state.string_open.store(open ? 1 : 0);
}

bool terminal_write_from_thread(const char *data, std::size_t size) {
    const int self = static_cast<int>(::gettid());
    output_lock();
    state.string_open.store(1);
    bool written = true;
    while (size > 0 && written) {
        const std::size_t piece = size < thread_piece ? size : thread_piece;
        state.writer.store(self);
        if (state.restoring.load() != 0) {
            state.writer.store(0);
            output_unlock();
            return false; // the program is ending: the string stays marked open
        }
        written = write_all(STDOUT_FILENO, data, piece);
        state.writer.store(0);
        data += piece;
        size -= piece;
    }
    state.string_open.store(0);
    output_unlock();
    return written;
}

void terminal_set_string_end(const char *bytes, std::size_t size) {
    state.string_end_size = 0;
    if (size > sizeof state.string_end) size = sizeof state.string_end;
    for (std::size_t i = 0; i < size; ++i)
        state.string_end[i] = bytes[i];
    state.string_end_size = static_cast<sig_atomic_t>(size);
}

void terminal_restore() {
    int saved_errno = errno;
    state.restoring.store(1);
    // A piece another thread is writing is let finish (at most about a
    // second, for a terminal that takes no more bytes); one this thread was
    // writing, when a crash brought it here, is not waited for.
    const int self = static_cast<int>(::gettid());
    for (int k = 0; k < 1000; ++k) {
        const int writer = state.writer.load();
        if (writer == 0 || writer == self) break;
        const timespec ms{0, 1'000'000};
        ::nanosleep(&ms, nullptr);
    }
    if (state.string_open.load() != 0) {
        state.string_open.store(0);
        // CAN aborts the string, ST closes it for terminals that ignore CAN.
        static const char close_string[] = {0x18, 0x1b, '\\'};
        write_all(STDOUT_FILENO, close_string, sizeof close_string);
        write_all(STDOUT_FILENO, state.string_end, static_cast<std::size_t>(state.string_end_size));
    }
    std::size_t size = static_cast<std::size_t>(state.leave_size);
    if (size > 0) {
        state.leave_size = 0;
        write_all(STDOUT_FILENO, state.leave, size);
    }
    if (state.raw) {
        state.raw = 0;
        // TCSAFLUSH also drops unread input, so that late replies to terminal
        // queries never reach the shell as typed keys.
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &state.saved);
    }
    errno = saved_errno;
}

void terminal_suspend() {
    if (state.raw) {
        int saved_errno = errno;
        ::tcsetattr(STDIN_FILENO, TCSANOW, &state.saved);
        errno = saved_errno;
    }
}

void terminal_resume() {
    if (state.raw) {
        int saved_errno = errno;
        ::tcsetattr(STDIN_FILENO, TCSANOW, &state.raw_settings);
        errno = saved_errno;
    }
}

long terminal_read(char *buffer, std::size_t size, int timeout_ms) {
    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    int remaining = timeout_ms;
    for (;;) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        int ready = ::poll(&p, 1, remaining);
        if (ready < 0) {
            if (errno != EINTR) return -1;
        } else if (ready == 0) {
            return 0;
        } else {
            ssize_t n = ::read(STDIN_FILENO, buffer, size);
            if (n > 0) return n;
            if (n == 0) return -1; // end of file, or a hung-up terminal
            if (errno != EINTR && errno != EAGAIN) return -1;
        }
        if (timeout_ms >= 0) {
            timespec now{};
            ::clock_gettime(CLOCK_MONOTONIC, &now);
            long elapsed =
                (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
            remaining = elapsed >= timeout_ms ? 0 : timeout_ms - static_cast<int>(elapsed);
        }
    }
}

} // namespace rt

// Playing the terminal of a program on a pseudo-terminal.
#include "tests/support/terminal_player.h"

#include "tests/support/deadline.h"
#include "tests/support/reap.h"
#include "tests/support/spawn_on_terminal.h"
#include "tests/support/write_fully.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

namespace {

void write_to_program(int fd, std::string_view bytes) {
    if (!write_fully(fd, bytes)) throw std::runtime_error("write to the program failed");
}

} // namespace

// Opens the terminal, sets it up, then starts the program on it; the order matters, because the
// program must find the size and the raw mode already in place. Without a pipe or path the
// descriptor stays -1, which spawn_on_terminal takes to mean the terminal.
terminal_player::terminal_player(const player_setup &setup) : setup_(setup) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(setup.rows);
    size.ws_col = static_cast<unsigned short>(setup.cols);
    size.ws_xpixel = static_cast<unsigned short>(setup.xpixel);
    size.ws_ypixel = static_cast<unsigned short>(setup.ypixel);
    open_test_terminal(size, master_, slave_);
    // Done before initial_ is read, so that a later comparison with it takes raw mode as the
    // starting point.
    if (setup.raw) {
        termios raw{};
        ::tcgetattr(slave_, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(slave_, TCSANOW, &raw);
    }
    ::tcgetattr(slave_, &initial_);

    int in[2] = {-1, -1}, out[2] = {-1, -1};
    if (setup.stdin_pipe && ::pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    if (!setup.stdin_path.empty()) {
        in[0] = ::open(setup.stdin_path.c_str(), O_RDONLY | O_CLOEXEC);
        if (in[0] < 0) throw std::runtime_error("cannot open " + setup.stdin_path);
    }
    if (setup.stdout_pipe && ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    if (!setup.stdout_path.empty()) {
        out[1] = ::open(setup.stdout_path.c_str(), O_WRONLY | O_CLOEXEC);
        if (out[1] < 0) throw std::runtime_error("cannot open " + setup.stdout_path);
    }

    if (setup.body) {
        // Without an exec the child holds every descriptor of the test: it
        // lets go of the terminal's master side and the pipes' other ends.
        pid_ = spawn_on_terminal(
            [&] {
                // If the child kept in[1], its own standard input would never reach end of file.
                for (int fd : {master_, in[1], out[0]})
                    if (fd >= 0) ::close(fd);
                setup.body();
            },
            slave_, in[0], out[1], STDERR_FILENO);
    } else {
        pid_ = spawn_on_terminal(setup.argv, setup.env, slave_, in[0], out[1]);
    }
    // The child has its own copies by now. If out[1] stayed open here, out_pipe_ would never
    // report end of file after the program ended.
    for (int fd : {in[0], out[1]})
        if (fd >= 0) ::close(fd);
    pipe_ = in[1];
    out_pipe_ = out[0];
}

terminal_player::~terminal_player() {
    if (pid_ > 0) kill_and_reap(pid_);
    for (int fd : {master_, slave_, pipe_, out_pipe_})
        if (fd >= 0) ::close(fd);
}

void terminal_player::type(std::string_view bytes) {
    // Written in pieces while the output is read, so that a program that
    // echoes never blocks us both.
    while (!bytes.empty()) {
        pollfd p{master_, POLLOUT, 0};
        // Waits at most 20 ms for room, then goes on to read and reply, so a full input buffer
        // does not stop the output from being drained.
        if (::poll(&p, 1, 20) > 0 && (p.revents & POLLOUT)) {
            const std::size_t piece = std::min<std::size_t>(bytes.size(), 256);
            ssize_t n = ::write(master_, bytes.data(), piece);
            if (n < 0 && errno != EINTR && errno != EAGAIN)
                throw std::runtime_error("typing failed");
            // A write may take less than the piece; only what was taken is dropped, and the rest
            // goes in the next round.
            if (n > 0) bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        if (!paused_) read_some(0);
        send_due_replies();
    }
}

void terminal_player::write_pipe(std::string_view bytes) {
    write_to_program(pipe_, bytes);
}

// Gives the program end of file on its standard input. The -1 keeps a second call, and the
// destructor, from closing the same number again.
void terminal_player::close_pipe() {
    if (pipe_ >= 0) ::close(pipe_);
    pipe_ = -1;
}

void terminal_player::send_due_replies() {
    // Each DA1 query (ESC [ c) gets one reply, sent when it is due, whole or
    // in two pieces.
    for (std::size_t at = output_.find("\x1b[c", queries_seen_); at != std::string::npos;
         at = output_.find("\x1b[c", queries_seen_)) {
        // The search resumes right after the last query found, so each is answered once, and one
        // that arrived in two reads is found when its end comes in.
        queries_seen_ = at + 3;
        if (setup_.reply.empty()) continue;
        const auto when = clock_type::now() + std::chrono::milliseconds(setup_.reply_delay_ms);
        // The length of the first piece: a 7-byte reply split at 3 gives 3 bytes at `when` and 4
        // after the gap; 0 means unsplit.
        const std::size_t cut = std::min(setup_.reply_split_at, setup_.reply.size());
        if (cut == 0) {
            replies_due_.emplace_back(when, setup_.reply);
            continue;
        }
        replies_due_.emplace_back(when, setup_.reply.substr(0, cut));
        replies_due_.emplace_back(when + std::chrono::milliseconds(setup_.reply_split_gap_ms),
                                  setup_.reply.substr(cut));
        // Pieces of different queries can interleave. With no delay and a gap of 100 ms, queries
        // at 0 and 30 ms give pieces at 0, 100, 30 and 130, and the sending loop below needs the
        // earliest in front. Stable, so pieces due at the same time keep their order.
        std::stable_sort(replies_due_.begin(), replies_due_.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
    }
    // These two queries are answered at once, without the delay or the split of the first kind.
    for (std::size_t at = output_.find("\x1b[>c", secondary_seen_); at != std::string::npos;
         at = output_.find("\x1b[>c", secondary_seen_)) {
        secondary_seen_ = at + 4;
        if (!setup_.secondary_reply.empty() && master_ >= 0)
            write_to_program(master_, setup_.secondary_reply);
    }
    for (std::size_t at = output_.find("\x1b[>q", version_seen_); at != std::string::npos;
         at = output_.find("\x1b[>q", version_seen_)) {
        version_seen_ = at + 4;
        if (!setup_.version_reply.empty() && master_ >= 0)
            write_to_program(master_, setup_.version_reply);
    }
    const auto now = clock_type::now();
    while (!replies_due_.empty() && replies_due_.front().first <= now && master_ >= 0) {
        const std::string piece = replies_due_.front().second;
        replies_due_.erase(replies_due_.begin());
        write_to_program(master_, piece);
    }
}

// Appends what is there to output_, from the terminal and the output pipe alike, after waiting up
// to timeout_ms. `most` limits the terminal's share only. A descriptor of -1 is ignored by poll,
// so either source may be missing.
void terminal_player::read_some(int timeout_ms, std::size_t most) {
    pollfd p[2] = {{master_, POLLIN, 0}, {out_pipe_, POLLIN, 0}};
    if (master_ < 0 && out_pipe_ < 0) return;
    if (::poll(p, 2, timeout_ms) <= 0) return;
    char bytes[65536];
    if (p[0].revents & POLLIN) {
        ssize_t n = ::read(master_, bytes, std::min(most, sizeof bytes));
        if (n > 0) output_.append(bytes, static_cast<std::size_t>(n));
    }
    // At the writer's close poll may report POLLHUP alone, and the read then gives 0. The pipe is
    // dropped at that point, or every later poll would return at once.
    if (p[1].revents & (POLLIN | POLLHUP)) {
        ssize_t n = ::read(out_pipe_, bytes, sizeof bytes);
        if (n > 0) {
            output_.append(bytes, static_cast<std::size_t>(n));
        } else if (n == 0) {
            ::close(out_pipe_);
            out_pipe_ = -1;
        }
    }
}

// Plays the terminal for `ms` milliseconds, with at least one round even for 0. While paused it
// reads nothing but still sends the replies that fall due.
void terminal_player::pump(int ms) {
    const auto deadline = deadline_after(ms);
    do {
        if (paused_) {
            ::usleep(5000);
        } else if (rate_ > 0) {
            // A twentieth of the rate every 50 ms makes rate_ about bytes per second: 1000 gives
            // 50 a round. At least 1, since rates below 20 would divide to 0 and read nothing.
            read_some(0, static_cast<std::size_t>(std::max(1, rate_ / 20)));
            ::usleep(50000);
        } else
            read_some(std::min(remaining_ms(deadline), 5));
        send_due_replies();
    } while (remaining_ms(deadline) > 0);
}

bool terminal_player::wait_for(std::string_view text, int timeout_ms, std::size_t from) {
    // The size check makes an empty text wait for some output past `from`, as find alone would
    // match it at once.
    return wait_until(
        [&] { return output_.size() > from && output_.find(text, from) != std::string::npos; },
        timeout_ms, 10, [&](int ms) { pump(ms); });
}

// Stops soon after `text` appears, leaving later output unread so that the program can block on a
// full terminal. Reads of at most 256 bytes keep the overshoot small.
bool terminal_player::stop_reading_at(std::string_view text, int timeout_ms) {
    const auto deadline = deadline_after(timeout_ms);
    std::size_t from = 0; // where new output begins
    for (;;) {
        // The text may have begun in what was read before.
        const std::size_t at = output_.find(text, from > text.size() ? from - text.size() : 0);
        if (at != std::string::npos) {
            paused_ = true;
            return true;
        }
        if (remaining_ms(deadline) <= 0) return false;
        from = output_.size();
        read_some(std::min(remaining_ms(deadline), 5), 256);
        send_due_replies();
    }
}

// Overlapping matches count too: "aa" is found twice in "aaa".
std::size_t terminal_player::count(std::string_view text) const {
    std::size_t n = 0;
    for (std::size_t at = output_.find(text); at != std::string::npos;
         at = output_.find(text, at + 1))
        ++n;
    return n;
}

void terminal_player::resize(int rows, int cols, int xpixel, int ypixel) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    size.ws_xpixel = static_cast<unsigned short>(xpixel);
    size.ws_ypixel = static_cast<unsigned short>(ypixel);
    ::ioctl(master_, TIOCSWINSZ, &size);
}

void terminal_player::hang_up() {
    ::close(master_);
    master_ = -1;
}

// A look that finds the program ended also reaps it, which can be done only once, so the status is
// kept for wait_exit.
bool terminal_player::running() {
    if (pid_ < 0) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        status_ = status;
        return false;
    }
    return true;
}

// Reading resumes first, because a program blocked on a full terminal could not end. After a
// timeout it gives -1 and skips the last reads; pid_ is cleared either way, as reap_within has
// reaped the program.
int terminal_player::wait_exit(int timeout_ms) {
    paused_ = false;
    if (pid_ >= 0) {
        const int status = reap_within(pid_, timeout_ms, [&] { pump(10); });
        pid_ = -1;
        if (status < 0) return -1;
        status_ = status;
    }
    // What the program wrote last is still in the terminal's buffer.
    for (std::size_t before = ~std::size_t{0}; before != output_.size();) {
        before = output_.size();
        read_some(20);
    }
    return status_;
}

// Asked on the slave side, where typed bytes wait for the program; a failed query counts as 0.
std::size_t terminal_player::unread_input() const {
    int n = 0;
    if (::ioctl(slave_, FIONREAD, &n) != 0) return 0;
    return static_cast<std::size_t>(n);
}

termios terminal_player::settings() const {
    termios t{};
    if (::tcgetattr(slave_, &t) != 0) throw std::runtime_error("tcgetattr failed");
    return t;
}

bool same_terminal_settings(const termios &a, const termios &b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

} // namespace test_support

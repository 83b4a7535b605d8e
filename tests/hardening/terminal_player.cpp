// Playing the terminal of a program on a pseudo-terminal, and replaying what
// it wrote to see what state a terminal is left in.
#include "tests/hardening/terminal_player.h"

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

namespace hardening {

namespace {

using test_support::clock_type;
using test_support::remaining_ms;

// Turns a write that could not be completed into an exception, so that a test stops there and does
// not wait for an answer the program never got.
void write_to_program(int fd, std::string_view bytes) {
    if (!test_support::write_fully(fd, bytes))
        throw std::runtime_error("write to the program failed");
}

} // namespace

// Opens the terminal, notes its settings before the program can change them, and then starts the
// program on the slave side. The player keeps its own slave descriptor, through which settings()
// and unread_input() still work after the program has ended.
terminal_player::terminal_player(const player_setup &setup) : setup_(setup) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(setup.rows);
    size.ws_col = static_cast<unsigned short>(setup.cols);
    size.ws_xpixel = static_cast<unsigned short>(setup.xpixel);
    size.ws_ypixel = static_cast<unsigned short>(setup.ypixel);
    test_support::open_test_terminal(size, master_, slave_);
    ::tcgetattr(slave_, &initial_);

    int in[2] = {-1, -1};
    // O_CLOEXEC keeps the write end out of the program. With a copy of its own, the program would
    // never see the end of its input after close_pipe().
    if (setup.stdin_pipe && ::pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    int out = -1;
    if (!setup.stdout_path.empty()) {
        // Opened without O_CREAT, so the path must exist already.
        out = ::open(setup.stdout_path.c_str(), O_WRONLY | O_CLOEXEC);
        if (out < 0) throw std::runtime_error("cannot open " + setup.stdout_path);
    }

    pid_ = test_support::spawn_on_terminal(setup.argv, setup.env, slave_,
                                           setup.stdin_pipe ? in[0] : -1, out);
    // The program has its own copies by now, so the player gives up the read end and the output
    // file. Without a pipe, in[1] is -1 and pipe_ says that there is none.
    if (in[0] >= 0) ::close(in[0]);
    pipe_ = in[1];
    if (out >= 0) ::close(out);
}

terminal_player::~terminal_player() {
    // running() and wait_exit() set pid_ to -1 once they are done with the process, so a number
    // that may since belong to another process is not killed here.
    if (pid_ > 0) test_support::kill_and_reap(pid_);
    for (int fd : {master_, slave_, pipe_})
        if (fd >= 0) ::close(fd);
}

// The loop ends only when every byte has been written, so the master must still be open. A short
// write drops just the bytes that were taken, and EINTR or EAGAIN lead to another try.
void terminal_player::type(std::string_view bytes) {
    // Written in pieces while the output is read, so that a program that
    // echoes never blocks us both.
    while (!bytes.empty()) {
        pollfd p{master_, POLLOUT, 0};
        if (::poll(&p, 1, 20) > 0 && (p.revents & POLLOUT)) {
            const std::size_t piece = std::min<std::size_t>(bytes.size(), 256);
            ssize_t n = ::write(master_, bytes.data(), piece);
            if (n < 0 && errno != EINTR && errno != EAGAIN)
                throw std::runtime_error("typing failed");
            if (n > 0) bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        if (!paused_) read_some(0);
        send_due_replies();
    }
}

// Reads no output while it writes, unlike type().
void terminal_player::write_pipe(std::string_view bytes) {
    write_to_program(pipe_, bytes);
}

void terminal_player::close_pipe() {
    if (pipe_ >= 0) ::close(pipe_);
    // Makes a second call harmless and keeps the destructor from closing the same number again.
    pipe_ = -1;
}

void terminal_player::send_due_replies() {
    // Each DA1 query (ESC [ c) gets one reply, sent when it is due, whole or
    // in two pieces.
    for (std::size_t at = output_.find("\x1b[c", queries_seen_); at != std::string::npos;
         at = output_.find("\x1b[c", queries_seen_)) {
        // Moves past complete queries only, so a query split over two reads is found once its last
        // byte has arrived, and none is answered twice. A query is passed over in the same way
        // when there is no reply to give.
        queries_seen_ = at + 3;
        if (setup_.reply.empty()) continue;
        const auto when = clock_type::now() + std::chrono::milliseconds(setup_.reply_delay_ms);
        // A split at 0 means a whole reply. Splitting the 9 bytes of ESC [ ? 6 2 ; 2 2 c at 4
        // sends ESC [ ? 6 first and 2 ; 2 2 c after the gap.
        const std::size_t cut = std::min(setup_.reply_split_at, setup_.reply.size());
        if (cut == 0) {
            replies_due_.emplace_back(when, setup_.reply);
            continue;
        }
        replies_due_.emplace_back(when, setup_.reply.substr(0, cut));
        replies_due_.emplace_back(when + std::chrono::milliseconds(setup_.reply_split_gap_ms),
                                  setup_.reply.substr(cut));
        // Sending looks only at the front of the queue, so it must stay in order of time. With no
        // delay, a gap of 50 ms and queries 5 ms apart, the piece due at 50 is waiting when those
        // due at 5 and 55 join it, and the order becomes 5, 50, 55.
        std::stable_sort(replies_due_.begin(), replies_due_.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
    }
    // The secondary query (ESC [ > c) is answered at once, with neither delay nor split, and so
    // ahead of any DA1 reply sent in the same call.
    for (std::size_t at = output_.find("\x1b[>c", secondary_seen_); at != std::string::npos;
         at = output_.find("\x1b[>c", secondary_seen_)) {
        secondary_seen_ = at + 4;
        if (!setup_.secondary_reply.empty() && master_ >= 0)
            write_to_program(master_, setup_.secondary_reply);
    }
    // Taken after the queueing above, so that a reply without delay goes out in this same call.
    const auto now = clock_type::now();
    while (!replies_due_.empty() && replies_due_.front().first <= now && master_ >= 0) {
        const std::string piece = replies_due_.front().second;
        replies_due_.erase(replies_due_.begin());
        write_to_program(master_, piece);
    }
}

// Does at most one read, and quietly adds nothing on a timeout, an error or a closed master. New
// bytes go at the end of output_, so offsets that callers took earlier stay valid.
void terminal_player::read_some(int timeout_ms) {
    if (master_ < 0) return;
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0 || !(p.revents & POLLIN)) return;
    char bytes[65536];
    ssize_t n = ::read(master_, bytes, sizeof bytes);
    if (n > 0) output_.append(bytes, static_cast<std::size_t>(n));
}

// Runs at least one round, even for 0 ms. Each wait is 5 ms at most, so that a reply falling due
// is not held up by a silent program; while paused the output stays unread but replies still go
// out.
void terminal_player::pump(int ms) {
    const auto deadline = test_support::deadline_after(ms);
    do {
        if (paused_)
            ::usleep(5000);
        else
            read_some(std::min(remaining_ms(deadline), 5));
        send_due_replies();
    } while (remaining_ms(deadline) > 0);
}

// Looks only at output from offset from on, so a prompt shown earlier does not count when the
// caller passes the size output had before typing. Waiting goes through pump(), which keeps
// reading and answering queries.
bool terminal_player::wait_for(std::string_view text, int timeout_ms, std::size_t from) {
    return test_support::wait_until(
        [&] { return output_.size() > from && output_.find(text, from) != std::string::npos; },
        timeout_ms, 10, [&](int ms) { pump(ms); });
}

// Steps on by one character after each match, so overlapping matches count: "aa" occurs twice in
// "aaa".
std::size_t terminal_player::count(std::string_view text) const {
    std::size_t n = 0;
    for (std::size_t at = output_.find(text); at != std::string::npos;
         at = output_.find(text, at + 1))
        ++n;
    return n;
}

// The pixel sizes stay 0, so after a resize the program is told only rows and columns, whatever
// the setup gave. The kernel sends SIGWINCH to the foreground process group when the size changes.
void terminal_player::resize(int rows, int cols) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    ::ioctl(master_, TIOCSWINSZ, &size);
}

// Closing the master hangs up the terminal for the program. The -1 then makes read_some() and
// send_due_replies() leave it alone.
void terminal_player::hang_up() {
    ::close(master_);
    master_ = -1;
}

// Reaps the program if it has ended and keeps the status, because waitpid gives it only once;
// wait_exit() returns the kept one later.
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

int terminal_player::wait_exit(int timeout_ms) {
    // A program blocked on a full terminal could not end while nobody reads, so a pause is lifted
    // first.
    paused_ = false;
    if (pid_ >= 0) {
        const int status = test_support::reap_within(pid_, timeout_ms, [&] { pump(10); });
        pid_ = -1;
        // A negative status gives -1 at once, without the last reads below and with status_
        // unchanged.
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

// Asks on the slave side, where typed bytes wait for the program. In canonical mode Linux counts
// only finished lines there. A failed request gives 0.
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

// Walks the bytes once and lets later sequences undo earlier ones, so the flags describe the end
// of the output and not its course. The exceptions are image_after_leaving, which is never
// cleared, and the two counters, which only grow.
terminal_state replay_terminal(std::string_view b) {
    terminal_state s;
    std::size_t last_leave = std::string_view::npos;
    std::size_t i = 0;
    const std::size_t n = b.size();
    while (i < n) {
        if (b[i] != '\x1b') {
            ++i;
            continue;
        }
        // A lone ESC as the last byte: what it would have begun cannot be told, so it counts as
        // cut off.
        if (i + 1 >= n) {
            s.in_sequence = true;
            break;
        }
        const char kind = b[i + 1];
        if (kind == '[') {
            std::size_t j = i + 2;
            while (j < n && static_cast<unsigned char>(b[j]) >= 0x20 &&
                   static_cast<unsigned char>(b[j]) <= 0x3F)
                ++j;
            if (j >= n) {
                s.in_sequence = true;
                break;
            }
            const std::string_view body = b.substr(i + 2, j - (i + 2));
            const char final = b[j];
            if (body == "?1049" && final == 'h') {
                // Images on a screen entered again (after a stop, or the next
                // opening) are that screen's.
                s.alternate_screen = true;
                ++s.alternate_entries;
                last_leave = std::string_view::npos;
            }
            if (body == "?1049" && final == 'l') {
                s.alternate_screen = false;
                last_leave = j;
            }
            if (body == "?7" && final == 'l') s.autowrap_off = true;
            if (body == "?7" && final == 'h') s.autowrap_off = false;
            if (body == "?25" && final == 'l') s.cursor_hidden = true;
            if (body == "?25" && final == 'h') s.cursor_hidden = false;
            i = j + 1;
        } else if (kind == 'P' || kind == '_' || kind == ']' || kind == '^' || kind == 'X') {
            // A string: up to ST, BEL for OSC; CAN or SUB abort it.
            std::size_t j = i + 2;
            bool closed = false, aborted = false;
            for (; j < n; ++j) {
                const char c = b[j];
                if (c == '\x18' || c == '\x1a') {
                    aborted = true;
                    break;
                }
                if (kind == ']' && c == '\x07') {
                    closed = true;
                    break;
                }
                if (c == '\x1b' && j + 1 < n && b[j + 1] == '\\') {
                    closed = true;
                    ++j;
                    break;
                }
            }
            if (!closed && !aborted) {
                s.in_string = true;
                break;
            }
            if (aborted) ++s.strings_aborted;
            const std::string_view body = b.substr(i + 2, j - (i + 2));
            if (kind == 'P' || (kind == '_' && !body.empty() && body[0] == 'G')) {
                // Any DCS string counts as an image here, while a kitty command counts further
                // down only if it shows one, so a delete sent after leaving is no fault.
                if (last_leave != std::string_view::npos && kind == 'P')
                    s.image_after_leaving = true;
            }
            if (kind == '_' && !body.empty() && body[0] == 'G') {
                const std::string_view keys = body.substr(1, body.find(';') - 1);
                auto has = [&](std::string_view key) {
                    std::size_t at = 0;
                    while (at < keys.size()) {
                        std::size_t end = keys.find(',', at);
                        if (end == std::string_view::npos) end = keys.size();
                        // Whole keys are compared, so the a=q of a query matches none of the
                        // actions asked for below.
                        if (keys.substr(at, end - at) == key) return true;
                        at = end + 1;
                    }
                    return false;
                };
                // While a transfer in chunks is open (m=1 on all chunks but
                // the last), the next command is its next chunk, whatever
                // else it says.
                if (!s.kitty_transfer_open) {
                    if (has("a=T") || has("a=p")) {
                        s.kitty_images = 1;
                        if (last_leave != std::string_view::npos) s.image_after_leaving = true;
                    }
                    if (has("a=d")) s.kitty_images = 0;
                }
                // Also set for a chunk that was aborted, so a transfer cut off in a chunk with m=1
                // stays open until a command without m=1 comes.
                s.kitty_transfer_open = has("m=1");
            }
            i = j + 1;
        } else {
            i += 2;
        }
    }
    return s;
}

// An empty result means sound; callers compare with "" or test empty(), so nothing may be added
// for a state that is in order.
std::string unsound(const terminal_state &s) {
    std::string wrong;
    if (s.alternate_screen) wrong += "still in the alternate screen; ";
    if (s.cursor_hidden) wrong += "cursor hidden; ";
    if (s.autowrap_off) wrong += "wrapping at the right margin left off; ";
    if (s.in_string) wrong += "a DCS/APC string left open; ";
    if (s.in_sequence) wrong += "an escape sequence cut off; ";
    if (s.kitty_images != 0) wrong += "a kitty image left; ";
    if (s.kitty_transfer_open) wrong += "a kitty transfer left unfinished; ";
    if (s.image_after_leaving) wrong += "an image sent after leaving the alternate screen; ";
    return wrong;
}

} // namespace hardening

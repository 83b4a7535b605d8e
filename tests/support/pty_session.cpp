// Running a program in a pseudo-terminal for tests.
#include "tests/support/pty_session.h"

#include "tests/support/deadline.h"
#include "tests/support/reap.h"
#include "tests/support/spawn_on_terminal.h"
#include "tests/support/write_fully.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace test_support {

// The terminal has to exist before the program does. Its settings are saved before the spawn, so
// initial_ cannot hold anything the program changed.
pty_session::pty_session(const std::vector<std::string> &argv, int rows, int cols,
                         const std::vector<std::string> &env) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    open_test_terminal(size, master_, slave_);
    ::tcgetattr(slave_, &initial_);
    pid_ = spawn_on_terminal(argv, env, slave_);
}

pty_session::~pty_session() {
    // pid_ is -1 once wait_exit has reaped the program, so a process number the system may have
    // reused is not signalled.
    if (pid_ > 0) kill_and_reap(pid_);
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
}

void pty_session::type(std::string_view bytes) {
    if (!write_fully(master_, bytes))
        throw std::runtime_error("writing to the pseudo-terminal failed");
}

// One poll and at most one read of 4096 bytes. A timeout looks the same as no output, so callers
// have to look at output_.
void pty_session::read_available(int timeout_ms) {
    if (master_ < 0) return;
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0 || !(p.revents & POLLIN)) return;
    char bytes[4096];
    ssize_t n = ::read(master_, bytes, sizeof bytes);
    if (n > 0) output_.append(bytes, static_cast<std::size_t>(n));
}

bool pty_session::wait_for(std::string_view text, int timeout_ms) {
    // Each search covers output_ from its start, so a text split between two reads is still found.
    return wait_until([&] { return output_.find(text) != std::string::npos; }, timeout_ms, 20,
                      [&](int ms) { read_available(ms); });
}

int pty_session::wait_exit(int timeout_ms) {
    if (pid_ < 0) return status_;
    // Reading meanwhile keeps the program from blocking on a full terminal buffer, which would
    // stop it from ending.
    const int status = reap_within(pid_, timeout_ms, [&] { read_available(10); });
    pid_ = -1;
    if (status < 0) return -1;
    status_ = status;
    // Last output may still be in the terminal's buffer. These two reads do not wait and take up
    // to 4096 bytes each.
    read_available(0);
    read_available(0);
    return status;
}

termios pty_session::settings() const {
    termios t{};
    if (::tcgetattr(slave_, &t) != 0) throw std::runtime_error("tcgetattr failed");
    return t;
}

void pty_session::hang_up() {
    ::close(slave_);
    // The -1 keeps the destructor from closing the number again and makes read_available return at
    // once.
    slave_ = -1;
    ::close(master_);
    master_ = -1;
}

bool same_terminal_settings(const termios &a, const termios &b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

} // namespace test_support

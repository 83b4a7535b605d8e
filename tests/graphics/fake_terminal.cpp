// The fake terminal as a row of settings of the tests' terminal player: the
// child runs the action in a forked copy of the test on a raw terminal, and
// its report goes through a file that outlives it.
#include "fake_terminal.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

#include "tests/support/terminal_player.h"
#include "tests/support/write_fully.h"

namespace {

// How long a run may take before the test gives up on it.
constexpr int give_up_ms = 20000;

void set_or_unset(const char *name, const char *value) {
    if (value != nullptr)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

std::string read_whole(std::FILE *file) {
    std::string text;
    std::rewind(file);
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        text.append(buffer, n);
    return text;
}

} // namespace

fake_terminal_run run_on_fake_terminal(const fake_terminal_setup &setup,
                                       const std::function<std::string()> &action) {
    fake_terminal_run run;
    std::FILE *report = std::tmpfile();
    if (report == nullptr) return run;

    test_support::player_setup player;
    player.cols = setup.cols;
    player.rows = setup.rows;
    player.xpixel = setup.xpixel;
    player.ypixel = setup.ypixel;
    player.raw = true;
    if (setup.reply != nullptr) player.reply = setup.reply;
    player.reply_delay_ms = setup.reply_delay_ms;
    player.reply_split_at = setup.split_at;
    player.reply_split_gap_ms = setup.split_gap_ms;
    if (!setup.stdin_tty) player.stdin_path = "/dev/null";
    player.stdout_pipe = !setup.stdout_tty;
    player.body = [&] {
        set_or_unset("TERM", setup.term);
        ::setenv("LC_ALL", setup.lc_all, 1);
        // Unless the test names one, the fake terminal is no tmux pane that
        // tmux commands could reach.
        for (const auto &[name, value] :
             {std::pair{"GRAPHICS_DRIVER", setup.graphics_driver}, std::pair{"TMUX", setup.tmux},
              std::pair{"TMUX_PANE", setup.tmux_pane}, std::pair{"STY", setup.sty}})
            set_or_unset(name, value);
        test_support::write_fully(::fileno(report), action());
    };

    {
        test_support::terminal_player p(player);
        run.pid = p.pid();
        if (setup.type_after != nullptr && p.wait_for(setup.type_after, give_up_ms))
            p.type(setup.typed);
        const int status = p.wait_exit(give_up_ms);
        if (status >= 0 && WIFEXITED(status)) run.status = WEXITSTATUS(status);
        run.written = p.output();
    }
    run.report = read_whole(report);
    std::fclose(report);
    return run;
}

live_tmux_socket::live_tmux_socket() {
    char folder[] = "/tmp/live-tmux-XXXXXX";
    if (::mkdtemp(folder) == nullptr) throw std::runtime_error("mkdtemp");
    folder_ = folder;
    path_ = folder_ + "/default";
    variable_ = path_ + ",1,0";
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path_.copy(address.sun_path, sizeof address.sun_path - 1);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(fd_, 16) != 0 || ::pipe2(stop_, O_CLOEXEC) != 0)
        throw std::runtime_error("no listening socket");
    accepter_ = ::fork();
    if (accepter_ < 0) throw std::runtime_error("fork");
    if (accepter_ == 0) {
        // Only async-signal-safe calls after the fork.
        for (;;) {
            pollfd p[2] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            if (::poll(p, 2, -1) < 0) continue;
            if (p[1].revents != 0) ::_exit(0);
            const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) ::close(client);
        }
    }
}

live_tmux_socket::~live_tmux_socket() {
    const char stop = 's';
    if (::write(stop_[1], &stop, 1) != 1) std::abort();
    ::waitpid(accepter_, nullptr, 0);
    for (int fd : {fd_, stop_[0], stop_[1]})
        ::close(fd);
    ::unlink(path_.c_str());
    ::rmdir(folder_.c_str());
}

/*
 * Asks tmux for the pane's clients, then polls the terminals it could open until all have had room
 * for a run of looks, the deadline passes or the stop descriptor ends the wait. A look itself
 * never waits; the pause between two looks takes the time and is where a stop is noticed. The
 * client list returned is the same for all three endings.
 */
#include "graphics/tmux/clients_drained.h"

#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "graphics/tmux/clients.h"
#include "graphics/tmux/command.h"
#include "graphics/tmux/pane.h"
#include "services/monotonic_clock.h"

namespace graphics {

namespace {

// Waits `ms`, or less when `stop_fd` (>= 0) becomes readable: then true.
bool pause_or_stop(int ms, int stop_fd) {
    if (stop_fd >= 0) {
        pollfd p{stop_fd, POLLIN, 0};
        return ::poll(&p, 1, ms) == 1;
    }
    timespec t{ms / 1000, static_cast<long>(ms % 1000) * 1'000'000L};
    // nanosleep leaves the time remaining in t, so a signal only splits the pause.
    while (::nanosleep(&t, &t) != 0) {
    }
    return false;
}

// The terminals of the clients in `clients` ("xterm-kitty /dev/pts/3"),
// opened only to look at their room; closed by the caller.
std::vector<int> open_client_ttys(std::string_view clients) {
    std::vector<int> fds;
    each_output_line(clients, [&](std::string_view line) {
        const std::size_t blank = line.find(' ');
        if (blank == std::string_view::npos) return;
        const std::string tty(line.substr(blank + 1));
        if (tty.compare(0, 5, "/dev/") != 0) return;
        const int fd = ::open(tty.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0) fds.push_back(fd);
    });
    return fds;
}

// Whether every one of `fds` takes bytes now.
bool all_have_room(const std::vector<int> &fds) {
    for (const int fd : fds) {
        pollfd p{fd, POLLOUT, 0};
        // A terminal that reports only a hang-up or an error counts as having no room.
        if (::poll(&p, 1, 0) != 1 || (p.revents & POLLOUT) == 0) return false;
    }
    return true;
}

} // namespace

std::string tmux_wait_clients_drained(int room_ms, int deadline_ms, int stop_fd) {
    const std::string format = tmux_pane_clients_format(tmux_pane_id());
    std::string clients;
    if (format.empty() || !run_tmux({"list-clients", "-F", format.c_str()}, clients)) return {};
    const std::vector<int> fds = open_client_ttys(clients);
    const long long end_ns = services::monotonic_ns() + deadline_ms * 1'000'000LL;
    int had_room_ms = 0;
    for (;;) {
        // Looks with room add up: with room_ms 40 the count goes to 20, then 40, and the third
        // look ends the wait. One full terminal starts it again.
        if (!all_have_room(fds))
            had_room_ms = 0;
        else if (had_room_ms >= room_ms)
            break;
        else
            had_room_ms += drained_look_every_ms;
        if (services::monotonic_ns() >= end_ns || pause_or_stop(drained_look_every_ms, stop_fd))
            break;
    }
    for (const int fd : fds)
        ::close(fd);
    return clients;
}

} // namespace graphics

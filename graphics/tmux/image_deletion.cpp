#include "graphics/tmux/image_deletion.h"

#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <utility>

#include "graphics/tmux/clients.h"
#include "services/monotonic_clock.h"

namespace graphics {

namespace {

// The deletion kept at the screen's opening: written by the main thread
// before the watch starts, read by the watch's thread only while it runs.
std::string kept_deletion;

// Waits `ms`, or less when `stop_fd` (>= 0) becomes readable: then true.
bool pause_or_stop(int ms, int stop_fd) {
    if (stop_fd >= 0) {
        pollfd p{stop_fd, POLLIN, 0};
        return ::poll(&p, 1, ms) == 1;
    }
    timespec t{ms / 1000, static_cast<long>(ms % 1000) * 1'000'000L};
    while (::nanosleep(&t, &t) != 0) {
    }
    return false;
}

// Whether every one of `fds` takes bytes now.
bool all_have_room(const std::vector<int> &fds) {
    for (const int fd : fds) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, 0) != 1 || (p.revents & POLLOUT) == 0) return false;
    }
    return true;
}

} // namespace

void tmux_wait_clients_drained(const std::vector<tmux_client> &clients, int room_ms,
                               int deadline_ms, int stop_fd) {
    // The clients' terminals, opened only to look at their room.
    std::vector<int> fds;
    for (const tmux_client &c : clients) {
        if (!of_pane_on_terminal(c) || c.tty.compare(0, 5, "/dev/") != 0) continue;
        const int fd = ::open(c.tty.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0) fds.push_back(fd);
    }
    const long long end_ns = services::monotonic_ns() + deadline_ms * 1'000'000LL;
    int had_room_ms = 0;
    for (;;) {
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
}

void tmux_deletion_keep(std::string bytes) {
    kept_deletion = std::move(bytes);
}

void tmux_delete_hidden_image(int stop_fd) {
    std::vector<tmux_client> clients;
    if (kept_deletion.empty() || !read_tmux_clients(clients)) return;
    tmux_wait_clients_drained(clients, deletion_room_ms, deletion_deadline_ms, stop_fd);
    write_to_pane_clients(clients, kept_deletion);
}

} // namespace graphics

#include "graphics/tmux/image_deletion.h"

#include <algorithm>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "graphics/tmux/clients.h"
#include "services/monotonic_clock.h"

namespace graphics {

namespace {

constexpr int drained_look_every_ms = 20;

// At the first look that finds room at every terminal (tmux refills a room
// at once while it holds anything): on kitty, a deletion some 25 ms after the
// pane went out of sight (after tmux's redraw) left the picture, one after 5 ms did not.
constexpr int deletion_room_ms = 0;
// 1,000 bytes a second take some 30 s for what tmux and the pseudo-terminal hold.
constexpr int deletion_deadline_ms = 30000;

} // namespace

void tmux_wait_clients_drained(const std::vector<tmux_client> &clients, int room_ms,
                               int deadline_ms, int stop_fd) {
    std::vector<pollfd> terminals;
    for (const tmux_client &c : clients) {
        if (!of_pane_on_terminal(c) || c.tty.compare(0, 5, "/dev/") != 0) continue;
        const int fd = ::open(c.tty.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0) terminals.push_back({fd, POLLOUT, 0});
    }
    constexpr long long ms_ns = 1'000'000;
    const long long end_ns = services::monotonic_ns() + deadline_ms * ms_ns;
    long long room_since = -1; // monotonic ns: every terminal has had room since
    for (;;) {
        const long long now = services::monotonic_ns();
        const bool room = ::poll(terminals.data(), terminals.size(), 0) >= 0 &&
                          std::all_of(terminals.begin(), terminals.end(),
                                      [](const pollfd &p) { return (p.revents & POLLOUT) != 0; });
        if (!room)
            room_since = -1;
        else if (room_since < 0)
            room_since = now;
        if ((room_since >= 0 && now - room_since >= room_ms * ms_ns) || now >= end_ns) break;
        // A stop_fd of -1 is no descriptor to poll(): a plain pause.
        pollfd stop{stop_fd, POLLIN, 0};
        if (::poll(&stop, 1, drained_look_every_ms) > 0) break;
    }
    for (const pollfd &p : terminals)
        ::close(p.fd);
}

void tmux_delete_hidden_image(const std::vector<tmux_client> &clients, std::string_view deletion,
                              int stop_fd) {
    if (deletion.empty()) return;
    tmux_wait_clients_drained(clients, deletion_room_ms, deletion_deadline_ms, stop_fd);
    write_to_pane_clients(clients, deletion);
}

} // namespace graphics

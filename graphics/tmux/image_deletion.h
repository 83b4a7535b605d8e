// The deletion of a kitty image that tmux no longer shows, and the wait it
// needs. Out of sight, tmux hands nothing on from the pane and the image
// stays on the terminal around tmux: the deletion is written to the clients'
// terminals directly (tmux/clients.h). tmux may still be passing the image
// on from a buffer it keeps while a terminal has no room (a slow link, a
// terminal busy drawing; a redraw of the client is put off until it is
// empty), and a string written beside tmux would land inside the image
// string. The buffer cannot be seen, but tmux writes to a terminal whenever
// it has room: once every client's terminal has had room for a while, tmux
// holds nothing for them, its put-off redraw included.
#pragma once

#include <string_view>
#include <vector>

#include "graphics/tmux/pane_view.h"

namespace graphics {

// Waits until each terminal of the pane's clients in the snapshot
// `clients` has had room for room_ms (0: room at one look), or deadline_ms
// has passed (a terminal that stopped reading never has room), or `stop_fd`
// (when >= 0) has become readable (background_thread::stop_fd). Any thread.
void tmux_wait_clients_drained(const std::vector<tmux_client> &clients, int room_ms,
                               int deadline_ms, int stop_fd = -1);

// The pane went out of sight (in the snapshot `clients`): writes `deletion`
// (nothing when empty) to the pane's clients once tmux has handed them all
// it had, at the deadline, or at once when `stop_fd` becomes readable (the
// screen closes). The watch's thread.
void tmux_delete_hidden_image(const std::vector<tmux_client> &clients, std::string_view deletion,
                              int stop_fd);

} // namespace graphics

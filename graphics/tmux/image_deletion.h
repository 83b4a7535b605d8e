// The deletion of a kitty image that tmux no longer shows (tmux hands nothing
// on from a hidden pane), written to the clients' terminals directly, and the
// wait it needs: tmux may still be passing the image on from what it holds
// while a terminal has no room (a slow link; its redraw put off meanwhile),
// and a string beside it would land inside the image's. tmux writes whenever
// a terminal has room: once each has had room a while, tmux holds nothing.
#pragma once

#include <string_view>
#include <vector>

#include "graphics/tmux/pane_view.h"

namespace graphics {

// Waits until each terminal of the pane's clients has had room for room_ms
// (0: at one look), or deadline_ms has passed (a terminal that stopped
// reading never has room), or `stop_fd` (when >= 0) is readable. Any thread.
void tmux_wait_clients_drained(const std::vector<tmux_client> &clients, int room_ms,
                               int deadline_ms, int stop_fd = -1);

// The pane went out of sight: writes `deletion` ("": nothing) to the pane's
// clients once tmux has handed them all it had, or at the deadline, or at
// once when `stop_fd` is readable (the screen closes). The watch's thread.
void tmux_delete_hidden_image(const std::vector<tmux_client> &clients, std::string_view deletion,
                              int stop_fd);

} // namespace graphics

// Waiting until tmux has handed the pane's clients all it had for them.
// tmux keeps what it writes to a client's terminal in a buffer of its own
// while the terminal has no room (behind a slow link, or a terminal busy
// drawing), and it puts off a redraw of the client (after a resize, a
// switch) until that buffer is empty. Its buffer cannot be seen, but its
// effect can: tmux writes to a terminal whenever the terminal has room, so
// while tmux holds anything for it the terminal has none (or only for the
// moment before tmux fills it). Once every client's terminal has had room
// for a while, tmux holds nothing for them, its put-off redraw included: a
// string written after that, beside tmux (a deletion) or through it (an
// image), comes after all of it.
#pragma once

#include <string>

namespace graphics {

// How often the clients' terminals are looked at.
constexpr int drained_look_every_ms = 20;

// Waits until each terminal of the pane's clients has had room for room_ms
// (looked at every drained_look_every_ms; 0: room at one look), or
// deadline_ms has passed (a terminal that stopped reading never has room),
// or `stop_fd` (when >= 0) has become readable (a thread asked to stop:
// background_thread::stop_fd). Returns the clients as tmux listed them
// (lines of tmux_client_format, tmux/clients.h), for writing to them; ""
// when tmux did not answer (then it does not wait). Any thread.
std::string tmux_wait_clients_drained(int room_ms, int deadline_ms, int stop_fd = -1);

} // namespace graphics

// The deletion of a kitty image that tmux no longer shows: when the pane
// goes out of sight, tmux hands nothing on from it any more, and the image
// stays on the terminal around tmux over whatever tmux draws there; the
// deletion is written to the clients' terminals directly (tmux/clients.h).
// tmux itself may still be passing on the image then (behind a slow link
// its output waits in tmux's own buffer), and a string written beside tmux
// would land inside the image string, whose rest the terminal then shows
// as text: the deletion waits until tmux has handed the clients all it had
// (tmux/clients_drained.h), within a deadline.
#pragma once

#include <string>

namespace graphics {

// The most the deletion waits for a terminal that never has room (one that
// stopped reading): then it goes out as it is.
constexpr int deletion_deadline_ms = 10000;

// The bytes that delete the image, as the terminal around tmux takes them;
// empty for none (kitty's placeholders are tmux's cells, a sixel image goes
// with tmux's redraw). The pane's way out keeps them when the screen opens
// (main thread, before the watch starts).
void tmux_deletion_keep(std::string bytes);

// The pane went out of sight: writes the kept deletion to the clients of
// the pane once tmux has handed them all it had, at the deadline, or at
// once when `stop_fd` becomes readable (the watch asked to stop: the
// screen closes). The watch's thread.
void tmux_delete_hidden_image(int stop_fd);

} // namespace graphics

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

// The deletion goes at the first look that finds room at every client's
// terminal: tmux refills a terminal's room at once while it holds anything
// for it. No more: on kitty, a deletion that came some 25 ms after the pane
// went out of sight (after tmux's redraw of the other window) left the
// picture there, where one after 5 ms did not.
constexpr int deletion_room_ms = 0;
// The most the deletion waits (1,000 bytes a second take some 30 s for
// what tmux and the pseudo-terminal hold): then it goes out as it is. The
// watch's stop ends the wait at once.
constexpr int deletion_deadline_ms = 30000;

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

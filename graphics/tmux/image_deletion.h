// The deletion of a kitty image that tmux no longer shows: when the pane
// goes out of sight, tmux hands nothing on from it any more, and the image
// stays on the terminal around tmux over whatever tmux draws there; the
// deletion is written to the clients' terminals directly (tmux/clients.h).
// tmux itself may still be passing on the image then: behind a slow link
// its output to a client waits in tmux's own buffer, and a string written
// beside tmux would land inside the image string, whose rest the terminal
// then shows as text. The deletion waits until tmux's output to the pane's
// clients has stopped (#{client_written} the same for a while: tmux writes
// whenever the terminal takes more, so while it holds anything the count
// moves), within a deadline, and only then goes out.
#pragma once

#include <string>

namespace graphics {

// How often tmux's count of the bytes written to the clients is read, and
// how long it has to stay the same.
constexpr int deletion_look_every_ms = 50;
constexpr int deletion_quiet_ms = 150;
// The most the deletion waits for a link that never goes quiet (a client
// that stopped reading, a busy window beside): then it goes out as it is.
constexpr int deletion_deadline_ms = 3000;

// The bytes that delete the image, as the terminal around tmux takes them;
// empty for none (kitty's placeholders are tmux's cells, a sixel image goes
// with tmux's redraw). The pane's way out keeps them when the screen opens
// (main thread, before the watch starts).
void tmux_deletion_keep(std::string bytes);

// The pane went out of sight: writes the kept deletion to the clients of
// the pane once tmux's output to them has stopped (or at the deadline).
// The watch's thread.
void tmux_delete_hidden_image();

// tmux's count of the bytes it wrote to the pane's clients, summed; -1 when
// tmux did not answer.
long long tmux_written_to_clients();

} // namespace graphics

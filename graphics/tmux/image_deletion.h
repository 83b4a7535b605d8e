// The deletion of a kitty image that tmux no longer shows: when the pane
// goes out of sight, tmux hands nothing on from it any more, and the image
// stays on the terminal around tmux over whatever tmux draws there; the
// deletion is written to the clients' terminals directly (tmux/clients.h).
// tmux itself may still be passing on the image then: behind a slow link
// its output to a client waits in tmux's own buffer, and a string written
// beside tmux would land inside the image string, whose rest the terminal
// then shows as text. tmux's buffer cannot be seen, but its effect can:
// tmux writes to a client's terminal whenever the terminal has room, so
// while tmux holds anything for it the terminal has none (or only for the
// moment before tmux fills it). The deletion waits until every client's
// terminal has had room for a while, so that it goes after all tmux had,
// within a deadline.
#pragma once

#include <string>

namespace graphics {

// How often the clients' terminals are looked at, and how long each of them
// has to have room.
constexpr int deletion_look_every_ms = 20;
constexpr int deletion_room_ms = 60;
// The most the deletion waits for a terminal that never has room (one that
// stopped reading): then it goes out as it is.
constexpr int deletion_deadline_ms = 10000;

// The bytes that delete the image, as the terminal around tmux takes them;
// empty for none (kitty's placeholders are tmux's cells, a sixel image goes
// with tmux's redraw). The pane's way out keeps them when the screen opens
// (main thread, before the watch starts).
void tmux_deletion_keep(std::string bytes);

// The pane went out of sight: writes the kept deletion to the clients of
// the pane once tmux has handed them all it had (or at the deadline).
// The watch's thread.
void tmux_delete_hidden_image();

} // namespace graphics

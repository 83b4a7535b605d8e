// The terminals of tmux's clients, written to directly, around tmux: the
// only way to reach the terminal when tmux passes nothing on from the pane
// (it hands on passthrough only from a pane that is shown, and nothing once
// the pane is gone). Only for short strings that a terminal which does not
// know them ignores (the deletion of a kitty image). A client whose
// terminal is itself tmux or GNU screen gets nothing: it would take the
// string as its title.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/tmux/pane_view.h"

namespace graphics {

// The guardian's own list of the pane's clients, "termname tty" a line (an
// empty line for a client of another window or in control mode): it runs
// and reads it after a fork, where the snapshot's parser (tmux/pane_view.h),
// which allocates, may not run. "" when `pane` is no pane id.
std::string tmux_pane_clients_format(std::string_view pane);

// How long a client's terminal may take to accept the bytes before it is
// given up: a client that does not read (a stuck ssh, a stopped terminal)
// holds nobody up.
constexpr int client_write_deadline_ms = 250;

// Writes `bytes` to the terminal `tty`, opened without blocking; what it
// has not taken within client_write_deadline_ms is given up.
// Async-signal-safe.
void write_to_tty(const char *tty, std::string_view bytes);

// Writes `bytes` to the terminal of each client of the snapshot that is one
// of the pane's (of_pane_on_terminal) and takes images (takes_images).
void write_to_pane_clients(const std::vector<tmux_client> &clients, std::string_view bytes);

// The same for the lines of tmux_pane_clients_format in [list, list + size).
// Async-signal-safe.
void write_to_image_clients(const char *list, std::size_t size, std::string_view bytes);

// The lines of `list` (tmux_pane_clients_format) with each terminal's
// change time added ("xterm-kitty /dev/pts/3 1797283161 76937218"), taken
// now: the record write_to_recorded_clients checks later.
std::string record_clients(std::string_view list);

// Writes `bytes` as write_to_image_clients does, to the terminals of lines
// of record_clients, but only to a terminal whose change time is still the
// recorded one: a terminal closed since then may have been given to another
// program under the same name (a pseudo-terminal is made anew with a new
// change time). Async-signal-safe.
void write_to_recorded_clients(const char *list, std::size_t size, std::string_view bytes);

} // namespace graphics

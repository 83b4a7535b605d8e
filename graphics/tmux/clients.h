// The terminals of tmux's clients, written to directly, around tmux: the
// only way to reach the terminal when tmux passes nothing on from the pane
// (it hands on passthrough only from a pane that is shown, and nothing once
// the pane is gone). Only for short strings that a terminal which does not
// know them ignores (the deletion of a kitty image).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace graphics {

// The `tmux list-clients -F` format whose lines write_to_image_clients reads:
// an empty line for a client in control mode (a terminal's tmux
// integration), which has no terminal of its own to write to.
constexpr char tmux_client_format[] = "#{?client_control_mode,,#{client_termname} #{client_tty}}";

// True for the terminal name of a multiplexer (tmux in tmux, tmux in GNU
// screen): it takes an APC string, an image's among them, as a title, so
// its client gets none. Async-signal-safe.
bool multiplexer_termname(std::string_view name);

// The clients of a pane are those of every session that holds the pane's
// window: the sessions of a group share their windows, and tmux names only
// one of them for the pane (the one used last), whatever the others show.
// These formats go to `tmux list-clients -F` (every client of the server)
// with the pane's id ("%3") in them; they are "" when `pane` is not a pane
// id ("%" and digits: nothing else is put into a format).
//
// Not empty exactly for a client whose session holds the pane's window (the
// window shown, or one keystroke away).
std::string tmux_pane_client_condition(std::string_view pane);
// For a client whose window on the screen holds the pane, `facts` (a format
// of the pane: #{pane_active}, #{pane_width}...); empty for the others.
std::string tmux_shown_pane_format(std::string_view pane, std::string_view facts);
// The lines of tmux_client_format for the clients of the pane; the other
// clients give empty lines.
std::string tmux_pane_clients_format(std::string_view pane);

// How long a client's terminal may take to accept the bytes before it is
// given up: a client that does not read (a stuck ssh, a stopped terminal)
// holds nobody up.
constexpr int client_write_deadline_ms = 250;

// Writes `bytes` to the terminal `tty`, opened without blocking; what it
// has not taken within client_write_deadline_ms is given up.
// Async-signal-safe.
void write_to_tty(const char *tty, std::string_view bytes);

// Writes `bytes` to the terminal of each client listed in [list, list +
// size), lines of tmux_client_format, but never to a client whose terminal
// is itself tmux or GNU screen: it would take the string as its title.
// The terminal is opened without blocking. Async-signal-safe.
void write_to_image_clients(const char *list, std::size_t size, std::string_view bytes);

// The lines of `list` (tmux_client_format) with each terminal's change time
// added ("xterm-kitty /dev/pts/3 1797283161 76937218"), taken now: the
// record write_to_recorded_clients checks later.
std::string record_clients(std::string_view list);

// Writes `bytes` as write_to_image_clients does, to the terminals of lines
// of record_clients, but only to a terminal whose change time is still the
// recorded one: a terminal closed since then may have been given to another
// program under the same name (a pseudo-terminal is made anew with a new
// change time). Async-signal-safe.
void write_to_recorded_clients(const char *list, std::size_t size, std::string_view bytes);

// The same for the clients of the pane (tmux_pane_client_condition), asked
// of tmux now.
void write_to_tmux_clients(std::string_view bytes);

// A client on a terminal (not a control-mode one: the tmux watch's own
// among them) is attached to a session that holds the pane's window (any
// of its group): there is a terminal around tmux.
bool tmux_client_attached();

} // namespace graphics

// The terminals of tmux's clients, written to directly, around tmux: the
// only way to reach the terminal when tmux passes nothing on from the pane
// (it hands on passthrough only from a pane that is shown, and nothing once
// the pane is gone). Only for short strings that a terminal which does not
// know them ignores (the deletion of a kitty image), and never to a client
// whose terminal is itself tmux or GNU screen: it would take the string for
// its title.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "graphics/tmux/pane_view.h"

namespace graphics {

// The guardian's own list of the pane's clients, "termname tty termtype" a
// line (an empty line for a client of another window or in control mode),
// read after a fork, where the snapshot's parser (tmux/pane_view.h), which
// allocates, may not run. "" when `pane` is no pane id.
std::string tmux_pane_clients_format(std::string_view pane);

// The lines of such a list with each terminal's change time (ns) added,
// taken now: a terminal closed since may have been given to another program
// under the same name (a pseudo-terminal is made anew, with a new one).
std::string record_clients(std::string_view list);

// The clients the guardian goes by after the program's death: those of
// `now` (tmux_pane_clients_format's lines), or when it lists none (the
// window gone with the pane) those of `at_start` (record_clients') whose
// terminal is still the one recorded; each judged as takes_images judges.
// Whether one of them is a multiplexer: its terminal's name or version
// reply names one, or it came since the start and has not named its
// terminal. Async-signal-safe.
bool lists_multiplexer(std::string_view now, std::string_view at_start);
// Writes `bytes` to the terminal of each of them that is no multiplexer.
// Async-signal-safe.
void write_to_listed_clients(std::string_view now, std::string_view at_start,
                             std::string_view bytes);

// Writes `bytes` to the terminal `tty`, opened without blocking, giving up
// what it has not taken within 250 ms: a client that does not read (a stuck
// ssh, a stopped terminal) holds nobody up. Async-signal-safe.
void write_to_tty(const char *tty, std::string_view bytes);

// Writes `bytes` to the terminal of each client of the snapshot that is one
// of the pane's (of_pane_on_terminal) and takes images (takes_images).
void write_to_pane_clients(const std::vector<tmux_client> &clients, std::string_view bytes);

} // namespace graphics

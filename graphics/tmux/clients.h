// The terminals of tmux's clients, written to directly when tmux passes
// nothing on from the pane (it hands on passthrough only from a shown pane,
// nothing once the pane is gone). Only short strings that a terminal ignores
// if unknown (a kitty deletion), never to a multiplexer: it takes them for its title.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "graphics/tmux/pane_view.h"

namespace graphics {

// The guardian's own list of the pane's clients, "termname tty termtype" a
// line (empty for another window's client or in control mode), parsed after
// a fork where the snapshot's allocating parser may not run. "": no pane id.
std::string tmux_pane_clients_format(std::string_view pane);

// Such a list with each terminal's change time (ns) added: a terminal
// closed since may have been given to another program under the same name
// (a new pseudo-terminal has a new change time).
std::string record_clients(std::string_view list);

// The clients the guardian goes by after a death: those of `now`, or when
// it lists none (the window gone with the pane) those of `at_start`
// (record_clients') whose terminal is still the one recorded. A multiplexer
// is named by its terminal's name or version reply, or came since the start
// and names no terminal (GNU screen answers none). Async-signal-safe.
bool lists_multiplexer(std::string_view now, std::string_view at_start);
// Writes `bytes` to the terminal of each of them that is no multiplexer.
void write_to_listed_clients(std::string_view now, std::string_view at_start,
                             std::string_view bytes);

// Writes `bytes` to the terminal `tty`, opened without blocking, giving up
// what it has not taken within 250 ms: a client that does not read (a stuck
// ssh, a stopped terminal) holds nobody up. Async-signal-safe.
void write_to_tty(const char *tty, std::string_view bytes);

// Writes `bytes` to each client of the snapshot that is one of the pane's
// (of_pane_on_terminal) and takes images (takes_images).
void write_to_pane_clients(const std::vector<tmux_client> &clients, std::string_view bytes);

} // namespace graphics

// Whether a multiplexer (tmux, GNU screen) sits between this program and
// the terminal: the one rule for a terminal's name, and the one decision,
// made from named facts (detect/multiplexer.cpp). TMUX and TMUX_PANE count
// only as far as tmux's word on its pane (tmux/pane.h) lets them; TERM,
// STY and the terminal's XTVERSION reply tell the rest.
#pragma once

#include <string_view>

namespace graphics {

// A terminal name (TERM, a tmux client's #{client_termname}) or an
// XTVERSION text ("tmux 3.3a") that names a multiplexer: one that passes
// no passthrough string on, and takes an APC string for its pane's title.
// Async-signal-safe: it only compares bytes.
bool names_multiplexer(std::string_view name);

// tmux's word on the pane that TMUX and TMUX_PANE name: they are inherited
// by anything started from a pane (a new kitty or xterm window), so only
// tmux's word that the pane's tty is our standard output proves it.
enum class tmux_pane_check {
    none,    // TMUX or TMUX_PANE not set
    ours,    // the pane is this terminal
    foreign, // tmux runs, and the pane is another terminal
    unknown, // tmux could not be asked (not on PATH, hung), its server may run
    gone,    // TMUX names a server that is not there: no tmux is between
};

// The facts the decision is made from.
struct multiplexer_signs {
    tmux_pane_check pane = tmux_pane_check::none; // TMUX_PANE and tmux's word on it
    bool tmux_variable = false;                   // TMUX is set (TMUX_PANE may not be)
    bool term_multiplexer = false;                // TERM names tmux or screen (also over ssh from
                                                  // a pane, where TMUX did not travel)
    bool screen_variable = false;                 // STY is set: GNU screen's, or inherited from it
    bool version_tmux = false;  // the terminal's XTVERSION named a multiplexer (in this run)
    bool version_other = false; // its latest XTVERSION named another terminal
};

// The signs of the environment (TERM `term`, TMUX, STY) with tmux's word
// `pane` on its pane; the XTVERSION signs are the caller's to add.
multiplexer_signs environment_signs(const char *term, tmux_pane_check pane);

struct multiplexer_verdict {
    // The program runs in the tmux pane of TMUX_PANE: tmux is asked, and
    // images go through its passthrough.
    bool tmux_pane = false;
    // A multiplexer that passes nothing on is known to be between: TERM,
    // an untested TMUX or XTVERSION says so.
    bool known = false;
    // One may be: known, or the variables were inherited from one (a
    // foreign pane's TMUX, STY) and the terminal has not named itself as
    // another. Only a terminal that names itself (XTVERSION, which the
    // multiplexers here do not answer) is then sent an APC string.
    bool possible = false;
};
multiplexer_verdict judge_multiplexer(const multiplexer_signs &signs);

} // namespace graphics

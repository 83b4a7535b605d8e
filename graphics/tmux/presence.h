// Whether a multiplexer (tmux, GNU screen) sits between this program and
// the terminal: the one decision, made from named facts. TMUX and
// TMUX_PANE are trusted only where tmux says that the pane's tty is this
// program's terminal; TERM, STY and the terminal's XTVERSION reply tell
// the rest.
#pragma once

namespace graphics {

// Whether TMUX and TMUX_PANE name the pane this program's terminal is: they
// are inherited by anything started from a pane (a new kitty or xterm
// window), so only tmux's word that the pane's tty (#{pane_tty}) is our
// standard output proves it. Asked once per run.
enum class tmux_pane_check {
    none,    // TMUX or TMUX_PANE not set
    ours,    // the pane is this terminal
    foreign, // tmux runs, and the pane is another terminal
    unknown, // tmux could not be asked (not on PATH, hung), its server may run
    gone,    // TMUX names a server that is not there: no tmux is between
};
tmux_pane_check check_tmux_pane();

// True when the tmux server of the TMUX value `tmux` (its socket's path is
// the first comma-separated field) is not there: the socket is missing or
// refuses connections. A server that runs, however slow, and a socket that
// cannot be tried (a path too long) do not count. One connect() that does
// not wait.
bool tmux_server_gone(const char *tmux);

// The facts the decision is made from.
struct multiplexer_signs {
    tmux_pane_check pane = tmux_pane_check::none; // TMUX_PANE and tmux's word on it
    bool tmux_variable = false;                   // TMUX is set (TMUX_PANE may not be)
    bool term_multiplexer = false;                // TERM names tmux or screen (also over ssh from
                                                  // a pane, where TMUX did not travel)
    bool screen_variable = false;                 // STY is set: GNU screen's, or inherited from it
    bool version_tmux = false;  // the terminal's XTVERSION named tmux (in this run)
    bool version_other = false; // its latest XTVERSION named another terminal
};

// The signs of the environment (pane, variables, TERM); the XTVERSION
// signs are the caller's to add.
multiplexer_signs environment_signs(const char *term);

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

// True when the program runs in the tmux pane that TMUX_PANE names (the
// verdict's tmux_pane).
bool inside_tmux();

} // namespace graphics

// The allow-passthrough option of the tmux pane the program runs in: off by
// default, it is turned on for this pane only while the graphics screen
// needs it, and put back exactly as it was found on every ending. A small
// guardian process, started before the option is changed, holds the way
// back: it waits on a pipe from the program and, when told or when the pipe
// closes because the program died in any way (even by SIGKILL), runs the
// tmux command that restores the option. While the program is stopped
// (Ctrl+Z) the guardian puts the option back too, and on again when it
// continues (a stop by SIGSTOP cannot be seen). The guardian runs also when
// the option was on already: a program that dies leaves its kitty image
// deleted by it.
#pragma once

#include <string>
#include <string_view>

#include "graphics/tmux/command.h"

namespace graphics {

// The option as this program found it.
struct tmux_passthrough_state {
    bool inside = false;   // the program runs in the pane of $TMUX_PANE (inside_tmux())
    bool readable = false; // tmux knows the option (3.3 and later)
    std::string own;       // the pane's own value, "" when it inherits
    std::string effective; // the value in force: "on", "off" or "all"
    bool changed = false;  // turned on here, the guardian holds the way back
};

// The option of the pane of $TMUX_PANE as it is now, read and not changed
// (`inside` false outside that pane; `readable` false for a tmux before 3.3).
tmux_passthrough_state tmux_passthrough_read();

// The pane of $TMUX_PANE gets allow-passthrough on unless it already has it.
// Should the program die without putting it back, the guardian first writes
// `on_death` to the pane's terminal (while passthrough is still on: e.g. the
// wrapped deletion of an image), then restores the option.
// True when passthrough is allowed now (also for a tmux older than 3.3,
// which has no such option); false outside tmux or when it could not be
// turned on.
bool tmux_passthrough_enable(std::string_view on_death = {});

// The outer terminal shows kitty images: should the program die, its
// guardian also deletes them on the session's clients' terminals directly
// (also when the pane is gone with the program, e.g. by kill-pane).
void tmux_passthrough_kitty_shown();

// A client on a terminal (not a control-mode one) is attached to a session
// that holds the pane's window (any of its group): there is a terminal
// around tmux.
bool tmux_client_attached();

// Puts the option back if this program changed it, and returns once tmux
// has done so. Does nothing otherwise.
void tmux_passthrough_restore();

// Returns once tmux has handled everything written to the pane so far (it
// answers a DA1 query in order), or after a second. Keys typed meanwhile
// stay typed-ahead keys.
void tmux_wait_for_output();

// What tmux_passthrough_enable found (for diagnostics).
const tmux_passthrough_state &tmux_passthrough_found();

} // namespace graphics

// The allow-passthrough option of the tmux pane the program runs in: off by
// default, it is on for this pane only while the graphics screen needs it,
// and put back as found on every ending by its guardian (tmux/guardian.h),
// which also runs when the option was on already: it deletes a dead
// program's kitty image.
#pragma once

#include <string>
#include <string_view>

#include "graphics/tmux/guardian.h"

namespace graphics {

// The option as this program found it.
struct tmux_passthrough_state {
    bool inside = false;   // the program runs in the pane of $TMUX_PANE (inside_tmux())
    bool readable = false; // tmux knows the option (3.3 and later)
    std::string own;       // the pane's own value, "" when it inherits
    std::string effective; // the value in force: "on", "off" or "all"
    bool changed = false;  // turned on here, the guardian holds the way back
};

// The option as found by the last enabling, and that enabling's guardian.
// Main thread only.
struct passthrough_keeping {
    tmux_passthrough_state found;
    guardian_link guardian;
};

passthrough_keeping &passthrough_keeping_part(); // (tmux_state.cpp)

// The option of the pane of $TMUX_PANE as it is now, read, not changed.
tmux_passthrough_state tmux_passthrough_read();

// The pane of $TMUX_PANE gets allow-passthrough on unless it has it. Should
// the program die without putting it back, the guardian first writes
// `on_death` to the pane's terminal (the wrapped deletion of an image).
// True when passthrough is allowed now (also for a tmux before 3.3, which
// has no such option); false outside tmux or when it could not be on.
bool tmux_passthrough_enable(std::string_view on_death = {});

// The outer terminal shows kitty images: should the program die, its
// guardian also deletes them on the pane's clients' terminals.
void tmux_passthrough_kitty_shown();

// Puts the option back if this program changed it, and returns once tmux
// has (or after one tmux command's time: the guardian goes on trying). With
// `after_output`, wrapped bytes were written to the pane, which tmux hands
// on only while passthrough is on: it first waits until tmux has handled
// them, or a second.
void tmux_passthrough_restore(bool after_output = false);

// What tmux_passthrough_enable found (for diagnostics).
const tmux_passthrough_state &tmux_passthrough_found();

} // namespace graphics

// The allow-passthrough option of the program's tmux pane: on only while
// the graphics screen needs it, put back as found on every ending by its
// guardian (tmux/guardian.h), which runs also when the option was on
// already: it deletes a dead program's kitty image.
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

// Kept between an enabling and its restoring. Main thread only.
struct passthrough_keeping {
    tmux_passthrough_state found; // by the last enabling
    guardian_link guardian;       // that enabling's
};

passthrough_keeping &passthrough_keeping_part(); // (tmux_state.cpp)

// The option of the pane of $TMUX_PANE as it is now, read, not changed.
tmux_passthrough_state tmux_passthrough_read();

// Turns the option on unless it is; should the program die, the guardian
// writes `on_death` to the pane (the wrapped deletion of an image). True
// when passthrough is allowed now (also before tmux 3.3, which has no such
// option); false outside tmux or when it could not be on.
bool tmux_passthrough_enable(std::string_view on_death = {});

// The outer terminal shows kitty images (guardian_kitty_shown).
void tmux_passthrough_kitty_shown();

// Puts the option back if this program changed it (guardian_end). With
// `after_output`, wrapped bytes went to the pane, which tmux hands on only
// while passthrough is on: it first waits until tmux has handled them, or a
// second.
void tmux_passthrough_restore(bool after_output = false);

// What tmux_passthrough_enable found (for diagnostics).
const tmux_passthrough_state &tmux_passthrough_found();

} // namespace graphics

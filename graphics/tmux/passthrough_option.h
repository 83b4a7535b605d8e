// The allow-passthrough option of the tmux pane the program runs in: off by
// default, it is on for this pane only while the graphics screen needs it,
// and put back exactly as found on every ending by its guardian
// (tmux/guardian.h), started before the change. The guardian runs also when
// the option was on already: it deletes a dead program's kitty image.
#pragma once

#include <string_view>

#include "graphics/tmux/passthrough_option_state.h"

namespace graphics {

// The option of the pane of $TMUX_PANE as it is now, read, not changed.
tmux_passthrough_state tmux_passthrough_read();

// The pane of $TMUX_PANE gets allow-passthrough on unless it already has it.
// Should the program die without putting it back, the guardian first writes
// `on_death` to the pane's terminal (e.g. the wrapped deletion of an image).
// True when passthrough is allowed now (also for a tmux before 3.3, which
// has no such option); false outside tmux or when it could not be on.
bool tmux_passthrough_enable(std::string_view on_death = {});

// The outer terminal shows kitty images: should the program die, its
// guardian also deletes them on the pane's clients' terminals directly.
void tmux_passthrough_kitty_shown();

// Puts the option back if this program changed it, and returns once tmux
// has done so (or after one tmux command's time: the guardian goes on
// trying). With `after_output`, wrapped bytes were written to the pane,
// which tmux hands on only while passthrough is on: it first waits until
// tmux has handled them, or a second.
void tmux_passthrough_restore(bool after_output = false);

// What tmux_passthrough_enable found (for diagnostics).
const tmux_passthrough_state &tmux_passthrough_found();

} // namespace graphics

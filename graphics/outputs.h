// The kinds of way out in one table, as the driver rows are in drivers.h: a
// kind the detection decides (output_kind) gives the row the open screen
// uses. A new kind is a row of functions in a file of its own (the tmux
// pane's is tmux/pane_output.cpp), its value in output_kind, its line in
// outputs.cpp, and the detection's choice of it (detect/choice.cpp).
#pragma once

#include "graphics/screen_output.h"

namespace graphics {

// What the kinds of way out need once at program start (graphics_start):
// tmux looked for on PATH, the one asked and told to the end.
void start_outputs();

// The row of the way out of kind `kind`.
const screen_output &find_output(output_kind kind);

} // namespace graphics

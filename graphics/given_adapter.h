// Test and benchmark support: an adapter given to initgraph in place of the
// one detection finds, so that a screen opens without asking the terminal.
#pragma once

#include <cstdint>
#include <optional>

#include "graphics/detect/detect.h"

namespace graphics {

// The next initgraphs open `a`; std::nullopt goes back to detection.
void use_adapter(std::optional<adapter> a);

// The adapter given, if any (initgraph asks).
const std::optional<adapter> &given_adapter();

// The in-process adapter of width x height pixels, which writes nothing to
// the terminal (driver_offscreen).
adapter offscreen_adapter(int width, int height);

// The built-in terminal driver `driver` (driver_kitty, driver_sixel,
// driver_braille or driver_ascii) on a screen of width x height pixels,
// writing its bytes to standard output as usual; the sixel image is placed
// on text rows of cell_height pixels. With `through_tmux` the images go
// wrapped for tmux's passthrough, as inside a tmux pane (the pane's option
// is not touched); with `kitty_placeholders` too, a kitty image is placed
// with Unicode placeholders over cells half as wide as they are tall.
adapter terminal_adapter(int16_t driver, int width, int height, int cell_height,
                         bool through_tmux = false, bool kitty_placeholders = false);

} // namespace graphics

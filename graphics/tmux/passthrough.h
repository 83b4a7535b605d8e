// tmux's passthrough: bytes for the terminal around tmux, wrapped in a DCS
// string that tmux hands on when the pane's allow-passthrough is on.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace graphics {

// The most bytes of one wrapped string: tmux 3.3 drops a DCS whose buffer
// ("tmux;" and the unwrapped bytes) grows past 1 MiB.
constexpr std::size_t tmux_passthrough_max = 1000000;

// ESC P tmux ; <bytes with every ESC doubled> ESC \ .
std::string tmux_wrap(std::string_view bytes);

// Each escape string of `strings` (ending with ST, as a kitty image's
// chunks) wrapped on its own, so that none grows with the image; bytes after
// the last ST as one more.
std::string tmux_wrap_each(std::string_view strings);

} // namespace graphics

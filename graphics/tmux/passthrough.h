// tmux's passthrough: bytes meant for the terminal around tmux, wrapped in a
// DCS string that tmux hands on unchanged when the pane's allow-passthrough
// option is on (and drops otherwise).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace graphics {

// The most bytes one wrapped string may carry. tmux 3.3 drops a DCS whose
// buffer ("tmux;" and the unwrapped bytes) grows past 1 MiB; this keeps a
// margin.
constexpr std::size_t tmux_passthrough_max = 1000000;

// ESC P tmux ; <bytes with every ESC doubled> ESC \ .
std::string tmux_wrap(std::string_view bytes);

// Each escape string of `strings` (APC or DCS strings ending with ST, such
// as a kitty image's chunks) wrapped on its own, so that no wrapped string
// grows with the image; bytes after the last ST as one more.
std::string tmux_wrap_each(std::string_view strings);

} // namespace graphics

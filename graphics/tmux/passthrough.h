// tmux's passthrough: bytes meant for the terminal around tmux, wrapped in a
// DCS string that tmux hands on unchanged when the pane's allow-passthrough
// option is on (and drops otherwise).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace graphics {

// The most bytes one wrapped string may carry. tmux 3.3 collects a DCS in a
// buffer of at most 1 MiB (its "tmux;" prefix and the unwrapped bytes) and
// drops the whole string when it grows past that; this keeps a margin.
constexpr std::size_t tmux_passthrough_max = 1000000;

// ESC P tmux ; <bytes with every ESC doubled> ESC \ .
std::string tmux_wrap(std::string_view bytes);

// Each escape string of `strings` (a run of APC or DCS strings, each ending
// with ST, such as the chunks of a kitty image) wrapped on its own, so that
// no wrapped string grows with the image. Bytes after the last ST are
// wrapped as one more piece.
std::string tmux_wrap_each(std::string_view strings);

} // namespace graphics

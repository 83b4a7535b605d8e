// Sixel image of a frame in two colours: register 0 black, register 1 white.
#pragma once

#include <string>

#include "graphics/frame.h"

namespace graphics {

// The DCS string (ESC P ... ST) of frame rows y_first to y_last, full width,
// in bands of six rows with "-" between bands and none after the last, so
// that the terminal does not scroll. Every pixel is painted: each band is
// drawn black in register 0, then its white pixels over it in register 1,
// so that no terminal's background colour shows through (some paint pixels
// a sixel leaves unset in the current text background, not in register 0).
// Runs of more than three equal characters are written as "!n c".
std::string encode_sixel(const frame &f, int y_first, int y_last);

} // namespace graphics

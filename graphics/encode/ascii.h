// Plain text cells: one character cell per pixel, '#' for white, ' ' for
// black.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/frame.h"

namespace graphics {

// The bytes that update text rows row_first to row_last of a screen of
// width x height cells from `shown` (the pixels on the screen, updated) to
// the frame.
std::string encode_ascii(const frame &f, std::vector<uint8_t> &shown, int row_first, int row_last);

} // namespace graphics

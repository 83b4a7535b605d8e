// Kitty graphics protocol image of a frame: a one-bit greyscale PNG,
// base64 in chunks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "graphics/frame.h"

namespace graphics {

// The APC strings that transmit and show the whole frame as image `id` at
// the cursor (a=T, f=100, q=2, C=1). An image sent again with the same
// id replaces the earlier one. Chunks hold at most 4096 base64 characters,
// all but the last a multiple of 4. Throws std::bad_alloc when zlib has no
// memory.
// `placement` are the keys that say where the image goes: at the cursor,
// leaving it there (C=1), or e.g. a virtual placement over a block of cells
// for Unicode placeholders (U=1,c=COLS,r=ROWS).
std::string encode_kitty(const frame &f, uint32_t id, std::string_view placement = "C=1");

// The APC string that deletes image `id` and its placements.
std::string kitty_delete(uint32_t id);

// The APC strings that delete every image this run may have shown: the one
// placed at the cursor (kitty_image_id()) and the one under Unicode
// placeholders (kitty_placeholder_image_id()). For what cleans up
// after the program without knowing which it showed.
std::string kitty_delete_ours();

// Standard base64 with padding.
std::string base64_encode(const unsigned char *data, std::size_t size);

} // namespace graphics

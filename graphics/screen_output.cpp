#include "graphics/screen_output.h"

#include <limits>

#include "services/terminal_sequences.h"

namespace graphics {

namespace seq = services::seq;

namespace {

// The text row an image is placed at (the top left's is 0).
int placed_row(const image_piece &image) {
    return image.place == image_place::text_row ? image.row : 0;
}

void append_plain(std::string &out, const image_piece &image) {
    if (image.place == image_place::home) out += seq::cursor_home;
    if (image.place == image_place::text_row) out += seq::cursor_position(image.row + 1, 1);
    out += image.strings;
}

void append_through_tmux(std::string &out, const image_piece &image, outer_origin origin) {
    std::string inner;
    if (image.place != image_place::by_keys) {
        inner += seq::save_cursor;
        inner += seq::cursor_position(origin.row + placed_row(image) + 1, origin.col + 1);
    }
    inner += image.strings;
    if (image.place != image_place::by_keys) inner += seq::restore_cursor;
    out += image.chunked ? tmux_wrap_each(inner) : tmux_wrap(inner);
}

} // namespace

std::size_t image_room(const screen_output &out, std::size_t max) {
    if (!out.through_tmux) return std::numeric_limits<std::size_t>::max();
    // The wrapping's own bytes and the placement around the image.
    constexpr std::size_t around = 5 + 24;
    return max > around ? max - around : 0;
}

std::string output_bytes(const screen_output &out, const driver_bytes &shown, outer_origin origin) {
    std::string bytes;
    for (const image_piece &image : shown.images) {
        if (out.through_tmux)
            append_through_tmux(bytes, image, origin);
        else
            append_plain(bytes, image);
    }
    bytes += shown.text;
    return bytes;
}

} // namespace graphics

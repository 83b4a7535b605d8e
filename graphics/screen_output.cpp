// The terminal itself as a way out: images placed by a cursor move and sent
// as they are, the picture always shown, nothing to follow or give back.
#include "graphics/screen_output.h"

#include <limits>

#include "services/terminal_sequences.h"

namespace graphics {

namespace seq = services::seq;

namespace {

std::size_t unbounded_room() {
    return std::numeric_limits<std::size_t>::max();
}

std::string plain_bytes(const driver_bytes &shown, outer_origin) {
    std::string out;
    for (const image_piece &image : shown.images) {
        if (image.place == image_place::home) out += seq::cursor_home;
        if (image.place == image_place::text_row) out += seq::cursor_position(image.row + 1, 1);
        out += image.strings;
    }
    out += shown.text;
    return out;
}

output_view always_shown(const open_screen &) {
    return {};
}

void nothing() {}

void nothing_opened(const open_screen &) {}

void nothing_closed(bool) {}

const screen_output terminal_row = {
    output_kind::terminal, unbounded_room, plain_bytes,    always_shown, nothing,
    nothing_opened,        nothing,        nothing_closed,
};

} // namespace

const screen_output &terminal_output() {
    return terminal_row;
}

std::size_t image_room(const screen_output &out) {
    return out.image_room();
}

std::string output_bytes(const screen_output &out, const driver_bytes &shown, outer_origin origin) {
    return out.bytes(shown, origin);
}

} // namespace graphics

// The terminal itself as a way out: images placed by a cursor move and sent
// as they are, the picture always shown (as much of it as the window holds
// now), nothing to follow or give back.
#include "graphics/screen_output.h"

#include <limits>
#include <sys/ioctl.h>
#include <unistd.h>

#include "services/terminal_sequences.h"

namespace graphics {

namespace seq = services::seq;

namespace {

std::size_t unbounded_room(void *) {
    return std::numeric_limits<std::size_t>::max();
}

std::string plain_bytes(void *, const driver_bytes &shown, outer_origin) {
    std::string out;
    for (const image_piece &image : shown.images) {
        if (image.place == image_place::home) out += seq::cursor_home;
        if (image.place == image_place::text_row) out += seq::cursor_position(image.row + 1, 1);
        out += image.strings;
    }
    out += shown.text;
    return out;
}

// The picture is always seen. A window made smaller than the open screen
// since initgraph holds only its top left part: the rows and columns the
// window has now (less the rows an image keeps free), so that nothing is
// sent beyond its edges, where a terminal would scroll or clamp it. A
// window as large or larger holds the whole screen, which stays as it is.
output_view window_view(void *, const open_screen &screen) {
    output_view view;
    winsize ws{};
    if (screen.row == nullptr || ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 ||
        ws.ws_row == 0)
        return view;
    if (ws.ws_col >= screen.cols && ws.ws_row >= screen.rows) return view;
    view.bounded = true;
    view.room_cols = ws.ws_col;
    view.room_rows = ws.ws_row - screen.free_rows;
    return view;
}

void nothing(void *) {}

void nothing_opened(void *, const open_screen &, const driver_bytes &) {}

void nothing_closed(void *, bool) {}

const screen_output terminal_row = {
    output_kind::terminal, unbounded_room, plain_bytes,    window_view, nothing,
    nothing_opened,        nothing,        nothing_closed, nullptr,
};

} // namespace

const screen_output &terminal_output() {
    return terminal_row;
}

std::size_t image_room(const screen_output &out) {
    return out.image_room(out.context);
}

std::string output_bytes(const screen_output &out, const driver_bytes &shown, outer_origin origin) {
    return out.bytes(out.context, shown, origin);
}

} // namespace graphics

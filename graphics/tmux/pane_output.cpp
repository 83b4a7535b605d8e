#include "graphics/tmux/pane_output.h"

#include <string>
#include <vector>

#include "graphics/tmux/image_deletion.h"
#include "graphics/tmux/pane_view.h"
#include "graphics/tmux/passthrough.h"
#include "graphics/tmux/passthrough_option.h"
#include "graphics/tmux/watch.h"
#include "services/terminal_sequences.h"

namespace graphics {

namespace {

// A showing after a clear waits until the clients' terminals have had this
// much room (tmux retries its put-off redraw every millisecond), at most the
// deadline (a terminal that stopped reading).
constexpr int settle_room_ms = 60;
constexpr int settle_deadline_ms = 1000;

std::size_t pane_room(void *) {
    return tmux_image_room(tmux_passthrough_max);
}

std::string pane_bytes(void *, const driver_bytes &shown, outer_origin origin) {
    std::string out;
    for (const image_piece &image : shown.images) {
        const bool placed = image.place != image_place::by_keys;
        const int row = image.place == image_place::text_row ? image.row : 0;
        std::string inner;
        if (placed) {
            inner += services::seq::save_cursor;
            inner += services::seq::cursor_position(origin.row + row + 1, origin.col + 1);
        }
        inner += image.strings;
        if (placed) inner += services::seq::restore_cursor;
        out += image.chunked ? tmux_wrap_each(inner) : tmux_wrap(inner);
    }
    out += shown.text;
    return out;
}

// Unknown (tmux did not answer): at the outer terminal's top left. An image
// keeps off the pane's last rows; kitty's placeholder cells are tmux's own.
output_view pane_view_now(void *, const open_screen &screen) {
    const tmux_pane_view pane = latest_pane_view();
    output_view view;
    if (!pane.known) return view;
    view.may_show = pane.visible;
    view.origin = pane.origin;
    if (!screen.kitty_placeholders && screen.row != nullptr) {
        view.bounded = true;
        view.room_cols = pane.cols;
        view.room_rows = pane.rows - screen.free_rows;
    }
    return view;
}

// tmux's redraw after a clear would paint over the image, and it is put off
// while a client's output has not gone out. The view is read anew first: the
// SIGWINCH may come before the watch read it (on xterm, a zoomed picture was
// left over the pane beside it after an unzoom).
void pane_settle(void *) {
    std::vector<tmux_client> clients;
    if (!read_tmux_clients(clients)) return;
    publish_pane_view(view_of(clients));
    tmux_wait_clients_drained(clients, settle_room_ms, settle_deadline_ms);
}

// `context` is the watch's state (watch_part()). Kitty's placeholders are
// tmux's own cells: no deletion for them (a sixel image, which goes with
// tmux's redraw, leaves none).
void pane_opened(void *context, const open_screen &screen, const driver_bytes &leave) {
    tmux_watch_start(*static_cast<watch_state *>(context), screen,
                     screen.kitty_placeholders ? std::string()
                                               : output_bytes(terminal_output(), leave));
}

void pane_closing(void *context) {
    tmux_watch_stop(*static_cast<watch_state *>(context));
}

// tmux hands the wrapped bytes on only while passthrough is on: they are
// through before the option is put back.
void pane_closed(void *, bool written) {
    tmux_passthrough_restore(written);
}

} // namespace

// Made at the first call (the detection's), not in a static initialiser.
const screen_output &tmux_pane_output() {
    static const screen_output row = {
        output_kind::tmux_pane, pane_room,   pane_bytes,    pane_view_now, pane_settle, pane_opened,
        pane_closing,           pane_closed, &watch_part(),
    };
    return row;
}

std::size_t tmux_image_room(std::size_t max) {
    constexpr std::size_t around = 5 + 24; // the wrapping, the placement around the image
    return max > around ? max - around : 0;
}

} // namespace graphics

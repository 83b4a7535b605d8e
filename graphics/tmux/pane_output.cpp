#include "graphics/tmux/pane_output.h"

#include <string>
#include <vector>

#include "graphics/tmux/image_deletion.h"
#include "graphics/tmux/pane_view.h"
#include "graphics/tmux/passthrough_option.h"
#include "graphics/tmux/watch.h"
#include "services/terminal_sequences.h"

namespace graphics {

namespace seq = services::seq;

namespace {

// The most a showing after a clear waits for tmux's output to go out: a
// terminal that stopped reading holds the picture up no longer.
constexpr int settle_deadline_ms = 1000;
// How long the clients' terminals have to have had room: long enough for
// tmux's put-off redraw, which it tries again every millisecond, to have
// gone out once its buffer is empty.
constexpr int settle_room_ms = 60;

// The text row an image is placed at (the top left's is 0).
int placed_row(const image_piece &image) {
    return image.place == image_place::text_row ? image.row : 0;
}

std::string pane_bytes(const driver_bytes &shown, outer_origin origin) {
    std::string out;
    for (const image_piece &image : shown.images) {
        std::string inner;
        if (image.place != image_place::by_keys) {
            inner += seq::save_cursor;
            inner += seq::cursor_position(origin.row + placed_row(image) + 1, origin.col + 1);
        }
        inner += image.strings;
        if (image.place != image_place::by_keys) inner += seq::restore_cursor;
        out += image.chunked ? tmux_wrap_each(inner) : tmux_wrap(inner);
    }
    out += shown.text;
    return out;
}

std::size_t pane_room() {
    return tmux_image_room();
}

// Where tmux shows the pane now. Unknown (tmux did not answer): shown, at
// the outer terminal's top left, as before tmux was asked at all.
output_view pane_view_now(const open_screen &screen) {
    const tmux_pane_view pane = latest_pane_view();
    output_view view;
    if (!pane.known) return view;
    view.may_show = pane.visible;
    view.origin = pane.origin;
    // An image keeps off the pane's last rows, as it does at the start.
    // kitty's placeholder cells are tmux's own and fit the pane by
    // themselves.
    if (!screen.kitty_placeholders && screen.row != nullptr) {
        view.bounded = true;
        view.room_cols = pane.cols;
        view.room_rows = pane.rows - screen.free_rows;
    }
    return view;
}

// After a clear (a resize, a zoom), the image has to come after tmux's
// redraw of the pane, which would paint over it. The pane's view is read
// first: the terminal's SIGWINCH may come before the tmux watch has read
// the new view, so the showing after the clear would place the image by the
// old one (on xterm, a zoomed picture left over the pane beside it after an
// unzoom). tmux answers once its server has gone round its loop, but its
// redraw of a client is put off while its output to the client has not
// gone out yet (a terminal busy drawing the picture before): the showing
// waits until tmux has handed the clients all it had (tmux/image_deletion.h),
// the put-off redraw included. From any thread (the main thread may be
// drawing and reads no replies then); each wait has its deadline.
void pane_settle() {
    std::vector<tmux_client> clients;
    if (!read_tmux_clients(clients)) return;
    publish_pane_view(view_of(clients));
    tmux_wait_clients_drained(clients, settle_room_ms, settle_deadline_ms);
}

void pane_opened(const open_screen &screen, const driver_bytes &leave) {
    tmux_deletion_keep(screen.kitty_placeholders ? std::string()
                                                 : output_bytes(terminal_output(), leave));
    tmux_watch_start(screen);
}

void pane_closing() {
    tmux_watch_stop();
}

// tmux hands the wrapped bytes on only while passthrough is on: they are
// through before the option is put back.
void pane_closed(bool written) {
    tmux_passthrough_restore(written);
}

const screen_output pane_row = {
    output_kind::tmux_pane, pane_room,   pane_bytes, pane_view_now, pane_settle, pane_opened,
    pane_closing,           pane_closed,
};

} // namespace

const screen_output &tmux_pane_output() {
    return pane_row;
}

std::size_t tmux_image_room(std::size_t max) {
    // The wrapping's own bytes and the placement around the image.
    constexpr std::size_t around = 5 + 24;
    return max > around ? max - around : 0;
}

} // namespace graphics

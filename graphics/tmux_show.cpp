#include "graphics/tmux_show.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "graphics/encode_kitty.h"
#include "graphics/encode_sixel.h"
#include "graphics/tmux_passthrough_option.h"

namespace graphics {

namespace {

// Inside the passthrough: the outer cursor saved (DECSC), moved to the
// cell, `image`, the cursor restored (DECRC).
std::string placed_at(outer_origin origin, int text_row, std::string_view image) {
    std::string out = "\x1b"
                      "7\x1b[" +
                      std::to_string(origin.row + text_row + 1) + ";" +
                      std::to_string(origin.col + 1) + "H";
    out += image;
    out += "\x1b"
           "8";
    return out;
}

// Text rows first_row to last_row (those that hold pixel rows top..bottom).
void append_sixel_rows(std::string &out, const frame &f, int first_row, int last_row, int top,
                       int bottom, int ch, outer_origin origin, std::size_t max) {
    const int y0 = std::max(first_row * ch, top);
    const int y1 = std::min((last_row + 1) * ch - 1, bottom);
    // The last band may reach into the next text row: the piece below is
    // sent afterwards and paints its own rows again.
    const std::string image = encode_sixel(f, y0, y1);
    // The wrapping's own bytes and the placement around the image.
    constexpr std::size_t around = 5 + 24;
    if (image.size() + around <= max || first_row == last_row) {
        out += tmux_wrap(placed_at(origin, first_row, image));
        return;
    }
    const int middle = first_row + (last_row - first_row) / 2;
    append_sixel_rows(out, f, first_row, middle, top, bottom, ch, origin, max);
    append_sixel_rows(out, f, middle + 1, last_row, top, bottom, ch, origin, max);
}

} // namespace

std::string tmux_sixel_bytes(const frame &f, int top, int bottom, int cell_height,
                             outer_origin origin, std::size_t max) {
    const int ch = cell_height > 0 ? cell_height : 1;
    std::string out;
    append_sixel_rows(out, f, top / ch, bottom / ch, top, bottom, ch, origin, max);
    return out;
}

std::string tmux_kitty_virtual_bytes(const frame &f, uint32_t id, int cols, int rows) {
    const std::string placement = "U=1,c=" + std::to_string(cols) + ",r=" + std::to_string(rows);
    return tmux_wrap_each(encode_kitty(f, id, placement));
}

std::string tmux_kitty_bytes(const frame &f, uint32_t id, outer_origin origin) {
    // The placement goes in the first wrapped string with the first chunk,
    // the restore of the cursor in one of its own after the last.
    const std::string image = encode_kitty(f, id);
    const std::string first = placed_at(origin, 0, "");
    return tmux_wrap_each(first.substr(0, first.size() - 2) + image +
                          "\x1b"
                          "8");
}

tmux_pane_view parse_tmux_pane_view(std::string_view text) {
    tmux_pane_view v;
    int left = 0, top = 0, cols = 0, rows = 0, attached = 0, window_active = 0, in_mode = 0,
        zoomed = 0, pane_active = 0;
    char status[16] = {}, position[16] = {};
    long client = 0;
    const std::string s(text);
    // The client's pid is missing when no client is attached.
    if (std::sscanf(s.c_str(), "%d %d %d %d %d %d %d %d %d %15s %15s %ld", &left, &top, &cols,
                    &rows, &attached, &window_active, &in_mode, &zoomed, &pane_active, status,
                    position, &client) < 11)
        return v;
    v.client = client;
    v.known = true;
    v.origin.col = left;
    v.origin.row = top;
    // A status line at the top pushes the window down by its lines: "on"
    // is one, "2" to "5" that many.
    const std::string st = status, pos = position;
    if (pos == "top" && st != "off")
        v.origin.row += st == "on" ? 1 : std::max(0, std::atoi(status));
    v.cols = cols;
    v.rows = rows;
    v.visible = attached > 0 && window_active == 1 && in_mode == 0 && (zoomed == 0 || pane_active);
    return v;
}

tmux_pane_view read_tmux_pane_view() {
    const char *pane = std::getenv("TMUX_PANE");
    std::string text;
    if (pane == nullptr || *pane == '\0' ||
        !run_tmux({"display", "-p", "-t", pane, tmux_pane_view_format}, text))
        return {};
    return parse_tmux_pane_view(text);
}

bool tmux_pane_visible() {
    return read_tmux_pane_view().visible;
}

void write_to_tmux_clients(std::string_view bytes) {
    const char *pane = std::getenv("TMUX_PANE");
    std::string ttys;
    if (pane == nullptr || *pane == '\0' ||
        !run_tmux({"list-clients", "-t", pane, "-F", "#{client_tty}"}, ttys))
        return;
    std::size_t from = 0;
    while (from < ttys.size()) {
        std::size_t end = ttys.find('\n', from);
        if (end == std::string::npos) end = ttys.size();
        const std::string tty = ttys.substr(from, end - from);
        from = end + 1;
        if (tty.rfind("/dev/", 0) != 0) continue;
        const int fd = ::open(tty.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        // One write: the terminal's driver keeps it whole between tmux's.
        while (::write(fd, bytes.data(), bytes.size()) < 0 && errno == EINTR) {
        }
        ::close(fd);
    }
}

} // namespace graphics

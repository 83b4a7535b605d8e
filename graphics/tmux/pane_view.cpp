#include "graphics/tmux/pane_view.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "graphics/tmux/command.h"
#include "graphics/tmux/pane.h"

namespace graphics {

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
    const std::string &pane = tmux_pane_id();
    std::string text;
    if (pane.empty() ||
        !run_tmux({"display", "-p", "-t", pane.c_str(), tmux_pane_view_format}, text))
        return {};
    return parse_tmux_pane_view(text);
}

tmux_pane_view latest_pane_view() {
    return read_tmux_pane_view();
}

} // namespace graphics

#include "graphics/tmux/pane_view.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "graphics/tmux/command.h"
#include "graphics/tmux/pane.h"

namespace graphics {

namespace {

// The view shared by the watch (which writes it) and the showing (which
// reads it, from the main thread or the showing thread).
struct published_view {
    std::mutex lock;
    bool set = false;    // under lock: a view was published since the start
    tmux_pane_view view; // under lock
};

published_view published;

// Counts the clients of the lines after the pane's (one per client:
// control mode, creation time, pid) into `v`.
void read_clients(const std::string &lines, tmux_pane_view &v, int &attached) {
    long long latest = -1;
    std::size_t from = 0;
    while (from < lines.size()) {
        std::size_t end = lines.find('\n', from);
        if (end == std::string::npos) end = lines.size();
        const std::string line = lines.substr(from, end - from);
        from = end + 1;
        int control = 1;
        long long created = 0;
        long pid = 0;
        if (std::sscanf(line.c_str(), "%d %lld %ld", &control, &created, &pid) != 3 || control != 0)
            continue;
        ++attached;
        if (created > latest || (created == latest && pid > v.client)) {
            latest = created;
            v.client = pid;
        }
    }
}

} // namespace

tmux_pane_view parse_tmux_pane_view(std::string_view text) {
    tmux_pane_view v;
    int left = 0, top = 0, cols = 0, rows = 0, window_active = 0, in_mode = 0, zoomed = 0,
        pane_active = 0;
    char status[16] = {}, position[16] = {};
    const std::string s(text);
    const std::size_t line_end = s.find('\n');
    const std::string pane_line = s.substr(0, line_end);
    if (std::sscanf(pane_line.c_str(), "%d %d %d %d %d %d %d %d %15s %15s", &left, &top, &cols,
                    &rows, &window_active, &in_mode, &zoomed, &pane_active, status, position) != 10)
        return v;
    int attached = 0;
    if (line_end != std::string::npos) read_clients(s.substr(line_end + 1), v, attached);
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
    // One run, two commands: the pane's line, then its session's clients.
    if (pane.empty() ||
        !run_tmux({"display", "-p", "-t", pane.c_str(), tmux_pane_view_format, ";", "list-clients",
                   "-t", pane.c_str(), "-F", tmux_view_client_format},
                  text))
        return {};
    return parse_tmux_pane_view(text);
}

tmux_pane_view latest_pane_view() {
    {
        const std::lock_guard<std::mutex> hold(published.lock);
        if (published.set) return published.view;
    }
    // Not read yet (the watch is not running, or has not started): read
    // once, outside the lock, and kept unless the watch was quicker.
    const tmux_pane_view now = read_tmux_pane_view();
    const std::lock_guard<std::mutex> hold(published.lock);
    if (!published.set && now.known) {
        published.view = now;
        published.set = true;
    }
    return published.set ? published.view : now;
}

void publish_pane_view(const tmux_pane_view &view) {
    if (!view.known) return; // tmux did not answer: the last view stands
    const std::lock_guard<std::mutex> hold(published.lock);
    published.view = view;
    published.set = true;
}

void forget_pane_view() {
    const std::lock_guard<std::mutex> hold(published.lock);
    published.set = false;
    published.view = tmux_pane_view{};
}

} // namespace graphics

// Where and whether tmux shows the program's pane: every client of the
// server is asked about in one `tmux list-clients`.
#include "graphics/tmux/pane_view.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "graphics/tmux/clients.h"
#include "graphics/tmux/command.h"
#include "graphics/tmux/pane.h"
#include "graphics/tmux/tmux_state.h"

namespace graphics {

namespace {

// The view shared by the watch and the showing (tmux_state.h).
published_view &shared_view() {
    return tmux_part().published;
}

// The lines a status line takes: "on" is one, "2" to "5" that many.
int status_lines(const std::string &status) {
    if (status == "off") return 0;
    if (status == "on") return 1;
    return std::max(0, std::atoi(status.c_str()));
}

} // namespace

std::string tmux_pane_view_format(std::string_view pane) {
    const std::string facts = tmux_shown_pane_format(
        pane, "#{pane_left} #{pane_top} #{pane_width} #{pane_height} #{pane_in_mode} "
              "#{window_zoomed_flag} #{pane_active}");
    if (facts.empty()) return {};
    return "#{client_pid} #{client_control_mode} #{client_width} #{client_height} #{status} "
           "#{status-position}|" +
           facts;
}

tmux_pane_view parse_tmux_pane_view(std::string_view text) {
    tmux_pane_view v;
    bool first = true;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string_view::npos) end = text.size();
        const std::string line(text.substr(from, end - from));
        from = end + 1;
        if (line.empty()) continue;
        long pid = 0;
        int control = 0, width = 0, height = 0;
        char status[16] = {}, position[16] = {};
        const std::size_t bar = line.find('|');
        if (bar == std::string::npos) return {};
        const std::string client = line.substr(0, bar);
        // A control-mode client has no terminal of its own (tmux gives it
        // no height): it shows nothing, whatever else its line holds.
        if (std::sscanf(client.c_str(), "%ld %d", &pid, &control) != 2) return {};
        if (control != 0) continue;
        if (std::sscanf(client.c_str(), "%ld %d %d %d %15s %15s", &pid, &control, &width, &height,
                        status, position) != 6)
            return {};
        // A client whose window does not hold the pane does not show it.
        int left = 0, top = 0, cols = 0, rows = 0, in_mode = 0, zoomed = 0, active = 0;
        if (std::sscanf(line.c_str() + bar + 1, "%d %d %d %d %d %d %d", &left, &top, &cols, &rows,
                        &in_mode, &zoomed, &active) != 7)
            continue;
        if (in_mode != 0 || (zoomed != 0 && active == 0)) continue;
        const int lines = status_lines(status);
        const bool top_status = std::string(position) == "top";
        // The rows of the client's terminal that show the window.
        const int window_rows = height - lines;
        const int shown_cols = std::max(0, std::min(cols, width - left));
        const int shown_rows = std::max(0, std::min(rows, window_rows - top));
        if (first) {
            v.origin.col = left;
            v.origin.row = top + (top_status ? lines : 0);
            v.cols = shown_cols;
            v.rows = shown_rows;
        } else {
            v.cols = std::min(v.cols, shown_cols);
            v.rows = std::min(v.rows, shown_rows);
        }
        v.visible = true;
        v.client = static_cast<long>(static_cast<unsigned long>(v.client) * 1'000'003UL +
                                     static_cast<unsigned long>(pid));
        first = false;
    }
    v.known = true;
    return v;
}

tmux_pane_view read_tmux_pane_view() {
    const std::string format = tmux_pane_view_format(tmux_pane_id());
    std::string text;
    if (format.empty() || !run_tmux({"list-clients", "-F", format.c_str()}, text)) return {};
    return parse_tmux_pane_view(text);
}

tmux_pane_view latest_pane_view() {
    published_view &published = shared_view();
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
    published_view &published = shared_view();
    const std::lock_guard<std::mutex> hold(published.lock);
    published.view = view;
    published.set = true;
}

void forget_pane_view() {
    published_view &published = shared_view();
    const std::lock_guard<std::mutex> hold(published.lock);
    published.set = false;
    published.view = tmux_pane_view{};
}

} // namespace graphics

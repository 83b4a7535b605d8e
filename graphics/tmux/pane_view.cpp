#include "graphics/tmux/pane_view.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "graphics/detect/multiplexer.h"
#include "graphics/tmux/command.h"
#include "graphics/tmux/pane.h"
#include "graphics/tmux/pane_view_state.h"

namespace graphics {

namespace {

bool pane_id(std::string_view pane) {
    if (pane.size() < 2 || pane[0] != '%') return false;
    for (const char c : pane.substr(1))
        if (c < '0' || c > '9') return false;
    return true;
}

// The lines a status line takes: "on" is one, "2" to "5" that many.
int status_lines(std::string_view status) {
    if (status == "off") return 0;
    if (status == "on") return 1;
    return std::max(0, std::atoi(std::string(status).c_str()));
}

// The fields of a line, tab-separated.
std::vector<std::string_view> tab_fields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) return fields;
        line.remove_prefix(tab + 1);
    }
}

long long number(std::string_view text) {
    return std::atoll(std::string(text).c_str());
}

int small_number(std::string_view text) {
    return static_cast<int>(std::clamp(number(text), -100'000LL, 100'000LL));
}

// The fields of a line of the format, in order.
enum field : std::size_t {
    f_pid,
    f_control,
    f_termname,
    f_termtype,
    f_tty,
    f_width,
    f_height,
    f_status,
    f_position,
    f_session,
    f_activity,
    f_features,
    f_cell_width,
    f_cell_height,
    f_window,
    f_shown,
    field_count
};

} // namespace

std::string tmux_shown_pane_format(std::string_view pane, std::string_view facts) {
    if (!pane_id(pane)) return {};
    // The panes of the client's window, and of those the one asked about.
    return "#{P:#{?#{==:#{pane_id}," + std::string(pane) + "}," + std::string(facts) + ",}}";
}

std::string tmux_clients_format(std::string_view pane) {
    const std::string shown = tmux_shown_pane_format(
        pane, "#{pane_left} #{pane_top} #{pane_width} #{pane_height} #{pane_in_mode} "
              "#{window_zoomed_flag} #{pane_active}");
    if (shown.empty()) return {};
    // The window of the client's session that holds the pane: every window,
    // and of those the one whose panes hold it.
    const std::string window = "#{W:" + tmux_shown_pane_format(pane, "#{window_id}") + "}";
    return "#{client_pid}\t#{client_control_mode}\t#{client_termname}\t#{client_termtype}\t"
           "#{client_tty}\t"
           "#{client_width}\t#{client_height}\t#{status}\t#{status-position}\t#{session_id}\t"
           "#{client_activity}\t#{client_termfeatures}\t#{client_cell_width}\t"
           "#{client_cell_height}\t" +
           window + "\t" + shown;
}

bool parse_tmux_clients(std::string_view text, std::vector<tmux_client> &clients) {
    clients.clear();
    bool whole = true;
    each_output_line(text, [&](std::string_view line) {
        if (line.empty() || !whole) return;
        const std::vector<std::string_view> f = tab_fields(line);
        if (f.size() != field_count) {
            whole = false;
            return;
        }
        tmux_client c;
        c.pid = static_cast<long>(number(f[f_pid]));
        c.control = f[f_control] == "1";
        c.termname = f[f_termname];
        c.termtype = f[f_termtype];
        c.tty = f[f_tty];
        c.features = f[f_features];
        c.activity = number(f[f_activity]);
        c.width = small_number(f[f_width]);
        c.height = small_number(f[f_height]);
        c.cell_width = small_number(f[f_cell_width]);
        c.cell_height = small_number(f[f_cell_height]);
        c.status_lines = status_lines(f[f_status]);
        c.status_top = f[f_position] == "top";
        c.session = f[f_session];
        c.window = f[f_window];
        int facts[7] = {};
        std::string_view shown = f[f_shown];
        std::size_t got = 0;
        while (got < 7 && !shown.empty()) {
            const std::size_t blank = shown.find(' ');
            facts[got++] = small_number(shown.substr(0, blank));
            shown.remove_prefix(blank == std::string_view::npos ? shown.size() : blank + 1);
        }
        c.shows = got == 7;
        c.left = facts[0];
        c.top = facts[1];
        c.cols = facts[2];
        c.rows = facts[3];
        c.in_mode = facts[4] != 0;
        c.zoomed = facts[5] != 0;
        c.active = facts[6] != 0;
        clients.push_back(std::move(c));
    });
    if (!whole) clients.clear();
    return whole;
}

bool read_tmux_clients(std::vector<tmux_client> &clients) {
    clients.clear();
    const std::string format = tmux_clients_format(tmux_pane_id());
    std::string text;
    return !format.empty() && run_tmux({"list-clients", "-F", format.c_str()}, text) &&
           parse_tmux_clients(text, clients);
}

bool of_pane_on_terminal(const tmux_client &c) {
    return !c.control && !c.window.empty();
}

bool tmux_client_attached() {
    std::vector<tmux_client> clients;
    return read_tmux_clients(clients) &&
           std::any_of(clients.begin(), clients.end(), of_pane_on_terminal);
}

void keep_judged_clients(const std::vector<tmux_client> &clients) {
    published_view &published = published_view_part();
    const std::lock_guard<std::mutex> hold(published.lock);
    published.judged.clear();
    for (const tmux_client &c : clients)
        published.judged.push_back(c.pid);
}

std::vector<long> judged_clients() {
    published_view &published = published_view_part();
    const std::lock_guard<std::mutex> hold(published.lock);
    return published.judged;
}

bool takes_images(const tmux_client &c, const std::vector<long> &judged) {
    if (names_multiplexer(c.termname) || names_multiplexer(c.termtype)) return false;
    // A client that came later is judged as the detection judges the
    // terminal: only once it has named itself as no multiplexer.
    return !c.termtype.empty() || std::find(judged.begin(), judged.end(), c.pid) != judged.end();
}

tmux_pane_view view_of(const std::vector<tmux_client> &clients) {
    return view_of(clients, judged_clients());
}

tmux_pane_view view_of(const std::vector<tmux_client> &clients, const std::vector<long> &judged) {
    tmux_pane_view v;
    v.known = true;
    bool first = true;
    for (const tmux_client &c : clients) {
        // A control-mode client has no terminal of its own; a client whose
        // window does not hold the pane, or shows another pane zoomed over
        // it or its copy mode, does not show it.
        if (c.control || !c.shows || c.in_mode || (c.zoomed && !c.active)) continue;
        v.client = static_cast<long>(static_cast<unsigned long>(v.client) * 1'000'003UL +
                                     static_cast<unsigned long>(c.pid));
        if (!takes_images(c, judged)) {
            v.multiplexer = true;
            continue;
        }
        // The rows of the client's terminal that show the window.
        const int window_rows = c.height - c.status_lines;
        const int shown_cols = std::max(0, std::min(c.cols, c.width - c.left));
        const int shown_rows = std::max(0, std::min(c.rows, window_rows - c.top));
        if (first) {
            v.origin.col = c.left;
            v.origin.row = c.top + (c.status_top ? c.status_lines : 0);
            v.cols = shown_cols;
            v.rows = shown_rows;
        } else {
            v.cols = std::min(v.cols, shown_cols);
            v.rows = std::min(v.rows, shown_rows);
        }
        first = false;
    }
    v.visible = !first && !v.multiplexer;
    return v;
}

tmux_pane_view read_tmux_pane_view() {
    std::vector<tmux_client> clients;
    if (!read_tmux_clients(clients)) return {};
    return view_of(clients);
}

tmux_pane_view latest_pane_view() {
    published_view &published = published_view_part();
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
    published_view &published = published_view_part();
    const std::lock_guard<std::mutex> hold(published.lock);
    published.view = view;
    published.set = true;
}

void forget_pane_view() {
    published_view &published = published_view_part();
    const std::lock_guard<std::mutex> hold(published.lock);
    published.set = false;
    published.view = tmux_pane_view{};
}

} // namespace graphics

/*
 * Asks tmux for one line per client, parses the lines into records and folds those whose screen
 * shows the pane into a single view. The format builder and the parser agree only by field order,
 * so a change to one needs the same change in the other. The last view and the judged pids sit in
 * one shared record under a mutex: a publisher replaces the view, and a reader that finds none set
 * runs tmux itself.
 */
#include "graphics/tmux/pane_view.h"

#include <algorithm>
#include <cstdlib>

#include "graphics/detect/multiplexer.h"
#include "graphics/tmux/command.h"
#include "graphics/tmux/pane.h"

namespace graphics {

namespace {

// The text of `rest` up to the next `separator`, taken off it.
std::string_view take(std::string_view &rest, char separator) {
    // Without a separator the field is the whole rest, and the rest becomes empty; later calls
    // then yield "", which the number helpers turn into 0.
    const std::size_t end = std::min(rest.find(separator), rest.size());
    const std::string_view field = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    return field;
}

long long number(std::string_view text) {
    // The copy supplies the terminating null that atoll needs and a view lacks.
    return std::atoll(std::string(text).c_str());
}

int small_number(std::string_view text) {
    // The clamp keeps the int sums and differences in view_of far from overflow.
    return static_cast<int>(std::clamp(number(text), -100'000LL, 100'000LL));
}

} // namespace

std::string tmux_shown_pane_format(std::string_view pane, std::string_view facts) {
    // The empty result travels up through tmux_clients_format, so read_tmux_clients returns false
    // without running tmux.
    if (pane.size() < 2 || pane[0] != '%' ||
        pane.find_first_not_of("0123456789", 1) != std::string_view::npos)
        return {};
    // The loop over a window's panes joins its results, and a pane that doesn't match adds
    // nothing. For "%3" and "#{window_id}" this is "#{P:#{?#{==:#{pane_id},%3},#{window_id},}}".
    return "#{P:#{?#{==:#{pane_id}," + std::string(pane) + "}," + std::string(facts) + ",}}";
}

std::string tmux_clients_format(std::string_view pane) {
    const std::string shown = tmux_shown_pane_format(
        pane, "#{pane_left} #{pane_top} #{pane_width} #{pane_height} #{pane_in_mode} "
              "#{window_zoomed_flag} #{pane_active}");
    if (shown.empty()) return {};
    // Of every window of the client's session, the one whose panes hold it.
    const std::string window = "#{W:" + tmux_shown_pane_format(pane, "#{window_id}") + "}";
    return "#{client_pid}\t#{client_control_mode}\t#{client_termname}\t#{client_termtype}\t"
           "#{client_tty}\t#{client_width}\t#{client_height}\t#{status}\t#{status-position}\t"
           "#{session_id}\t#{client_activity}\t#{client_termfeatures}\t#{client_cell_width}\t"
           "#{client_cell_height}\t" +
           window + "\t" + shown;
}

bool parse_tmux_clients(std::string_view text, std::vector<tmux_client> &clients) {
    clients.clear();
    bool whole = true;
    each_output_line(text, [&](std::string_view line) {
        if (line.empty() || !whole) return;
        // One malformed line makes the rest be skipped and drops the clients already parsed, so
        // callers never work from a partial snapshot.
        whole = std::count(line.begin(), line.end(), '\t') == 15; // between its 16 fields
        if (!whole) return;
        tmux_client c;
        c.pid = static_cast<long>(number(take(line, '\t')));
        c.control = take(line, '\t') == "1";
        c.termname = take(line, '\t');
        c.termtype = take(line, '\t');
        c.tty = take(line, '\t');
        c.width = small_number(take(line, '\t'));
        c.height = small_number(take(line, '\t'));
        // The status line's rows: "on" is one, "2" to "5" that many.
        const std::string_view status = take(line, '\t');
        // "off" has no digits, so it reads as 0 rows.
        c.status_lines = status == "on" ? 1 : std::max(0, small_number(status));
        c.status_top = take(line, '\t') == "top";
        c.session = take(line, '\t');
        c.activity = number(take(line, '\t'));
        c.features = take(line, '\t');
        c.cell_width = small_number(take(line, '\t'));
        c.cell_height = small_number(take(line, '\t'));
        c.window = take(line, '\t');
        // What is left is the pane's 7 facts, or nothing.
        c.shows = std::count(line.begin(), line.end(), ' ') == 6;
        c.left = small_number(take(line, ' '));
        c.top = small_number(take(line, ' '));
        c.cols = small_number(take(line, ' '));
        c.rows = small_number(take(line, ' '));
        c.in_mode = take(line, ' ') == "1";
        c.zoomed = take(line, ' ') == "1";
        c.active = take(line, ' ') == "1";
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
    // A client that came later, as the detection judges a terminal: once it named itself.
    return !c.termtype.empty() || std::find(judged.begin(), judged.end(), c.pid) != judged.end();
}

tmux_pane_view view_of(const std::vector<tmux_client> &clients, const std::vector<long> &judged) {
    tmux_pane_view v;
    v.known = true;
    bool first = true;
    for (const tmux_client &c : clients) {
        if (c.control || !c.shows || c.in_mode || (c.zoomed && !c.active)) continue;
        // Order matters in this mix: pids 10 then 20 give 10 * 1000003 + 20 = 10000050. Unsigned
        // arithmetic lets it wrap without undefined behaviour. Clients refused below count too.
        v.client = static_cast<long>(static_cast<unsigned long>(v.client) * 1'000'003UL +
                                     static_cast<unsigned long>(c.pid));
        if (!takes_images(c, judged)) {
            v.multiplexer = true;
            continue;
        }
        const int shown_cols = std::max(0, std::min(c.cols, c.width - c.left));
        // With 24 rows, one status line and a 30-row pane at top 0, 23 rows remain; a pane wholly
        // outside the client gives 0, not a negative size.
        const int shown_rows = std::max(0, std::min(c.rows, c.height - c.status_lines - c.top));
        v.cols = first ? shown_cols : std::min(v.cols, shown_cols);
        v.rows = first ? shown_rows : std::min(v.rows, shown_rows);
        // A status line at the top pushes the pane down: top 0 with one such line gives row 1.
        if (first) v.origin = {.row = c.top + (c.status_top ? c.status_lines : 0), .col = c.left};
        first = false;
    }
    // first is still true when no client was accepted; a single refused one hides the pane for the
    // others as well.
    v.visible = !first && !v.multiplexer;
    return v;
}

tmux_pane_view latest_pane_view() {
    published_view &published = published_view_part();
    std::unique_lock<std::mutex> hold(published.lock);
    if (!published.set) {
        // Read outside the lock; kept unless the watch was quicker.
        hold.unlock();
        std::vector<tmux_client> clients;
        const tmux_pane_view now = read_tmux_clients(clients) ? view_of(clients) : tmux_pane_view{};
        hold.lock();
        // Another thread may have published while the lock was free, and its view wins over this
        // one.
        if (!published.set) {
            published.view = now;
            // A failed read stays unset, so the next call asks tmux again.
            published.set = now.known;
        }
    }
    return published.view;
}

void publish_pane_view(const tmux_pane_view &view) {
    published_view &published = published_view_part();
    const std::lock_guard<std::mutex> hold(published.lock);
    published.view = view;
    published.set = view.known;
}

} // namespace graphics

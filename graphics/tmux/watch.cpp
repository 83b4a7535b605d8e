// The listener, `tmux -C wait-for <channel of its own>`, is a control client
// of no session (not in `list-clients`, no hooks, never picked by a command
// without -t), yet told what control_reader (watch.h) lists. Nothing tells of a
// client attaching or another pane zoomed: the watch looks every second
// unless the server has not run since the last look, and every 10 s anyway.
#include "graphics/tmux/watch.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <utility>

#include "graphics/reshow.h"
#include "graphics/tmux/command.h"
#include "graphics/tmux/image_deletion.h"
#include "graphics/tmux/pane.h"
#include "services/child_process.h"
#include "services/monotonic_clock.h"

namespace graphics {

namespace {

constexpr long long ms_ns = 1'000'000;
constexpr long long look_every_ns = 1000 * ms_ns; // when nothing was told
// A burst of news (a window switch tells of the window and of its pane)
// gathered into one look; looks this far apart whatever comes.
constexpr long long news_gathered_ns = 20 * ms_ns;
constexpr long long looks_apart_ns = 200 * ms_ns;
// A look's own work in the server (its client going away) is over this long after it.
constexpr int server_settled_ms = 30;
constexpr long long look_anyway_ns = 10'000 * ms_ns;
// A listener that ended (its server gone, killed) is started again at most this often.
constexpr long long restart_every_ns = 5000 * ms_ns;
// Its input closed, the listener goes at once; else it is killed.
constexpr int client_grace_ms = 100;
constexpr int client_deadline_ms = 500;

// The pane's window and its clients' sessions.
pane_interest interest_of(const std::vector<tmux_client> &clients) {
    pane_interest interest;
    interest.pane = tmux_pane_id();
    for (const tmux_client &c : clients) {
        if (c.window.empty()) continue;
        interest.window = c.window;
        interest.sessions.push_back(c.session);
    }
    return interest;
}

// Reads the clients once, publishes the view and acts on a change.
void look(watch_state &w) {
    std::vector<tmux_client> clients;
    if (!read_tmux_clients(clients)) return;
    const tmux_pane_view now = view_of(clients);
    w.interest = interest_of(clients);
    // Measured from the view published last, by this watch or by the settle
    // of a whole showing, which may have shown this change already (a second
    // whole showing would flicker).
    const tmux_pane_view before = latest_pane_view();
    publish_pane_view(now);
    const bool hidden = w.last.visible && !now.visible;
    w.last = now;
    if (hidden) tmux_delete_hidden_image(clients, w.deletion, w.thread.stop_fd());
    // Shown again, moved, resized or shown to another client.
    if (now.visible && now != before) reshow_request();
}

void end_listener(watch_state &w) {
    if (w.client < 0) return;
    services::end_piped(w.client, w.to_client, w.from_client, client_grace_ms, client_deadline_ms);
    w.client = w.to_client = w.from_client = -1;
}

void start_listener(watch_state &w) {
    if (tmux_path().empty()) return;
    const std::string channel =
        "oddsum-watch-" + std::to_string(::getpid()) + "-" + std::to_string(++w.listeners_started);
    const char *argv[] = {"tmux", "-C", "wait-for", channel.c_str(), nullptr};
    w.client = services::start_piped(tmux_path().c_str(), const_cast<char *const *>(argv),
                                     &w.to_client, &w.from_client);
    w.reader = control_reader();
}

// A look is due soon when what the listener told concerns the pane.
void hear(watch_state &w, long long now) {
    char bytes[4096];
    const ssize_t n = ::read(w.from_client, bytes, sizeof bytes);
    if (n < 0 && errno == EINTR) return;
    const control_news news =
        n > 0 ? w.reader.feed(std::string_view(bytes, static_cast<std::size_t>(n)), w.interest)
              : control_news{false, true};
    // Gone (its server ended, it was killed): the looks go on meanwhile.
    if (news.ended) end_listener(w);
    if (!news.look && !news.ended) return;
    w.news = true;
    w.look_at = std::min(w.look_at, std::max(now + news_gathered_ns, w.looked_at + looks_apart_ns));
}

// The server's processor time in ns (the first number of schedstat), read
// without a tmux run; -1 when it cannot be read.
long long server_runtime(pid_t server) {
    std::ifstream schedstat("/proc/" + std::to_string(server) + "/schedstat");
    long long ran = 0;
    return schedstat >> ran ? ran : -1;
}

// After a look (the first: the start's), waits until the next is due; false
// at a stop. One due by the clock alone is put off while the server has not
// run since, up to look_anyway_ns. News while the look's work settles waits
// in the pipe: no look would come before looks_apart_ns anyway.
bool next_look(background_thread &thread, watch_state &w) {
    w.news = false;
    w.looked_at = services::monotonic_ns();
    w.look_at = w.looked_at + look_every_ns;
    pollfd stop{thread.stop_fd(), POLLIN, 0};
    if (::poll(&stop, 1, server_settled_ms) > 0) return false;
    w.server_ran = server_runtime(w.server);
    for (;;) {
        long long now = services::monotonic_ns();
        pollfd p[2] = {{thread.stop_fd(), POLLIN, 0}, {w.from_client, POLLIN, 0}};
        const int wait_ms = static_cast<int>(std::max(0LL, (w.look_at - now + ms_ns - 1) / ms_ns));
        const int ready = ::poll(p, w.client >= 0 ? 2 : 1, wait_ms);
        if ((ready < 0 && errno != EINTR) || (ready > 0 && p[0].revents != 0)) return false;
        now = services::monotonic_ns();
        if (ready > 0 && w.client >= 0 && p[1].revents != 0) hear(w, now);
        if (now < w.look_at) continue;
        if (w.client < 0 && now >= w.restart_at) {
            w.restart_at = now + restart_every_ns;
            start_listener(w);
        }
        if (w.news || now >= w.looked_at + look_anyway_ns || w.server_ran < 0 ||
            server_runtime(w.server) != w.server_ran)
            return true;
        w.look_at = now + look_every_ns;
    }
}

void watch_loop(background_thread &thread, void *context) {
    watch_state &w = *static_cast<watch_state *>(context);
    // TMUX is "socket,pid,session".
    const char *tmux = std::getenv("TMUX");
    const char *comma = tmux != nullptr ? std::strchr(tmux, ',') : nullptr;
    w.server = comma != nullptr ? static_cast<pid_t>(std::atol(comma + 1)) : -1;
    w.restart_at = services::monotonic_ns() + restart_every_ns;
    start_listener(w);
    while (next_look(thread, w))
        look(w);
    end_listener(w);
}

} // namespace

void control_reader::line(std::string_view text, const pane_interest &interest,
                          control_news &news) {
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    // The name and the first two words.
    const std::string_view name = text.substr(0, text.find(' '));
    std::string_view rest = text.substr(std::min(text.size(), name.size() + 1));
    const std::string_view first = rest.substr(0, rest.find(' '));
    rest.remove_prefix(std::min(rest.size(), first.size() + 1));
    const std::string_view second = rest.substr(0, rest.find(' '));
    if (in_reply_) {
        // A command's output, whatever it starts with, until its end.
        in_reply_ = name != "%end" && name != "%error";
    } else if (name == "%begin") {
        in_reply_ = true;
    } else if (name == "%exit") {
        news.ended = true;
    } else if (name == "%session-window-changed") {
        // "$S @W": a session of the pane's clients, or the pane's window made current.
        const auto &s = interest.sessions;
        news.look |= (!interest.window.empty() && second == interest.window) ||
                     std::find(s.begin(), s.end(), first) != s.end();
    } else if (name == "%window-pane-changed") {
        // "@W %P": the pane's window's active pane (a zoom of another selects it).
        news.look |= !interest.window.empty() && first == interest.window;
    } else if (name == "%pane-mode-changed") {
        news.look |= first == interest.pane;
    } else if (name == "%client-detached" || name == "%sessions-changed") {
        news.look = true;
    }
}

control_news control_reader::feed(std::string_view bytes, const pane_interest &interest) {
    control_news news;
    partial_.append(bytes);
    const std::size_t end = partial_.rfind('\n');
    if (end != std::string::npos) {
        each_output_line(std::string_view(partial_).substr(0, end),
                         [&](std::string_view text) { line(text, interest, news); });
        partial_.erase(0, end + 1);
    }
    // A notification's line is short; of a longer one only its name is kept.
    constexpr std::size_t kept = 4096;
    if (partial_.size() > kept) partial_.resize(kept);
    return news;
}

void tmux_watch_start(watch_state &w, const open_screen &screen, std::string deletion) {
    if (w.thread.running() || screen.row == nullptr || !inside_tmux()) return;
    // The view of the first showing, which changes are measured from.
    std::vector<tmux_client> clients;
    w.last = read_tmux_clients(clients) ? view_of(clients) : latest_pane_view();
    publish_pane_view(w.last);
    w.interest = interest_of(clients);
    w.deletion = std::move(deletion);
    w.thread.start(watch_loop, &w, true);
}

void tmux_watch_stop(watch_state &w) {
    // The thread may publish until it has stopped.
    w.thread.stop_and_join();
    publish_pane_view({});
}

} // namespace graphics

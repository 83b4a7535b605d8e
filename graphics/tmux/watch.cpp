#include "graphics/tmux/watch.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>

#include "graphics/background_thread.h"
#include "graphics/tmux/command.h"
#include "graphics/tmux/control_events.h"
#include "graphics/tmux/image_deletion.h"
#include "graphics/tmux/pane.h"
#include "graphics/tmux/pane_view.h"
#include "graphics/tmux/presence.h"
#include "graphics/tmux/tmux_state.h"
#include "services/monotonic_clock.h"

namespace graphics {

namespace {

// Without the control client: the view read a few times a second, so that
// a picture lost in a redraw comes back soon and a kitty image does not
// stay long over another window.
constexpr int look_without_events_ms = 300;
// A control client that ended (a `tmux detach-client` aimed at no client in
// particular may pick it) is started again, at most this often.
constexpr long long restart_every_ns = 5'000'000'000;
// With it: a look now and then all the same, in case a change came with no
// notification at all.
constexpr int look_anyway_ms = 30'000;
// The control client's end: its input closed, it goes by itself at once;
// killed when it has not.
constexpr int client_grace_ms = 100;
constexpr int client_deadline_ms = 500;

// The pane went out of sight: a kitty image left on the terminal around
// tmux is deleted there (tmux/image_deletion.h).
void pane_hidden(const watch_state &w) {
    tmux_delete_hidden_image(w.thread.stop_fd());
}

// Reads the view once, publishes it for the showing, and acts on a change.
void look(watch_state &w) {
    const tmux_pane_view now = read_tmux_pane_view();
    if (!now.known) return;
    // What the showing goes by: the view published last, by this watch or by
    // the settle of a whole showing after a resize, which may have read this
    // change first and shown the frame by it already (a second whole showing
    // would only flicker).
    const tmux_pane_view before = latest_pane_view();
    publish_pane_view(now);
    const bool hidden = w.last.visible && !now.visible;
    const bool moved = now.visible && !(now == before);
    w.last = now;
    if (hidden) pane_hidden(w);
    // Shown again, moved or resized: the main flow shows the whole frame
    // again, as after a resize of the window.
    if (moved) ::kill(::getpid(), SIGWINCH);
}

void end_client(watch_state &w) {
    if (w.client < 0) return;
    end_piped(w.client, w.to_client, w.from_client, client_grace_ms, client_deadline_ms);
    w.client = -1;
    w.to_client = -1;
    w.from_client = -1;
}

// Starts the control client on the pane's session: read-only, of no weight
// in the window's size (ignore-size) and without the panes' output
// (no-output), subscribed to the pane's view. Its session is named by id:
// a pane as the target would make that pane the active one.
void start_client(watch_state &w) {
    const std::string &pane = tmux_pane_id();
    std::string session;
    if (pane.empty() || tmux_path().empty() ||
        !run_tmux({"display", "-p", "-t", pane.c_str(), "#{session_id}"}, session) ||
        session.empty())
        return;
    const char *argv[] = {"tmux",
                          "-C",
                          "attach-session",
                          "-t",
                          session.c_str(),
                          "-f",
                          "ignore-size,no-output,read-only",
                          nullptr};
    w.client = start_piped(tmux_path().c_str(), const_cast<char *const *>(argv), &w.to_client,
                           &w.from_client);
    if (w.client < 0) return;
    // tmux reads its input as it comes: a short command never blocks, and a
    // tmux that stopped reading costs nothing here.
    ::fcntl(w.to_client, F_SETFL, ::fcntl(w.to_client, F_GETFL) | O_NONBLOCK);
    w.subscribed = false;
}

// Subscribes the control client to the pane's view, once it is attached.
void subscribe(watch_state &w) {
    if (w.subscribed || w.to_client < 0) return;
    w.subscribed = true;
    const std::string subscribe = pane_view_subscription(tmux_pane_id());
    if (::write(w.to_client, subscribe.data(), subscribe.size()) < 0) {
        // Without the subscription the notifications still come.
    }
}

// The watch's thread: `context` is its state (tmux_state's watch).
void watch_loop(background_thread &thread, void *context) {
    watch_state &w = *static_cast<watch_state *>(context);
    w.restart_at = services::monotonic_ns() + restart_every_ns;
    start_client(w);
    for (;;) {
        pollfd p[2] = {{thread.stop_fd(), POLLIN, 0}, {w.from_client, POLLIN, 0}};
        const bool listening = w.client >= 0;
        const int ready =
            ::poll(p, listening ? 2 : 1, listening ? look_anyway_ms : look_without_events_ms);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0 || (p[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) break;
        if (ready == 0) {
            if (w.client < 0 && services::monotonic_ns() >= w.restart_at) {
                w.restart_at = services::monotonic_ns() + restart_every_ns;
                start_client(w);
            }
            look(w);
            continue;
        }
        char bytes[4096];
        const ssize_t n = ::read(w.from_client, bytes, sizeof bytes);
        if (n < 0 && errno == EINTR) continue;
        const control_news news =
            n > 0 ? w.reader.feed(std::string_view(bytes, static_cast<std::size_t>(n)))
                  : control_news{false, true};
        // Gone (detached, its server ended, the session closed, it was
        // killed): started again at once; while it cannot be, the view is
        // read a few times a second.
        if (news.attached) subscribe(w);
        if (news.ended) {
            end_client(w);
            w.reader = control_reader();
            if (services::monotonic_ns() >= w.restart_at) {
                w.restart_at = services::monotonic_ns() + restart_every_ns;
                start_client(w);
            }
        }
        if (news.look || news.ended) look(w);
    }
    end_client(w);
}

} // namespace

void tmux_watch_start(const open_screen &screen) {
    watch_state &w = tmux_part().watch;
    if (w.thread.running() || screen.row == nullptr || !inside_tmux()) return;
    w.screen = screen;
    // The view at the first showing, and the one changes are measured from.
    w.last = latest_pane_view();
    w.reader = control_reader();
    w.thread.start(watch_loop, &w, true);
}

void tmux_watch_stop() {
    forget_pane_view();
    tmux_part().watch.thread.stop_and_join();
}

} // namespace graphics

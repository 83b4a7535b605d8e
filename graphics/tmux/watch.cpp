#include "graphics/tmux/watch.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <pthread.h>
#include <unistd.h>

#include "graphics/background_thread.h"
#include "graphics/drivers.h"
#include "graphics/screen_output.h"
#include "graphics/tmux/clients.h"
#include "graphics/tmux/outer_detect.h"
#include "graphics/tmux/pane_view.h"
#include "services/monotonic_clock.h"

namespace graphics {

namespace {

// How often tmux is asked: a few times a second, so that a picture lost in
// a redraw comes back soon; once a second on one processor, where each
// question is time taken from the drawing.
constexpr long long look_every_ns = 300'000'000;
constexpr long long look_alone_ns = 1'000'000'000;

struct watch_control {
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t wake = PTHREAD_COND_INITIALIZER;
    pthread_t thread{};
    bool running = false; // main thread only
    bool stop = false;    // under lock
    long long every_ns = look_every_ns;
    open_screen screen; // the thread's own copy, set before it starts
};

watch_control control;

// The pane went out of sight: tmux passes nothing on from it now, so what
// the driver sends when the screen is left (a kitty image's deletion: the
// terminal keeps the image over whatever tmux draws there) goes to the
// clients' terminals directly. A sixel image is part of the cells and goes
// with tmux's redraw; kitty's placeholders are cells too.
void pane_hidden() {
    if (control.screen.kitty_placeholders) return;
    const std::string bytes =
        output_bytes(terminal_output(), control.screen.row->leave(control.screen));
    if (!bytes.empty()) write_to_tmux_clients(bytes);
}

void *watch_loop(void *) {
    tmux_pane_view last = read_tmux_pane_view();
    pthread_mutex_lock(&control.lock);
    for (;;) {
        const long long at = services::monotonic_ns() + control.every_ns;
        const timespec ts{static_cast<time_t>(at / 1'000'000'000),
                          static_cast<long>(at % 1'000'000'000)};
        while (!control.stop)
            if (pthread_cond_clockwait(&control.wake, &control.lock, CLOCK_MONOTONIC, &ts) ==
                ETIMEDOUT)
                break;
        if (control.stop) break;
        pthread_mutex_unlock(&control.lock);
        const tmux_pane_view now = read_tmux_pane_view();
        if (now.known && !(now == last)) {
            if (last.visible && !now.visible) pane_hidden();
            // Shown again, moved or resized: the main flow shows the whole
            // frame again, as after a resize of the window.
            if (now.visible) ::kill(::getpid(), SIGWINCH);
            last = now;
        }
        pthread_mutex_lock(&control.lock);
    }
    pthread_mutex_unlock(&control.lock);
    return nullptr;
}

} // namespace

void tmux_watch_start(const open_screen &screen) {
    if (control.running || screen.row == nullptr || !inside_tmux()) return;
    control.screen = screen;
    control.stop = false;
    control.every_ns = one_processor() ? look_alone_ns : look_every_ns;
    control.running = start_signal_free_thread(control.thread, watch_loop);
}

void tmux_watch_stop() {
    if (!control.running) return;
    pthread_mutex_lock(&control.lock);
    control.stop = true;
    pthread_cond_signal(&control.wake);
    pthread_mutex_unlock(&control.lock);
    pthread_join(control.thread, nullptr);
    control.running = false;
}

} // namespace graphics

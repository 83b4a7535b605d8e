#include "graphics/show_thread.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <pthread.h>

#include "graphics/background_thread.h"
#include "graphics/drivers.h"
#include "graphics/present.h"
#include "graphics/reshow.h"
#include "services/error_stop.h"
#include "services/monotonic_clock.h"

namespace graphics {

namespace {

constexpr long long first_show_ns = 500'000'000; // half a second of drawing
constexpr long long show_every_ns = 250'000'000; // then four times a second
constexpr long long look_every_ns = 50'000'000;  // until the drawing starts
// A showing may take a quarter of the time between two; on one processor
// it takes its time from the drawing, and one two-hundredth at most.
constexpr long long busy_share = 4;
constexpr long long alone_share = 200;

struct show_control {
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t wake = PTHREAD_COND_INITIALIZER;
    pthread_t thread{};
    bool running = false;      // main thread only
    bool stop = false;         // under lock
    bool alone = false;        // one processor: set before the thread starts
    bool write_failed = false; // written by the thread, read after the join
    long long cpu_ns = 0;      // the stopped threads' CPU time; each adds its own at its end
    // Set before the thread starts; the screen is the thread's own copy.
    open_screen screen;
    frame *drawing = nullptr;
    showing *shows = nullptr;
};

show_control control;

// The CPU time this thread has used.
long long thread_cpu_ns() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<long long>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// Waits until the monotonic time `at` or a stop; true on a stop. Called and
// returns with the lock held.
bool wait_until(long long at) {
    const timespec ts{static_cast<time_t>(at / 1'000'000'000),
                      static_cast<long>(at % 1'000'000'000)};
    while (!control.stop)
        if (pthread_cond_clockwait(&control.wake, &control.lock, CLOCK_MONOTONIC, &ts) == ETIMEDOUT)
            break;
    return control.stop;
}

// The screen cleared and the whole frame shown again; false when a write
// failed.
bool reshow_whole(const open_screen &screen, frame &drawing, showing &s) {
    return reshow_clear_from_thread(screen, drawing, s.shown) &&
           present_from_thread(screen, drawing, s);
}

void *show_loop(void *) {
    long long show_at = 0; // 0: the drawing has not started
    long long next = services::monotonic_ns() + look_every_ns;
    pthread_mutex_lock(&control.lock);
    while (!wait_until(next)) {
        pthread_mutex_unlock(&control.lock);
        const long long now = services::monotonic_ns();
        // After a stop's end or a resize the terminal shows the frame
        // whole again first.
        if (reshow_pending() && !reshow_whole(control.screen, *control.drawing, *control.shows))
            control.write_failed = true;
        if (show_at == 0) {
            if (frame_any_changed(*control.drawing)) show_at = now + first_show_ns;
            next = show_at != 0 ? show_at : now + look_every_ns;
        } else {
            const long long cpu_before = thread_cpu_ns();
            if (!present_from_thread(control.screen, *control.drawing, *control.shows))
                control.write_failed = true;
            const long long took = services::monotonic_ns() - now;
            long long interval = std::max(show_every_ns, took * busy_share);
            if (control.alone)
                interval = std::max(interval, (thread_cpu_ns() - cpu_before) * alone_share);
            next = now + interval;
        }
        pthread_mutex_lock(&control.lock);
    }
    control.cpu_ns += thread_cpu_ns(); // under the lock, read after the join
    pthread_mutex_unlock(&control.lock);
    return nullptr;
}

} // namespace

void show_thread_start(const open_screen &screen, frame &drawing, showing &s) {
    if (control.running || screen.row == nullptr || !screen.row->terminal) return;
    control.screen = screen;
    control.drawing = &drawing;
    control.shows = &s;
    control.stop = false;
    control.write_failed = false;
    control.alone = one_processor();
    control.running = start_signal_free_thread(control.thread, show_loop, nullptr);
}

bool show_thread_stop() {
    if (!control.running) return false;
    pthread_mutex_lock(&control.lock);
    control.stop = true;
    pthread_cond_signal(&control.wake);
    pthread_mutex_unlock(&control.lock);
    pthread_join(control.thread, nullptr);
    control.running = false;
    if (control.write_failed) services::set_io_result(services::err_write_failed);
    return true;
}

long long show_thread_cpu_ns() {
    return control.cpu_ns;
}

} // namespace graphics

#include "graphics/show_thread.h"

#include <algorithm>
#include <ctime>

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

// The CPU time this thread has used.
long long thread_cpu_ns() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<long long>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// The screen cleared and the whole frame shown again; false when a write
// failed.
bool reshow_whole(const open_screen &screen, frame &drawing, showing &s) {
    return reshow_clear_from_thread(screen, drawing, s.shown) &&
           present_from_thread(screen, drawing, s);
}

void show_loop(background_thread &thread, void *context) {
    show_thread &t = *static_cast<show_thread *>(context);
    long long show_at = 0; // 0: the drawing has not started
    long long next = services::monotonic_ns() + look_every_ns;
    while (!thread.wait_until(next)) {
        const long long now = services::monotonic_ns();
        // After a stop's end or a resize the terminal shows the frame
        // whole again first.
        if (reshow_pending() && !reshow_whole(t.screen, *t.drawing, *t.shows))
            t.write_failed = true;
        if (show_at == 0) {
            if (frame_any_changed(*t.drawing)) show_at = now + first_show_ns;
            next = show_at != 0 ? show_at : now + look_every_ns;
        } else {
            const long long cpu_before = thread_cpu_ns();
            if (!present_from_thread(t.screen, *t.drawing, *t.shows)) t.write_failed = true;
            const long long took = services::monotonic_ns() - now;
            long long interval = std::max(show_every_ns, took * busy_share);
            if (t.alone)
                interval = std::max(interval, (thread_cpu_ns() - cpu_before) * alone_share);
            next = now + interval;
        }
    }
    t.cpu_ns += thread_cpu_ns(); // read after the join
}

} // namespace

void show_thread_start(show_thread &t, const open_screen &screen, frame &drawing, showing &s) {
    if (t.thread.running() || screen.row == nullptr || !screen.row->terminal) return;
    t.screen = screen;
    t.drawing = &drawing;
    t.shows = &s;
    t.write_failed = false;
    t.alone = one_processor();
    t.thread.start(show_loop, &t);
}

bool show_thread_stop(show_thread &t) {
    if (!t.thread.stop_and_join()) return false;
    if (t.write_failed) services::set_io_result(services::err_write_failed);
    return true;
}

} // namespace graphics

// The stoppable background thread that the showing and the tmux watch run
// on: its stop wakes a loop waiting on the clock and, when asked for at the
// start, one waiting in poll() on the stop descriptor.
#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <poll.h>

#include "graphics/background_thread.h"
#include "services/monotonic_clock.h"

namespace g = graphics;

namespace {

// What a loop saw; written by the thread, read after the join.
struct seen {
    std::atomic<bool> started{false}; // the loop's first look is done
    int fd = -2;                      // stop_fd() as the loop saw it
    int ready_before_stop = -1;       // poll() on it before the stop
    short revents_at_stop = 0;        // what the wait for the stop returned
    bool stopped_by_clock_wait = false;
};

// Polls the stop descriptor: once without waiting, then until it is
// readable.
void poll_loop(g::background_thread &thread, void *context) {
    seen &s = *static_cast<seen *>(context);
    s.fd = thread.stop_fd();
    pollfd p{s.fd, POLLIN, 0};
    s.ready_before_stop = ::poll(&p, 1, 0);
    s.started.store(true);
    p.revents = 0;
    while (::poll(&p, 1, -1) < 0) {
    }
    s.revents_at_stop = p.revents;
}

// Waits on the clock for an hour: only the stop ends the wait.
void clock_loop(g::background_thread &thread, void *context) {
    seen &s = *static_cast<seen *>(context);
    s.fd = thread.stop_fd();
    s.started.store(true);
    constexpr long long hour_ns = 3'600'000'000'000;
    s.stopped_by_clock_wait = thread.wait_until(services::monotonic_ns() + hour_ns);
}

void wait_started(const seen &s) {
    while (!s.started.load()) {
        const timespec pause{0, 1'000'000};
        ::nanosleep(&pause, nullptr);
    }
}

} // namespace

TEST(BackgroundThread, StopMakesTheStopDescriptorReadableEachRun) {
    g::background_thread thread;
    // Two runs of one thread object: the second gets a fresh descriptor,
    // not one the first stop left readable.
    for (int run = 0; run < 2; ++run) {
        seen s;
        ASSERT_TRUE(thread.start(poll_loop, &s, true)) << "run " << run;
        EXPECT_FALSE(thread.start(poll_loop, &s, true)) << "started twice, run " << run;
        wait_started(s);
        EXPECT_TRUE(thread.running());
        EXPECT_TRUE(thread.stop_and_join()) << "run " << run;
        EXPECT_FALSE(thread.running());
        EXPECT_GE(s.fd, 0) << "run " << run;
        EXPECT_EQ(s.ready_before_stop, 0) << "readable before the stop, run " << run;
        EXPECT_NE(s.revents_at_stop & POLLIN, 0) << "run " << run;
        // Closed with the join.
        EXPECT_EQ(thread.stop_fd(), -1);
        EXPECT_FALSE(thread.stop_and_join()) << "not running any more, run " << run;
    }
}

TEST(BackgroundThread, ClockWaitEndsAtTheStopWithoutADescriptor) {
    g::background_thread thread;
    seen s;
    ASSERT_TRUE(thread.start(clock_loop, &s));
    wait_started(s);
    EXPECT_TRUE(thread.stop_and_join());
    EXPECT_TRUE(s.stopped_by_clock_wait);
    EXPECT_EQ(s.fd, -1); // none asked for
}

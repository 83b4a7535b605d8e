/*
 * Runs a caller's loop on its own pthread and ends it by two wake-up paths: a flag with a
 * condition variable for a loop sleeping in wait_until, and a pipe byte for one polling a
 * descriptor. start stores the loop, context and cleared flag before it creates the thread,
 * because run reads them there. stop_and_join, which the destructor also calls, leaves the object
 * ready for another start.
 */
#include "graphics/background_thread.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace graphics {

namespace {

// Starts `loop(context)` on a thread of its own with every signal blocked.
// False when the thread could not be made.
bool start_signal_free_thread(pthread_t &thread, void *(*loop)(void *), void *context) {
    // The new thread inherits the blocked set.
    sigset_t all, old;
    sigfillset(&all);
    // Blocked before the creation, so the new thread has no moment in which it could take a
    // signal; the caller's own mask returns even on failure.
    pthread_sigmask(SIG_SETMASK, &all, &old);
    const bool started = pthread_create(&thread, nullptr, loop, context) == 0;
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return started;
}

} // namespace

background_thread::~background_thread() {
    stop_and_join();
}

void *background_thread::run(void *self) {
    auto *t = static_cast<background_thread *>(self);
    t->loop_(*t, t->context_);
    return nullptr;
}

void background_thread::close_stop_pipe() {
    for (int &fd : stop_pipe_) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

bool background_thread::start(background_loop loop, void *context, bool stop_fd) {
    if (running_) return false;
    if (stop_fd && ::pipe2(stop_pipe_, O_CLOEXEC) != 0) {
        stop_pipe_[0] = stop_pipe_[1] = -1;
        return false;
    }
    loop_ = loop;
    context_ = context;
    stop_ = false; // no thread runs: nobody else reads it now
    running_ = start_signal_free_thread(thread_, run, this);
    if (!running_) close_stop_pipe();
    return running_;
}

bool background_thread::stop_and_join() {
    if (!running_) return false;
    // Under the lock, the stop cannot fall between the loop's test of stop_ and its sleep, where
    // the wake-up would be lost.
    pthread_mutex_lock(&lock_);
    stop_ = true;
    pthread_cond_signal(&wake_);
    pthread_mutex_unlock(&lock_);
    if (stop_pipe_[1] >= 0) {
        const char stop = 1;
        while (::write(stop_pipe_[1], &stop, 1) < 0 && errno == EINTR) {
        }
    }
    // The pipe is closed only after the join, as the loop may still be polling it.
    pthread_join(thread_, nullptr);
    close_stop_pipe();
    running_ = false;
    return true;
}

// The deadline is absolute, so a spurious wake-up does not lengthen the wait: 2'500'000'000
// becomes 2 s and 500'000'000 ns.
bool background_thread::wait_until(long long at_ns) {
    const timespec ts{static_cast<time_t>(at_ns / 1'000'000'000),
                      static_cast<long>(at_ns % 1'000'000'000)};
    pthread_mutex_lock(&lock_);
    while (!stop_)
        if (pthread_cond_clockwait(&wake_, &lock_, CLOCK_MONOTONIC, &ts) == ETIMEDOUT) break;
    const bool stop = stop_;
    pthread_mutex_unlock(&lock_);
    return stop;
}

bool one_processor() {
    // Counts the processors in the affinity mask, not those installed; if the mask cannot be read,
    // the answer is false.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return false;
    return CPU_COUNT(&set) == 1;
}

} // namespace graphics

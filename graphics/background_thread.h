// What the graphics layer's background threads (the showing thread, the
// tmux watch) share: a stoppable thread that runs a loop with a context of
// its own, waits on the monotonic clock until a time or a stop (or, for a
// loop that waits in poll() on descriptors of its own, gets a descriptor
// that a stop makes readable), and is stopped and joined by the main
// thread, every signal left to the main thread; and whether it runs alone.
#pragma once

#include <pthread.h>

namespace graphics {

class background_thread;

// A thread's loop: it runs until it returns, which it does once
// `thread.wait_until` says that a stop was asked. `context` is the state
// the starter handed over (background_thread::start).
using background_loop = void (*)(background_thread &thread, void *context);

// One stoppable thread. The main thread starts and stops it; the loop
// waits only through wait_until. Not copyable: the thread refers to it.
class background_thread {
  public:
    background_thread() = default;
    background_thread(const background_thread &) = delete;
    background_thread &operator=(const background_thread &) = delete;
    ~background_thread();

    // Starts `loop(*this, context)` on a thread of its own with every
    // signal blocked, so that every signal (SIGWINCH and the job-control
    // ones included) goes to the main thread. With `stop_fd`, a stop also makes stop_fd() readable.
    // False when it runs already or no thread (or descriptor) can be made.
    bool start(background_loop loop, void *context, bool stop_fd = false);

    // Asks the loop to stop, wakes it from its wait, and waits for its end
    // (the loop finishes the work it is doing first). After this returns,
    // what the thread wrote is the caller's to read. False when it was not
    // running.
    bool stop_and_join();

    // From the loop: waits until the monotonic time `at_ns` or a stop.
    // True when a stop was asked.
    bool wait_until(long long at_ns);

    // From the loop of a thread started with `stop_fd`: a descriptor that
    // becomes readable once a stop is asked, to poll beside its own.
    int stop_fd() const { return stop_pipe_[0]; }

    bool running() const { return running_; }

  private:
    static void *run(void *self);

    pthread_mutex_t lock_ = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t wake_ = PTHREAD_COND_INITIALIZER;
    pthread_t thread_{};
    bool running_ = false; // main thread only
    bool stop_ = false;    // under lock_
    background_loop loop_ = nullptr;
    void *context_ = nullptr;
    // The pipe whose write end a stop writes to, while a thread started with
    // `stop_fd` runs ({-1, -1} otherwise). Set before the thread starts,
    // closed after the join.
    int stop_pipe_[2] = {-1, -1};

    void close_stop_pipe();
};

// True when this process may run on one processor only: a background
// thread's work is then time taken from the drawing.
bool one_processor();

} // namespace graphics

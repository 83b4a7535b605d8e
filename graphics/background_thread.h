// What the graphics layer's background threads (the showing thread, the
// tmux watch) share: a stoppable thread that runs a loop with a context of
// its own, waits on the monotonic clock until a time or a stop, and is
// stopped and joined by the main thread; how such a thread starts without
// signals; and whether it runs alone.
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
    // signal blocked. False when it runs already or no thread can be made.
    bool start(background_loop loop, void *context);

    // Asks the loop to stop, wakes it from its wait, and waits for its end
    // (the loop finishes the work it is doing first). After this returns,
    // what the thread wrote is the caller's to read. False when it was not
    // running.
    bool stop_and_join();

    // From the loop: waits until the monotonic time `at_ns` or a stop.
    // True when a stop was asked.
    bool wait_until(long long at_ns);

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
};

// Starts `loop(context)` on a thread of its own with every signal blocked,
// so that every signal (SIGWINCH and the job-control ones included) goes to
// the main thread. False when the thread could not be made.
bool start_signal_free_thread(pthread_t &thread, void *(*loop)(void *), void *context = nullptr);

// True when this process may run on one processor only: a background
// thread's work is then time taken from the drawing.
bool one_processor();

} // namespace graphics

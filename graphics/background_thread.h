// What the graphics layer's background threads (the showing thread, the
// tmux watch) share: how they start, and whether they run alone.
#pragma once

#include <pthread.h>

namespace graphics {

// Starts `loop` on a thread of its own with every signal blocked, so that
// every signal (SIGWINCH and the job-control ones included) goes to the
// main thread; `loop` gets `context` (the thread's state). False when the
// thread could not be made.
bool start_signal_free_thread(pthread_t &thread, void *(*loop)(void *), void *context);

// True when this process may run on one processor only: a background
// thread's work is then time taken from the drawing.
bool one_processor();

} // namespace graphics

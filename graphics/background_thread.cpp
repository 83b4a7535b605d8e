#include "graphics/background_thread.h"

#include <csignal>
#include <sched.h>

namespace graphics {

bool start_signal_free_thread(pthread_t &thread, void *(*loop)(void *), void *context) {
    // The new thread inherits the blocked set.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    const bool started = pthread_create(&thread, nullptr, loop, context) == 0;
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return started;
}

bool one_processor() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return false;
    return CPU_COUNT(&set) == 1;
}

} // namespace graphics

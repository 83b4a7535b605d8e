// SINBENCH itself, linked with the C library's sinl and write wrapped
// (-Wl,--wrap=sinl,--wrap=write): before each write to standard output it
// writes "[calls mark]", the number of library sines made so far and the
// run counter, and then sets the counter to -1. A run between two writes
// sets the counter again, so the mark tells whether a run came between this
// line and the one before it.
#include "sinbench/sine_runs.h"

#include <cstdio>
#include <unistd.h>

extern "C" long double __real_sinl(long double x);
extern "C" ssize_t __real_write(int fd, const void *data, size_t size);

namespace {
long sinl_calls = 0;
} // namespace

extern "C" long double __wrap_sinl(long double x) {
    ++sinl_calls;
    return __real_sinl(x);
}

extern "C" ssize_t __wrap_write(int fd, const void *data, size_t size) {
    if (fd == STDOUT_FILENO) {
        char mark[64];
        const int n =
            std::snprintf(mark, sizeof mark, "[%ld %d]", sinl_calls, static_cast<int>(loop_index));
        if (n > 0 && __real_write(fd, mark, static_cast<size_t>(n)) != n) return -1;
        loop_index = -1;
    }
    return __real_write(fd, data, size);
}

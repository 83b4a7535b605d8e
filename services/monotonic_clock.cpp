// Readings of the monotonic clock.
#include "services/monotonic_clock.h"

#include <ctime>

namespace services {

long long monotonic_ns() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

long long monotonic_ms() {
    return monotonic_ns() / 1'000'000;
}

} // namespace services

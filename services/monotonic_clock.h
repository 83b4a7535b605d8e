// The monotonic clock, the one clock for deadlines, timeouts and the pace of
// showing: it does not jump when the date is set. Both readings are
// async-signal-safe (clock_gettime only).
#pragma once

namespace services {

// Milliseconds of the monotonic clock.
long long monotonic_ms();
// Nanoseconds of the monotonic clock.
long long monotonic_ns();

} // namespace services

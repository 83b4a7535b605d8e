// Deadlines in milliseconds for the loops that wait on a program: how much
// time is left, and a wait in slices until something holds.
#pragma once

#include <algorithm>
#include <chrono>

namespace test_support {

using clock_type = std::chrono::steady_clock;

// The time point timeout_ms from now.
inline clock_type::time_point deadline_after(int timeout_ms) {
    return clock_type::now() + std::chrono::milliseconds(timeout_ms);
}

// Whole milliseconds since `start`.
inline long ms_since(clock_type::time_point start) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - start).count());
}

// Whole milliseconds left until the deadline, 0 once it has passed.
inline int remaining_ms(clock_type::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// Calls step(ms), ms at most slice_ms and never past the deadline, until
// done() holds or timeout_ms passed. True when done() held.
template <class Done, class Step>
bool wait_until(Done done, int timeout_ms, int slice_ms, Step step) {
    const auto deadline = deadline_after(timeout_ms);
    while (!done()) {
        const int left = remaining_ms(deadline);
        if (left == 0) return false;
        step(std::min(left, slice_ms));
    }
    return true;
}

} // namespace test_support

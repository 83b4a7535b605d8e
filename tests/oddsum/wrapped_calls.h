// What the test binary sees through its wrappers (linked with -Wl,--wrap):
// counts of the library sine and the two sum functions, and a hook that runs
// just before the graphics screen is closed, while the frame is still open.
#pragma once

namespace wrapped_calls {
extern long lib_sines; // calls of services::sin
extern long lib_sums;  // calls of wave_sum_lib
extern long fast_sums; // calls of wave_sum_387
extern void (*before_closegraph)();
} // namespace wrapped_calls

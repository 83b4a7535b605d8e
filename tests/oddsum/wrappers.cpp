// Wrappers around services::sin, wave_sum_lib, wave_sum_387 and graphics::closegraph:
// each records its call and forwards to the real function. The linker sends
// every call from another object file here (-Wl,--wrap=<mangled name>).
#include <cstdint>

#include "wrapped_calls.h"

namespace wrapped_calls {
long lib_sines = 0;
long lib_sums = 0;
long fast_sums = 0;
void (*before_closegraph)() = nullptr;
} // namespace wrapped_calls

extern "C" {
long double __real__ZN8services3sinEe(long double x);
float __real__Z12wave_sum_libsf(int16_t n, float x);
float __real__Z12wave_sum_387sf(int16_t n, float x);
void __real__ZN8graphics10closegraphEv();

long double __wrap__ZN8services3sinEe(long double x) {
    ++wrapped_calls::lib_sines;
    return __real__ZN8services3sinEe(x);
}
float __wrap__Z12wave_sum_libsf(int16_t n, float x) {
    ++wrapped_calls::lib_sums;
    return __real__Z12wave_sum_libsf(n, x);
}
float __wrap__Z12wave_sum_387sf(int16_t n, float x) {
    ++wrapped_calls::fast_sums;
    return __real__Z12wave_sum_387sf(n, x);
}
void __wrap__ZN8graphics10closegraphEv() {
    if (wrapped_calls::before_closegraph != nullptr) wrapped_calls::before_closegraph();
    __real__ZN8graphics10closegraphEv();
}
}

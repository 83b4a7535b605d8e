// A C library function of one long double, wrapped at link time (the test
// executable links with -Wl,--wrap=NAME) so that a test can count its calls:
// each call adds one to `counter` and goes on to the real function.
#pragma once

#define TEST_SUPPORT_COUNTED_WRAP(name, counter)                                                   \
    extern "C" long double __real_##name(long double x);                                           \
    namespace {                                                                                    \
    long counter = 0;                                                                              \
    }                                                                                              \
    extern "C" long double __wrap_##name(long double x) {                                          \
        ++counter;                                                                                 \
        return __real_##name(x);                                                                   \
    }

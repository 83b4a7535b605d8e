// Interval timer on the time-of-day clock, in hundredths of a second since
// midnight. A measurement across midnight counts the day that passed.
#pragma once

#include <cstdint>

#include "oddsum/real48.h"

// One reading of the local time of day.
struct clock_reading {
    uint16_t hour;       // 0 to 23
    uint16_t minute;     // 0 to 59
    uint16_t second;     // 0 to 59
    uint16_t hundredths; // 0 to 99
};

// Where readings come from: the real-time clock by default; tests set their
// own (nullptr restores the default).
using clock_source = clock_reading (*)();
void set_clock_source(clock_source source);

// The tick count at the last start_timer.
extern int32_t start_ticks;

// Current tick count: hour*360000 + minute*6000 + second*100 + hundredths,
// 0 to 8639999, from one clock reading.
int32_t get_ticks();

void start_timer();

// The ticks of a whole day.
constexpr int32_t ticks_per_day = 8640000;

// Seconds since the last start_timer: (ticks - start_ticks) / 100 in
// extended, a day of ticks added when the clock passed midnight, rounded to
// the 48-bit real. start_ticks is left as it is.
real48 stop_timer();

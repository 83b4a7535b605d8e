// The interval timer: tick counts of the local time of day in hundredths of a
// second, and the seconds between a start and a stop as a six-byte real.
#include "oddsum/timer.h"

#include <ctime>

int32_t start_ticks = 0;

namespace {

// One reading of the real-time clock in local time. Hour, minute, second and
// hundredths all come from the same clock_gettime, so they agree.
clock_reading read_real_time_clock() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    clock_reading r;
    r.hour = static_cast<uint16_t>(local.tm_hour);
    r.minute = static_cast<uint16_t>(local.tm_min);
    // A leap second (tm_sec 60) is counted as the last second of its minute.
    r.second = static_cast<uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
    r.hundredths = static_cast<uint16_t>(now.tv_nsec / 10000000);
    return r;
}

clock_source current_source = read_real_time_clock;

} // namespace

void set_clock_source(clock_source source) {
    current_source = source != nullptr ? source : read_real_time_clock;
}

int32_t get_ticks() {
    const clock_reading r = current_source();
    const int32_t hour = r.hour;
    const int32_t minute = r.minute;
    const int32_t second = r.second;
    const int32_t hundredths = r.hundredths;
    return hour * 360000 + minute * 6000 + second * 100 + hundredths;
}

void start_timer() {
    start_ticks = get_ticks();
}

real48 stop_timer() {
    int32_t elapsed = get_ticks() - start_ticks;
    // The clock went past midnight: a day of ticks has passed (no panel
    // lasts a day).
    if (elapsed < 0) elapsed += ticks_per_day;
    const long double seconds = static_cast<long double>(elapsed) / 100.0L;
    return real48_from_extended(seconds);
}

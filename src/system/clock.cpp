#include "system/clock.h"

#include <ctime>

long long MonotonicMs() {
    struct timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

long long WallClockSeconds() {
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<long long>(ts.tv_sec);
}

long long MsUntilNextMinute() {
    struct timespec ts {};
    if (clock_gettime(CLOCK_REALTIME, &ts) != 0) return 60000;
    std::tm local {};
    const time_t t = ts.tv_sec;
    if (!localtime_r(&t, &local)) return 60000;
    // A leap second's 60 counts as the minute's last second.
    const int second = local.tm_sec > 59 ? 59 : local.tm_sec;
    const long long left = (60 - second) * 1000LL - ts.tv_nsec / 1000000;
    return left < 1 ? 1 : left > 60000 ? 60000 : left;
}

/*
 * Reads the monotonic clock, which setting the date does not move, and the real-time one;
 * milliseconds are cut, not rounded: 1 s and 1,999,999 ns give 1001.
 */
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

long long WallClockMs() {
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Preloaded into the program by end-to-end tests to stand in for a clock
// read on either side of a minute: each call of time() after the first
// TALLY_TEST_CLOCK_STEADY calls answers TALLY_TEST_CLOCK_STEP seconds later
// than the one before (the real time at the first call, then steps).
#include <stdlib.h>
#include <time.h>

namespace {
long g_calls = 0;
time_t g_first = 0;
}

extern "C" time_t time(time_t* out) {
    if (g_calls == 0) {
        struct timespec ts;
        clock_gettime(CLOCK_REALTIME, &ts);
        g_first = ts.tv_sec;
    }
    const char* steady = getenv("TALLY_TEST_CLOCK_STEADY");
    const char* step = getenv("TALLY_TEST_CLOCK_STEP");
    const long after = g_calls - (steady ? atol(steady) : 0);
    const time_t now = g_first + (after > 0 ? after * (step ? atol(step) : 60) : 0);
    ++g_calls;
    if (out) *out = now;
    return now;
}

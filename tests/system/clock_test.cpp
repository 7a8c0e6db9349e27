#include "system/clock.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <string>

namespace {

long long ms_left_in_utc_minute(const timespec& ts) {
    return 60000 - (ts.tv_sec % 60) * 1000 - ts.tv_nsec / 1000000;
}

// The wait for the clock's next minute lies between what is left of the
// minute read just before and just after, in whole and half-hour zones.
TEST(Clock, MsUntilNextMinuteIsWhatIsLeftOfTheLocalMinute) {
    const char* old = getenv("TZ");
    const std::string saved = old ? old : "";
    for (const char* zone : {"UTC0", "IST-5:30", "NPT-5:45"}) {
        setenv("TZ", zone, 1);
        tzset();
        for (int i = 0; i < 50; ++i) {
            timespec before{}, after{};
            clock_gettime(CLOCK_REALTIME, &before);
            const long long left = MsUntilNextMinute();
            clock_gettime(CLOCK_REALTIME, &after);
            const long long most = ms_left_in_utc_minute(before);
            const long long least = ms_left_in_utc_minute(after);
            EXPECT_GE(left, 1) << zone;
            EXPECT_LE(left, 60000) << zone;
            if (least <= most) { // the minute did not turn between the readings
                EXPECT_GE(left, least) << zone;
                EXPECT_LE(left, most) << zone;
            }
        }
    }
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

} // namespace

// How long the idle hooks may sleep after the status line is brought up to
// date: a message's second, the idle text the once-a-second limit held back,
// or else the clock's next minute.
#include "ui/status_line.h"

#include <gtest/gtest.h>

namespace {

struct WaitCase {
    const char* what;
    bool showing_message, question, held;
    // Both are points in time on the same millisecond clock as now, while to_minute and wait are
    // lengths of time.
    long long idle_after, next_refresh;
    int first_form;
    long long to_minute;
    long long wait;
};

// A wait for a point in time ends one millisecond after it: held back until 50400 with now at
// 50000 gives 401. A message waits for idle_after under REFRESH_IDLE, giving 701, but for
// next_refresh under REFRESH_FIRST_FORM, giving 3001. A question ignores both times and leaves
// only the clock's minute.
TEST(StatusLineWait, SleepsUntilWhatIsDueNext) {
    const long long now = 50000;
    const WaitCase cases[] = {
        {"idle text up to date: the clock's minute", false, false, false, 0, 49000,
         REFRESH_FIRST_FORM, 42137, 42137},
        {"idle text up to date, the minute about to change", false, false, false, 0, 49000,
         REFRESH_IDLE, 1, 1},
        {"idle text held back by the limit: the limit's end", false, false, true, 0, 50400,
         REFRESH_FIRST_FORM, 42137, 401},
        {"held back, the minute sooner than that still waits for the limit", false, false,
         true, 0, 50400, REFRESH_FIRST_FORM, 30, 401},
        {"a message's second, from an idle hook", true, false, false, 50700, 53000,
         REFRESH_IDLE, 42137, 701},
        {"a message under the sheet's form waits for the refresh time", true, false, false,
         50700, 53000, REFRESH_FIRST_FORM, 42137, 3001},
        {"a question: only the clock", true, true, false, 50700, 53000, REFRESH_FIRST_FORM,
         60000, 60000},
        {"a time already past: at once", true, false, false, 40000, 40000, REFRESH_IDLE,
         42137, 1},
        {"never longer than a minute", false, false, false, 0, 0, REFRESH_IDLE, 900000,
         60000},
    };
    for (const WaitCase& c : cases) {
        StatusLineState s;
        s.showing_message = c.showing_message;
        s.question = c.question;
        s.refresh_held = c.held;
        s.idle_after_ms = c.idle_after;
        s.next_refresh_ms = c.next_refresh;
        // The result stays between 1 and 60000 in these cases: a time of 40000, already past,
        // gives 1, and 900000 to the next minute is cut to 60000.
        EXPECT_EQ(StatusLineWaitMs(s, now, c.first_form, c.to_minute), c.wait) << c.what;
    }
}

} // namespace

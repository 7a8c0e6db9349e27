// A terminal whose type has no description, or one that cannot move the
// cursor, cannot be drawn on: the program says so on the console and ends
// with status 1, instead of running blind.
#include "e2e/harness/terminal_session.h"

#include <gtest/gtest.h>

namespace {

TEST(UnknownTerminal, IsToldAndTheProgramEnds) {
    TerminalSession s;
    SessionOptions o;
    o.argv = {TALLY_BINARY};
    o.env = {"TERM=no-such-terminal-type"};
    ASSERT_EQ(start_session(s, o), 1);
    EXPECT_TRUE(wait_for_text(
        s, "TALLYSLATE cannot use this terminal (TERM=no-such-terminal-type).", 10000))
        << dump_screen(s);
    int status = -1;
    ASSERT_TRUE(wait_for_exit(s, 10000, &status));
    EXPECT_EQ(status, 1);
}

TEST(UnknownTerminal, ATerminalWithoutCursorAddressingIsRefused) {
    TerminalSession s;
    SessionOptions o;
    o.argv = {TALLY_BINARY};
    o.env = {"TERM=dumb"};
    ASSERT_EQ(start_session(s, o), 1);
    EXPECT_TRUE(wait_for_text(
        s, "TALLYSLATE cannot use this terminal (TERM=dumb): it cannot move the cursor.", 10000))
        << dump_screen(s);
    int status = -1;
    ASSERT_TRUE(wait_for_exit(s, 10000, &status));
    EXPECT_EQ(status, 1);
    // Nothing meant for a full screen was sent: no alternate screen, no mouse.
    EXPECT_FALSE(is_alt_screen(s));
    EXPECT_EQ(private_mode(s, 1000), -1);
    EXPECT_EQ(private_mode(s, 1049), -1);
}

} // namespace

// A terminal whose type has no description cannot be drawn on: the program
// says so on the console and ends with status 0, instead of running blind.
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
    EXPECT_EQ(status, 0);
}

} // namespace

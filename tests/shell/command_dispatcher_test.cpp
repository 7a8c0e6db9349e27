#include "shell/command_dispatcher.h"

#include <gtest/gtest.h>

#include <map>

// Each code belongs to one command: two commands claiming the same code
// would leave one of them unreachable.
TEST(CommandTables, NoCodeIsClaimedTwice) {
    std::map<int, int> seen;
    for (const CommandEntry& e : CommandTable()) {
        EXPECT_NE(e.run, nullptr) << "code " << e.code;
        EXPECT_EQ(++seen[e.code], 1) << "code " << e.code;
    }
}

TEST(CommandTables, TheMenusCodesAreFoundAndOthersAreNot) {
    const int carried_out[] = {0,   101, 102, 103, 104, 105, 107, 201, 202, 203, 204, 205, 206,
                               207, 208, 209, 210, 211, 302, 303, 304, 305, 306, 307, 308, 309,
                               310, 311, 312, 313, 314, 315, 601, 602, 701, 702, 703, 704, 800};
    for (int code : carried_out)
        EXPECT_NE(FindCommand(code), nullptr) << "code " << code;
    for (int code : {-1, 1, 100, 999, 99})
        EXPECT_EQ(FindCommand(code), nullptr) << "code " << code;
}

TEST(CommandTables, OnlyTheScrollButtonsLeaveTheDispatcherWithZero) {
    for (const CommandEntry& e : CommandTable()) {
        const bool scroll = e.code >= 701 && e.code <= 704;
        EXPECT_EQ(e.dispatched, scroll ? 0 : 1) << "code " << e.code;
    }
}

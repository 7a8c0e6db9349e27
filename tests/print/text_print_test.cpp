// The lines the text file editor's Print makes of a text.
#include "print/text_print.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Repeats the alphabet from the given first letter, so a piece cut at the wrong place differs from
// the expected one: the character at index 180 is the 25th letter, as 180 % 26 is 24.
std::string letters(int n, char first = 'a') {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += static_cast<char>(first + i % 26);
    return s;
}

// A line holds at most 180 characters, so 200 give pieces of 180 and 20. A line feed right after
// the 180th character ends that same line and adds no empty one; only a second line feed does.
TEST(TextPrintLines, LineFeedsEndLinesAndLongLinesGoOnInTheNext) {
    const std::string l200 = letters(200), l180 = letters(180, 'A'), l360 = letters(360);
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"empty", "", {}},
        {"one line without a line feed", "abc", {"abc"}},
        {"the last line feed ends the last line", "abc\n", {"abc"}},
        {"empty lines are kept", "a\n\n\nb\n", {"a", "", "", "b"}},
        {"a line feed alone", "\n", {""}},
        {"200 characters", l200 + "\n", {l200.substr(0, 180), l200.substr(180)}},
        {"200 characters at the end", l200, {l200.substr(0, 180), l200.substr(180)}},
        {"360 characters", l360 + "\nx", {l360.substr(0, 180), l360.substr(180), "x"}},
        {"exactly 180 then a line feed", l180 + "\nnext", {l180, "next"}},
        {"exactly 180 then an empty line", l180 + "\n\nnext", {l180, "", "next"}},
        {"179 characters", l180.substr(1) + "\n", {l180.substr(1)}},
        {"form feeds, tabs and CP437 stay", "\x0c\n\tCaf\x82\n", {"\x0c", "\tCaf\x82"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TextPrintLines(c.text.data(), static_cast<int>(c.text.size())), c.lines);
    }
}

TEST(TextPrintLines, OnlyTheGivenLengthIsRead) {
    // The length 4 covers "ab", the line feed and "c", so the "d" behind it must not appear.
    const char text[] = "ab\ncd\nef";
    EXPECT_EQ(TextPrintLines(text, 4), (std::vector<std::string>{"ab", "c"}));
    EXPECT_TRUE(TextPrintLines(text, 0).empty());
    EXPECT_TRUE(TextPrintLines(nullptr, 5).empty());
}

} // namespace

#include "core/text_justify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using Justify = int (*)(char*, int);

struct Case {
    const char* text;
    int width;
    const char* expected;
};

// Runs f on text in a buffer whose unused bytes hold '#', and checks the
// result and that nothing past text[width] was written.
void check(Justify f, const char* name, const Case& c) {
    char buffer[64];
    std::memset(buffer, '#', sizeof buffer);
    std::strcpy(buffer, c.text);
    SCOPED_TRACE(std::string(name) + "(\"" + c.text + "\", " + std::to_string(c.width) + ")");
    EXPECT_EQ(f(buffer, c.width), 1);
    EXPECT_EQ(std::string(buffer), c.expected);
    EXPECT_EQ(std::strlen(buffer), static_cast<std::size_t>(c.width));
    int untouched_from = std::max(c.width + 1, static_cast<int>(std::strlen(c.text)) + 1);
    for (int i = untouched_from; i < static_cast<int>(sizeof buffer); ++i)
        ASSERT_EQ(buffer[i], '#') << "byte " << i << " written";
}

} // namespace

TEST(TextJustify, Left) {
    const Case cases[] = {
        {"  ab", 5, "ab   "},
        {"ab", 2, "ab"},
        {"a b  ", 4, "a b "},    // inner blanks stay
        {"abcdef", 3, "abc"},    // cut to the width
        {"   abcdef", 3, "abc"}, // cut after the leading blanks went
        {"", 3, "   "},
        {"    ", 2, "  "},
        {" x", 0, ""},
        {"\xC4\xC4 ", 4, "\xC4\xC4  "}, // CP437 bytes are characters like any other
    };
    for (const Case& c : cases)
        check(justify_left, "justify_left", c);
}

TEST(TextJustify, Right) {
    const Case cases[] = {
        {"ab  ", 5, "   ab"}, {"85", 7, "     85"},    {"  ab", 5, "   ab"},
        {" 9.5 ", 4, " 9.5"}, {"abcdef  ", 4, "abcd"}, // the first characters are kept
        {"abcd", 4, "abcd"},  {"", 2, "  "},           {"   ", 3, "   "},
        {"x", 0, ""},         {"\xFB", 3, "  \xFB"},
    };
    for (const Case& c : cases)
        check(justify_right, "justify_right", c);
}

TEST(TextJustify, Centre) {
    const Case cases[] = {
        {"ab", 5, " ab  "}, // free space 3: one blank left, two right
        {"ab", 4, " ab "},
        {"abc", 4, "abc "},
        {"   ab       ", 6, "  ab  "},
        {"  abcdef  ", 4, "abcd"},
        {"   ", 3, "   "},
        {"", 1, " "},
        {"File Saved.", 36, "            File Saved.             "},
        {" a b ", 5, " a b "},
    };
    for (const Case& c : cases)
        check(justify_centre, "justify_centre", c);
}

TEST(TextJustify, PadRight) {
    const Case cases[] = {
        {"ab", 4, "ab  "},    {"  ab", 5, "  ab "}, // nothing is trimmed
        {"abcdef", 3, "abc"}, {"ab  ", 2, "ab"},    {"", 2, "  "}, {"abc", 0, ""},
    };
    for (const Case& c : cases)
        check(pad_right, "pad_right", c);
}

TEST(TextJustify, RefusesNullTextAndNegativeWidth) {
    const Justify all[] = {justify_left, justify_right, justify_centre, pad_right};
    for (Justify f : all) {
        char text[8] = " ab ";
        EXPECT_EQ(f(nullptr, 4), 0);
        EXPECT_EQ(f(text, -1), 0);
        EXPECT_STREQ(text, " ab ");
    }
}

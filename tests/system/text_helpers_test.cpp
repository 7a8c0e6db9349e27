/*
 * Checks the text helpers against fixed tables of input and exact output, and against the running
 * clock where the helper reads the time itself. The date and time formatters take a std::tm built
 * by At, so their results do not depend on the day of the run. Buffers are filled with a marker
 * character beforehand, which shows both a missing terminator and a write past the end. Line
 * wrapping is tested twice: exact results for chosen cases, then general rules over a long text at
 * several widths.
 */
#include "system/text_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds the broken-down time from ordinary numbers: tm_year counts from 1900 and tm_mon from 0,
// so 5 March 1992 becomes 92, 2, 5. The weekday is not worked out from the date; a caller that
// needs it passes it, with Sunday as 0.
std::tm At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
           int weekday = 0) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_wday = weekday;
    return t;
}

// Month and day are padded with a blank, the year with a zero. 2005 is held as tm_year 105 and has
// to come out as 05, and 1910 and 2010 would read alike.
TEST(DateTextTest, MonthDayAndTwoDigitYear) {
    struct {
        std::tm when;
        const char* expected;
    } cases[] = {
        {At(1992, 3, 5), " 3/ 5/92"}, {At(2005, 3, 5), " 3/ 5/05"},  {At(1999, 12, 31), "12/31/99"},
        {At(2000, 1, 1), " 1/ 1/00"}, {At(2024, 10, 9), "10/ 9/24"}, {At(1910, 11, 20), "11/20/10"},
    };
    for (const auto& c : cases) {
        char buf[16];
        std::memset(buf, 'x', sizeof buf);
        EXPECT_EQ(DateTextFor(c.when, buf), 1);
        EXPECT_STREQ(buf, c.expected);
        EXPECT_EQ(std::strlen(buf), 8u);
        EXPECT_EQ(buf[9], 'x'); // nothing written past the 9 places
    }
}

// The hour after midnight is shown as 0, not 12, while noon stays 12 with a p. From 13 on, 12 is
// taken off, so 13:40 gives 1:40p.
TEST(TimeTextTest, TwelveHourClockWithAOrP) {
    struct {
        int hour, minute;
        const char* expected;
    } cases[] = {
        {0, 15, " 0:15a"},  {0, 0, " 0:00a"},   {9, 5, " 9:05a"},   {11, 59, "11:59a"},
        {12, 0, "12:00p"},  {12, 30, "12:30p"}, {13, 40, " 1:40p"}, {18, 7, " 6:07p"},
        {23, 59, "11:59p"}, {10, 10, "10:10a"},
    };
    for (const auto& c : cases) {
        char buf[16];
        std::memset(buf, 'x', sizeof buf);
        EXPECT_EQ(TimeTextFor(At(1992, 3, 5, c.hour, c.minute), buf), 1);
        EXPECT_STREQ(buf, c.expected) << c.hour << ":" << c.minute;
        // Six characters and the terminator fill places 0 to 6, so place 7 must still hold the
        // marker.
        EXPECT_EQ(buf[7], 'x');
    }
}

// The day of the month is padded with a blank and the clock fields with zeros. The line feed is
// part of the text and makes the length 25.
TEST(CtimeTextTest, StandardForm) {
    char buf[32];
    EXPECT_EQ(CtimeTextFor(At(1992, 3, 5, 9, 5, 0, 4), buf), 1);
    EXPECT_STREQ(buf, "Thu Mar  5 09:05:00 1992\n");
    EXPECT_EQ(CtimeTextFor(At(2023, 12, 31, 23, 59, 58, 0), buf), 1);
    EXPECT_STREQ(buf, "Sun Dec 31 23:59:58 2023\n");
    EXPECT_EQ(std::strlen(buf), 25u);
}

TEST(ClockTest, NowAgreesWithTheClock) {
    std::tm now{};
    ASSERT_EQ(LocalTimeNow(&now), 1);
    EXPECT_GE(now.tm_year, 120); // after 2020
    EXPECT_EQ(LocalTimeNow(nullptr), -1);
    // Each buffer has exactly the room needed with the terminator: 8, 6 and 25 characters plus
    // one.
    char date[9], time[7], stamp[26];
    EXPECT_EQ(DateText(date), 1);
    EXPECT_EQ(TimeText(time), 1);
    EXPECT_EQ(CtimeText(stamp), 1);
    EXPECT_EQ(std::strlen(date), 8u);
    EXPECT_EQ(date[2], '/');
    EXPECT_EQ(std::strlen(time), 6u);
    EXPECT_TRUE(time[5] == 'a' || time[5] == 'p');
    EXPECT_EQ(std::strlen(stamp), 25u);
    // The date shown is today's (unless midnight passed in between).
    char expected[9];
    DateTextFor(now, expected);
    // DateText ran between the two clock readings, so if both give the same day it must have seen
    // that day too.
    std::tm later{};
    LocalTimeNow(&later);
    if (later.tm_mday == now.tm_mday) {
        EXPECT_STREQ(date, expected);
    }
}

// Only a blank counts as empty, so a tab is content. After 19 blanks the x is the 20th character
// and is seen; after 20 it is the 21st and is not.
TEST(TextHasContentTest, OnlyTheFirstTwentyCharactersCount) {
    struct {
        const char* text;
        int expected;
    } cases[] = {
        {"", 0},
        {nullptr, 0},
        {"   ", 0},
        {"   x", 1},
        {"x", 1},
        {"                    x", 0}, // 20 blanks
        {"                   x", 1},  // 19 blanks
        {"\t", 1},
    };
    for (auto c : cases)
        EXPECT_EQ(TextHasContent(c.text), c.expected) << (c.text ? c.text : "(null)");
}

// The answer is the reverse of TextHasContent, with a longer reach: an x in place 2000 is found,
// one in place 2001 is not. Null counts as blank.
TEST(TextIsBlankTest, OnlyTheFirstTwoThousandCharactersCount) {
    const std::string blanks_2000(2000, ' ');
    const std::string blanks_1999(1999, ' ');
    struct {
        std::string text;
        int expected;
    } cases[] = {
        {"", 1},
        {"  ", 1},
        {" a", 0},
        {"a", 0},
        {blanks_2000 + "x", 1},
        {blanks_1999 + "x", 0},
        {blanks_2000, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextIsBlank(c.text.c_str()), c.expected) << c.text.size();
    EXPECT_EQ(TextIsBlank(nullptr), 1);
}

struct WrapCase {
    const char* what;
    std::string text;
    // Places in a line, one of them for the break, so width 10 holds nine letters.
    int width;
    // Room in the buffer, terminator included: size 8 leaves seven characters.
    int size;
    std::string expected;
    // The count returned is for the whole wrapped text, even when the size cuts it: at size 1 the
    // text is empty and the count still 2. It is 0 for an empty text or a width below 2.
    int lines;
};

// A break replaces the last blank that lets the line fit, and a word without one is cut. At width
// 6, "ab cdefghijklmno" breaks at its blank after ab, then after every five letters.
TEST(WrapTextTest, BreaksAtBlanksCutsLongWordsAndAddsCarriageReturns) {
    const std::string word25 = "abcdefghijklmnopqrstuvwxy";
    const std::vector<WrapCase> cases = {
        {"three words", "abcd efgh ijkl", 10, 100, "abcd efgh\n\rijkl", 2},
        {"25-letter word", word25, 10, 100, "abcdefghi\n\rjklmnopqr\n\rstuvwxy", 3},
        {"short text stays", "abc def", 10, 100, "abc def", 1},
        {"nine fit, ten do not", "abcdefghi", 10, 100, "abcdefghi", 1},
        {"ten letters are cut", "abcdefghij", 10, 100, "abcdefghi\n\rj", 2},
        {"line feeds kept", "ab\ncd", 10, 100, "ab\n\rcd", 2},
        {"final line feed ends the text", "ab\n", 10, 100, "ab\n\r", 1},
        {"empty lines", "a\n\nb", 10, 100, "a\n\r\n\rb", 3},
        {"last blank of the line wins", "a b c d e f", 6, 100, "a b c\n\rd e f", 2},
        {"blank at the very end of a full line", "abcd efgh ijk", 10, 100, "abcd efgh\n\rijk", 2},
        {"blank then long word", "ab cdefghijklmno", 6, 100, "ab\n\rcdefg\n\rhijkl\n\rmno", 4},
        {"leading blank line", " abcdefghij", 5, 100, "\n\rabcd\n\refgh\n\rij", 4},
        {"width 2", "abc", 2, 100, "a\n\rb\n\rc", 3},
        {"width 1 leaves text", "abc def", 1, 100, "abc def", 0},
        {"width 0 leaves text", "abc def", 0, 100, "abc def", 0},
        {"empty text", "", 10, 100, "", 0},
        {"cut to the size", "abcd efgh ijkl", 10, 8, "abcd ef", 2},
        {"cut between lf and cr", "abcd efgh ijkl", 10, 11, "abcd efgh\n", 2},
        {"cut after the pair", "abcd efgh ijkl", 10, 12, "abcd efgh\n\r", 2},
        {"size 1 gives empty", "abcd efgh ijkl", 10, 1, "", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<char> buf(256, 'Z');
        std::memcpy(buf.data(), c.text.c_str(), c.text.size() + 1);
        // Taken after the text is copied in, because the text may reach past the size: with size
        // 8, the tail of the 14 characters must stay as it was, not only the Z filling.
        const std::vector<char> before = buf;
        EXPECT_EQ(WrapText(buf.data(), c.width, c.size), c.lines);
        EXPECT_EQ(std::string(buf.data()), c.expected);
        // Nothing is written at or after the size given.
        const auto from = static_cast<std::size_t>(c.size);
        EXPECT_TRUE(std::equal(buf.begin() + from, buf.end(), before.begin() + from));
    }
}

TEST(WrapTextTest, EveryLineFitsTheWidth) {
    std::string text;
    // Words run from 1 to 13 letters in turn. The longest fits at width 14 with its break but has
    // to be cut at width 13.
    for (int i = 0; i < 60; ++i)
        text += std::string(static_cast<std::size_t>(i % 13 + 1), 'w') + " ";
    text += "\nend";
    for (int width : {2, 5, 10, 13, 14, 40, 76}) {
        SCOPED_TRACE(width);
        // At width 2 each letter may be followed by a line feed and a carriage return, so the text
        // can grow to three times its length, plus the terminator.
        std::vector<char> buf(text.size() * 3 + 1);
        std::memcpy(buf.data(), text.c_str(), text.size() + 1);
        const int lines = WrapText(buf.data(), width, static_cast<int>(buf.size()));
        std::string out = buf.data();
        int seen = 1;
        std::size_t start = 0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            if (out[i] != '\n') continue;
            ASSERT_LT(i + 1, out.size());
            EXPECT_EQ(out[i + 1], '\r');
            EXPECT_LT(i - start, static_cast<std::size_t>(width)); // break included
            start = i + 2;
            // A break at the very end opens no further line, which matches the count of 1 for
            // "ab\n" in the table above.
            if (start < out.size()) ++seen;
        }
        EXPECT_LT(out.size() - start, static_cast<std::size_t>(width) + 1);
        EXPECT_EQ(lines, seen);
        // Nothing but blanks turned into breaks is lost.
        std::string letters_in, letters_out;
        for (char c : text)
            if (c != ' ' && c != '\n') letters_in += c;
        for (char c : out)
            if (c != ' ' && c != '\n' && c != '\r') letters_out += c;
        EXPECT_EQ(letters_out, letters_in);
    }
}

} // namespace

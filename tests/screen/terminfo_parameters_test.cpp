// The program's own working-out of terminfo parameters gives the curses
// library's bytes: on a table of the language's forms and on every string
// capability of the entries installed here.
#include "screen/terminfo_parameters.h"

#include "screen/terminal_caps.h"

#ifndef NCURSES_WIDECHAR
// Set ahead of the curses headers, which read it to decide whether to declare their wide-character
// functions.
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The library, given all nine parameters (the ones after the second 0).
std::string library(const char* cap, int p1, int p2) {
    // The result lies in a buffer the library reuses at the next call, so it is copied into a
    // string at once.
    const char* s = tiparm(cap, p1, p2, 0, 0, 0, 0, 0, 0, 0);
    // A string built from a null pointer is undefined behaviour; the marker turns a refusal into
    // an ordinary mismatch.
    return s ? s : "(null)";
}

struct Case {
    const char* cap;
    int p1, p2;
    const char* expected;
};

TEST(TerminfoParameters, EachFormOfTheLanguageGivesTheLibrarysBytes) {
    // The colour ladder at 12: not below 8, but below 16, so "9" and 12 - 8 = 4 give "94m". In the
    // cursor form with spaces, 2 + 32 = 34 is the double quote and 3 + 32 = 35 is "#".
    const Case cases[] = {
        {"\033[%i%p1%d;%p2%dH", 0, 0, "\033[1;1H"},
        {"\033[%i%p1%d;%p2%dH", 23, 79, "\033[24;80H"},
        {"\033[%p1%dG", 105, 0, "\033[105G"},
        {"%p1%02d|%p2%03d", 7, 5, "07|005"},
        {"%p1%x %p1%X %p1%o", 255, 0, "ff FF 377"},
        {"%p1%:-4d|", 12, 0, "12  |"},
        {"%p1%#x", 26, 0, "0x1a"},
        {"%p1%5.3d", 4, 0, "  004"},
        {"\033=%p1%' '%+%c%p2%' '%+%c", 2, 3, "\033=\"#"},
        {"%p1%{10}%/%{48}%+%c%p1%{10}%m%{48}%+%c", 47, 0, "47"},
        {"%p1%p2%-%d %p1%p2%*%d", 3, 9, "-6 27"},
        {"%p1%p2%&%d %p1%p2%|%d %p1%p2%^%d", 12, 10, "8 14 6"},
        {"%p1%!%d %p1%~%d", 0, 0, "1 -1"},
        {"%p1%p2%=%d%p1%p2%<%d%p1%p2%>%d", 4, 4, "100"},
        {"%p1%p2%A%d%p1%p2%O%d", 0, 5, "01"},
        {"%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", 3, 0, "33m"},
        {"%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", 12, 0, "94m"},
        {"%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", 200, 0, "38;5;200m"},
        {"%?%p1%t%?%p2%tab%ecd%;%eef%;!", 1, 0, "cd!"},
        {"%?%p1%t%?%p2%tab%ecd%;%eef%;!", 0, 1, "ef!"},
        {"%?%p1%tx%;%%y", 0, 0, "%y"},
        {"%p1%d%{65}%c%{300}%d", 0, 0, "0A300"},
        {"%p1%d%d%d", 5, 0, "500"}, // an empty stack gives 0
        {"%i%p1%d %p2%d", 5, 6, "6 7"},
        {"\033[%p1%d@", 1, 0, "\033[1@"},
    };
    // The expected bytes are checked against both sides, so a wrong row in the table shows up as
    // well as a wrong expansion.
    for (const Case& c : cases) {
        std::string out;
        ASSERT_TRUE(expand_terminfo_parameters(c.cap, c.p1, c.p2, &out)) << c.cap;
        EXPECT_EQ(out, c.expected) << c.cap;
        EXPECT_EQ(out, library(c.cap, c.p1, c.p2)) << c.cap;
    }
}

TEST(TerminfoParameters, WhatItLeavesToTheLibraryItLeavesUntouched) {
    // Both parameters are 0, so "%p1%c" asks for the character 0; with 65 the same operator is
    // worked out in the table above.
    for (const char* cap : {"%p1%s", "%p1%l%d", "%p1%Pa%ga%d", "%p1%PA%gA%d", "%p1%c",
                            "%z", "%p0%d", "\033[%d;%dH", "%{x}", "%'a", "%p1%", "%:+d", "%3c"}) {
        // Filled beforehand, so that a refusal which had cleared the string or added a partial
        // result to it would show.
        std::string out = "kept";
        EXPECT_FALSE(expand_terminfo_parameters(cap, 0, 0, &out)) << cap;
        EXPECT_EQ(out, "kept") << cap;
    }
}

// Every string capability with parameters of each entry installed here, at
// the numbers the screen uses and some beyond.
TEST(TerminfoParameters, EveryCapabilityOfTheInstalledEntriesMatchesTheLibrary) {
    const char* entries[] = {"xterm-256color", "xterm", "vt100", "vt220", "linux",
                             "screen-256color", "tmux-256color", "rxvt-unicode-256color",
                             "ansi", "cons25", "sun", "Eterm", "vt52", "cygwin", "mach-color"};
    // The capabilities the terminal output plans with: worked out without
    // the library wherever an entry has them.
    const char* planned[] = {"cup", "hpa", "vpa", "cuf", "cub", "cuu", "cud", "ech", "rep",
                             "setaf", "setab", "csr", "indn", "rin", "ich", "dch"};
    // These sit on both sides of the points where output changes form: 7 and 8, 15 and 16 for
    // colour ladders, 9 and 10, 99 and 100 for the digit count, 255 and 256 for a single byte.
    const int numbers[] = {0, 1, 2, 7, 8, 9, 10, 15, 16, 23, 24, 79, 80, 99, 100, 255, 256, 1000};
    // setupterm replaces this global, so the terminal in use before is kept and put back after the
    // loop.
    TERMINAL* const kept = cur_term;
    const int fd = open("/dev/null", O_WRONLY);
    ASSERT_GE(fd, 0);
    int entries_read = 0, compared = 0;
    for (const char* name : entries) {
        int found = 0;
        // With a place given for the error, setupterm returns on failure instead of ending the
        // process.
        if (setupterm(name, fd, &found) != OK || found != 1) continue;
        ++entries_read;
        for (int i = 0; strnames[i]; ++i) {
            const char* cap = tigetstr(strnames[i]);
            // tigetstr gives null for an absent capability and -1 for a name that is no string
            // capability; both must be ruled out before the search reads the text.
            if (!cap || cap == reinterpret_cast<char*>(-1) || !std::strchr(cap, '%')) continue;
            // String parameters and the library's own variables are its own.
            if (std::strstr(cap, "%s") || std::strstr(cap, "%l") || std::strstr(cap, "%P") ||
                std::strstr(cap, "%g"))
                continue;
            bool is_planned = false;
            for (const char* p : planned)
                is_planned = is_planned || std::strcmp(p, strnames[i]) == 0;
            for (int a : numbers)
                for (int b : {0, 1, 9, 10, 79, 99, 100}) {
                    std::string out;
                    // Refusals are allowed for a at 0, and from 256 up, where the low byte can be
                    // 0 again (256 is 0x100).
                    if (!expand_terminfo_parameters(cap, a, b, &out)) {
                        // Only a character of 0 goes to the library.
                        EXPECT_FALSE(is_planned && a > 0 && a < 256)
                            << name << " " << strnames[i] << " " << a << "," << b;
                        continue;
                    }
                    ++compared;
                    EXPECT_EQ(out, library(cap, a, b))
                        << name << " " << strnames[i] << " " << a << "," << b;
                }
        }
        // Reached only after a successful load, since the skip above has nothing to free.
        del_curterm(cur_term);
    }
    set_curterm(kept);
    close(fd);
    EXPECT_GE(entries_read, 3);
    // One capability gives at most 18 * 7 = 126 comparisons, so passing takes at least eight of
    // them.
    EXPECT_GT(compared, 1000);
}

void expect_lengths(const std::string& cap, const std::string& where) {
    // Far enough to cross the digit changes at 10 and 100 and the byte edge at 256.
    constexpr int kCount = 300;
    int lengths[kCount];
    terminal_cap_lengths(cap, kCount, lengths);
    // A failed ASSERT leaves only this helper, so the caller goes on to its next capability.
    for (int n = 0; n < kCount; ++n)
        ASSERT_EQ(lengths[n], static_cast<int>(terminal_cap(cap, n).size())) << where << " " << n;
}

TEST(TerminfoParameters, TheLengthsAtEachNumberAreTheExpandedOnes) {
    // The length need not grow at 10 and 100: two %i make 8 print as 10, doubling moves the steps
    // to 5 and 50, and the conditional prints "9" at 9 but "ab" from 10 on.
    for (const char* cap : {"\033[%p1%dG", "\033[%i%p1%dd", "%i%i%p1%d", "%%%p1%d%%",
                            "\033[%p1%dX$<5>", "x$<%p1%d>", "\033[%p1%02dC",
                            "%?%p1%{9}%>%tab%e%p1%d%;", "\033[%p1%{2}%*%dC", "\033[%p2%dC",
                            "%p1%d%i%p1%d", "plain", "%p1%c"})
        expect_lengths(cap, cap);
    const char* one_number[] = {"hpa", "vpa", "cuf", "cub", "cuu", "cud", "ech",
                                "indn", "rin", "ich", "dch", "rep"};
    TERMINAL* const kept = cur_term;
    const int fd = open("/dev/null", O_WRONLY);
    ASSERT_GE(fd, 0);
    int checked = 0;
    for (const char* name : {"xterm-256color", "vt100", "linux", "screen-256color", "ansi",
                             "rxvt-unicode", "cons25", "sun"}) {
        int found = 0;
        if (setupterm(name, fd, &found) != OK || found != 1) continue;
        for (const char* capname : one_number) {
            const std::string cap = terminfo_string(capname);
            if (cap.empty()) continue;
            expect_lengths(cap, std::string(name) + " " + capname);
            ++checked;
        }
        del_curterm(cur_term);
    }
    set_curterm(kept);
    close(fd);
    // An entry adds at most 12, so one entry alone cannot satisfy this.
    EXPECT_GT(checked, 20);
}

} // namespace

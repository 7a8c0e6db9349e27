// The capabilities with their parameters filled in, as the screen sends them,
// against what the terminfo library itself makes of the same strings: every
// string capability of several terminal descriptions at every row and column
// (and every colour and repeated character), and strings written here for the
// forms the expansion reads without the library.
#include "screen/terminal_caps.h"
#include "screen/terminal_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace {

// What the library gives, padding ($<5>) left out as the screen leaves it.
std::string by_library(const std::string& cap, int p1, int p2) {
    std::string out = cap;
    if (cap.find('%') != std::string::npos) {
        const char* s = tiparm(cap.c_str(), p1, p2);
        out = s ? s : "";
    }
    std::size_t at;
    while ((at = out.find("$<")) != std::string::npos) {
        const std::size_t end = out.find('>', at);
        if (end == std::string::npos) break;
        out.erase(at, end - at + 1);
    }
    return out;
}

struct NamedCap {
    const char* name;
    const std::string* text;
};

std::vector<NamedCap> string_caps(const TerminalCaps& c) {
    return {{"cup", &c.cup},     {"home", &c.home},   {"hpa", &c.hpa},     {"vpa", &c.vpa},
            {"cuu", &c.cuu},     {"cud", &c.cud},     {"cuf", &c.cuf},     {"cub", &c.cub},
            {"cuu1", &c.cuu1},   {"cud1", &c.cud1},   {"cuf1", &c.cuf1},   {"cub1", &c.cub1},
            {"cr", &c.cr},       {"csr", &c.csr},     {"ind", &c.ind},     {"ri", &c.ri},
            {"el", &c.el},       {"clear", &c.clear}, {"ech", &c.ech},     {"rep", &c.rep},
            {"sgr0", &c.sgr0},   {"bold", &c.bold},   {"rev", &c.rev},     {"setaf", &c.setaf},
            {"setab", &c.setab}, {"civis", &c.civis}, {"cnorm", &c.cnorm}, {"cvvis", &c.cvvis},
            {"Ss", &c.ss},       {"Se", &c.se},       {"smacs", &c.smacs}, {"rmacs", &c.rmacs},
            {"enacs", &c.enacs}, {"indn", &c.indn},   {"rin", &c.rin},     {"ich", &c.ich},
            {"ich1", &c.ich1},   {"dch", &c.dch},     {"dch1", &c.dch1}};
}

// Every capability of each description, at every pair of parameters the
// screen can give it (rows and columns one past the screen's, colours and
// characters up to 255), asked twice: a second expansion (from what was
// kept of the first) must not differ either.
TEST(TerminalCaps, EveryCapabilityOfEachDescriptionExpandsAsTheLibraryExpandsIt) {
    const char* types[] = {"xterm-256color", "xterm", "linux",  "vt100", "vt220",
                           "screen-256color", "tmux-256color", "rxvt-unicode-256color",
                           "ansi", "Eterm"};
    int described = 0;
    for (const char* type : types) {
        int found = 0;
        if (setupterm(type, -1, &found) != OK || found != 1) continue;
        ++described;
        const TerminalCaps caps = terminal_caps_from_terminfo(true);
        int parameterized = 0;
        for (const NamedCap& n : string_caps(caps)) {
            const std::string& cap = *n.text;
            if (cap.find('%') != std::string::npos) ++parameterized;
            // Two parameters: every cell (and one past); a character and
            // a count: every character; one: every colour and count.
            const bool two = cap.find("%p2") != std::string::npos;
            const bool character = cap.find("%c") != std::string::npos;
            const int p1_from = two && character ? 1 : 0;
            const int p1_to = two && !character ? kScreenRows + 1 : 255;
            const int p2_to = two ? kScreenCols + 1 : 0;
            bool same = true;
            for (int pass = 0; pass < 2 && same; ++pass)
                for (int p1 = p1_from; p1 <= p1_to && same; ++p1)
                    for (int p2 = 0; p2 <= p2_to && same; ++p2) {
                        const std::string want = by_library(cap, p1, p2);
                        const std::string got = terminal_cap(cap, p1, p2);
                        same = got == want;
                        EXPECT_EQ(got, want) << type << " " << n.name << "(" << p1 << ", " << p2
                                             << ")";
                    }
        }
        EXPECT_GE(parameterized, 5) << type;
        del_curterm(cur_term);
    }
    EXPECT_GE(described, 3) << "too few terminal descriptions installed";
}

// Strings of every form the expansion reads itself (text, the two
// parameters in either order, %i, constants, +, -, *, %c, %%, padding) and of
// forms it leaves to the library (conditions, formats, variables, a
// character of value 0), each against the library at many parameters.
TEST(TerminalCaps, EachFormOfParameterExpandsAsTheLibraryExpandsIt) {
    int found = 0;
    ASSERT_EQ(setupterm("xterm-256color", -1, &found), OK);
    const std::vector<std::string> forms = {
        "\033[%i%p1%d;%p2%dH",
        "\033[%i%p2%d;%p1%dH",
        "\033[%p1%d;%p2%dr$<5>",
        "$<2>\033[%p1%dA",
        "%p1%c\033[%p2%{1}%-%db",
        "\033=%p1%' '%+%c%p2%' '%+%c",
        "\033Y%p1%{32}%+%c%p2%{32}%+%c",
        "\033[%p1%{3}%*%d;%p2%{10}%+%dx",
        "100%% %p1%d",
        "\033[%p1%{8}%-%dm",
        "\033[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m",
        "\033[%p1%3d;%p2%02dH",
        "\033[%p1%x",
        "%p1%Pa%ga%d",
        "%p1%c",
        "\033[%p1%d",
        "\033[%i%dX",
        "%p1%d%p2%d%p1%d%p2%d%p1%d%p2%d%p1%d%p2%d%p1%d%p2%d%p1%d%p2%d%p1%d%p2%d%p1%d%p2%d"
        "%p1%d%p2%d",
    };
    for (const std::string& form : forms)
        for (int pass = 0; pass < 2; ++pass)
            for (int p1 = 0; p1 <= 130; ++p1)
                for (int p2 = 0; p2 <= 90; p2 += 3)
                    ASSERT_EQ(terminal_cap(form, p1, p2), by_library(form, p1, p2))
                        << testing::PrintToString(form) << " (" << p1 << ", " << p2 << ")";
    EXPECT_EQ(terminal_cap("", 1, 2), "");
    EXPECT_EQ(terminal_cap("\033[H$<50>\033[2J"), "\033[H\033[2J");
    del_curterm(cur_term);
}

} // namespace

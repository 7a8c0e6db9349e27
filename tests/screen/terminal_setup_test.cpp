// The terminal's set-up and its hand-back, from installed terminfo entries:
// the bytes sent on entering the program's screen (at the start and after a
// suspension) and on leaving it, whether the entry shows colours, and the
// line settings the program runs the terminal in.
#include "screen/terminal_setup.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace {

// Loads the entry (on a descriptor that is no terminal: the sizes are the
// entry's own); false when it is not installed.
bool load_entry(const char* name) {
    const int fd = open("/dev/null", O_WRONLY);
    int found = 0;
    const bool ok = setupterm(name, fd, &found) == OK && found == 1;
    close(fd);
    return ok;
}

struct Expected {
    const char* entry;
    bool colour;
    int colours;
    const char* enter_first; // at 25 rows
    const char* enter_again; // after a suspension, at 30 rows
    const char* leave;       // at 25 rows
};

// What each terminal must be sent: the line set enabled first (enacs), the
// alternate screen (smcup), the scroll region over every row, plain
// characters (sgr0, with the line set's shift-in on vt100 and linux), no
// insert mode, wrapping at the margin, the keypad's local mode and the
// eighth bit for keys (smm) where the entry has them; on leaving, the last
// row cleared in the terminal's own colours, the cursor to its start, the
// alternate screen left, a carriage return and the keypad's local mode.
const Expected kEntries[] = {
    {"xterm-256color", true, 256,
     "\033[?1049h\033[22;0;0t\033[1;25r\033(B\033[m\033[4l\033[?7h\033[?1l\033>\033[?1034h",
     "\033[?1049h\033[22;0;0t\033[1;30r\033(B\033[m\033[4l\033[?7h",
     "\033[39;49m\033[25d\033[K\033[25;1H\033[?1049l\033[23;0;0t\r\033[?1l\033>"},
    {"vt100", false, 0, "\033(B\033)0\033[1;25r\033[m\017\033[?7h\033[?1l\033>",
     "\033[1;30r\033[m\017\033[?7h", "\033[25;1H\r\033[?1l\033>"},
    {"vt220", false, 0, "\033)0\033[1;25r\033[m\033(B\033[4l\033[?7h",
     "\033[1;30r\033[m\033(B\033[4l\033[?7h", "\033[25;1H\r"},
    {"linux", true, 8, "\033)0\033[1;25r\033[m\017\033[4l\033[?7h",
     "\033[1;30r\033[m\017\033[4l\033[?7h", "\033[39;49m\033[25d\033[K\033[25;1H\r"},
    {"screen-256color", true, 256,
     "\033(B\033)0\033[?1049h\033[1;25r\033[m\017\033[4l\033[?1l\033>",
     "\033[?1049h\033[1;30r\033[m\017\033[4l",
     "\033[39;49m\033[25d\033[K\033[25;1H\033[?1049l\r\033[?1l\033>"},
    {"rxvt-unicode-256color", true, 256, "\033[?1049h\033[1;25r\033[m\033(B\033[4l\033[?7h\033>",
     "\033[?1049h\033[1;30r\033[m\033(B\033[4l\033[?7h",
     "\033[39;49m\033[25d\033[K\033[25;1H\033[r\033[?1049l\r\033>"},
    {"xterm-mono", false, 0, "\033)0\0337\033[?47h\033[1;25r\033[m\033[4l\033[?1l\033>",
     "\0337\033[?47h\033[1;30r\033[m\033[4l", "\033[25;1H\033[2J\033[?47l\0338\r\033[?1l\033>"},
    // No scroll region, no alternate screen, no margin or insert modes.
    {"ansi", true, 8, "\033[0;10m", "\033[0;10m", "\033[39;49m\033[25d\033[K\033[25;1H\r"},
};

std::string shown(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c == 033)
            out += "\\E";
        else if (c < 32)
            out += "^" + std::string(1, static_cast<char>(c + 64));
        else
            out += static_cast<char>(c);
    }
    return out;
}

TEST(TerminalSetup, EachEntryIsSentItsOwnSetUpAndHandBack) {
    int checked = 0;
    for (const Expected& e : kEntries) {
        SCOPED_TRACE(e.entry);
        if (!load_entry(e.entry)) continue;
        ++checked;
        const TerminalSetupCaps c = terminal_setup_caps_from_terminfo();
        EXPECT_EQ(c.colour, e.colour);
        EXPECT_EQ(terminfo_has_colours(), e.colour);
        if (e.colour) {
            EXPECT_EQ(terminfo_colour_count(), e.colours);
        }
        EXPECT_EQ(shown(terminal_enter_bytes(c, 25, true)), shown(e.enter_first));
        EXPECT_EQ(shown(terminal_enter_bytes(c, 30, false)), shown(e.enter_again));
        EXPECT_EQ(shown(terminal_leave_bytes(c, 25)), shown(e.leave));
        del_curterm(cur_term);
    }
    EXPECT_GE(checked, 4) << "too few of the terminfo entries are installed";
}

// The last row and the scroll region follow the size the terminal has.
TEST(TerminalSetup, TheRowsAreTheTerminalsOwn) {
    ASSERT_TRUE(load_entry("xterm-256color"));
    const TerminalSetupCaps c = terminal_setup_caps_from_terminfo();
    for (int rows : {1, 24, 25, 99, 256}) {
        const std::string n = std::to_string(rows);
        EXPECT_NE(terminal_enter_bytes(c, rows, true).find("\033[1;" + n + "r"),
                  std::string::npos)
            << rows;
        const std::string leave = terminal_leave_bytes(c, rows);
        EXPECT_EQ(leave.find("\033[" + n + "d\033[K\033[" + n + ";1H"), 8u) << shown(leave);
    }
    del_curterm(cur_term);
}

TEST(TerminalSetup, TheProgramsLineSettingsAreRawWithoutEchoAndKeepTheRest) {
    struct termios shell {};
    shell.c_iflag = ICRNL | IXON | BRKINT | PARMRK | INLCR | IGNCR | IUTF8 | IMAXBEL;
    shell.c_oflag = OPOST | ONLCR;
    shell.c_cflag = CS8 | CREAD | B38400;
    shell.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | ECHONL | IEXTEN | ECHOCTL | ECHOKE;
    shell.c_cc[VMIN] = 0;
    shell.c_cc[VTIME] = 5;
    shell.c_cc[VINTR] = 3;
    const struct termios t = program_line_settings(shell);
    EXPECT_EQ(t.c_iflag, static_cast<tcflag_t>(IUTF8 | IMAXBEL));
    EXPECT_EQ(t.c_oflag, static_cast<tcflag_t>(OPOST));
    EXPECT_EQ(t.c_cflag, shell.c_cflag);
    EXPECT_EQ(t.c_lflag, static_cast<tcflag_t>(ECHOE | ECHOK | ECHOCTL | ECHOKE | NOFLSH));
    EXPECT_EQ(t.c_cc[VMIN], 1);
    EXPECT_EQ(t.c_cc[VTIME], 0);
    EXPECT_EQ(t.c_cc[VINTR], 3);
    // Settings already raw stay as they are.
    const struct termios again = program_line_settings(t);
    EXPECT_EQ(again.c_iflag, t.c_iflag);
    EXPECT_EQ(again.c_oflag, t.c_oflag);
    EXPECT_EQ(again.c_lflag, t.c_lflag);
}

} // namespace

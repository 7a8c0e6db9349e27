/*
 * Copies strings out of the loaded terminfo entry into a TerminalSetupCaps and builds from that
 * copy the bytes sent on entering and on leaving the screen. The entry must be loaded before it is
 * read; the two byte builders then need only the copy. Nothing here writes to the terminal or
 * applies line settings: the results go back to the caller.
 */
#include "screen/terminal_setup.h"

#include "screen/terminal_caps.h"
#include "screen/terminal_output.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

TerminalSetupCaps terminal_setup_caps_from_terminfo() {
    TerminalSetupCaps c;
    struct Named {
        const char* name;
        std::string TerminalSetupCaps::*field;
    };
    static const Named kStrings[] = {
        {"enacs", &TerminalSetupCaps::enacs}, {"smcup", &TerminalSetupCaps::smcup},
        {"rmcup", &TerminalSetupCaps::rmcup}, {"csr", &TerminalSetupCaps::csr},
        {"sgr0", &TerminalSetupCaps::sgr0},   {"rmir", &TerminalSetupCaps::rmir},
        {"smam", &TerminalSetupCaps::smam},   {"rmkx", &TerminalSetupCaps::rmkx},
        {"smm", &TerminalSetupCaps::smm},     {"op", &TerminalSetupCaps::op},
        {"vpa", &TerminalSetupCaps::vpa},     {"cup", &TerminalSetupCaps::cup},
        {"el", &TerminalSetupCaps::el},
    };
    for (const Named& n : kStrings)
        c.*(n.field) = terminfo_string(n.name);
    c.colour = terminfo_has_colours();
    return c;
}

bool terminfo_has_colours() {
    if (tigetnum("colors") < 0 || tigetnum("pairs") < 0) return false;
    const auto has = [](const char* name) { return !terminfo_string(name).empty(); };
    // A foreground setter counts only with the background setter of its own kind, so setaf beside
    // setb alone is not enough; scp sets a whole pair by itself.
    return (has("setf") && has("setb")) || (has("setaf") && has("setab")) || has("scp");
}

int terminfo_colour_count() {
    const int n = tigetnum("colors");
    return n > 0 ? n : 0;
}

std::string terminal_enter_bytes(const TerminalSetupCaps& c, int rows, bool first) {
    std::string s;
    if (first) s += terminal_cap(c.enacs);
    s += terminal_cap(c.smcup);
    // Rows count from 0: for 24 rows the parameters are 0 and 23, which a %i in the string turns
    // into 1 and 24.
    if (!c.csr.empty()) s += terminal_cap(c.csr, 0, rows - 1);
    s += terminal_cap(c.sgr0);
    s += terminal_cap(c.rmir);
    s += terminal_cap(c.smam);
    if (first) {
        s += terminal_cap(c.rmkx);
        s += terminal_cap(c.smm);
    }
    return s;
}

std::string terminal_leave_bytes(const TerminalSetupCaps& c, int rows) {
    std::string s;
    if (c.colour) {
        // The last row in the terminal's own colours, for the shell's prompt.
        s += terminal_cap(c.op);
        s += !c.vpa.empty() ? terminal_cap(c.vpa, rows - 1) : terminal_cap(c.cup, rows - 1, 0);
        // Follows op because a terminal that erases with the current background would otherwise
        // fill the row with the program's colour.
        s += terminal_cap(c.el);
    }
    s += terminal_cap(c.cup, rows - 1, 0);
    s += terminal_cap(c.rmcup);
    s += '\r';
    s += terminal_cap(c.rmkx);
    return s;
}

struct termios program_line_settings(const struct termios& shell) {
    struct termios t = shell;
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | BRKINT | PARMRK | ICRNL | INLCR | IGNCR);
    // With ONLCR on, the driver would add a carriage return to each newline, and a "\n" sent to
    // move down one row would lose its column.
    t.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ISIG | IEXTEN | ECHO | ECHONL);
    t.c_lflag |= NOFLSH;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    return t;
}

// The bytes that bring a terminal from what it shows to a new screen image,
// built from the operations its terminfo entry offers: cursor moves, colour
// changes, erase and repeat operations, a scroll region. Each row is encoded
// by the cheapest sequence of those operations (a search over the row), the
// colour shown is changed only where it must be, and the pen is remembered
// between updates (no reset at the end of an update).
#pragma once
#include "screen/screen_image.h"

#include <string>

enum : int {
    COLOURS_MONO = 0, // two colours: reverse and bold
    COLOURS_8 = 8,    // bright foregrounds as bold
    COLOURS_16 = 16,  // bright foregrounds as colours 8-15
};

// What a terminal can do, as its terminfo entry says. String capabilities
// keep the entry's parameter form ("\033[%i%p1%d;%p2%dH"); an empty one is
// missing. The defaults are those of xterm-256color in a UTF-8 locale.
struct TerminalCaps {
    std::string cup = "\033[%i%p1%d;%p2%dH", home = "\033[H", hpa = "\033[%i%p1%dG",
                vpa = "\033[%i%p1%dd", cuu = "\033[%p1%dA", cud = "\033[%p1%dB",
                cuf = "\033[%p1%dC", cub = "\033[%p1%dD", cuu1 = "\033[A", cud1 = "\n",
                cuf1 = "\033[C", cub1 = "\b", cr = "\r";
    std::string csr = "\033[%i%p1%d;%p2%dr", ind = "\n", ri = "\033M", el = "\033[K",
                indn = "\033[%p1%dS", rin = "\033[%p1%dT", // scroll the region by n rows
                il1 = "\033[L", dl1 = "\033[M", // insert or delete the cursor's line
                ich = "\033[%p1%d@", ich1, dch = "\033[%p1%dP", dch1 = "\033[P",
                clear = "\033[H\033[2J", ech = "\033[%p1%dX", rep = "%p1%c\033[%p2%{1}%-%db";
    // A tab (ht) and a back tab (cbt) move to the next or the previous tab
    // stop; the stops stand every tabs columns (the entry's it), 0: unknown.
    std::string ht = "\t", cbt = "\033[Z";
    int tabs = 8;
    std::string sgr0 = "\033(B\033[m", bold = "\033[1m", rev = "\033[7m",
                setaf = "\033[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m",
                setab = "\033[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
    std::string civis = "\033[?25l", cnorm = "\033[?12l\033[?25h", cvvis = "\033[?12;25h";
    std::string ss = "\033[%p1%d q", se = "\033[2 q"; // cursor shape
    std::string smacs = "\033(0", rmacs = "\033(B", enacs;
    // acsc: the byte the terminal draws in its line set for each VT100
    // line-drawing letter ('q' the horizontal line ...), 0 where it has none.
    char acs[128] = {};
    bool bce = true; // erasing fills with the current background
    // am and xenl: a character written in the last column leaves the cursor
    // there until the next one, which goes to the start of the next row.
    bool wraps = true;
    bool utf8 = true; // the locale takes UTF-8 (else the line set and ASCII)
    TerminalCaps();
};

struct TerminalPen {
    int fg = -1; // colour numbers of setaf and setab, -1 the terminal's default
    int bg = -1;
    bool bold = false;
    bool reverse = false;
    bool acs = false; // the line-drawing set is selected
};

struct TerminalState {
    ScreenCell shown[kScreenRows][kScreenCols];
    bool shown_valid = false;         // false: the terminal's contents are unknown
    bool row_valid[kScreenRows] = {}; // false: that row's contents are unknown
    TerminalPen pen;
    bool pen_valid = false;
    int cursor_row = -1; // -1: unknown
    int cursor_col = -1;
    bool cursor_visible = true;
    bool cursor_insert = false; // the insert shape is shown
    bool cursor_known = false;
    int colours = COLOURS_16;
    // 24: the terminal has one row less than the screen, and screen row 23
    // is left out (the status line goes to the terminal's last row).
    int rows = kScreenRows;
    // The terminal's width: a row written to its last column wraps to the
    // next only where the terminal is as wide as the screen.
    int cols = kScreenCols;
    TerminalCaps caps;
};

// The pen a PC attribute is drawn with.
TerminalPen pen_for_attr(unsigned char attr, int colours);

// Appends to out the bytes that turn what state says the terminal shows into
// img (cells, cursor position, visibility and shape), and updates state.
void terminal_update(TerminalState& state, const ScreenImage& img, std::string& out);

// Forgets what the terminal shows (after a resize or a disturbance).
void terminal_invalidate(TerminalState& state);

// The terminal row that shows a screen row (-1: left out), and back.
int terminal_row_of(const TerminalState& state, int screen_row);
int screen_row_of(const TerminalState& state, int terminal_row);

// A capability with its parameters filled in and any padding left out.
std::string terminal_cap(const std::string& cap, int p1 = 0, int p2 = 0);

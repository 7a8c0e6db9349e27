#include "screen/display.h"

#include "screen/cp437.h"
#include "screen/key_decoder.h"
#include "screen/screen_image.h"

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <sys/ioctl.h>
#include <unistd.h>

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace {

SCREEN* g_screen = nullptr;
FILE* g_out = nullptr;
bool g_open = false;
bool g_mono = false;
int g_colours = 8;
unsigned long g_drawn_generation = 0;
ScreenImage g_shown; // what the terminal shows
bool g_shown_valid = false;
bool g_too_small = false;
volatile std::sig_atomic_t g_resized = 0;

const short kPcToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                              COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// PC attribute to an ncurses pair and attributes.
void attr_to_curses(unsigned char attr, attr_t* a, short* pair) {
    int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
    *a = A_NORMAL;
    if (g_mono) {
        // Two colours: light on dark unless the background is light.
        bool inverse = bg >= 7 || (bg != 0 && (fg == 0));
        if (inverse) *a |= A_REVERSE;
        if (fg & 8) *a |= A_BOLD;
        *pair = 0;
        return;
    }
    if (g_colours >= 16) {
        int cfg = kPcToCurses[fg & 7] + ((fg & 8) ? 8 : 0);
        *pair = static_cast<short>(1 + cfg + 16 * bg);
    } else {
        *pair = static_cast<short>(1 + (fg & 7) + 8 * bg);
        if (fg & 8) *a |= A_BOLD;
    }
}

void init_pairs() {
    if (g_mono) return;
    if (g_colours >= 16 && COLOR_PAIRS > 16 * 8) {
        for (int bg = 0; bg < 8; ++bg)
            for (int fg = 0; fg < 16; ++fg) {
                int cfg = kPcToCurses[fg & 7] + ((fg & 8) ? 8 : 0);
                init_pair(static_cast<short>(1 + cfg + 16 * bg), static_cast<short>(cfg),
                          kPcToCurses[bg]);
            }
    } else {
        g_colours = 8;
        for (int bg = 0; bg < 8; ++bg)
            for (int fg = 0; fg < 8; ++fg)
                init_pair(static_cast<short>(1 + fg + 8 * bg), kPcToCurses[fg], kPcToCurses[bg]);
    }
}

void on_winch(int) {
    g_resized = 1;
}

// Keys the terminal's description names, beside the raw forms the decoder
// knows: the extended names of modified keys and the function keys.
void add_terminfo_keys() {
    struct Named {
        const char* cap;
        KeyCode code;
        unsigned shift;
    };
    static const Named kKeys[] = {
        {"kcuu1", KEY_UP, 0},
        {"kcud1", KEY_DOWN, 0},
        {"kcub1", KEY_LEFT, 0},
        {"kcuf1", KEY_RIGHT, 0},
        {"khome", KEY_HOME, 0},
        {"kend", KEY_END, 0},
        {"kpp", KEY_PGUP, 0},
        {"knp", KEY_PGDN, 0},
        {"kich1", KEY_INS, 0},
        {"kdch1", KEY_DEL, 0},
        {"kcbt", KEY_SHIFT_TAB, SHIFT_LEFT},
        {"kf1", KEY_F1, 0},
        {"kf2", KEY_F2, 0},
        {"kf3", KEY_F3, 0},
        {"kf4", KEY_F4, 0},
        {"kf5", KEY_F5, 0},
        {"kf6", KEY_F6, 0},
        {"kf7", KEY_F7, 0},
        {"kf8", KEY_F8, 0},
        {"kf9", KEY_F9, 0},
        {"kf10", KEY_F10, 0},
        {"kf28", KEY_CTRL_F4, SHIFT_CTRL},
        {"kf30", KEY_CTRL_F6, SHIFT_CTRL},
        {"kPRV5", KEY_CTRL_PGUP, SHIFT_CTRL},
        {"kNXT5", KEY_CTRL_PGDN, SHIFT_CTRL},
        {"kUP5", KEY_CTRL_UP, SHIFT_CTRL},
        {"kDN5", KEY_CTRL_DOWN, SHIFT_CTRL},
        {"kLFT5", KEY_CTRL_LEFT, SHIFT_CTRL},
        {"kRIT5", KEY_CTRL_RIGHT, SHIFT_CTRL},
        {"kHOM5", KEY_CTRL_HOME, SHIFT_CTRL},
        {"kEND5", KEY_CTRL_END, SHIFT_CTRL},
        {"kDC5", KEY_CTRL_DEL, SHIFT_CTRL},
        {"kUP", KEY_UP, SHIFT_LEFT},
        {"kDN", KEY_DOWN, SHIFT_LEFT},
        {"kLFT", KEY_LEFT, SHIFT_LEFT},
        {"kRIT", KEY_RIGHT, SHIFT_LEFT},
    };
    for (const Named& k : kKeys) {
        char* seq = tigetstr(k.cap);
        if (!seq || seq == reinterpret_cast<char*>(-1) || !*seq) continue;
        // A single byte (Backspace, Tab) is the decoder's own business.
        if (std::strlen(seq) < 2) continue;
        key_decoder_add(seq, k.code, k.shift);
    }
}

// The attributes and pair each cell was last given to ncurses.
struct CellLook {
    attr_t a = A_NORMAL;
    short pair = 0;
};
CellLook g_look[kScreenRows][kScreenCols];

// The colour a blank shows: its background. -1 for a reversed cell, whose
// foreground is what shows.
int blank_background(const CellLook& look) {
    if (look.a & A_REVERSE) return -1;
    if (look.pair <= 0) return 255; // the terminal's own background
    return g_colours >= 16 ? (look.pair - 1) / 16 : (look.pair - 1) / 8;
}

void put_screen_cell(int r, int c, const ScreenCell& cell) {
    CellLook look;
    attr_to_curses(cell.attr, &look.a, &look.pair);
    // A blank shows nothing of its foreground colour or brightness: when it
    // looks the same as its left neighbour's background it takes that
    // neighbour's colours, so that a row of fields and the gaps between them
    // is drawn without a colour change at every field.
    if ((cell.ch == ' ' || cell.ch == 0) && c > 0) {
        const CellLook& left = g_look[r][c - 1];
        int bg = blank_background(look);
        if (bg >= 0 && bg == blank_background(left)) look = left;
    }
    g_look[r][c] = look;
    wchar_t wc[2] = {static_cast<wchar_t>(cp437_to_unicode(cell.ch)), 0};
    if (wc[0] == 0) wc[0] = L' ';
    cchar_t cc;
    setcchar(&cc, wc, look.a, look.pair, nullptr);
    mvadd_wch(r, c, &cc);
}

bool check_size() {
    struct winsize ws {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        if (ws.ws_row != LINES || ws.ws_col != COLS) resize_term(ws.ws_row, ws.ws_col);
    }
    return LINES >= kScreenRows && COLS >= kScreenCols;
}

} // namespace

int display_open(int mono) {
    if (g_open) return 1;
    std::setlocale(LC_ALL, "");
    struct sigaction sa {};
    sa.sa_handler = on_winch;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGWINCH, &sa, nullptr);
    g_out = stdout;
    g_screen = newterm(nullptr, g_out, stdin);
    if (!g_screen) return 0;
    set_term(g_screen);
    raw();
    noecho();
    nonl();
    keypad(stdscr, FALSE);
    meta(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    g_mono = mono != 0;
    if (has_colors()) {
        start_color();
        // Every cell has a pair of its own; pair 0 as the terminal's default
        // lets each update end with a plain reset instead of setting colours.
        if (!g_mono) use_default_colors();
        g_colours = COLORS;
    } else {
        g_mono = true;
    }
    init_pairs();
    // Alt sends Esc + key, mouse reports in SGR form with drags.
    std::fputs("\033[?1036h\033[?1000h\033[?1002h\033[?1006h", g_out);
    std::fflush(g_out);
    add_terminfo_keys();
    const char* term = std::getenv("TERM");
    if (term && std::strncmp(term, "linux", 5) == 0) key_decoder_linux_console();
    g_open = true;
    g_shown_valid = false;
    display_update();
    return 1;
}

void display_close() {
    if (!g_open) return;
    std::fputs("\033[?1006l\033[?1002l\033[?1000l\033[?1036l", g_out);
    std::fflush(g_out);
    endwin();
    std::fflush(g_out);
    delscreen(g_screen);
    g_screen = nullptr;
    g_open = false;
}

int display_is_open() {
    return g_open ? 1 : 0;
}
int display_is_monochrome() {
    return (g_open && (g_mono || !has_colors() || COLORS < 8)) ? 1 : 0;
}
int screen_rows() {
    return kScreenRows;
}
int screen_cols() {
    return kScreenCols;
}

void beep_sound(int, int) {
    if (!g_open) return;
    beep();
    std::fflush(g_out);
}

void display_redraw_all() {
    g_shown_valid = false;
    if (g_open) clearok(curscr, TRUE);
    display_update();
}

void display_update() {
    if (!g_open) return;
    if (g_resized) {
        g_resized = 0;
        g_shown_valid = false;
        clearok(curscr, TRUE);
    }
    bool fits = check_size();
    if (!fits) {
        if (!g_too_small) {
            g_too_small = true;
            erase();
            mvaddstr(0, 0, "TALLYSLATE needs a terminal of 80 columns by 25 rows.");
            refresh();
            std::fflush(g_out);
        }
        return;
    }
    if (g_too_small) {
        g_too_small = false;
        g_shown_valid = false;
        erase();
    }
    if (g_shown_valid && g_drawn_generation == screen_generation()) return;
    const ScreenImage& img = screen_compose();
    for (int r = 0; r < kScreenRows; ++r)
        for (int c = 0; c < kScreenCols; ++c) {
            const ScreenCell& cell = img.cells[r][c];
            if (g_shown_valid && g_shown.cells[r][c].ch == cell.ch &&
                g_shown.cells[r][c].attr == cell.attr)
                continue;
            put_screen_cell(r, c, cell);
            g_shown.cells[r][c] = cell;
        }
    if (img.cursor_on) {
        curs_set(img.cursor_insert ? 2 : 1);
        move(img.cursor_row, img.cursor_col);
    } else {
        curs_set(0);
        move(kScreenRows - 1, kScreenCols - 1);
    }
    g_shown_valid = true;
    g_drawn_generation = screen_generation();
    refresh();
    std::fflush(g_out);
}

int display_too_small() {
    return g_too_small ? 1 : 0;
}

void console_print(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

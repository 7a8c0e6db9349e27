#include "screen/display.h"

#include "screen/cp437.h"
#include "screen/key_decoder.h"
#include "screen/screen_image.h"
#include "screen/terminal_output.h"

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <sys/ioctl.h>
#include <unistd.h>

// The program's codes of the keys whose names curses.h takes for macros of
// its own (KEY_UP, KEY_HOME ...), fixed before it is included.
namespace {
constexpr KeyCode kCodeUp = KEY_UP, kCodeDown = KEY_DOWN, kCodeLeft = KEY_LEFT,
                  kCodeRight = KEY_RIGHT, kCodeHome = KEY_HOME, kCodeEnd = KEY_END;
} // namespace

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
TerminalState g_terminal; // what the terminal shows
bool g_too_small = false;
volatile std::sig_atomic_t g_resized = 0;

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
        {"kcuu1", kCodeUp, 0},
        {"kcud1", kCodeDown, 0},
        {"kcub1", kCodeLeft, 0},
        {"kcuf1", kCodeRight, 0},
        {"khome", kCodeHome, 0},
        {"kend", kCodeEnd, 0},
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
        {"kUP", kCodeUp, SHIFT_LEFT},
        {"kDN", kCodeDown, SHIFT_LEFT},
        {"kLFT", kCodeLeft, SHIFT_LEFT},
        {"kRIT", kCodeRight, SHIFT_LEFT},
    };
    for (const Named& k : kKeys) {
        char* seq = tigetstr(k.cap);
        if (!seq || seq == reinterpret_cast<char*>(-1) || !*seq) continue;
        // A single byte (Backspace, Tab) is the decoder's own business.
        if (std::strlen(seq) < 2) continue;
        key_decoder_add(seq, k.code, k.shift);
    }
}

// Writes bytes to the terminal.
void emit(const std::string& bytes) {
    if (bytes.empty()) return;
    std::fwrite(bytes.data(), 1, bytes.size(), g_out);
    std::fflush(g_out);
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
    // A terminal type without a description cannot be drawn on: found out
    // first, without building a screen that ncurses would not give back.
    const char* type = std::getenv("TERM");
    int found = 0;
    if (!type || !*type || setupterm(type, STDOUT_FILENO, &found) != OK || found != 1) {
        if (cur_term) del_curterm(cur_term);
        return 0;
    }
    del_curterm(cur_term);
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
        g_colours = COLORS;
    } else {
        g_mono = true;
    }
    // ncurses sets the terminal up (raw keyboard, the alternate screen,
    // cleared); from here on the screen is drawn by our own updates, which
    // send only what changed and keep the pen between updates.
    refresh();
    std::fflush(g_out);
    terminal_invalidate(g_terminal);
    g_terminal.colours = g_mono ? COLOURS_MONO : g_colours >= 16 ? COLOURS_16 : COLOURS_8;
    // Alt sends Esc + key.
    std::fputs("\033[?1036h", g_out);
    std::fflush(g_out);
    add_terminfo_keys();
    const char* term = std::getenv("TERM");
    if (term && std::strncmp(term, "linux", 5) == 0) key_decoder_linux_console();
    g_open = true;
    display_update();
    return 1;
}

int mouse_open() {
    if (!g_open) return 0;
    // Clicks and drags reported in the SGR form.
    emit("\033[?1000h\033[?1002h\033[?1006h");
    return 1;
}

void display_close() {
    if (!g_open) return;
    std::fputs("\033[0m\033[?25h\033[?1006l\033[?1002l\033[?1000l\033[?1036l", g_out);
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
    if (g_open) {
        emit("\a");
    } else {
        std::fputs("\a", stdout); // the plain console rings the same bell
        std::fflush(stdout);
    }
}

void display_redraw_all() {
    terminal_invalidate(g_terminal);
    if (g_open) emit("\033[0m\033[H\033[2J");
    display_update();
}

void display_update() {
    if (!g_open) return;
    if (g_resized) {
        g_resized = 0;
        terminal_invalidate(g_terminal);
        emit("\033[0m\033[H\033[2J");
    }
    bool fits = check_size();
    if (!fits) {
        if (!g_too_small) {
            g_too_small = true;
            terminal_invalidate(g_terminal);
            emit("\033[0m\033[H\033[2J\033[?25lTALLYSLATE needs a terminal of 80 columns by 25 "
                 "rows.");
        }
        return;
    }
    if (g_too_small) {
        g_too_small = false;
        terminal_invalidate(g_terminal);
        emit("\033[0m\033[H\033[2J");
    }
    if (g_terminal.shown_valid && g_drawn_generation == screen_generation()) return;
    std::string out;
    terminal_update(g_terminal, screen_compose(), out);
    g_drawn_generation = screen_generation();
    emit(out);
}

int display_too_small() {
    return g_too_small ? 1 : 0;
}

void console_print(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

#include "screen/display.h"

#include "core/cp437.h"
#include "screen/key_decoder.h"
#include "screen/screen_image.h"
#include "screen/terminal_caps.h"
#include "screen/terminal_output.h"
#include "screen/terminal_setup.h"
#include "screen/terminfo_keys.h"

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <langinfo.h>
#include <string>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "system/signal_handling.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace {

// The largest size the terminal is taken to have when it is set up and
// handed back (its scroll region, its last row): a terminal that reports an
// absurd size is treated as one of this size.
constexpr int kLibraryMaxRows = 256;
constexpr int kLibraryMaxCols = 512;
constexpr int kFewestRows = kScreenRows - 1; // 80x24 runs without screen row 23

FILE* g_out = nullptr;
bool g_open = false;
bool g_mono = false;
bool g_has_colours = false;
int g_colours = 8;
// The sequences that set the terminal up and hand it back.
TerminalSetupCaps g_setup;
// The terminal's size (clamped) that the scroll region was set for; a
// change of size sets it again.
int g_setup_rows = kScreenRows, g_setup_cols = kScreenCols;
// The line settings as the program found them and as it runs them.
struct termios g_found_lines;
struct termios g_program_lines;
bool g_have_lines = false;
unsigned long g_drawn_generation = 0;
TerminalState g_terminal; // what the terminal shows
bool g_too_small = false;
// The terminal changed size: the scroll region the library set for the old
// size is set again for the new one before the next screen is drawn.
bool g_region_stale = false;
bool g_mouse = false;
volatile std::sig_atomic_t g_resized = 0;
// The terminal's size as the kernel last told it: asked again only after a
// change of size is signalled (or the screen is drawn afresh), not per key.
bool g_size_known = false;
int g_size_rows = 0, g_size_cols = 0;
// The output's file status flags as the program found them, while it keeps
// the output non-blocking (-1: not kept so, each write sets it for itself).
int g_out_flags = -1;
volatile std::sig_atomic_t g_stop_noted = 0;
volatile std::sig_atomic_t g_continue_noted = 0;

// Sequences of the terminal's entry, read at start-up.
struct Modes {
    std::string keypad_on, keypad_off; // smkx, rmkx
    std::string mouse_on, mouse_off;
    bool xterm = false; // the entry says xterm-compatible (XT): Alt as Esc is asked for
    std::string bell_bytes = "\a";
    // The modes set at start-up, held back to go out with the first screen
    // in one write.
    std::string held;
} g_modes;
struct termios g_shell_modes; // the keyboard as the program found it
bool g_have_shell_modes = false;

void on_winch(int) {
    g_resized = 1;
}
void on_stop(int) {
    g_stop_noted = 1;
}
void on_continue(int) {
    g_continue_noted = 1;
}

void write_out(const std::string& bytes);

// Writes bytes to the terminal, after any held back.
void emit(const std::string& bytes) {
    if (bytes.empty()) return;
    if (g_modes.held.empty()) return write_out(bytes);
    std::string all = std::move(g_modes.held);
    g_modes.held.clear();
    all += bytes;
    write_out(all);
}

// Bytes that go out in front of the next ones written.
void hold(const std::string& bytes) {
    g_modes.held += bytes;
}

// While the screen is up the output is written without blocking, so that a
// stalled terminal leaves the program free to act on a signal; set once, not
// around every write, and given back before the library writes (leaving the
// screen, a suspension) and on the way out.
void hold_nonblocking() {
    if (g_out_flags != -1) return;
    const int fd = fileno(g_out);
    const int flags = fcntl(fd, F_GETFL);
    if (flags == -1) return;
    if (!(flags & O_NONBLOCK) && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == -1) return;
    g_out_flags = flags;
}

void release_nonblocking() {
    if (g_out_flags == -1) return;
    if (!(g_out_flags & O_NONBLOCK)) fcntl(fileno(g_out), F_SETFL, g_out_flags);
    g_out_flags = -1;
}

// Writes bytes to the terminal. A termination signal that arrives while the
// terminal does not take them (its output stalled) is acted on at once: the
// program never stays blocked on the terminal once it has been told to go.
void write_out(const std::string& bytes) {
    sys_act_on_termination();
    std::fflush(g_out);
    // Written without blocking, so that a stalled terminal leaves the
    // program free to act on a signal between the tries.
    const int fd = fileno(g_out);
    const int flags = g_out_flags != -1 ? -1 : fcntl(fd, F_GETFL);
    const bool set_nonblock = flags != -1 && !(flags & O_NONBLOCK);
    if (set_nonblock) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            struct pollfd p {};
            p.fd = fd;
            p.events = POLLOUT;
            poll(&p, 1, 100);
            sys_act_on_termination();
            continue;
        }
        break; // the terminal is gone
    }
    if (set_nonblock) fcntl(fd, F_SETFL, flags);
}

// The terminal's capability, or "".
std::string capability(const char* name) {
    char* seq = tigetstr(name);
    if (!seq || seq == reinterpret_cast<char*>(-1)) return "";
    return seq;
}

// Mouse reports: the entry's own switch (XM), with drags reported as well;
// an entry that only names the report (kmous) speaks the xterm protocol.
void read_mouse_modes() {
    g_modes.mouse_on.clear();
    g_modes.mouse_off.clear();
    const std::string kmous = terminfo_string("kmous");
    if (kmous.empty()) return;
    const std::string xm = terminfo_string("XM");
    if (!xm.empty()) {
        g_modes.mouse_on = terminal_cap(xm, 1);
        g_modes.mouse_off = terminal_cap(xm, 0);
        for (std::string* s : {&g_modes.mouse_on, &g_modes.mouse_off}) {
            std::size_t at = s->find("1000");
            if (at != std::string::npos) s->replace(at, 4, "1002");
        }
        if (g_modes.mouse_on == g_modes.mouse_off) g_modes.mouse_on.clear();
    } else {
        g_modes.mouse_on = "\033[?1000h\033[?1002h\033[?1006h";
        g_modes.mouse_off = "\033[?1006l\033[?1002l\033[?1000l";
    }
}

// The modes the program runs the terminal in, and back.
std::string program_modes() {
    std::string s = g_modes.keypad_on;
    if (g_modes.xterm) s += "\033[?1036h"; // Alt sends Esc + key
    if (g_mouse) s += g_modes.mouse_on;
    s += terminal_cap(g_terminal.caps.enacs);
    return s;
}

std::string shell_modes() {
    const TerminalCaps& c = g_terminal.caps;
    std::string s = terminal_cap(c.sgr0);
    if (!c.se.empty()) s += terminal_cap(c.se);
    s += terminal_cap(c.cnorm);
    if (g_mouse) s += g_modes.mouse_off;
    if (g_modes.xterm) s += "\033[?1036l";
    s += g_modes.keypad_off;
    return s;
}

// The program's line settings (raw keys, no echo). Newlines only move
// down: the drawing uses LF as the entry's cursor-down and index, so the
// line discipline must not add a carriage return.
void set_program_lines() {
    if (g_have_lines) tcsetattr(fileno(g_out), TCSADRAIN, &g_program_lines);
}

// The line settings the program found, given back.
void set_found_lines() {
    if (g_have_lines) tcsetattr(fileno(g_out), TCSADRAIN, &g_found_lines);
}

// The kernel's size of the terminal, clamped, or the last one known.
void setup_size(int* rows, int* cols) {
    struct winsize ws {};
    if (ioctl(fileno(g_out), TIOCGWINSZ, &ws) == 0) {
        *rows = std::clamp(static_cast<int>(ws.ws_row), 1, kLibraryMaxRows);
        *cols = std::clamp(static_cast<int>(ws.ws_col), 1, kLibraryMaxCols);
    }
}

// Takes the terminal into the program's screen (first: at the start).
void enter_screen(bool first) {
    setup_size(&g_setup_rows, &g_setup_cols);
    g_region_stale = false;
    hold(terminal_enter_bytes(g_setup, g_setup_rows, first));
}

// Hands the terminal back: the screen left, the line settings as found.
void leave_screen() {
    emit(terminal_leave_bytes(g_setup, g_setup_rows));
    std::fflush(g_out);
    set_found_lines();
}

// The terminal's size as the kernel reports it; a change of it (clamped)
// sets the scroll region again.
bool check_size(int* rows) {
    if (!g_size_known) {
        g_size_rows = g_setup_rows;
        g_size_cols = g_setup_cols;
        struct winsize ws {};
        if (ioctl(fileno(g_out), TIOCGWINSZ, &ws) == 0) {
            g_size_rows = ws.ws_row;
            g_size_cols = ws.ws_col;
        }
        g_size_known = true;
    }
    const int r = g_size_rows, c = g_size_cols;
    const int lr = std::clamp(r, 1, kLibraryMaxRows), lc = std::clamp(c, 1, kLibraryMaxCols);
    if (lr != g_setup_rows || lc != g_setup_cols) {
        g_setup_rows = lr;
        g_setup_cols = lc;
        g_region_stale = true;
    }
    *rows = std::min(r, kScreenRows);
    return r >= kFewestRows && c >= kScreenCols;
}

void install_handler(int sig, void (*handler)(int)) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
}

} // namespace

int display_open(int mono) {
    if (g_open) return DISPLAY_OPEN;
    // Only the character type is taken from the environment: whether the
    // terminal takes UTF-8. Numbers are read and written (in the screen and
    // in the class's files) with the C locale's decimal point whatever the
    // user's locale says, as the batch commands do.
    std::setlocale(LC_CTYPE, "");
    install_handler(SIGWINCH, on_winch);
    g_out = stdout;
    // A terminal type without a description cannot be drawn on: found out
    // first, without building a screen that ncurses would not give back.
    const char* type = std::getenv("TERM");
    int found = 0;
    if (!type || !*type || setupterm(type, fileno(g_out), &found) != OK || found != 1) {
        if (cur_term) del_curterm(cur_term);
        return DISPLAY_UNKNOWN_TERMINAL;
    }
    if (terminfo_string("cup").empty()) {
        del_curterm(cur_term);
        return DISPLAY_NO_CURSOR;
    }
    // The entry stays loaded while the display is open: the program draws
    // every screen itself from its strings.
    g_have_shell_modes = tcgetattr(STDIN_FILENO, &g_shell_modes) == 0;
    g_have_lines = tcgetattr(fileno(g_out), &g_found_lines) == 0;
    if (g_have_lines) g_program_lines = program_line_settings(g_found_lines);
    g_setup = terminal_setup_caps_from_terminfo();
    g_mono = mono != 0;
    g_has_colours = g_setup.colour;
    if (g_has_colours) {
        g_colours = terminfo_colour_count();
    } else {
        g_mono = true;
    }
    const char* codeset = nl_langinfo(CODESET);
    const bool utf8 =
        codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
    g_terminal = TerminalState{};
    g_terminal.caps = terminal_caps_from_terminfo(utf8);
    {
        // A line discipline that turns tabs into spaces would write over
        // the cells a tab passes: no tab moves then.
        struct termios t {};
        if (tcgetattr(fileno(g_out), &t) == 0 && (t.c_oflag & TABDLY) == TAB3)
            g_terminal.caps.ht.clear();
    }
    g_terminal.colours = g_mono ? COLOURS_MONO : g_colours >= 16 ? COLOURS_16 : COLOURS_8;
    g_modes.keypad_on = terminal_cap(terminfo_string("smkx"));
    g_modes.keypad_off = terminal_cap(terminfo_string("rmkx"));
    g_modes.xterm = terminfo_flag("XT");
    std::string bel = terminfo_string("bel");
    g_modes.bell_bytes = bel.empty() ? "\a" : terminal_cap(bel);
    read_mouse_modes();
    // The terminal is set up (raw keyboard, the alternate screen); the
    // screen is drawn by our own updates, which send only what changed and
    // keep the pen between updates. Nothing is drawn until the first screen
    // is ready: the set-up goes out with it.
    set_program_lines();
    enter_screen(true);
    terminal_invalidate(g_terminal);
    g_size_known = false;
    hold_nonblocking();
    hold(program_modes());
    terminfo_keys_add();
    if (type && std::strncmp(type, "linux", 5) == 0) key_decoder_linux_console();
    install_handler(SIGTSTP, on_stop);
    install_handler(SIGCONT, on_continue);
    g_open = true;
    return DISPLAY_OPEN;
}

int mouse_open() {
    if (!g_open || g_modes.mouse_on.empty()) return 0;
    g_mouse = true;
    hold(g_modes.mouse_on);
    return 1;
}

void display_close() {
    if (!g_open) return;
    emit(shell_modes());
    release_nonblocking();
    leave_screen();
    del_curterm(cur_term);
    g_open = false;
    g_mouse = false;
    signal(SIGTSTP, SIG_DFL);
    signal(SIGCONT, SIG_DFL);
}

void display_abandon() {
    if (!g_open) return;
    g_open = false;
    g_modes.held.clear(); // never set on the terminal
    // Nothing here may wait for the terminal: its output may be stalled.
    g_out_flags = -1; // left non-blocking on the way out, as below
    const int fl = fcntl(STDOUT_FILENO, F_GETFL);
    if (fl != -1) fcntl(STDOUT_FILENO, F_SETFL, fl | O_NONBLOCK);
    const std::string reset = shell_modes() + terminal_cap(capability("rmcup"));
    ssize_t ignored = ::write(STDOUT_FILENO, reset.data(), reset.size());
    (void)ignored;
    if (g_have_shell_modes) tcsetattr(STDIN_FILENO, TCSANOW, &g_shell_modes);
}

int display_is_open() {
    return g_open ? 1 : 0;
}
int display_is_monochrome() {
    return (g_open && (g_mono || !g_has_colours || g_colours < 8)) ? 1 : 0;
}

void beep_sound(int, int) {
    if (g_open) {
        emit(g_modes.bell_bytes);
    } else {
        std::fputs("\a", stdout); // the plain console rings the same bell
        std::fflush(stdout);
    }
}

void display_redraw_all() {
    terminal_invalidate(g_terminal);
    g_size_known = false;
    g_too_small = false;
    display_update();
}

void display_suspend() {
    if (!g_open) return;
    emit(shell_modes());
    release_nonblocking();
    leave_screen();
    // Stopped as the shell expects, by the stop signal's own action.
    struct sigaction dfl {
    }, old{};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGTSTP, &dfl, &old);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(SIGTSTP);
    // Continued.
    sigaction(SIGTSTP, &old, nullptr);
    set_program_lines();
    enter_screen(false);
    hold_nonblocking();
    hold(program_modes());
    g_stop_noted = 0;
    display_redraw_all();
    g_continue_noted = 0;
}

int display_check_signals() {
    if (!g_open) return 0;
    if (g_stop_noted) {
        g_stop_noted = 0;
        display_suspend();
        return 1;
    }
    if (g_continue_noted) {
        g_continue_noted = 0;
        // After a stop from outside the terminal may show anything, and the
        // shell may have set the output's flags back.
        release_nonblocking();
        set_program_lines();
        hold_nonblocking();
        hold(program_modes());
        display_redraw_all();
        return 1;
    }
    return 0;
}

void display_update() {
    if (!g_open) return;
    display_check_signals();
    if (g_resized) {
        g_resized = 0;
        g_size_known = false;
        terminal_invalidate(g_terminal);
    }
    int rows = kScreenRows;
    bool fits = check_size(&rows);
    if (!fits) {
        if (!g_too_small) {
            g_too_small = true;
            terminal_invalidate(g_terminal);
            const TerminalCaps& c = g_terminal.caps;
            emit(terminal_cap(c.sgr0) + terminal_cap(c.clear) + terminal_cap(c.civis) +
                 "TALLYSLATE needs a terminal of at least 80 columns by 24 rows.");
        }
        return;
    }
    if (g_too_small) {
        g_too_small = false;
        terminal_invalidate(g_terminal);
    }
    if (g_region_stale) {
        g_region_stale = false;
        const TerminalCaps& c = g_terminal.caps;
        if (!c.csr.empty()) emit(terminal_cap(c.csr, 0, rows - 1));
        terminal_invalidate(g_terminal);
    }
    if (rows != g_terminal.rows || g_size_cols != g_terminal.cols) {
        g_terminal.rows = rows;
        g_terminal.cols = g_size_cols;
        terminal_invalidate(g_terminal);
    }
    if (g_terminal.shown_valid && g_drawn_generation == screen_generation()) return;
    // The update's bytes, in room kept from update to update.
    static std::string out;
    out.clear();
    terminal_update(g_terminal, screen_compose(), out);
    g_drawn_generation = screen_generation();
    emit(out);
}

int display_too_small() {
    return g_too_small ? 1 : 0;
}

int display_screen_row(int terminal_row) {
    return screen_row_of(g_terminal, terminal_row);
}

void console_print(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

void console_print_now(const char* text) {
    if (!text) return;
    ssize_t ignored = ::write(STDOUT_FILENO, text, std::strlen(text));
    (void)ignored;
}

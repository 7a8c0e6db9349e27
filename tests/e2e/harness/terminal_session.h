// A program run in a pseudo-terminal whose screen is read back through libvterm.
//
// The end-to-end tests start the real binary in a session of 25 rows by 80
// columns, send it keys exactly as an xterm would, and look at the cells it
// drew: text, colours, bold and reverse, the cursor. Nothing waits a fixed
// time: every wait pumps the terminal until a condition holds or a deadline
// passes.
//
// Rows and columns are 0-based everywhere in this interface.
//
// A lone Esc: the program tells Esc from Alt+key by a short pause after the
// Esc byte. The session therefore never lets the next bytes follow a trailing
// Esc too closely: before sending anything after it, it waits until the
// program has read the Esc and then keeps the line quiet for esc_gap_ms,
// pumping the screen meanwhile. Tests still do best to wait for the effect
// they expect from an Esc (a window closing) before sending the next key.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct VTerm;
struct VTermScreen;

struct SessionOptions {
    std::vector<std::string> argv; // argv[0] is looked up on PATH
    std::string working_dir;       // empty: the current directory
    // "NAME=value" adds or replaces a variable, "NAME" alone removes one. The
    // child starts from a clean environment: PATH and the sanitizer settings
    // (ASAN_OPTIONS, UBSAN_OPTIONS, LSAN_OPTIONS) are kept from this process,
    // HOME is the working directory, TERM=xterm-256color, LANG and LC_ALL are
    // C.UTF-8; nothing else.
    std::vector<std::string> env;
    int rows = 25;
    int cols = 80;
    // The size the kernel reports to the program from its start, where it
    // differs from the screen kept here (0: rows and cols): a terminal that
    // reports an absurd size. report_size changes it later.
    int reported_rows = 0;
    int reported_cols = 0;
};

// One screen cell as the terminal shows it. (Named apart from the program's
// own screen cell, so that a program may link both; ScreenCell is the name
// the tests use.)
struct TermCell {
    char32_t ch = U' '; // first code point; ' ' for a cell never written
    int fg_index = -1;  // palette index (0-255) of an indexed colour, else -1
    int bg_index = -1;
    std::uint32_t fg_rgb = 0; // 0xRRGGBB, always filled in
    std::uint32_t bg_rgb = 0;
    bool fg_default = false; // the terminal's default colour (no SGR colour set)
    bool bg_default = false;
    bool bold = false;
    bool reverse = false;
    bool underline = false;
    bool blink = false;
    int width = 1; // 2 for a double-width character
};
using ScreenCell = TermCell;

struct TerminalSession {
    TerminalSession();
    ~TerminalSession(); // close_session
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Settings a test may change before or after start_session.
    int term_grace_ms = 2000; // close: time between SIGTERM and SIGKILL
    int esc_gap_ms = 60;      // quiet kept after a trailing Esc (see above)

    // State; read through the functions below.
    pid_t pid = -1;
    int master = -1;
    char slave_name[64] = {};
    bool running = false;
    bool eof = false;     // the pty reported end of output
    int exit_status = -1; // once reaped: exit code, or 128 + signal
    int rows = 0;
    int cols = 0;
    VTerm* vt = nullptr;
    VTermScreen* screen = nullptr;
    std::uint64_t bytes_total = 0;
    std::uint64_t bytes_counted = 0; // since reset_byte_counter
    std::int64_t last_output_ms = 0;
    std::int64_t esc_sent_ms = -1; // time of a trailing Esc not yet followed
    bool cursor_shown = true;
    bool alt_screen = false;
    int mouse_mode = 0; // VTERM_PROP_MOUSE_*
    int bells = 0;
    // DEC private modes seen in the output (CSI ? n h / l): -1 never, 0 reset, 1 set.
    signed char modes[2100];
    int mode_changes[2100] = {}; // how often each was set or reset
    int keypad_application = -1; // ESC = (1) or ESC > (0) last seen; -1 never
    int cursor_shape = 0;        // VTERM_PROP_CURSORSHAPE_* (0: never set)
    bool keep_output = false;    // set before start_session: output keeps every byte
    std::string output;
    // Scanner of the output for those modes, across reads.
    int scan_state = 0;
    int scan_params[16] = {};
    int scan_count = 0;
    bool scan_private = false;
    bool scan_bang = false;
};

// Starts argv in a new pseudo-terminal of opts.rows x opts.cols. Returns 1, or
// -1 when the pty cannot be made, the working directory cannot be entered or
// the program cannot be executed (nothing is left running then).
int start_session(TerminalSession& s, const SessionOptions& opts);

// Ends the program if it still runs (SIGTERM to its process group, SIGKILL
// after term_grace_ms), reaps it, closes the pty and frees the terminal.
// Safe to call twice and on a session never started.
void close_session(TerminalSession& s);

// Reads what the program wrote, waiting up to timeout_ms for the first byte.
// Returns the number of bytes read, 0 when none came, -1 once the output has
// ended.
int pump(TerminalSession& s, int timeout_ms);

// --- Waiting --------------------------------------------------------------

// True as soon as the screen contains text (which may hold '\n' to span rows
// of the trimmed screen). False after timeout_ms, or earlier when the program
// has ended without showing it.
bool wait_for_text(TerminalSession& s, const std::string& text, int timeout_ms);
// The same, for text starting exactly at (row, col); col -1 means anywhere on the row.
bool wait_for_text(TerminalSession& s, int row, int col, const std::string& text, int timeout_ms);
// True as soon as pred holds; false after timeout_ms or once the program has
// ended and pred still fails.
bool wait_until(TerminalSession& s, const std::function<bool(const TerminalSession&)>& pred,
                int timeout_ms);
// True when no output came for quiet_ms in a row; false if the program was
// still writing after timeout_ms. Returns at once with true once output ended.
bool wait_quiet(TerminalSession& s, int quiet_ms, int timeout_ms = 5000);
// True when the program has ended within timeout_ms; *status (may be null)
// gets its exit code, or 128 + the signal that ended it. All its output has
// been read by then.
bool wait_for_exit(TerminalSession& s, int timeout_ms, int* status);

// --- Reading the screen ---------------------------------------------------

ScreenCell screen_cell(const TerminalSession& s, int row, int col);
// The row as UTF-8; trim drops the blanks at its end.
std::string row_text(const TerminalSession& s, int row, bool trim = false);
// len cells from (row, col) as UTF-8, blanks kept.
std::string text_at(const TerminalSession& s, int row, int col, int len);
// All rows joined with '\n'.
std::string screen_text(const TerminalSession& s, bool trim = true);
// The screen with row numbers, the cursor and the program's state, for
// failure messages.
std::string dump_screen(const TerminalSession& s);
void cursor_position(const TerminalSession& s, int* row, int* col);
bool is_cursor_visible(const TerminalSession& s);
bool is_alt_screen(const TerminalSession& s);
int mouse_mode(const TerminalSession& s);
int bell_count(const TerminalSession& s);
// The last value of DEC private mode n the program set: 1, 0, or -1 if never.
int private_mode(const TerminalSession& s, int n);
// True while the program has switched the cursor keys to application mode.
bool application_cursor_keys(const TerminalSession& s);

// --- Output byte counts ---------------------------------------------------

std::uint64_t total_bytes(const TerminalSession& s);
void reset_byte_counter(TerminalSession& s);
std::uint64_t bytes_since_reset(const TerminalSession& s);
// The bytes one key costs: resets the counter, sends the key, waits for
// expect (if not empty), then for quiet_ms without output. Returns the count,
// or -1 when the key is unknown, the text did not appear or the program never
// fell quiet within timeout_ms.
long long bytes_for_key(TerminalSession& s, const std::string& key, const std::string& expect,
                        int quiet_ms, int timeout_ms);

// --- Input ----------------------------------------------------------------

// The bytes an xterm (default settings, metaSendsEscape) sends for a key
// name, or "" for a name it cannot send. Names: Esc, Enter, Tab, Backspace,
// Space, Ins, Del, Up, Down, Left, Right, Home, End, PgUp, PgDn, F1..F12,
// Grey+, Grey-, Grey*, Grey/, a single character; each may carry Ctrl-,
// Shift- and Alt- prefixes where a terminal can tell them ("Ctrl-PgUp",
// "Shift-Tab", "Ctrl-Backspace", "Ctrl-Enter", "Alt-x", "Shift-Alt-N",
// "Alt-=", "Ctrl-A"). app_cursor: the program chose application cursor keys.
std::string key_bytes(const std::string& name, bool app_cursor);

// Each returns 1, or -1 when the session is not running, the key is unknown
// or the write fails.
int send_bytes(TerminalSession& s, const std::string& bytes);
int send_text(TerminalSession& s, const std::string& utf8);
int send_key(TerminalSession& s, const std::string& name);
// A mouse click in SGR form (press, then release) at a 0-based cell; button
// 0 left, 1 middle, 2 right.
int send_click(TerminalSession& s, int row, int col, int button = 0);
// Left button pressed at the first cell, moved to the second, released there.
int send_drag(TerminalSession& s, int row1, int col1, int row2, int col2);
// Bytes sent to the program that it has not read yet, or -1 if unknown. A
// write shows up here a moment after send_* returns, not at once.
int pending_input(const TerminalSession& s);

// Changes the terminal's size (the program gets SIGWINCH). Returns 1 or -1.
int resize_session(TerminalSession& s, int rows, int cols);
// Makes the pseudo-terminal report a size (0 to 65535 each way) and sends
// SIGWINCH, while the emulator keeps its own size: for sizes no emulator
// could hold. Returns 1 or -1.
int report_size(TerminalSession& s, int rows, int cols);
// Draws over the emulator's screen as another program would (cleared, then
// text), without the program knowing.
void scribble_screen(TerminalSession& s, const std::string& text);
// How often the program set or reset DEC private mode n.
int mode_change_count(const TerminalSession& s, int n);

#include "screen/keyboard.h"

#include "screen/display.h"
#include "screen/key_decoder.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <deque>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>
#if defined(__linux__)
#include <linux/kd.h>
#include <linux/tiocl.h>
#endif

namespace {

constexpr int kEscWaitMs = 25;
constexpr KeyCode kKeyCtrlL = 0x260C;
constexpr KeyCode kKeyCtrlZ = 0x2C1A;
constexpr int kIdleTickMs = 100;
constexpr int kIdleLongestWaitMs = 60000;

std::string g_bytes;          // terminal bytes not decoded yet
std::deque<DecodedKey> g_fed; // keys fed instead of the terminal (key_feed_decoded)
bool g_have_pushed = false;
KeyCode g_pushed = KEY_NONE;
IdleHook g_idle = nullptr;
int g_idle_wait_ms = -1; // asked by the idle hook for its next call; -1 none
unsigned g_shift = 0;
bool g_insert = false;
bool g_feed_mode = false;
int g_mouse_row = -1, g_mouse_col = -1;
void (*g_hangup)() = nullptr;
volatile std::sig_atomic_t g_hangup_noted = 0;
// Whether the console's requests for the shift state and the keyboard's
// lights work on this terminal: tried once, and not asked again where they
// do not (a pseudo-terminal answers neither).
enum class Probe : unsigned char { untried, works, fails };
Probe g_shift_request = Probe::untried;
Probe g_leds_request = Probe::untried;

void hang_up() {
    if (g_hangup) g_hangup();
    ::_exit(5);
}

// Reads what the terminal has sent within ms milliseconds (-1: block).
bool read_bytes(int ms) {
    if (g_feed_mode) return false;
    struct pollfd p {};
    p.fd = STDIN_FILENO;
    p.events = POLLIN;
    int r = poll(&p, 1, ms);
    if (g_hangup_noted) hang_up();
    if (r <= 0) return false;
    char buf[256];
    ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) {
        if (n == 0) hang_up(); // the terminal is gone: nothing will ever be typed again
        if (errno == EIO) hang_up();
        return false;
    }
    g_bytes.append(buf, static_cast<std::size_t>(n));
    return true;
}

// The Linux console tells Shift and Ctrl only through this request.
unsigned console_shift_state() {
#if defined(__linux__)
    if (g_shift_request == Probe::fails) return 0;
    char arg = TIOCL_GETSHIFTSTATE;
    const bool answered = ioctl(STDIN_FILENO, TIOCLINUX, &arg) == 0;
    if (g_shift_request == Probe::untried) g_shift_request = answered ? Probe::works : Probe::fails;
    if (answered) {
        unsigned s = 0;
        unsigned char v = static_cast<unsigned char>(arg);
        if (v & 0x01) s |= SHIFT_LEFT;
        if (v & 0x04) s |= SHIFT_CTRL;
        if (v & 0x08) s |= SHIFT_ALT;
        return s;
    }
#endif
    return 0;
}

// One key from the bytes collected so far, waiting up to ms for more.
bool decode_one(DecodedKey* out, bool allow_wait) {
    while (!g_bytes.empty()) {
        std::size_t used = 0;
        DecodeResult r = decode_key(reinterpret_cast<const unsigned char*>(g_bytes.data()),
                                    g_bytes.size(), false, &used, out);
        if (r == DECODE_INCOMPLETE) {
            if (allow_wait && read_bytes(kEscWaitMs)) continue;
            r = decode_key(reinterpret_cast<const unsigned char*>(g_bytes.data()), g_bytes.size(),
                           true, &used, out);
        }
        if (used == 0) used = 1;
        g_bytes.erase(0, used);
        if (r == DECODE_KEY) return true;
    }
    return false;
}

void note_key(const DecodedKey& k) {
    g_shift = k.shift | console_shift_state();
    if (g_insert) g_shift |= SHIFT_INSERT;
    if (k.code == KEY_INS) {
        g_insert = !g_insert;
        g_shift ^= SHIFT_INSERT;
    }
    if (key_is_mouse(k.code)) {
        g_mouse_row = display_screen_row(k.mouse_row);
        g_mouse_col = k.mouse_col;
    }
}

} // namespace

void mouse_last_event(int* row, int* col) {
    *row = g_mouse_row;
    *col = g_mouse_col;
}

KeyCode key_read() {
    if (g_have_pushed) {
        g_have_pushed = false;
        return g_pushed;
    }
    if (!g_fed.empty()) {
        DecodedKey k = g_fed.front();
        g_fed.pop_front();
        note_key(k);
        return k.code;
    }
    int event = 0;
    for (;;) {
        // On a terminal too small for the screen, keys are thrown away (with
        // the bell), never kept to be read once it has grown.
        while (!g_feed_mode && display_is_open() && display_too_small()) {
            g_bytes.clear();
            if (read_bytes(100)) {
                g_bytes.clear();
                beep_sound(0, 0);
            }
            display_update();
        }
        DecodedKey k;
        if (decode_one(&k, true)) {
            // Ctrl-L repaints the screen and Ctrl-Z suspends the program,
            // wherever the program is; neither is a key of its own.
            if (!g_feed_mode && display_is_open() && k.code == kKeyCtrlL) {
                display_redraw_all();
                continue;
            }
            if (!g_feed_mode && display_is_open() && k.code == kKeyCtrlZ) {
                display_suspend();
                continue;
            }
            note_key(k);
            return k.code;
        }
        if (g_feed_mode) return KEY_ESC; // a fed script that ran out ends what it drives
        display_update();
        if (g_idle) {
            g_idle_wait_ms = -1;
            int r = g_idle(event);
            event = 1;
            if (r != IDLE_NO_KEY) return static_cast<KeyCode>(r);
            display_update();
        }
        read_bytes(!g_idle ? -1 : g_idle_wait_ms < 0 ? kIdleTickMs : g_idle_wait_ms);
    }
}

void key_push(KeyCode key) {
    g_have_pushed = true;
    g_pushed = key;
}

int key_wait(int ms) {
    if (g_have_pushed || !g_fed.empty()) return 1;
    if (!g_bytes.empty()) return 1;
    if (read_bytes(ms < 0 ? 0 : ms)) return 1;
    return 0;
}

void key_flush() {
    g_have_pushed = false;
    g_fed.clear();
    while (read_bytes(0)) {
    }
    g_bytes.clear();
}

void idle_hook_set(IdleHook hook) {
    g_idle = hook;
}

void idle_call_again_in(int ms) {
    ms = std::clamp(ms, 1, kIdleLongestWaitMs);
    if (g_idle_wait_ms < 0 || ms < g_idle_wait_ms) g_idle_wait_ms = ms;
}
unsigned key_shift_state() {
    return g_shift;
}
bool key_numlock_on() {
#if defined(__linux__)
    if (g_feed_mode) return true;
    if (g_leds_request == Probe::fails) return true;
    char leds = 0;
    const bool answered = ioctl(STDIN_FILENO, KDGKBLED, &leds) == 0;
    if (g_leds_request == Probe::untried) g_leds_request = answered ? Probe::works : Probe::fails;
    if (answered) return (leds & LED_NUM) != 0;
#endif
    return true;
}
bool key_insert_state() {
    return g_insert;
}
void key_set_insert(bool on) {
    g_insert = on;
    if (on)
        g_shift |= SHIFT_INSERT;
    else
        g_shift &= ~SHIFT_INSERT;
}

void key_feed_start() {
    g_feed_mode = true;
}
void key_feed_decoded(const DecodedKey& key) {
    g_fed.push_back(key);
}

void key_set_hangup_handler(void (*handler)()) {
    g_hangup = handler;
}
void key_note_hangup() {
    g_hangup_noted = 1;
}

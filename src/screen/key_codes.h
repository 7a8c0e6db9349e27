// The program speaks 16-bit PC BIOS key codes: scan code in the high byte,
// character in the low byte. Pseudo-keys (mouse events, move requests) live
// above 0xF000, where no BIOS code does.
#pragma once
#include <cstdint>

using KeyCode = std::uint16_t;

enum : KeyCode {
    KEY_NONE = 0,
    KEY_ESC = 0x011B,
    KEY_ENTER = 0x1C0D,
    KEY_CTRL_ENTER = 0x1C0A,
    KEY_TAB = 0x0F09,
    KEY_SHIFT_TAB = 0x0F00,
    KEY_BACKSPACE = 0x0E08,
    KEY_CTRL_BACKSPACE = 0x0E7F,
    KEY_ALT_BACKSPACE = 0x0E00, // a terminal sends Esc, then DEL
    KEY_CTRL_Y = 0x1519,
    KEY_CTRL_F = 0x2106,
    KEY_SPACE = 0x3920,
    KEY_INS = 0x5200,
    KEY_DEL = 0x5300,
    KEY_CTRL_DEL = 0x9300,
    KEY_UP = 0x4800,
    KEY_DOWN = 0x5000,
    KEY_LEFT = 0x4B00,
    KEY_RIGHT = 0x4D00,
    KEY_CTRL_UP = 0x8D00,
    KEY_CTRL_DOWN = 0x9100,
    KEY_CTRL_LEFT = 0x7300,
    KEY_CTRL_RIGHT = 0x7400,
    KEY_HOME = 0x4700,
    KEY_END = 0x4F00,
    KEY_CTRL_HOME = 0x7700,
    KEY_CTRL_END = 0x7500,
    KEY_PGUP = 0x4900,
    KEY_PGDN = 0x5100,
    KEY_CTRL_PGUP = 0x8400,
    KEY_CTRL_PGDN = 0x7600,
    KEY_F1 = 0x3B00,
    KEY_F2 = 0x3C00,
    KEY_F3 = 0x3D00,
    KEY_F4 = 0x3E00,
    KEY_F5 = 0x3F00,
    KEY_F6 = 0x4000,
    KEY_F7 = 0x4100,
    KEY_F8 = 0x4200,
    KEY_F9 = 0x4300,
    KEY_F10 = 0x4400,
    KEY_SHIFT_F1 = 0x5400, // Shift-F1 .. Shift-F10 = 0x5400 .. 0x5D00
    KEY_CTRL_F1 = 0x5E00,  // Ctrl-F1 .. Ctrl-F10 = 0x5E00 .. 0x6700
    KEY_CTRL_F4 = 0x6100,
    KEY_CTRL_F6 = 0x6300,
    KEY_ALT_F1 = 0x6800, // Alt-F1 .. Alt-F10 = 0x6800 .. 0x7100
    KEY_ALT_EQUALS = 0x8300,
    KEY_ALT_MINUS = 0x8200,
    KEY_GREY_PLUS = 0x4E2B,
    KEY_GREY_MINUS = 0x4A2D,
    KEY_LESS = 0x333C,    // "<"
    KEY_GREATER = 0x343E, // ">"

    // Alt + letter: the scan code of the letter, character 0.
    KEY_ALT_Q = 0x1000,
    KEY_ALT_W = 0x1100,
    KEY_ALT_E = 0x1200,
    KEY_ALT_R = 0x1300,
    KEY_ALT_T = 0x1400,
    KEY_ALT_Y = 0x1500,
    KEY_ALT_U = 0x1600,
    KEY_ALT_I = 0x1700,
    KEY_ALT_O = 0x1800,
    KEY_ALT_P = 0x1900,
    KEY_ALT_A = 0x1E00,
    KEY_ALT_S = 0x1F00,
    KEY_ALT_D = 0x2000,
    KEY_ALT_F = 0x2100,
    KEY_ALT_G = 0x2200,
    KEY_ALT_H = 0x2300,
    KEY_ALT_J = 0x2400,
    KEY_ALT_K = 0x2500,
    KEY_ALT_L = 0x2600,
    KEY_ALT_Z = 0x2C00,
    KEY_ALT_X = 0x2D00,
    KEY_ALT_C = 0x2E00,
    KEY_ALT_V = 0x2F00,
    KEY_ALT_B = 0x3000,
    KEY_ALT_N = 0x3100,
    KEY_ALT_M = 0x3200,

    // Pseudo-keys.
    KEY_MOUSE_LEFT = 0xF001,    // left button pressed (position in mouse_last_event)
    KEY_MOUSE_RIGHT = 0xF002,   // right button pressed
    KEY_MOUSE_DRAG = 0xF003,    // moved with the left button held
    KEY_MOUSE_RELEASE = 0xF004, // left button released
    KEY_MOVE_UP = 0xF101,       // move requests a field type or list can make
    KEY_MOVE_DOWN = 0xF102,
    KEY_MOVE_NEXT = 0xF103,
    KEY_MOVE_PREV = 0xF104,
    KEY_MOVE_FINISH = 0xF105,  // end the form as if its current field ended it
    KEY_MOVE_LEAVE = 0xF106,   // leave the form with exit code 0
    KEY_RESIZE_EVENT = 0xF201, // the terminal changed size (handled inside the toolkit)
};

// Keyboard shift state bits, as in the PC's keyboard flag byte.
enum : unsigned {
    SHIFT_RIGHT = 0x01,
    SHIFT_LEFT = 0x02,
    SHIFT_CTRL = 0x04,
    SHIFT_ALT = 0x08,
    SHIFT_NUMLOCK = 0x20,
    SHIFT_INSERT = 0x80,
};

// The character of a key (low byte) and its scan code (high byte).
inline unsigned key_char(KeyCode k) {
    return k & 0xFFu;
}
inline unsigned key_scan(KeyCode k) {
    return (k >> 8) & 0xFFu;
}
inline bool key_is_mouse(KeyCode k) {
    return k >= 0xF001 && k <= 0xF004;
}

#include "screen/terminfo_keys.h"

#include "screen/key_decoder.h"
#include "screen/terminal_caps.h"

#include <string>

// (Kept apart from the curses headers, whose key macros would take the
// place of the BIOS key names.)
// Keys the terminal's description names, beside the raw forms the decoder
// knows: the extended names of modified keys and the function keys.
void terminfo_keys_add() {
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
        {"kpADD", KEY_GREY_PLUS, 0},
        {"kpSUB", KEY_GREY_MINUS, 0},
    };
    for (const Named& k : kKeys) {
        std::string seq = terminfo_string(k.cap);
        // A single byte (Backspace, Tab) is the decoder's own business.
        if (seq.size() < 2) continue;
        key_decoder_add(seq.c_str(), k.code, k.shift);
    }
}

// Terminal bytes to PC BIOS key codes. A pure function: nothing else in the
// program sees a terminal sequence.
#pragma once
#include "screen/key_codes.h"

#include <cstddef>

struct DecodedKey {
    KeyCode code = KEY_NONE;
    unsigned shift = 0; // SHIFT_* bits the sequence tells of (Shift, Ctrl, Alt)
    int mouse_row = -1; // for mouse pseudo-keys: the cell, 0-based
    int mouse_col = -1;
};

enum DecodeResult {
    DECODE_KEY,        // *consumed bytes made one key
    DECODE_INCOMPLETE, // a prefix of a longer sequence: wait for more bytes
    DECODE_IGNORED,    // *consumed bytes form a sequence that means no key
};

// Decodes the key at the start of bytes[0..len). final is true when no more
// bytes will come soon (the short wait after Esc has passed): a lone Esc, or
// an Esc that begins no known sequence, is then the Esc key.
DecodeResult decode_key(const unsigned char* bytes, std::size_t len, bool final,
                        std::size_t* consumed, DecodedKey* out);

// Adds a sequence read from terminfo (kf30, kPRV5, ...) that means code with
// the given shift bits. The raw xterm, tmux and Linux console forms are known
// without it. Added sequences are looked at before the built-in forms; adding
// a sequence again replaces its meaning; KEY_NONE makes it a sequence that is
// read and ignored.
void key_decoder_add(const char* sequence, KeyCode code, unsigned shift);

// Adds the Linux console's application keypad forms that clash with xterm's
// F1 .. F4 (ESC O P .. S there are NumLock, grey /, grey * and grey -). Call
// it when the program runs on the console (TERM=linux); the console's own F1
// .. F5 are ESC [ [ A .. E and stay known.
void key_decoder_linux_console();

// The BIOS code of a typed CP437 character (a US keyboard's scan codes):
// 'a' -> 0x1E61, '<' -> 0x333C, '5' -> 0x0635.
KeyCode key_for_char(unsigned char ch);

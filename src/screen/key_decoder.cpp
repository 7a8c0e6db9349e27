// Terminal bytes to BIOS key codes: the xterm, tmux/screen, rxvt and Linux
// console forms, in normal (CSI) and application (SS3) cursor modes.
#include "screen/key_decoder.h"

#include "core/cp437.h"
#include "screen/toolkit_internal.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr unsigned char ESC = 0x1B;
constexpr unsigned SH = SHIFT_LEFT;
constexpr unsigned CT = SHIFT_CTRL;

// ---- Characters --------------------------------------------------------

// US keyboard rows: each string's characters have consecutive scan codes
// from the row's first code; the second string of a row holds the same keys
// with Shift.
struct KeyRow {
    const char* plain;
    const char* shifted;
    unsigned first_scan;
};
constexpr KeyRow kRows[] = {
    {"1234567890-=", "!@#$%^&*()_+", 0x02},
    {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E},
    {"\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B},
};

// The scan code of a printable ASCII character and whether Shift types it;
// 0 when the US keyboard has no key for it.
unsigned scan_of(unsigned char ch, bool* shifted) {
    *shifted = false;
    if (ch == ' ') return 0x39;
    for (const KeyRow& row : kRows) {
        if (const char* p = std::strchr(row.plain, ch); p != nullptr && ch != 0)
            return row.first_scan + static_cast<unsigned>(p - row.plain);
        if (const char* p = std::strchr(row.shifted, ch); p != nullptr && ch != 0) {
            *shifted = true;
            return row.first_scan + static_cast<unsigned>(p - row.shifted);
        }
    }
    return 0;
}

KeyCode make_key(unsigned scan, unsigned ch) {
    return static_cast<KeyCode>((scan << 8) | ch);
}

// The Alt code of the key that types ch (letters, the digit row, punctuation),
// KEY_NONE when there is none. *shifted tells that Shift was held with Alt.
KeyCode alt_code_of(unsigned char ch, bool* shifted) {
    unsigned scan = scan_of(ch, shifted);
    if (scan == 0) return KEY_NONE;
    if (ch == ' ') return KEY_SPACE; // Alt-Space gives the space
    if (scan >= 0x02 && scan <= 0x0D)
        return make_key(scan + 0x76, 0); // Alt-1 0x7800 .. Alt-= 0x8300
    return make_key(scan, 0);
}

// ---- Keys that modifiers change ----------------------------------------

// A key and its codes with Shift, Ctrl and Alt (KEY_NONE: as without).
struct Variants {
    KeyCode plain, shift, ctrl, alt;
};
// clang-format off
enum Base {
    K_UP, K_DOWN, K_LEFT, K_RIGHT, K_HOME, K_END, K_PGUP, K_PGDN, K_INS, K_DEL,
    K_TAB, K_ENTER, K_BACKSPACE, K_ESCAPE, K_F11, K_F12, K_F1, // K_F1 + n for F1 .. F10
};
// clang-format on
constexpr Variants kVariants[] = {
    {KEY_UP, KEY_NONE, KEY_CTRL_UP, 0x9800},
    {KEY_DOWN, KEY_NONE, KEY_CTRL_DOWN, 0xA000},
    {KEY_LEFT, KEY_NONE, KEY_CTRL_LEFT, 0x9B00},
    {KEY_RIGHT, KEY_NONE, KEY_CTRL_RIGHT, 0x9D00},
    {KEY_HOME, KEY_NONE, KEY_CTRL_HOME, 0x9700},
    {KEY_END, KEY_NONE, KEY_CTRL_END, 0x9F00},
    {KEY_PGUP, KEY_NONE, KEY_CTRL_PGUP, 0x9900},
    {KEY_PGDN, KEY_NONE, KEY_CTRL_PGDN, 0xA100},
    {KEY_INS, KEY_NONE, 0x9200, 0xA200},
    {KEY_DEL, KEY_NONE, KEY_CTRL_DEL, 0xA300},
    {KEY_TAB, KEY_SHIFT_TAB, 0x9400, 0xA500},
    {KEY_ENTER, KEY_NONE, KEY_CTRL_ENTER, 0x1C00},
    {KEY_BACKSPACE, KEY_NONE, KEY_CTRL_BACKSPACE, 0x0E00},
    {KEY_ESC, KEY_NONE, KEY_NONE, 0x0100},
    {0x8500, 0x8700, 0x8900, 0x8B00},
    {0x8600, 0x8800, 0x8A00, 0x8C00},
};

// The code of a key with the given SHIFT_* bits. As the PC keyboard handler
// does, Alt is looked at first, then Ctrl, then Shift.
KeyCode variant(int base, unsigned shift) {
    Variants v;
    if (base >= K_F1) {
        unsigned n = static_cast<unsigned>(base - K_F1);
        v = {make_key(0x3B + n, 0), make_key(0x54 + n, 0), make_key(0x5E + n, 0),
             make_key(0x68 + n, 0)};
    } else {
        v = kVariants[base];
    }
    if ((shift & SHIFT_ALT) && v.alt != KEY_NONE) return v.alt;
    if ((shift & SHIFT_CTRL) && v.ctrl != KEY_NONE) return v.ctrl;
    if ((shift & (SHIFT_LEFT | SHIFT_RIGHT)) && v.shift != KEY_NONE) return v.shift;
    return v.plain;
}

// SHIFT_* bits of an xterm modifier parameter (1 + Shift 1, Alt 2, Ctrl 4, Meta 8).
unsigned modifier_bits(long m) {
    if (m < 2) return 0;
    unsigned bits = static_cast<unsigned>(m - 1);
    unsigned shift = 0;
    if (bits & 1) shift |= SHIFT_LEFT;
    if (bits & (2 | 8)) shift |= SHIFT_ALT;
    if (bits & 4) shift |= SHIFT_CTRL;
    return shift;
}

// Whether m can be an xterm modifier parameter (0 or 1: none).
bool modifier_ok(long m) {
    return m >= 0 && m <= 16;
}

// ---- Results -----------------------------------------------------------

DecodeResult give(DecodedKey* out, std::size_t* consumed, std::size_t n, KeyCode code,
                  unsigned shift) {
    out->code = code;
    out->shift = shift;
    *consumed = n;
    return DECODE_KEY;
}

DecodeResult ignore(std::size_t* consumed, std::size_t n) {
    *consumed = n;
    return DECODE_IGNORED;
}

// A key from a table entry: KEY_NONE means the sequence stands for no key.
DecodeResult give_or_ignore(DecodedKey* out, std::size_t* consumed, std::size_t n, KeyCode code,
                            unsigned shift) {
    if (code == KEY_NONE) return ignore(consumed, n);
    return give(out, consumed, n, code, shift);
}

// ---- Sequences added at run time ---------------------------------------

} // namespace

std::vector<AddedSequence>& added_sequences() {
    static std::vector<AddedSequence> list;
    return list;
}

namespace {

// 1 when an added sequence decided the bytes (*result set), 0 otherwise.
int match_added(const unsigned char* bytes, std::size_t len, bool final, std::size_t* consumed,
                DecodedKey* out, DecodeResult* result) {
    const AddedSequence* best = nullptr;
    bool longer_possible = false;
    for (const AddedSequence& a : added_sequences()) {
        std::size_t n = a.bytes.size();
        if (len >= n) {
            if (std::memcmp(bytes, a.bytes.data(), n) == 0 &&
                (best == nullptr || n > best->bytes.size()))
                best = &a;
        } else if (std::memcmp(bytes, a.bytes.data(), len) == 0) {
            longer_possible = true;
        }
    }
    if (longer_possible && !final) {
        *result = DECODE_INCOMPLETE;
        return 1;
    }
    if (best == nullptr) return 0;
    *result = give_or_ignore(out, consumed, best->bytes.size(), best->code, best->shift);
    return 1;
}

// ---- Characters typed with modifiers (CSI-u, modifyOtherKeys) ----------

DecodeResult modified_char(long c, unsigned shift, std::size_t n, std::size_t* consumed,
                           DecodedKey* out) {
    int base = c == 13              ? K_ENTER
               : c == 9             ? K_TAB
               : c == 8 || c == 127 ? K_BACKSPACE
               : c == 27            ? K_ESCAPE
                                    : -1;
    if (base >= 0) return give(out, consumed, n, variant(base, shift), shift);
    if (c < 0x20 || c > 0x10FFFF) return ignore(consumed, n);
    if (c >= 0x7F) {
        int byte = cp437_from_unicode(static_cast<char32_t>(c));
        if (byte < 0) return ignore(consumed, n);
        return give(out, consumed, n, static_cast<KeyCode>(byte), shift);
    }
    auto ch = static_cast<unsigned char>(c);
    bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
    if (shift & SHIFT_ALT) {
        bool shifted = false;
        KeyCode alt = alt_code_of(ch, &shifted);
        return give_or_ignore(out, consumed, n, alt, shift);
    }
    if ((shift & SHIFT_CTRL) && letter) {
        bool shifted = false;
        return give(out, consumed, n, make_key(scan_of(ch, &shifted), ch & 0x1Fu), shift);
    }
    if ((shift & SHIFT_LEFT) && ch >= 'a' && ch <= 'z') ch = static_cast<unsigned char>(ch - 32);
    return give(out, consumed, n, key_for_char(ch), shift);
}

// ---- CSI sequences -----------------------------------------------------

struct Csi {
    unsigned char marker = 0; // a private marker '<' '=' '>' '?' after the CSI, or 0
    long params[8] = {};      // parameters; a missing one is 0
    int count = 0;            // number of parameters given (0 for none)
    bool intermediates = false;
    unsigned char final = 0;
};

// The keys of "CSI n ~" (vt220 style); 25 .. 34 are the shifted F3 .. F10 of
// rxvt and the Linux console.
struct NumberedKey {
    long number;
    int base;
    unsigned shift;
};
// clang-format off
constexpr NumberedKey kNumberedKeys[] = {
    {1, K_HOME, 0},       {2, K_INS, 0},        {3, K_DEL, 0},        {4, K_END, 0},
    {5, K_PGUP, 0},       {6, K_PGDN, 0},       {7, K_HOME, 0},       {8, K_END, 0},
    {11, K_F1, 0},        {12, K_F1 + 1, 0},    {13, K_F1 + 2, 0},    {14, K_F1 + 3, 0},
    {15, K_F1 + 4, 0},    {17, K_F1 + 5, 0},    {18, K_F1 + 6, 0},    {19, K_F1 + 7, 0},
    {20, K_F1 + 8, 0},    {21, K_F1 + 9, 0},    {23, K_F11, 0},       {24, K_F12, 0},
    {25, K_F1 + 2, SH},   {26, K_F1 + 3, SH},   {28, K_F1 + 4, SH},   {29, K_F1 + 5, SH},
    {31, K_F1 + 6, SH},   {32, K_F1 + 7, SH},   {33, K_F1 + 8, SH},   {34, K_F1 + 9, SH},
};
// clang-format on

// The keys of a final byte: a key that modifiers change (base), or a fixed
// code when base is -1.
struct FinalKey {
    unsigned char final;
    int base;
    unsigned shift;
    KeyCode code;
};

// "CSI x" and "CSI 1 ; m x".
// clang-format off
constexpr FinalKey kCsiFinals[] = {
    {'A', K_UP, 0, 0},       {'B', K_DOWN, 0, 0},     {'C', K_RIGHT, 0, 0},
    {'D', K_LEFT, 0, 0},     {'H', K_HOME, 0, 0},     {'F', K_END, 0, 0},
    {'P', K_F1, 0, 0},       {'Q', K_F1 + 1, 0, 0},   {'R', K_F1 + 2, 0, 0},
    {'S', K_F1 + 3, 0, 0},   {'Z', K_TAB, SH, 0},     // Shift-Tab
    {'a', K_UP, SH, 0},      {'b', K_DOWN, SH, 0},    // rxvt Shift-arrows
    {'c', K_RIGHT, SH, 0},   {'d', K_LEFT, SH, 0},
};
// clang-format on

// "ESC O x": application cursor keys, xterm's F1 .. F4 and the keypad in
// application keypad mode.
// clang-format off
constexpr FinalKey kSs3Finals[] = {
    {'A', K_UP, 0, 0},       {'B', K_DOWN, 0, 0},     {'C', K_RIGHT, 0, 0},
    {'D', K_LEFT, 0, 0},     {'H', K_HOME, 0, 0},     {'F', K_END, 0, 0},
    {'P', K_F1, 0, 0},       {'Q', K_F1 + 1, 0, 0},   {'R', K_F1 + 2, 0, 0},
    {'S', K_F1 + 3, 0, 0},   {'M', K_ENTER, 0, 0},    // keypad Enter
    {'a', K_UP, CT, 0},      {'b', K_DOWN, CT, 0},    // rxvt Ctrl-arrows
    {'c', K_RIGHT, CT, 0},   {'d', K_LEFT, CT, 0},
    {'k', -1, 0, KEY_GREY_PLUS},
    {'l', -1, 0, KEY_GREY_PLUS}, // the keypad's separator; + on the Linux console
    {'m', -1, 0, KEY_GREY_MINUS},
    {'j', -1, 0, 0x372A},    {'o', -1, 0, 0x352F},    {'n', -1, 0, 0x532E},
    {'X', -1, 0, 0x0D3D},    {'p', -1, 0, 0x5230},    {'q', -1, 0, 0x4F31},
    {'r', -1, 0, 0x5032},    {'s', -1, 0, 0x5133},    {'t', -1, 0, 0x4B34},
    {'u', -1, 0, 0x4C35},    {'v', -1, 0, 0x4D36},    {'w', -1, 0, 0x4737},
    {'x', -1, 0, 0x4838},    {'y', -1, 0, 0x4939},
};
// clang-format on

template <std::size_t N> const FinalKey* find_final(const FinalKey (&table)[N], unsigned char f) {
    for (const FinalKey& k : table)
        if (k.final == f) return &k;
    return nullptr;
}

// The pseudo-key of a mouse report's button value b (button in bits 0-1,
// Shift 4, Meta 8, Ctrl 16, motion 32, wheel 64, further buttons 128), or
// KEY_NONE for reports the program does not use.
KeyCode mouse_key(long b, bool released, unsigned* shift) {
    *shift = 0;
    if (b & 4) *shift |= SHIFT_LEFT;
    if (b & 8) *shift |= SHIFT_ALT;
    if (b & 16) *shift |= SHIFT_CTRL;
    if (b & (64 | 128)) return KEY_NONE;
    long button = b & 3;
    if (b & 32) return button == 0 ? KEY_MOUSE_DRAG : KEY_NONE;
    if (released) return button == 0 ? KEY_MOUSE_RELEASE : KEY_NONE;
    if (button == 0) return KEY_MOUSE_LEFT;
    if (button == 2) return KEY_MOUSE_RIGHT;
    return KEY_NONE;
}

// A mouse key at the 1-based cell (x, y).
DecodeResult give_mouse(DecodedKey* out, std::size_t* consumed, std::size_t n, KeyCode code,
                        unsigned shift, long x, long y) {
    if (code == KEY_NONE || x < 1 || y < 1) return ignore(consumed, n);
    out->mouse_col = static_cast<int>(x - 1);
    out->mouse_row = static_cast<int>(y - 1);
    return give(out, consumed, n, code, shift);
}

// The legacy report ESC [ M b x y: three bytes, each the value plus 32; a
// release (button 3) does not tell which button it was.
DecodeResult x10_mouse(const unsigned char* bytes, std::size_t* consumed, DecodedKey* out) {
    long b = bytes[3] - 32L;
    bool released = (b & 3) == 3 && (b & 32) == 0;
    if (b < 0) return ignore(consumed, 6);
    unsigned shift = 0;
    KeyCode code = mouse_key(released ? b & ~3L : b, released, &shift);
    return give_mouse(out, consumed, 6, code, shift, bytes[4] - 32L, bytes[5] - 32L);
}

DecodeResult csi_key(const Csi& csi, std::size_t n, std::size_t* consumed, DecodedKey* out) {
    if (csi.marker == '<' && (csi.final == 'M' || csi.final == 'm') && !csi.intermediates) {
        if (csi.count != 3) return ignore(consumed, n);
        unsigned shift = 0;
        KeyCode code = mouse_key(csi.params[0], csi.final == 'm', &shift);
        return give_mouse(out, consumed, n, code, shift, csi.params[1], csi.params[2]);
    }
    if (csi.marker != 0 || csi.intermediates) return ignore(consumed, n);

    if (csi.final == 'u') { // CSI-u: char ; m
        if (csi.count < 1 || csi.count > 2) return ignore(consumed, n);
        if (csi.count == 2 && !modifier_ok(csi.params[1])) return ignore(consumed, n);
        return modified_char(csi.params[0], modifier_bits(csi.params[1]), n, consumed, out);
    }

    const char* rxvt = std::strchr("^@$", csi.final); // rxvt: Ctrl, Ctrl-Shift, Shift
    if (csi.final == '~' || (csi.final != 0 && rxvt != nullptr)) {
        if (csi.count == 3 && csi.params[0] == 27 && modifier_ok(csi.params[1])) // modifyOtherKeys
            return modified_char(csi.params[2], modifier_bits(csi.params[1]), n, consumed, out);
        if (csi.count > 2 || (csi.count == 2 && !modifier_ok(csi.params[1])))
            return ignore(consumed, n);
        unsigned shift = modifier_bits(csi.params[1]);
        if (csi.final == '^' || csi.final == '@') shift |= SHIFT_CTRL;
        if (csi.final == '$' || csi.final == '@') shift |= SHIFT_LEFT;
        for (const NumberedKey& k : kNumberedKeys) {
            if (k.number == csi.params[0]) {
                shift |= k.shift;
                return give(out, consumed, n, variant(k.base, shift), shift);
            }
        }
        return ignore(consumed, n);
    }

    // "CSI 1 ; m x" (xterm) or "CSI m x" (older forms); other parameters (a
    // cursor position answer "CSI row ; col R") make no key. Focus reports
    // (I, O) and the keypad centre (E, G) are not in the table.
    const FinalKey* k = find_final(kCsiFinals, csi.final);
    long m = csi.count == 2 ? csi.params[1] : csi.params[0];
    if (k == nullptr || csi.count > 2 || (csi.count == 2 && csi.params[0] > 1) || !modifier_ok(m))
        return ignore(consumed, n);
    unsigned shift = k->shift | modifier_bits(m);
    return give(out, consumed, n, variant(k->base, shift), shift);
}

// Reads "ESC [" sequences from bytes[2] on.
DecodeResult decode_csi(const unsigned char* bytes, std::size_t len, bool final,
                        std::size_t* consumed, DecodedKey* out) {
    if (len == 2) {
        if (!final) return DECODE_INCOMPLETE;
        bool shifted = false;
        return give(out, consumed, 2, alt_code_of('[', &shifted), SHIFT_ALT); // Alt-[
    }
    if (bytes[2] == '[') { // Linux console F1 .. F5: ESC [ [ A .. E
        if (len == 3) return final ? ignore(consumed, 3) : DECODE_INCOMPLETE;
        unsigned char c = bytes[3];
        if (c >= 'A' && c <= 'E') return give(out, consumed, 4, variant(K_F1 + (c - 'A'), 0), 0);
        return ignore(consumed, c >= 0x40 && c <= 0x7E ? 4 : 3);
    }
    if (bytes[2] == 'M') { // legacy mouse report
        if (len < 6) return final ? ignore(consumed, len) : DECODE_INCOMPLETE;
        return x10_mouse(bytes, consumed, out);
    }

    Csi csi;
    std::size_t i = 2;
    if (bytes[i] >= '<' && bytes[i] <= '?') csi.marker = bytes[i++];
    bool in_sub = false; // after ':' until the next ';': sub-parameters are skipped
    bool digits = false;
    for (; i < len && bytes[i] >= 0x30 && bytes[i] <= 0x3F; ++i) {
        unsigned char c = bytes[i];
        if (csi.count == 0) csi.count = 1;
        if (c == ';') {
            in_sub = false;
            if (csi.count < 8) ++csi.count;
        } else if (c == ':') {
            in_sub = true;
        } else if (c <= '9') {
            long& p = csi.params[csi.count - 1];
            if (!in_sub && p < 100000) p = p * 10 + (c - '0');
            digits = true;
        }
    }
    for (; i < len && bytes[i] >= 0x20 && bytes[i] <= 0x2F; ++i) {
        // rxvt ends shifted keys with '$' (ESC [ 2 $): taken as the final byte.
        if (bytes[i] == '$' && csi.marker == 0 && !csi.intermediates && digits) break;
        csi.intermediates = true;
    }
    if (i == len) return final ? ignore(consumed, len) : DECODE_INCOMPLETE;
    unsigned char f = bytes[i];
    if (f == '$' || (f >= 0x40 && f <= 0x7E)) {
        csi.final = f;
        return csi_key(csi, i + 1, consumed, out);
    }
    // A byte that cannot be in a CSI sequence: what came before it is dropped.
    if (i == 2) {
        bool shifted = false;
        return give(out, consumed, 2, alt_code_of('[', &shifted), SHIFT_ALT);
    }
    return ignore(consumed, i);
}

// ---- SS3 sequences (application cursor and keypad modes) ---------------

DecodeResult decode_ss3(const unsigned char* bytes, std::size_t len, bool final,
                        std::size_t* consumed, DecodedKey* out) {
    const unsigned shift_alt_o = SHIFT_ALT | SHIFT_LEFT; // ESC O alone is Shift-Alt-O
    if (len == 2) return final ? give(out, consumed, 2, KEY_ALT_O, shift_alt_o) : DECODE_INCOMPLETE;
    // Some terminals put the modifier between O and the final: ESC O 5 A.
    long param = 0;
    std::size_t i = 2;
    for (; i < len && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';'); ++i) {
        if (bytes[i] == ';')
            param = 0;
        else if (param < 100000)
            param = param * 10 + (bytes[i] - '0');
    }
    if (i == len) return final ? ignore(consumed, len) : DECODE_INCOMPLETE;
    unsigned char f = bytes[i];
    if (f < 0x40 || f > 0x7E) {
        if (i == 2) return give(out, consumed, 2, KEY_ALT_O, shift_alt_o);
        return ignore(consumed, i);
    }
    std::size_t n = i + 1;
    if (!modifier_ok(param)) return ignore(consumed, n);
    const FinalKey* k = find_final(kSs3Finals, f);
    if (k == nullptr) return ignore(consumed, n);
    unsigned shift = k->shift | modifier_bits(param);
    return give(out, consumed, n, k->base >= 0 ? variant(k->base, shift) : k->code, shift);
}

// ---- Esc and Alt ---------------------------------------------------------

DecodeResult decode_escape(const unsigned char* bytes, std::size_t len, bool final,
                           std::size_t* consumed, DecodedKey* out) {
    if (len == 1) return final ? give(out, consumed, 1, KEY_ESC, 0) : DECODE_INCOMPLETE;
    unsigned char c = bytes[1];
    if (c == '[') return decode_csi(bytes, len, final, consumed, out);
    if (c == 'O') return decode_ss3(bytes, len, final, consumed, out);
    if (c >= 0x01 && c <= 0x1A) { // Ctrl-Alt-letter
        bool shifted = false;
        return give(out, consumed, 2, alt_code_of(static_cast<unsigned char>(c + 0x60), &shifted),
                    SHIFT_ALT | SHIFT_CTRL);
    }
    if (c == 0x7F) return give(out, consumed, 2, variant(K_BACKSPACE, SHIFT_ALT), SHIFT_ALT);
    if (c >= 0x20 && c < 0x7F) {
        bool shifted = false;
        KeyCode alt = alt_code_of(c, &shifted);
        if (alt != KEY_NONE)
            return give(out, consumed, 2, alt, SHIFT_ALT | (shifted ? SHIFT_LEFT : 0u));
    }
    // ESC ESC, or ESC before a byte that begins nothing: the Esc key alone.
    return give(out, consumed, 1, KEY_ESC, 0);
}

DecodeResult decode_utf8(const unsigned char* bytes, std::size_t len, bool final,
                         std::size_t* consumed, DecodedKey* out) {
    char32_t cp = 0;
    int n = utf8_decode_one(bytes, len, &cp);
    if (n == 0) return final ? ignore(consumed, len) : DECODE_INCOMPLETE;
    if (n < 0) return ignore(consumed, 1);
    int byte = cp437_from_unicode(cp);
    if (byte < 0) return ignore(consumed, static_cast<std::size_t>(n));
    return give(out, consumed, static_cast<std::size_t>(n), static_cast<KeyCode>(byte), 0);
}

} // namespace

DecodeResult decode_key(const unsigned char* bytes, std::size_t len, bool final,
                        std::size_t* consumed, DecodedKey* out) {
    *out = DecodedKey{};
    *consumed = 0;
    if (len == 0) return DECODE_INCOMPLETE;
    DecodeResult result = DECODE_IGNORED;
    if (match_added(bytes, len, final, consumed, out, &result)) return result;

    unsigned char c = bytes[0];
    if (c == ESC) return decode_escape(bytes, len, final, consumed, out);
    // A terminal's Backspace sends DEL and its Ctrl-Backspace ^H.
    if (c == 0x7F) return give(out, consumed, 1, KEY_BACKSPACE, 0);
    if (c == 0x08) return give(out, consumed, 1, KEY_CTRL_BACKSPACE, SHIFT_CTRL);
    if (c == 0x09 || c == 0x0D) return give(out, consumed, 1, key_for_char(c), 0);
    if (c < 0x20) return give(out, consumed, 1, key_for_char(c), SHIFT_CTRL);
    if (c < 0x7F) return give(out, consumed, 1, key_for_char(c), 0);
    return decode_utf8(bytes, len, final, consumed, out);
}

void key_decoder_add(const char* sequence, KeyCode code, unsigned shift) {
    if (sequence == nullptr || sequence[0] == '\0') return;
    for (AddedSequence& a : added_sequences()) {
        if (a.bytes == sequence) {
            a.code = code;
            a.shift = shift;
            return;
        }
    }
    added_sequences().push_back({sequence, code, shift});
}

void key_decoder_linux_console() {
    // In application keypad mode the console's keypad sends the VT100 PF
    // keys: NumLock, grey /, grey * and grey - (xterm's F1 .. F4).
    key_decoder_add("\033OP", KEY_NONE, 0);
    key_decoder_add("\033OQ", make_key(0x35, '/'), 0);
    key_decoder_add("\033OR", make_key(0x37, '*'), 0);
    key_decoder_add("\033OS", KEY_GREY_MINUS, 0);
}

KeyCode key_for_char(unsigned char ch) {
    // Control characters that are keys of their own, not Ctrl with a letter.
    struct Special {
        unsigned char ch;
        KeyCode code;
    };
    // clang-format off
    constexpr Special kSpecial[] = {
        {0x00, 0x0300},         // Ctrl-2 (Ctrl-@)
        {0x08, KEY_BACKSPACE},  {0x09, KEY_TAB}, {0x0A, KEY_CTRL_ENTER}, {0x0D, KEY_ENTER},
        {0x1B, KEY_ESC},        {0x1C, 0x2B1C},  // Ctrl-backslash
        {0x1D, 0x1B1D},         // Ctrl-]
        {0x1E, 0x071E},         // Ctrl-6 (Ctrl-^)
        {0x1F, 0x0C1F},         // Ctrl-minus (Ctrl-_)
        {0x7F, KEY_CTRL_BACKSPACE},
    };
    // clang-format on
    for (const Special& sp : kSpecial)
        if (sp.ch == ch) return sp.code;
    bool shifted = false;
    if (ch < 0x20) return make_key(scan_of(static_cast<unsigned char>(ch + 0x60), &shifted), ch);
    if (ch < 0x7F) return make_key(scan_of(ch, &shifted), ch);
    return ch; // characters beyond ASCII have no key of their own
}

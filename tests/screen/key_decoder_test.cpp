/*
 * Checks how bytes from a terminal become key codes, shift flags and mouse positions, and how many
 * bytes each key takes. A small helper runs the decoder once on a string, and the tests compare
 * the outcome with tables, one of which serves both for whole sequences and for their prefixes.
 * Other tests cover sequences that are dropped, buffers holding several keys and sequences added
 * at run time. Added sequences outlive a single call, so the fixture resets the decoder around
 * each of its tests. The last two tests need no decoder state and check the key code given to a
 * single character.
 */
#include "screen/key_decoder.h"

#include "screen/inspection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Short names keep the tables readable. They are separate bits, joined with | where several
// modifiers are held; a terminal does not tell left from right Shift, and the left one stands for
// both here.
constexpr unsigned SH = SHIFT_LEFT;
constexpr unsigned CT = SHIFT_CTRL;
constexpr unsigned AL = SHIFT_ALT;

// What one call of the decoder gave back. The key means something only when the result is
// DECODE_KEY.
struct Decoded {
    DecodeResult result;
    std::size_t consumed;
    DecodedKey key;
};

// Runs the decoder once from the start of the string. With final true no more bytes are to come,
// so a sequence that could still grow has to be settled now; with false the decoder may answer
// DECODE_INCOMPLETE.
Decoded decode(const std::string& s, bool final) {
    // The 999 is longer than any sequence in the tables, so a decoder that failed to set the
    // consumed count would not pass by chance.
    Decoded d{DECODE_IGNORED, 999, {}};
    d.result = decode_key(reinterpret_cast<const unsigned char*>(s.data()), s.size(), final,
                          &d.consumed, &d.key);
    return d;
}

// Makes control bytes readable in failure messages, where a raw escape sequence would act on the
// terminal showing them.
std::string show(const std::string& s) {
    return testing::PrintToString(s);
}

// Every added sequence is forgotten between tests.
class KeyDecoder : public testing::Test {
  protected:
    // Reset on both sides, so that a test neither starts with sequences added elsewhere nor leaves
    // its own behind.
    void SetUp() override { key_decoder_reset(); }
    void TearDown() override { key_decoder_reset(); }
};

// A complete sequence and the key it stands for. The terminal names only label a failure; they are
// not passed to the decoder.
struct Case {
    const char* from; // which terminals send it
    std::string bytes;
    KeyCode code;
    unsigned shift;
};

const std::vector<Case>& key_cases() {
    // A code holds the PC scan code in its high byte and the character in its low byte: "a" is
    // 0x1E61, scan 0x1E and character 0x61. Keys without a character have 0 in the low byte, as
    // Alt-1 with 0x7800, and a character without a key of its own has scan 0, as 0x0082. An xterm
    // modifier number is 1 plus Shift 1, Alt 2, Ctrl 4 and Meta 8, so the 6 in "1;6C" is Ctrl with
    // Shift. Shift alone leaves an arrow's code as it is and shows only in the flags, whereas a
    // function key gets another code.
    static const std::vector<Case> cases = {
        // Enter, Tab, Backspace and their modified forms.
        {"all", "\r", KEY_ENTER, 0},
        {"keypad", "\x1bOM", KEY_ENTER, 0},
        {"all (Ctrl-J)", "\n", KEY_CTRL_ENTER, CT},
        {"xterm modifyOtherKeys", "\x1b[27;5;13~", KEY_CTRL_ENTER, CT},
        {"CSI-u", "\x1b[13;5u", KEY_CTRL_ENTER, CT},
        {"all", "\t", KEY_TAB, 0},
        {"xterm tmux linux", "\x1b[Z", KEY_SHIFT_TAB, SH},
        {"CSI-u", "\x1b[9;2u", KEY_SHIFT_TAB, SH},
        {"all", "\x7f", KEY_BACKSPACE, 0},
        {"xterm", "\x08", KEY_CTRL_BACKSPACE, CT},
        {"CSI-u", "\x1b[127;5u", KEY_CTRL_BACKSPACE, CT},
        {"xterm modifyOtherKeys", "\x1b[27;5;127~", KEY_CTRL_BACKSPACE, CT},
        {"CSI-u", "\x1b[27u", KEY_ESC, 0},
        // Editing keys.
        {"xterm tmux linux", "\x1b[2~", KEY_INS, 0},
        {"xterm tmux linux", "\x1b[3~", KEY_DEL, 0},
        {"xterm", "\x1b[3;5~", KEY_CTRL_DEL, CT},
        {"rxvt", "\x1b[3^", KEY_CTRL_DEL, CT},
        {"xterm", "\x1b[2;5~", 0x9200, CT},
        // Arrows, normal and application mode, with modifiers.
        {"xterm linux", "\x1b[A", KEY_UP, 0},
        {"xterm linux", "\x1b[B", KEY_DOWN, 0},
        {"xterm linux", "\x1b[C", KEY_RIGHT, 0},
        {"xterm linux", "\x1b[D", KEY_LEFT, 0},
        {"application", "\x1bOA", KEY_UP, 0},
        {"application", "\x1bOB", KEY_DOWN, 0},
        {"application", "\x1bOC", KEY_RIGHT, 0},
        {"application", "\x1bOD", KEY_LEFT, 0},
        {"xterm tmux", "\x1b[1;5A", KEY_CTRL_UP, CT},
        {"xterm tmux", "\x1b[1;5B", KEY_CTRL_DOWN, CT},
        {"xterm tmux", "\x1b[1;5C", KEY_CTRL_RIGHT, CT},
        {"xterm tmux", "\x1b[1;5D", KEY_CTRL_LEFT, CT},
        {"old xterm", "\x1bO5D", KEY_CTRL_LEFT, CT},
        {"old xterm", "\x1b[5C", KEY_CTRL_RIGHT, CT},
        {"rxvt", "\x1bOa", KEY_CTRL_UP, CT},
        {"rxvt", "\x1bOb", KEY_CTRL_DOWN, CT},
        {"rxvt", "\x1bOc", KEY_CTRL_RIGHT, CT},
        {"rxvt", "\x1bOd", KEY_CTRL_LEFT, CT},
        {"xterm", "\x1b[1;2A", KEY_UP, SH},
        {"xterm", "\x1b[1;2D", KEY_LEFT, SH},
        {"rxvt", "\x1b[a", KEY_UP, SH},
        {"rxvt", "\x1b[d", KEY_LEFT, SH},
        {"xterm", "\x1b[1;6C", KEY_CTRL_RIGHT, CT | SH},
        {"xterm", "\x1b[1;3A", 0x9800, AL},
        {"xterm", "\x1b[1;7B", 0xA000, AL | CT}, // Alt is looked at before Ctrl
        {"xterm", "\x1b[1;8D", 0x9B00, AL | CT | SH},
        {"xterm", "\x1b[1;9C", 0x9D00, AL}, // Meta counts as Alt
        // Home and End in their many forms.
        {"xterm", "\x1b[H", KEY_HOME, 0},
        {"tmux screen linux", "\x1b[1~", KEY_HOME, 0},
        {"rxvt", "\x1b[7~", KEY_HOME, 0},
        {"application", "\x1bOH", KEY_HOME, 0},
        {"xterm", "\x1b[F", KEY_END, 0},
        {"tmux screen linux", "\x1b[4~", KEY_END, 0},
        {"rxvt", "\x1b[8~", KEY_END, 0},
        {"application", "\x1bOF", KEY_END, 0},
        {"xterm", "\x1b[1;5H", KEY_CTRL_HOME, CT},
        {"xterm", "\x1b[1;5F", KEY_CTRL_END, CT},
        {"rxvt", "\x1b[7^", KEY_CTRL_HOME, CT},
        {"rxvt", "\x1b[8$", KEY_END, SH},
        {"xterm", "\x1b[1;2H", KEY_HOME, SH},
        // Page keys.
        {"xterm tmux linux", "\x1b[5~", KEY_PGUP, 0},
        {"xterm tmux linux", "\x1b[6~", KEY_PGDN, 0},
        {"xterm tmux", "\x1b[5;5~", KEY_CTRL_PGUP, CT},
        {"xterm tmux", "\x1b[6;5~", KEY_CTRL_PGDN, CT},
        {"rxvt", "\x1b[5^", KEY_CTRL_PGUP, CT},
        {"rxvt", "\x1b[6@", KEY_CTRL_PGDN, CT | SH},
        {"xterm", "\x1b[6;3~", 0xA100, AL},
        // Function keys.
        {"xterm tmux", "\x1bOP", KEY_F1, 0},
        {"xterm tmux", "\x1bOQ", KEY_F2, 0},
        {"xterm tmux", "\x1bOR", KEY_F3, 0},
        {"xterm tmux", "\x1bOS", KEY_F4, 0},
        {"vt220 rxvt", "\x1b[11~", KEY_F1, 0},
        {"vt220 rxvt", "\x1b[12~", KEY_F2, 0},
        {"vt220 rxvt", "\x1b[13~", KEY_F3, 0},
        {"vt220 rxvt", "\x1b[14~", KEY_F4, 0},
        {"xterm tmux", "\x1b[15~", KEY_F5, 0},
        {"xterm tmux linux", "\x1b[17~", KEY_F6, 0},
        {"xterm tmux linux", "\x1b[18~", KEY_F7, 0},
        {"xterm tmux linux", "\x1b[19~", KEY_F8, 0},
        {"xterm tmux linux", "\x1b[20~", KEY_F9, 0},
        {"xterm tmux linux", "\x1b[21~", KEY_F10, 0},
        {"linux", "\x1b[[A", KEY_F1, 0},
        {"linux", "\x1b[[B", KEY_F2, 0},
        {"linux", "\x1b[[C", KEY_F3, 0},
        {"linux", "\x1b[[D", KEY_F4, 0},
        {"linux", "\x1b[[E", KEY_F5, 0},
        {"xterm", "\x1b[23~", 0x8500, 0},    // F11
        {"xterm", "\x1b[24;5~", 0x8A00, CT}, // Ctrl-F12
        {"xterm", "\x1b[1;2P", KEY_SHIFT_F1, SH},
        {"xterm", "\x1b[1;2S", 0x5700, SH},
        {"xterm", "\x1b[15;2~", 0x5800, SH},
        {"xterm", "\x1b[21;2~", 0x5D00, SH},
        {"rxvt linux", "\x1b[25~", 0x5600, SH}, // Shift-F3
        {"rxvt linux", "\x1b[26~", 0x5700, SH},
        {"rxvt linux", "\x1b[28~", 0x5800, SH},
        {"rxvt linux", "\x1b[29~", 0x5900, SH},
        {"rxvt linux", "\x1b[31~", 0x5A00, SH},
        {"rxvt linux", "\x1b[32~", 0x5B00, SH},
        {"rxvt linux", "\x1b[33~", 0x5C00, SH},
        {"rxvt linux", "\x1b[34~", 0x5D00, SH}, // Shift-F10
        {"xterm", "\x1b[1;5P", KEY_CTRL_F1, CT},
        {"xterm", "\x1b[1;5Q", 0x5F00, CT},
        {"xterm", "\x1b[1;5S", KEY_CTRL_F4, CT},
        {"old xterm", "\x1bO5S", KEY_CTRL_F4, CT},
        {"xterm", "\x1b[15;5~", 0x6200, CT},
        {"xterm", "\x1b[17;5~", KEY_CTRL_F6, CT},
        {"rxvt", "\x1b[17^", KEY_CTRL_F6, CT},
        {"xterm", "\x1b[21;5~", 0x6700, CT},
        {"xterm", "\x1b[1;3P", KEY_ALT_F1, AL},
        {"xterm", "\x1b[17;3~", 0x6D00, AL},
        {"xterm", "\x1b[21;3~", 0x7100, AL},
        // Alt with digits and signs, grey keys and the keypad.
        {"xterm metaSendsEscape", "\x1b=", KEY_ALT_EQUALS, AL},
        {"xterm metaSendsEscape", "\x1b-", KEY_ALT_MINUS, AL},
        {"xterm metaSendsEscape", "\x1b+", KEY_ALT_EQUALS, AL | SH},
        {"xterm metaSendsEscape",
         "\x1b"
         "1",
         0x7800, AL},
        {"xterm metaSendsEscape",
         "\x1b"
         "0",
         0x8100, AL},
        {"xterm metaSendsEscape", "\x1b,", 0x3300, AL},
        {"xterm metaSendsEscape", "\x1b ", KEY_SPACE, AL},
        {"xterm metaSendsEscape", "\x1b\x7f", 0x0E00, AL},
        {"keypad", "\x1bOk", KEY_GREY_PLUS, 0},
        {"keypad", "\x1bOm", KEY_GREY_MINUS, 0},
        {"linux keypad", "\x1bOl", KEY_GREY_PLUS, 0},
        {"keypad", "\x1bOj", 0x372A, 0},
        {"keypad", "\x1bOo", 0x352F, 0},
        {"keypad", "\x1bOn", 0x532E, 0},
        {"keypad", "\x1bOp", 0x5230, 0},
        {"keypad", "\x1bOq", 0x4F31, 0},
        {"keypad", "\x1bOr", 0x5032, 0},
        {"keypad", "\x1bOs", 0x5133, 0},
        {"keypad", "\x1bOt", 0x4B34, 0},
        {"keypad", "\x1bOu", 0x4C35, 0},
        {"keypad", "\x1bOv", 0x4D36, 0},
        {"keypad", "\x1bOw", 0x4737, 0},
        {"keypad", "\x1bOx", 0x4838, 0},
        {"keypad", "\x1bOX", 0x0D3D, 0},
        {"keypad", "\x1bOy", 0x4939, 0},
        // Characters.
        {"all", "<", KEY_LESS, 0},
        {"all", ">", KEY_GREATER, 0},
        {"all", "+", 0x0D2B, 0},
        {"all", " ", KEY_SPACE, 0},
        {"all", "a", 0x1E61, 0},
        {"all", "Z", 0x2C5A, 0},
        {"all", "7", 0x0837, 0},
        {"all", "\x01", 0x1E01, CT},
        {"all", "\x03", 0x2E03, CT},
        {"all", "\x0e", 0x310E, CT},
        {"all", "\x19", 0x1519, CT},
        {"all", "\x1a", 0x2C1A, CT},
        {"all", std::string(1, '\0'), 0x0300, CT},
        {"all", "\x1c", 0x2B1C, CT},
        {"all", "\x1d", 0x1B1D, CT},
        {"all", "\x1e", 0x071E, CT},
        {"all", "\x1f", 0x0C1F, CT},
        {"CSI-u", "\x1b[97;5u", 0x1E01, CT},
        {"CSI-u", "\x1b[97;3u", KEY_ALT_A, AL},
        {"CSI-u", "\x1b[97;2u", 0x1E41, SH},
        {"CSI-u", "\x1b[97:65;2u", 0x1E41, SH}, // shifted key given as a sub-parameter
        {"xterm modifyOtherKeys", "\x1b[27;3;110~", KEY_ALT_N, AL},
        {"CSI-u", "\x1b[233u", 0x0082, 0},    // é
        {"UTF-8", "\xc3\xa9", 0x0082, 0},     // é
        {"UTF-8", "\xe2\x94\x80", 0x00C4, 0}, // ─
        {"UTF-8", "\xc2\xa0", 0x00FF, 0},     // no-break space
        {"UTF-8", "\xce\xb1", 0x00E0, 0},     // α
        {"UTF-8", "\xe2\x98\xba", 0x0001, 0}, // ☺
    };
    return cases;
}

} // namespace

TEST_F(KeyDecoder, EveryKnownSequence) {
    for (const Case& c : key_cases()) {
        // A complete sequence must be taken at once, whether or not more bytes may follow; waiting
        // for more would delay the key.
        for (bool final : {true, false}) {
            Decoded d = decode(c.bytes, final);
            SCOPED_TRACE(std::string(c.from) + " " + show(c.bytes) + (final ? " final" : ""));
            ASSERT_EQ(d.result, DECODE_KEY);
            // The whole sequence has to be used up, as bytes left over would be read as further
            // keys.
            EXPECT_EQ(d.consumed, c.bytes.size());
            EXPECT_EQ(d.key.code, c.code) << std::hex << d.key.code << " wanted " << c.code;
            EXPECT_EQ(d.key.shift, c.shift);
            // A row of -1 marks a key that did not come from the mouse, since 0 is a real row.
            EXPECT_EQ(d.key.mouse_row, -1);
        }
    }
}

TEST_F(KeyDecoder, EveryProperPrefixWaitsForMore) {
    int prefixes = 0;
    for (const Case& c : key_cases()) {
        // Lengths run from 1 to one less than the whole, so "ESC [ 1 ; 5 A" with its 6 bytes gives
        // 5 prefixes and a single byte gives none. Prefixes that could be keys by themselves, such
        // as ESC alone, must wait too.
        for (std::size_t n = 1; n < c.bytes.size(); ++n) {
            Decoded d = decode(c.bytes.substr(0, n), false);
            EXPECT_EQ(d.result, DECODE_INCOMPLETE) << c.from << " " << show(c.bytes.substr(0, n));
            ++prefixes;
        }
    }
    // Guards the test itself: were the table to lose its longer sequences, the loop would check
    // little and still pass.
    EXPECT_GT(prefixes, 300);
}

TEST_F(KeyDecoder, AltLetters) {
    const KeyCode alt[26] = {
        KEY_ALT_A, KEY_ALT_B, KEY_ALT_C, KEY_ALT_D, KEY_ALT_E, KEY_ALT_F, KEY_ALT_G,
        KEY_ALT_H, KEY_ALT_I, KEY_ALT_J, KEY_ALT_K, KEY_ALT_L, KEY_ALT_M, KEY_ALT_N,
        KEY_ALT_O, KEY_ALT_P, KEY_ALT_Q, KEY_ALT_R, KEY_ALT_S, KEY_ALT_T, KEY_ALT_U,
        KEY_ALT_V, KEY_ALT_W, KEY_ALT_X, KEY_ALT_Y, KEY_ALT_Z,
    };
    // The three forms of a letter share one code and differ only in the flags. For i = 2 they are
    // ESC c, ESC C and ESC 0x03, all KEY_ALT_C, with Alt, Alt and Shift, and Alt and Ctrl.
    for (int i = 0; i < 26; ++i) {
        struct Form {
            char second;
            unsigned shift;
        };
        const Form forms[] = {
            {static_cast<char>('a' + i), AL},      // Alt-letter
            {static_cast<char>('A' + i), AL | SH}, // Shift-Alt-letter
            {static_cast<char>(1 + i), AL | CT},   // Ctrl-Alt-letter
        };
        for (const Form& f : forms) {
            // The two bytes are built from a list because a letter written straight after a hex
            // escape could be read as part of it.
            std::string bytes = {'\x1b', f.second};
            // ESC O alone could still become an SS3 sequence: it waits.
            Decoded d = decode(bytes, f.second == 'O');
            SCOPED_TRACE(show(bytes));
            ASSERT_EQ(d.result, DECODE_KEY);
            EXPECT_EQ(d.consumed, 2u);
            EXPECT_EQ(d.key.code, alt[i]);
            EXPECT_EQ(d.key.shift, f.shift);
        }
    }
    // The counterpart of the exception made in the loop: while more bytes may come, ESC O is not
    // yet Shift-Alt-O, or application mode arrows would break in two.
    EXPECT_EQ(decode("\x1bO", false).result, DECODE_INCOMPLETE);
}

// ESC is both a key and the start of the other sequences, so it counts as the key only once no
// more bytes are to come.
TEST_F(KeyDecoder, LoneEscape) {
    EXPECT_EQ(decode("\x1b", false).result, DECODE_INCOMPLETE);
    Decoded d = decode("\x1b", true);
    EXPECT_EQ(d.result, DECODE_KEY);
    EXPECT_EQ(d.consumed, 1u);
    EXPECT_EQ(d.key.code, KEY_ESC);
    EXPECT_EQ(d.key.shift, 0u);
}

TEST_F(KeyDecoder, IncompleteSequencesWhenNoMoreBytesCome) {
    // Code and shift are compared only where the result is a key; for a dropped sequence they are
    // placeholders.
    struct Case {
        std::string bytes;
        DecodeResult result;
        std::size_t consumed;
        KeyCode code;
        unsigned shift;
    };
    // Once the wait is over, ESC with one further byte can still be an Alt key, so "ESC [" is
    // Alt-[ and "ESC O" is Shift-Alt-O. Anything longer is dropped as a whole: "ESC [ 1 ; 5" takes
    // all 5 bytes, so that the "1;5" is not typed as text. The same holds for a UTF-8 character
    // that lacks its last byte.
    const Case cases[] = {
        {"\x1b[", DECODE_KEY, 2, 0x1A00, AL},         // Alt-[
        {"\x1bO", DECODE_KEY, 2, KEY_ALT_O, AL | SH}, // Shift-Alt-O
        {"\x1b[1;5", DECODE_IGNORED, 5, 0, 0},        {"\x1b[[", DECODE_IGNORED, 3, 0, 0},
        {"\x1bO5", DECODE_IGNORED, 3, 0, 0},          {"\x1b[<0;10", DECODE_IGNORED, 7, 0, 0},
        {"\x1b[M !", DECODE_IGNORED, 5, 0, 0},        {"\xe2\x94", DECODE_IGNORED, 2, 0, 0},
        {"\xf0\x9f\x98", DECODE_IGNORED, 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(show(c.bytes));
        // The same bytes first have to wait, which shows that the outcome below comes from the
        // final flag alone.
        EXPECT_EQ(decode(c.bytes, false).result, DECODE_INCOMPLETE);
        Decoded d = decode(c.bytes, true);
        EXPECT_EQ(d.result, c.result);
        EXPECT_EQ(d.consumed, c.consumed);
        if (c.result == DECODE_KEY) {
            EXPECT_EQ(d.key.code, c.code);
            EXPECT_EQ(d.key.shift, c.shift);
        }
    }
}

TEST_F(KeyDecoder, SequencesThatMeanNoKey) {
    // A sequence to be dropped and how many of its bytes go with it. The count is smaller than the
    // length where the last byte does not belong to the broken sequence and is a key of its own.
    struct Case {
        std::string bytes;
        std::size_t consumed;
    };
    const Case cases[] = {
        {"\x1b[I", 3},      // focus in
        {"\x1b[O", 3},      // focus out
        {"\x1b[99~", 5},    // no such key number
        {"\x1b[200~", 6},   // bracketed paste marker
        {"\x1b[?1;2c", 7},  // a device attributes answer
        {"\x1b[12;40R", 8}, // cursor position answers: row 12 is no modified F3
        {"\x1b[12;5R", 7},
        {"\x1b[1 q", 5}, // with an intermediate byte
        {"\x1b[E", 3},   // keypad centre
        {"\x1bOz", 3},
        {"\x1bOE", 3},
        {"\x1b[[Z", 4},
        {"\x1b[<64;5;5M", 10},  // wheel up
        {"\x1b[<65;5;5M", 10},  // wheel down
        {"\x1b[<1;5;5M", 9},    // middle button
        {"\x1b[<2;5;5m", 9},    // right button released
        {"\x1b[<35;5;5M", 10},  // moved with no button held
        {"\x1b[<0;0;5M", 9},    // no such cell
        {"\x1b[<128;5;5M", 11}, // an extra button
        {"\x1b[1;99A", 7},      // no such modifier
        {"\x1b[1;5;2A", 8},     // too many parameters
        {"\x1b[57399u", 8},     // a keypad key with no PC character
        {"\xe2\x82\xac", 3},    // € has no CP437 byte
        {"\xff", 1},
        {"\x80", 1},
        {"\xc3"
         "A",
         1},                 // broken UTF-8: only the bad byte goes
        {"\x1b[1;5\x01", 5}, // a control byte inside a sequence
    };
    for (const Case& c : cases) {
        for (bool final : {true, false}) {
            SCOPED_TRACE(show(c.bytes) + (final ? " final" : ""));
            // The x stands for the next key typed: a count that is too large would swallow it, one
            // too small would leave bytes of the sequence to be taken for keys. For "\xc3" and "A"
            // only 1 byte goes, so the A is still there to be decoded.
            Decoded d = decode(c.bytes + "x", final);
            EXPECT_EQ(d.result, DECODE_IGNORED);
            EXPECT_EQ(d.consumed, c.consumed);
        }
    }
}

TEST_F(KeyDecoder, MouseReports) {
    struct Case {
        std::string bytes;
        KeyCode code;
        int row;
        int col;
        unsigned shift;
    };
    // Reports count columns and rows from 1 and give the column first, while the decoder gives
    // them from 0: "0;10;5" is row 4, column 9. In the button number 4 is Shift, 16 Ctrl, 32
    // movement and 64 the wheel. The "<" form ends in M for a press and m for a release. The older
    // form sends three bytes, each with 32 added, and has no release of its own per button, only
    // button 3; so 3 + 32 is movement with nothing held and is dropped.
    const Case cases[] = {
        {"\x1b[<0;10;5M", KEY_MOUSE_LEFT, 4, 9, 0},
        {"\x1b[<2;1;1M", KEY_MOUSE_RIGHT, 0, 0, 0},
        {"\x1b[<32;80;25M", KEY_MOUSE_DRAG, 24, 79, 0},
        {"\x1b[<0;3;4m", KEY_MOUSE_RELEASE, 3, 2, 0},
        {"\x1b[<16;7;2M", KEY_MOUSE_LEFT, 1, 6, CT},
        {"\x1b[<4;7;2M", KEY_MOUSE_LEFT, 1, 6, SH},
        {std::string("\x1b[M") + char(32 + 0) + char(32 + 10) + char(32 + 5), KEY_MOUSE_LEFT, 4, 9,
         0},
        {std::string("\x1b[M") + char(32 + 2) + char(33) + char(33), KEY_MOUSE_RIGHT, 0, 0, 0},
        {std::string("\x1b[M") + char(32 + 32) + char(32 + 80) + char(32 + 25), KEY_MOUSE_DRAG, 24,
         79, 0},
        {std::string("\x1b[M") + char(32 + 3) + char(32 + 3) + char(32 + 4), KEY_MOUSE_RELEASE, 3,
         2, 0},
        {std::string("\x1b[M") + char(32 + 3 + 32) + char(40) + char(40), KEY_NONE, 0, 0, 0},
        {std::string("\x1b[M") + char(32 + 64) + char(40) + char(40), KEY_NONE, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(show(c.bytes));
        // An arrow key follows the report to show that decoding stops at the report's end; in the
        // older form only the fixed count of three bytes tells where that is.
        Decoded d = decode(c.bytes + "\x1b[A", false);
        EXPECT_EQ(d.consumed, c.bytes.size());
        // KEY_NONE marks a report that must be dropped, so its row and column are not compared.
        if (c.code == KEY_NONE) {
            EXPECT_EQ(d.result, DECODE_IGNORED);
            continue;
        }
        ASSERT_EQ(d.result, DECODE_KEY);
        EXPECT_EQ(d.key.code, c.code);
        EXPECT_EQ(d.key.mouse_row, c.row);
        EXPECT_EQ(d.key.mouse_col, c.col);
        EXPECT_EQ(d.key.shift, c.shift);
        EXPECT_TRUE(key_is_mouse(d.key.code));
    }
}

namespace {

// Decodes a whole buffer key by key, as the reader does.
std::vector<KeyCode> decode_all(const std::string& s, bool final, std::vector<std::size_t>* sizes,
                                std::size_t* left) {
    std::vector<KeyCode> keys;
    std::size_t at = 0;
    // Ends only because each result other than DECODE_INCOMPLETE consumes at least one byte; a
    // result with a count of 0 would loop for ever.
    while (at < s.size()) {
        Decoded d = decode(s.substr(at), final);
        // The bytes of the unfinished key are not consumed, so they are counted in left, as input
        // to be tried again when more has arrived.
        if (d.result == DECODE_INCOMPLETE) break;
        if (d.result == DECODE_KEY) keys.push_back(d.key.code);
        // A dropped sequence leaves KEY_NONE in its place, so that keys and sizes stay in step and
        // the order can be checked.
        if (d.result == DECODE_IGNORED) keys.push_back(KEY_NONE);
        sizes->push_back(d.consumed);
        at += d.consumed;
    }
    *left = s.size() - at;
    return keys;
}

} // namespace

TEST_F(KeyDecoder, KeysBackToBack) {
    struct Case {
        std::string bytes;
        bool final;
        std::vector<KeyCode> keys; // KEY_NONE for an ignored sequence
        std::vector<std::size_t> sizes;
        std::size_t left; // bytes still waiting
    };
    // A second ESC cannot continue the first, so "ESC ESC" gives one Esc at once and leaves the
    // second waiting, unless the input is final. An ESC inside a sequence ends it in the same way:
    // of "ESC [ 1 ; 5 ESC [ A" the first 5 bytes are dropped and the arrow is still read.
    const Case cases[] = {
        {"ab", false, {0x1E61, 0x3062}, {1, 1}, 0},
        {"\x1b[A\x1b[B", false, {KEY_UP, KEY_DOWN}, {3, 3}, 0},
        {"\x1b\x1b[A", false, {KEY_ESC, KEY_UP}, {1, 3}, 0},
        {"\x1b\x1b", false, {KEY_ESC}, {1}, 1},
        {"\x1b\x1b", true, {KEY_ESC, KEY_ESC}, {1, 1}, 0},
        {"\x1bOA\x1b", false, {KEY_UP}, {3}, 1},
        {"\x1bn\x1bN", false, {KEY_ALT_N, KEY_ALT_N}, {2, 2}, 0},
        {"\x1b[I\x1b[5;5~x", false, {KEY_NONE, KEY_CTRL_PGUP, 0x2D78}, {3, 6, 1}, 0},
        {"\x1b[<0;2;2M\x1b[<32;3;2M\x1b[<0;4;2m",
         false,
         {KEY_MOUSE_LEFT, KEY_MOUSE_DRAG, KEY_MOUSE_RELEASE},
         {9, 10, 9},
         0},
        {"\xc3\xa9\xe2\x94", false, {0x0082}, {2}, 2},
        {"\x1b\xc3\xa9", false, {KEY_ESC, 0x0082}, {1, 2}, 0}, // Alt with é: Esc, then é
        {"\x1b[[A\x1b[[E", false, {KEY_F1, KEY_F5}, {4, 4}, 0},
        {"\x1b[1;5\x1b[A", false, {KEY_NONE, KEY_UP}, {5, 3}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(show(c.bytes) + (c.final ? " final" : ""));
        // A fresh list for each case, because decode_all only appends to it.
        std::vector<std::size_t> sizes;
        std::size_t left = 0;
        EXPECT_EQ(decode_all(c.bytes, c.final, &sizes, &left), c.keys);
        EXPECT_EQ(sizes, c.sizes);
        EXPECT_EQ(left, c.left);
    }
}

TEST_F(KeyDecoder, EmptyInputWaits) {
    // Starts at 7 so that the 0 expected below must have been written by the decoder.
    std::size_t consumed = 7;
    DecodedKey key;
    // With nothing to read there is no key even when the input is final, and a null pointer is
    // accepted with length 0.
    EXPECT_EQ(decode_key(nullptr, 0, true, &consumed, &key), DECODE_INCOMPLETE);
    EXPECT_EQ(consumed, 0u);
}

TEST_F(KeyDecoder, AddedSequenceWinsOverTheBuiltInForm) {
    // The built-in meaning of this sequence is Ctrl-PgUp, so F9 can only come from the added one.
    key_decoder_add("\x1b[5;5~", KEY_F9, CT); // a terminal that says otherwise
    Decoded d = decode("\x1b[5;5~", false);
    ASSERT_EQ(d.result, DECODE_KEY);
    EXPECT_EQ(d.key.code, KEY_F9);
    EXPECT_EQ(d.key.shift, CT);

    key_decoder_add("\x1b[5;5~", KEY_CTRL_F6, CT); // added again: the new meaning counts
    EXPECT_EQ(decode("\x1b[5;5~", false).key.code, KEY_CTRL_F6);

    // The reset brings back the built-in meaning, which the added one had covered and not
    // replaced.
    key_decoder_reset();
    EXPECT_EQ(decode("\x1b[5;5~", false).key.code, KEY_CTRL_PGUP);
}

TEST_F(KeyDecoder, AddedSequenceOfItsOwn) {
    // "ESC x" alone is Alt-X; with "ESC x y" added it waits for the third byte.
    key_decoder_add("\x1bxy", KEY_CTRL_F6, CT);
    EXPECT_EQ(decode("\x1bx", false).result, DECODE_INCOMPLETE);
    // The q behind the sequence must stay unread: 3 of the 4 bytes are consumed.
    Decoded d = decode("\x1bxyq", false);
    ASSERT_EQ(d.result, DECODE_KEY);
    EXPECT_EQ(d.consumed, 3u);
    EXPECT_EQ(d.key.code, KEY_CTRL_F6);
    EXPECT_EQ(d.key.shift, CT);
    // When no third byte comes, or another one does, it is Alt-X after all.
    d = decode("\x1bx", true);
    EXPECT_EQ(d.key.code, KEY_ALT_X);
    EXPECT_EQ(d.consumed, 2u);
    d = decode("\x1bxz", false);
    EXPECT_EQ(d.key.code, KEY_ALT_X);
    EXPECT_EQ(d.consumed, 2u);

    // Of two added sequences the longer one that is there counts.
    key_decoder_add("\x1bxyz", KEY_F9, 0);
    EXPECT_EQ(decode("\x1bxyz", false).key.code, KEY_F9);
    // These bytes are a complete added sequence, yet the longer one may still come, so the decoder
    // waits; only final input settles for the shorter.
    EXPECT_EQ(decode("\x1bxy", false).result, DECODE_INCOMPLETE);
    EXPECT_EQ(decode("\x1bxy", true).key.code, KEY_CTRL_F6);

    // KEY_NONE gives a sequence no meaning but still has it recognised, so its 7 bytes go together
    // and the q after them remains.
    key_decoder_add("\x1b[99;9z", KEY_NONE, 0); // read and dropped
    d = decode("\x1b[99;9zq", false);
    EXPECT_EQ(d.result, DECODE_IGNORED);
    EXPECT_EQ(d.consumed, 7u);
}

TEST_F(KeyDecoder, LinuxConsoleKeypad) {
    // Looked at before the switch, to show that the change of meaning below comes from the call
    // that follows.
    EXPECT_EQ(decode("\x1bOS", false).key.code, KEY_F4);
    key_decoder_linux_console();
    struct Case {
        std::string bytes;
        DecodeResult result;
        KeyCode code;
    };
    // On the Linux console ESC O with P to S comes from the top row of the keypad, not from F1 to
    // F4, so "ESC O S" turns from F4 into grey minus and "ESC O P" has no key. F1 to F4 are still
    // reached through the "ESC [ [" forms, which the switch must leave alone.
    const Case cases[] = {
        {"\x1bOS", DECODE_KEY, KEY_GREY_MINUS}, {"\x1bOl", DECODE_KEY, KEY_GREY_PLUS},
        {"\x1bOR", DECODE_KEY, 0x372A},         {"\x1bOQ", DECODE_KEY, 0x352F},
        {"\x1bOP", DECODE_IGNORED, KEY_NONE},   {"\x1b[[A", DECODE_KEY, KEY_F1},
        {"\x1b[[D", DECODE_KEY, KEY_F4},        {"\x1b[1~", DECODE_KEY, KEY_HOME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(show(c.bytes));
        Decoded d = decode(c.bytes, false);
        EXPECT_EQ(d.result, c.result);
        // Holds for the dropped sequence as well, whose last byte would otherwise be typed as a P.
        EXPECT_EQ(d.consumed, c.bytes.size());
        if (c.result == DECODE_KEY) {
            EXPECT_EQ(d.key.code, c.code);
        }
    }
}

TEST(KeyForChar, UsKeyboardCodes) {
    struct Case {
        unsigned char ch;
        KeyCode code;
    };
    // Characters typed by one key share the scan code: "1" is 0x0231 and "!" is 0x0221, both scan
    // 0x02. Bytes from 0x80 on have scan 0. Backspace differs from the decoder above: here 0x08 is
    // Backspace and 0x7F is Ctrl-Backspace, while the decoder takes those bytes from a terminal
    // the other way round.
    const Case cases[] = {
        {'a', 0x1E61},
        {'A', 0x1E41},
        {'1', 0x0231},
        {' ', 0x3920},
        {'+', 0x0D2B},
        {'-', 0x0C2D},
        {'=', 0x0D3D},
        {'.', 0x342E},
        {',', 0x332C},
        {'/', 0x352F},
        {'5', 0x0635},
        {'0', 0x0B30},
        {'q', 0x1071},
        {'p', 0x1970},
        {'z', 0x2C7A},
        {'m', 0x326D},
        {'<', 0x333C},
        {'>', 0x343E},
        {'?', 0x353F},
        {'!', 0x0221},
        {'@', 0x0340},
        {')', 0x0B29},
        {'_', 0x0C5F},
        {'[', 0x1A5B},
        {'}', 0x1B7D},
        {';', 0x273B},
        {':', 0x273A},
        {'\'', 0x2827},
        {'"', 0x2822},
        {'`', 0x2960},
        {'~', 0x297E},
        {'\\', 0x2B5C},
        {'|', 0x2B7C},
        {'\r', KEY_ENTER},
        {'\t', KEY_TAB},
        {'\b', KEY_BACKSPACE},
        {0x1B, KEY_ESC},
        {0x01, 0x1E01},
        {0x19, 0x1519},
        {0x82, 0x0082},
        {0xC4, 0x00C4},
        {0xFF, 0x00FF},
        {0x00, 0x0300},
        {0x0A, KEY_CTRL_ENTER},
        {0x1C, 0x2B1C},
        {0x1D, 0x1B1D},
        {0x1E, 0x071E},
        {0x1F, 0x0C1F},
        {0x7F, KEY_CTRL_BACKSPACE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(key_for_char(c.ch), c.code) << std::hex << unsigned(c.ch);
}

TEST(KeyForChar, EveryPrintableCharacterHasAKey) {
    // Counts how many characters name each scan code. The table of single codes cannot show two
    // keys given the same scan code by mistake; these counts can.
    int keys_per_scan[128] = {};
    for (unsigned ch = 0x20; ch < 0x7F; ++ch) {
        KeyCode k = key_for_char(static_cast<unsigned char>(ch));
        EXPECT_EQ(key_char(k), ch);
        EXPECT_NE(key_scan(k), 0u) << char(ch);
        // The check on the range keeps a wrong scan code from writing outside the array.
        if (key_scan(k) < 128) ++keys_per_scan[key_scan(k)];
    }
    // One key types at most two characters, plain and shifted; only the
    // space bar types one.
    for (int scan = 0; scan < 128; ++scan) {
        // Scan 0x39 is the space bar. The 95 printable characters are the space and 47 pairs, so a
        // character moved to the wrong key leaves a count of 1 on one key or 3 on another.
        int expected = scan == 0x39 ? 1 : 2;
        // Scan codes that type no printable character, such as those of the function keys, stay at
        // 0 and are passed over.
        if (keys_per_scan[scan] != 0) {
            EXPECT_EQ(keys_per_scan[scan], expected) << scan;
        }
    }
}

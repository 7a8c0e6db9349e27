/*
 * Turns the command list into a constant table at compile time and answers lookups by walking it
 * in order, so the first entry that fits wins. Key lookups test the context and key first, then
 * the condition on layout or shift state. Key names are built from a table of special keys and
 * from scan codes; the reference spelling is made from the manual's by changing capitals.
 */
#include "ui/command_list.h"

#include <cctype>

namespace {

#define KEYS(...) MakeKeyList(__VA_ARGS__)
#define SHEET(key) KeyBinding{KeyContext::Sheet, key, KeyWhen::Always, 0}
// The argument is expanded before it is put in, so SHIFTED given as when becomes KeyWhen::Shifted.
#define SHEET_IF(key, when) KeyBinding{KeyContext::Sheet, key, KeyWhen::when, 0}
#define OPENS(key, letter) KeyBinding{KeyContext::Sheet, key, KeyWhen::Always, letter}
#define BOX(key) KeyBinding{KeyContext::DataBox, key, KeyWhen::Always, 0}
#define SPREADSHEET Spreadsheet
#define ROSTER Roster
#define SHIFTED Shifted
#define UNSHIFTED Unshifted
// The run argument is dropped, so this table needs no declaration of the command functions. The
// name is used twice, as the enumerator and as its text.
#define COMMAND(name, code, keys, menu, hint, man, run) {Command::name, #name, keys, menu, hint, man},
constexpr CommandInfo kCommands[] = {
#include "ui/commands.def"
};
#undef COMMAND
#undef UNSHIFTED
#undef SHIFTED
#undef ROSTER
#undef SPREADSHEET
#undef BOX
#undef OPENS
#undef SHEET_IF
#undef SHEET
#undef KEYS

// The letters of the Alt keys, by scan code.
char alt_letter(KeyCode key) {
    static const char kRowQ[] = "QWERTYUIOP";   // scan 0x10 ..
    static const char kRowA[] = "ASDFGHJKL";    // scan 0x1E ..
    static const char kRowZ[] = "ZXCVBNM";      // scan 0x2C ..
    if (key_char(key) != 0) return 0;
    const unsigned s = key_scan(key);
    // The row's place is the distance from its first scan code: 0x1F - 0x1E is 1, the S of
    // "ASDFGHJKL". The - 1 leaves out the string's terminator.
    if (s >= 0x10 && s < 0x10 + sizeof kRowQ - 1) return kRowQ[s - 0x10];
    if (s >= 0x1E && s < 0x1E + sizeof kRowA - 1) return kRowA[s - 0x1E];
    if (s >= 0x2C && s < 0x2C + sizeof kRowZ - 1) return kRowZ[s - 0x2C];
    return 0;
}

std::string base_name(KeyCode key) {
    struct Named {
        KeyCode key;
        const char* name;
    };
    static const Named kNamed[] = {
        {KEY_ESC, "Esc"},           {KEY_GREY_PLUS, "Grey +"},   {KEY_GREY_MINUS, "Grey -"},
        {KEY_ALT_EQUALS, "Alt-="},  {KEY_ALT_MINUS, "Alt-minus"}, {KEY_LESS, "Shift-<"},
        {KEY_GREATER, "Shift->"},   {KEY_CTRL_PGUP, "Ctrl-PgUp"}, {KEY_CTRL_PGDN, "Ctrl-PgDn"},
        {KEY_PGUP, "PgUp"},         {KEY_PGDN, "PgDn"},           {KEY_ENTER, "Enter"},
        {KEY_CTRL_ENTER, "Ctrl-Enter"}, {KEY_TAB, "Tab"},         {KEY_DEL, "Del"},
        {KEY_CTRL_DEL, "Ctrl-Del"}, {KEY_ALT_BACKSPACE, "Alt-Backspace"}, {KEY_CTRL_Y, "Ctrl-Y"},
        {KEY_CTRL_F, "Ctrl-F"},
    };
    // The special names come first; a key that no later rule knows either still gets a text, "key"
    // and its number.
    for (const Named& n : kNamed)
        if (n.key == key) return n.name;
    if (char c = alt_letter(key)) return std::string("Alt-") + c;
    // The F1 scan code is 0x3B, so F3, 0x3D, gives 3.
    if (key >= KEY_F1 && key <= KEY_F10) return "F" + std::to_string(key_scan(key) - 0x3A);
    // 0x0A00 is ten steps in the high byte, where a PC key code keeps its scan code; Ctrl-F6 is
    // 0x63 and gives 6.
    if (key >= KEY_CTRL_F1 && key < KEY_CTRL_F1 + 0x0A00)
        return "Ctrl-F" + std::to_string(key_scan(key) - 0x5D);
    return "key " + std::to_string(key);
}

} // namespace

std::span<const CommandInfo> Commands() {
    return kCommands;
}

const CommandInfo& InfoOf(Command command) {
    for (const CommandInfo& c : kCommands)
        if (c.command == command) return c;
    return kCommands[0]; // every Command is in the list, so never reached
}

// On false, *command is left as it was.
bool CommandOfCode(int code, Command* command) {
    for (const CommandInfo& c : kCommands)
        if (CodeOf(c.command) == code) {
            *command = c.command;
            return true;
        }
    return false;
}

bool BindingHolds(const KeyBinding& b, KeyState s) {
    switch (b.when) {
    case KeyWhen::Always:
        return true;
    case KeyWhen::Spreadsheet:
        return s.spreadsheet;
    case KeyWhen::Roster:
        return !s.spreadsheet;
    case KeyWhen::Shifted:
        return s.shifted;
    case KeyWhen::Unshifted:
        return !s.shifted;
    }
    return false;
}

// A key may be bound more than once under different conditions, so a binding that does not hold
// only sets bound and the search goes on. If none holds, bound stays true with null pointers,
// which tells this case from an unknown key. The pointers lead into the static table and stay
// valid.
KeyMatch FindKey(KeyContext context, KeyCode key, KeyState state) {
    KeyMatch m;
    for (const CommandInfo& c : kCommands)
        for (const KeyBinding& b : c.keys.all()) {
            if (b.context != context || b.key != key) continue;
            m.bound = true;
            if (BindingHolds(b, state)) {
                m.info = &c;
                m.binding = &b;
                return m;
            }
        }
    return m;
}

std::string KeyName(const KeyBinding& b) {
    // Only the Shifted condition shows in the name; a binding limited to one layout is named by
    // its key alone.
    return (b.when == KeyWhen::Shifted ? "Shift-" : "") + base_name(b.key);
}

std::string ReferenceKeyName(const KeyBinding& b) {
    // The modifier words and Esc in capitals; "PgUp", "Grey +" as they are.
    const std::string name = KeyName(b);
    std::string out;
    std::size_t start = 0;
    // Splits at each dash and puts the dashes back. "Grey -" gives "Grey " and an empty last word,
    // so it comes out unchanged; "Alt-minus" becomes "ALT-minus".
    while (start <= name.size()) {
        std::size_t end = name.find('-', start);
        if (end == std::string::npos) end = name.size();
        std::string word = name.substr(start, end - start);
        if (word == "Alt" || word == "Shift" || word == "Ctrl" || word == "Esc")
            for (char& ch : word)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        out += word;
        if (end < name.size()) out += '-';
        start = end + 1;
    }
    return out;
}

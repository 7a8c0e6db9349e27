// The program's commands by name (the list is ui/commands.def): their codes,
// their keys in the spreadsheet view and the student data box, their menu
// texts and hints, and the names of their keys as the key reference, the
// menus and the manual page spell them.
#pragma once
#include "screen/key_codes.h"

#include <span>
#include <string>

// A command by name; its value is the code that the menus and the Session's
// pending_command carry.
enum class Command : short {
#define COMMAND(name, code, ...) name = code,
#include "ui/commands.def"
#undef COMMAND
};

constexpr int CodeOf(Command c) {
    return static_cast<int>(c);
}

// Where a key is read.
enum class KeyContext : unsigned char {
    Sheet,   // the spreadsheet view, in either layout
    DataBox, // the student data box
};

// When a key of the view runs its command.
enum class KeyWhen : unsigned char {
    Always,
    Spreadsheet, // in the spreadsheet layout only
    Roster,      // in the roster layout only
    Shifted,     // with a Shift or Ctrl key held
    Unshifted,   // without
};

struct KeyBinding {
    KeyContext context = KeyContext::Sheet;
    KeyCode key = KEY_NONE;
    KeyWhen when = KeyWhen::Always;
    char opens = 0; // the menu bar's hot letter pushed before it opens
};

struct KeyList {
    static constexpr int kMost = 8;
    KeyBinding keys[kMost] = {};
    int count = 0;
    constexpr std::span<const KeyBinding> all() const {
        return {keys, static_cast<std::size_t>(count)};
    }
};

template <typename... B> constexpr KeyList MakeKeyList(B... bindings) {
    static_assert(sizeof...(bindings) <= KeyList::kMost, "more keys than a command can hold");
    KeyList list;
    ((list.keys[list.count++] = bindings), ...);
    return list;
}

struct CommandInfo {
    Command command;
    const char* name; // as in the list
    KeyList keys;
    const char* menu; // the menu item's text, "" for none
    const char* hint; // the key named after it, "" for none
    const char* man;  // what the manual page's list of keys says the key does
};

// Every command, in the order of the list.
std::span<const CommandInfo> Commands();
// The entry of a command (every Command has one).
const CommandInfo& InfoOf(Command command);
// The command of a code; false when no command has it.
bool CommandOfCode(int code, Command* command);

// What the view knows when it looks a key up.
struct KeyState {
    bool spreadsheet = true; // the spreadsheet layout (else the roster)
    bool shifted = false;    // a Shift or Ctrl key held
};

struct KeyMatch {
    bool bound = false;                  // some command has the key in the context
    const CommandInfo* info = nullptr;   // the one it runs now; null when its
    const KeyBinding* binding = nullptr; // condition does not hold
};

KeyMatch FindKey(KeyContext context, KeyCode key, KeyState state);
// Whether a binding's condition holds.
bool BindingHolds(const KeyBinding& binding, KeyState state);

// The name of a bound key as the manual page spells it: "Alt-S",
// "Shift-Alt-N", "F3", "Ctrl-F6", "Esc", "Grey +", "Shift-<", "Ctrl-PgUp".
std::string KeyName(const KeyBinding& binding);
// As the key reference spells it: "ALT-S", "SHIFT-ALT-N", "ESC", "CTRL-PgUp".
std::string ReferenceKeyName(const KeyBinding& binding);

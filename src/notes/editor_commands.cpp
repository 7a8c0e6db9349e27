#include "notes/editor_commands.h"

#include "screen/key_decoder.h"

namespace {

#define KEYS(...) MakeEditorKeyList(__VA_ARGS__)
#define KEY(key) EditorKey{key, 0, false, 0}
#define CTRL(letter) EditorKey{KEY_NONE, letter, false, 0}
#define MARKED(key) EditorKey{key, 0, true, 0}
#define OPENS(key, letter) EditorKey{key, 0, false, letter}
#define EDITOR_COMMAND(name, code, keys, menu, hint) {EditorCommand::name, #name, keys, menu, hint},
constexpr EditorCommandInfo kCommands[] = {
#include "notes/editor_commands.def"
};
#undef EDITOR_COMMAND
#undef OPENS
#undef MARKED
#undef CTRL
#undef KEY
#undef KEYS

std::string base_name(KeyCode key) {
    struct Named {
        KeyCode key;
        const char* name;
    };
    static const Named kNamed[] = {
        {KEY_ESC, "Esc"},     {KEY_F3, "F3"},         {KEY_F4, "F4"},         {KEY_F10, "F10"},
        {KEY_CTRL_F4, "Ctrl-F4"}, {KEY_DEL, "Del"},   {KEY_CTRL_DEL, "Ctrl-Del"}, {KEY_INS, "Ins"},
        {KEY_ALT_S, "Alt-S"}, {KEY_ALT_P, "Alt-P"},   {KEY_ALT_Q, "Alt-Q"},   {KEY_ALT_F, "Alt-F"},
        {KEY_ALT_B, "Alt-B"}, {KEY_ALT_E, "Alt-E"},   {KEY_ALT_U, "Alt-U"},
    };
    for (const Named& n : kNamed)
        if (n.key == key) return n.name;
    return "key " + std::to_string(key);
}

} // namespace

std::span<const EditorCommandInfo> EditorCommands() {
    return kCommands;
}

const EditorCommandInfo& InfoOf(EditorCommand command) {
    for (const EditorCommandInfo& c : kCommands)
        if (c.command == command) return c;
    return kCommands[0]; // every EditorCommand is in the list, so never reached
}

KeyCode KeyOf(const EditorKey& k) {
    if (!k.ctrl) return k.key;
    // The letter's scan code with its control character, as the keyboard
    // reads Ctrl with that letter. Ctrl-M and Ctrl-I stay apart from Enter
    // and Tab (which send the same control characters): only a terminal that
    // reports modified keys gives them.
    const auto letter = static_cast<unsigned char>(k.ctrl | 0x20);
    return static_cast<KeyCode>((key_for_char(letter) & 0xFF00u) | (k.ctrl & 0x1Fu));
}

EditorKeyMatch FindEditorKey(KeyCode key, bool marked) {
    for (const EditorCommandInfo& c : kCommands)
        for (const EditorKey& k : c.keys.all())
            if (KeyOf(k) == key && (!k.marked || marked)) return {&c, &k};
    return {};
}

std::string EditorKeyName(const EditorKey& k) {
    if (k.ctrl) return std::string("Ctrl-") + k.ctrl;
    return base_name(k.key);
}

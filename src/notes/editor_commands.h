// The text file editor's commands by name (the list is
// notes/editor_commands.def): codes of their own, which the type keeps apart
// from the spreadsheet's commands, their keys and their pull-down texts.
#pragma once
#include "screen/key_codes.h"

#include <span>
#include <string>

enum class EditorCommand : int {
#define EDITOR_COMMAND(name, code, ...) name = code,
#include "notes/editor_commands.def"
#undef EDITOR_COMMAND
};

constexpr int CodeOf(EditorCommand c) {
    return static_cast<int>(c);
}

struct EditorKey {
    KeyCode key = KEY_NONE; // a key by its code, or
    char ctrl = 0;          // Ctrl with this letter
    bool marked = false;    // only while a block is marked
    char opens = 0;         // the menu bar's hot letter pushed before it opens
};

struct EditorKeyList {
    static constexpr int kMost = 6;
    EditorKey keys[kMost] = {};
    int count = 0;
    constexpr std::span<const EditorKey> all() const {
        return {keys, static_cast<std::size_t>(count)};
    }
};

template <typename... K> constexpr EditorKeyList MakeEditorKeyList(K... keys) {
    static_assert(sizeof...(keys) <= EditorKeyList::kMost, "more keys than a command can hold");
    EditorKeyList list;
    ((list.keys[list.count++] = keys), ...);
    return list;
}

struct EditorCommandInfo {
    EditorCommand command;
    const char* name;
    EditorKeyList keys;
    const char* menu;
    const char* hint;
};

std::span<const EditorCommandInfo> EditorCommands();
const EditorCommandInfo& InfoOf(EditorCommand command);
// The key code of a binding (Ctrl with a letter as the keyboard reads it).
KeyCode KeyOf(const EditorKey& key);

struct EditorKeyMatch {
    const EditorCommandInfo* info = nullptr; // null: the key runs no command now
    const EditorKey* key = nullptr;
};
EditorKeyMatch FindEditorKey(KeyCode key, bool marked);

// A binding's name, "Alt-S", "Ctrl-B", "F4", "Ctrl-F4", "Del".
std::string EditorKeyName(const EditorKey& key);

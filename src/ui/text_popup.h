// Read-only text windows: the centred text popup (notes) and the key reference.
#pragma once
#include "ui/command_list.h"

#include <span>
#include <string>
#include <vector>

// A centred window of rows x columns showing text (CP437, lines separated by
// LF; CR ignored) until Esc. Arrows, PgUp, PgDn, Home, End scroll.
void ShowTextPopup(const char* text, int rows, int columns, const char* title);

// The key reference screen: shown until any key.
void ShowKeyReference();

// A key's line of the key reference: its row, its column (left or right),
// its label, and the command whose keys it names (those of the view, of one
// condition unless when is Always, the first count of them).
struct ReferenceKey {
    int row;
    bool right;
    const char* label;
    Command command;
    KeyWhen when = KeyWhen::Always;
    int keys = 1;
};
std::span<const ReferenceKey> KeyReferenceKeys();
// The names of a command's keys as the key reference shows them ("ESC or  F10").
std::string ReferenceKeys(Command command, KeyWhen when, int count);
// The key reference's 16 lines, from the list of commands.
std::vector<std::string> KeyReferenceLines();

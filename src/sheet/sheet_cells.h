// The program's cell types: score, text and grade cells of the sheet, the
// calculator cell of score entry and the adder. The dialogs' choice field is
// ui/choice_field.h.
#pragma once
#include "screen/key_codes.h"

#include <string>

struct FieldType;

// Sheet score cell: calculator entry, the access level, the first-position marks.
extern const FieldType score_cell;
// Name, ID and section cells.
extern const FieldType text_cell;
// Grade cells: the last grade carried down by Enter.
extern const FieldType grade_cell;
// The score cell without the access level, the mark check and the changed mark.
extern const FieldType calculator_cell;

// What the cells of one window remember between keys and fields. The window
// that holds the cells keeps it as its user data (window_set_user).
struct CellMemory {
    bool last_key_enter = false; // the last key the sheet read was Enter
    char last_grade[5] = {};     // the text the last grade cell was left with
    // The text a score cell held when it was entered: a cell left unchanged
    // keeps its text, whatever its first character.
    std::string score_on_entry;
};

// Every key read by the sheet: remembers whether it was Enter (the grade
// cell carries the last grade down after Enter).
void NoteSheetKey(CellMemory& memory, KeyCode key);

// The program's cell types: score, text and grade cells of the sheet, the
// calculator cell of score entry and the adder. The dialogs' choice field is
// ui/choice_field.h.
#pragma once
#include "screen/key_codes.h"
#include "ui/view_state.h"

struct FieldType;

// Sheet score cell: calculator entry, the access level, the first-position marks.
extern const FieldType score_cell;
// Name, ID and section cells.
extern const FieldType text_cell;
// Grade cells: the last grade carried down by Enter.
extern const FieldType grade_cell;
// The score cell without the access level, the mark check and the changed mark.
extern const FieldType calculator_cell;

// What the cells of one window remember between keys and fields is its
// CellMemory (ui/view_state.h), the window's user data.

// Every key read by the sheet: remembers whether it was Enter (the grade
// cell carries the last grade down after Enter).
void NoteSheetKey(CellMemory& memory, KeyCode key);

// The choice field of the dialogs: one item of the comma-separated list in
// the field's data pointer 0 (core/nth_choice.h); any key but the standard
// ones opens a pop-up of the items beside the field.
#pragma once

struct FieldType;
struct Window;
struct Field;

extern const FieldType choice_field;

// The field's record text into its variable (char[] of length + 1), unless
// the window was left with Esc: the store function of the choice field and
// of the program's other text-like cells.
void StoreFieldRecord(Window* window, Field* field);

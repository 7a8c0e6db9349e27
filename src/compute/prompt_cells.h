// Cell types of the grade dialogs that show a field's prompt in the bottom
// border of the dialog while the field is current, and take it away when the
// field is left.
//
// In a form: prompted_choice is the choice field (ui/choice_field.h) whose
// data pointer 1 is its prompt (data pointer 0 holds the choices).
// In a list bound to a form: the cells show the prompt of the form's field
// that holds the list (its data pointer 0); list_text_cell edits text the way
// the toolkit's text field does, list_choice_cell is the choice field.
#pragma once

struct FieldType;

extern const FieldType prompted_choice;
extern const FieldType list_text_cell;
// A column title in a list: list_text_cell that refuses, with the invalid
// entry beep, an edit that would leave a title ColumnTitleAllowed refuses.
extern const FieldType list_title_cell;
extern const FieldType list_choice_cell;

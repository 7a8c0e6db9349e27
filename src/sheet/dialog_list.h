// The list editors that the sheet's dialogs hold in a box field: a bordered
// list in the dialog colours, placed by the field that holds it.
#pragma once
#include "screen/list.h"
#include "screen/screen_table.h"

// A list of the row lines with visible rows, inside width columns (-1: the
// row layout's width) and the key function. Null after the out-of-memory
// warning when it could not be built.
Window* OpenDialogList(const ScreenLine* row, int count, int visible, int width, SpecialKeyFn keys);
// Gives a form's field the button colours.
void SetButtonColours(Window* form, int field);

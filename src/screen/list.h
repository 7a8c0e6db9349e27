// List editors: a scrolling table of rows, each laid out by a row layout,
// with a few rows visible at a time. Cells hold CP437 texts; the cell under
// the cursor is edited through its field's type.
#pragma once
#include "screen/window.h"

#include <string>

using RowChangeFn = void (*)(Window* list, int old_row, int new_row);

// A list window of visible rows laid out by row_layout (the list takes
// ownership). key_fn is its special-key function (may be null).
Window* list_open(Layout* row_layout, int visible_rows, SpecialKeyFn key_fn);
// Sets a cell, adding rows up to row when the list has fewer.
int list_set_cell(Window* list, int row, int field, const char* text);
// Copies a cell (at most size - 1 characters). 1, or -1 for a bad row or field.
int list_get_cell(Window* list, int row, int field, char* buffer, int size);
std::string list_cell(Window* list, int row, int field);
int list_row_count(Window* list);
// Moves the current row by delta, scrolling as needed. 1, or 0 when the row
// would leave the list (nothing moves then).
int list_move(Window* list, int delta);
int list_delete_rows(Window* list, int at, int count);
int list_current_row(Window* list);
// The field of the current cell within its row, or -1.
int list_current_field(Window* list);
int list_top_row(Window* list);
// Screen rows one list row takes (the row layout's height, at least 1).
int list_row_step(Window* list);
// Makes a cell current (row and field); scrolls it into view. 1 or 0.
int list_goto(Window* list, int row, int field);
void list_set_row_hook(Window* list, RowChangeFn fn);
// The last mouse event as a click on the list: moves to the row and field
// under it. 1 when it was on a row, 0 otherwise (nothing moves).
int list_click(Window* list);

// From a list's key function: leave the list with a move request
// (KEY_MOVE_NEXT, KEY_MOVE_PREV, KEY_MOVE_UP, KEY_MOVE_DOWN, KEY_MOVE_LEAVE)
// for the form that holds it.
void list_request(Window* list, KeyCode request);

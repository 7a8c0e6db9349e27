// What the sheet lets the user edit under the class's field access level
// (data/field_access.h), and the lock commands.
#pragma once
#include "core/field_access.h"

// 1 when score cells may be edited: level 2, or the student data box is open.
int NumericFieldsEditable();
// 1 when name, ID, section and grade cells may be edited: level 1 or 2, or the box is open.
int TextFieldsEditable();
void SetDataBoxOpen(int open);
// The lock commands: 313 unlock all, 314 lock all, 315 lock the score
// columns; each sets the level and tells the user on the status line.
void RunLockCommand(int code);

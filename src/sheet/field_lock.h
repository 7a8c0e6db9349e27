// What the sheet lets the user edit under the class's field access level
// (data/field_access.h), and the lock commands.
#pragma once
#include "core/field_access.h"

// 1 when score cells may be edited: level 2, or in the student data box
// (in_data_box: its cells are edited whatever the level).
int NumericFieldsEditable(const ClassData& cls, bool in_data_box);
// 1 when name, ID, section and grade cells may be edited: level 1 or 2, or
// in the data box.
int TextFieldsEditable(const ClassData& cls, bool in_data_box);
// The lock commands: 313 unlock all, 314 lock all, 315 lock the score
// columns; each sets the level and tells the user on the status line.
void RunLockCommand(ClassData& cls, int code);

// The field access level that protects the sheet against accidental change,
// and the mark that scores were changed since the averages were computed.
// The status line mirrors both (flag 2: 'L', 'S' or blank; flag 1: '*').
#pragma once

enum : int { ACCESS_ALL_LOCKED = 0, ACCESS_SCORES_LOCKED = 1, ACCESS_UNLOCKED = 2 };

// Also sets status flag 2. A level other than 0 or 1 is kept as 2 (unlocked).
void SetAccessLevel(int level);
int GetAccessLevel();
void ResetAccessLevel(); // level 2
// 1 when score cells may be edited: level 2, or the student data box is open.
int NumericFieldsEditable();
// 1 when name, ID, section and grade cells may be edited: level 1 or 2, or the box is open.
int TextFieldsEditable();
void SetDataBoxOpen(int open);
void MarkScoresChanged();  // mark 1, status flag 1 '*'
void ClearScoresChanged(); // mark 0, status flag 1 blank
int ScoresChanged();
// The lock commands: 313 unlock all, 314 lock all, 315 lock the score
// columns; each sets the level and tells the user on the status line.
void RunLockCommand(int code);

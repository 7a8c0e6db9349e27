// The class's field access level, which protects the sheet against accidental
// change and is saved with the class, and the mark that scores were changed
// since the averages were computed. The status line mirrors both (flag 2:
// 'L', 'S' or blank; flag 1: '*'): it is told each change through the
// watcher it sets.
#pragma once

enum : int { ACCESS_ALL_LOCKED = 0, ACCESS_SCORES_LOCKED = 1, ACCESS_UNLOCKED = 2 };

// Told every change: which = 2 with the level's flag ('L', 'S' or ' '), which
// = 1 with the mark's ('*' or ' '). Null (the start) tells no one.
using FieldAccessWatcher = void (*)(int which, char flag);
void SetFieldAccessWatcher(FieldAccessWatcher watcher);

class ClassData;           // core/class_data.h: the class that holds the level and the mark
struct Change;             // core/class_change.h: what an operation changed

// Also tells flag 2. A level other than 0 or 1 is kept as 2 (unlocked).
void SetAccessLevel(ClassData& cls, int level, Change* change = nullptr);
int GetAccessLevel(const ClassData& cls);
void ResetAccessLevel(ClassData& cls, Change* change = nullptr);   // level 2
void MarkScoresChanged(ClassData& cls, Change* change = nullptr);  // mark 1, flag 1 '*'
void ClearScoresChanged(ClassData& cls, Change* change = nullptr); // mark 0, flag 1 blank

// The class's field access level, which protects the sheet against accidental
// change and is saved with the class, and the mark that scores were changed
// since the averages were computed. The status line mirrors both (flag 2:
// 'L', 'S' or blank; flag 1: '*').
#pragma once

enum : int { ACCESS_ALL_LOCKED = 0, ACCESS_SCORES_LOCKED = 1, ACCESS_UNLOCKED = 2 };

// Also sets status flag 2. A level other than 0 or 1 is kept as 2 (unlocked).
void SetAccessLevel(int level);
int GetAccessLevel();
void ResetAccessLevel();   // level 2
void MarkScoresChanged();  // mark 1, status flag 1 '*'
void ClearScoresChanged(); // mark 0, status flag 1 blank
int ScoresChanged();

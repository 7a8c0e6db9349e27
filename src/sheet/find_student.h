// Find student: a one-line prompt over the top of the sheet that moves the
// cursor to a student whose name or ID holds the text typed.
#pragma once
#include "ui/session.h"

// The students whose name or ID holds text, without regard to case or
// accents, looked for from row from (taken as 0 when out of range) down to
// the last and then from the first: the first such row, and in *wrapped
// whether it lies before from. -1 when none does (or text is empty).
int FindStudentRow(const ClassData& cls, const std::string& text, int from, bool* wrapped);

// Command 321 (Ctrl-F). As the text is typed the cursor goes to the first
// student that holds it, in the column it was in; F3 or Ctrl-F again goes
// to the next one, round to the first with a message; "No student matches"
// when none does. Enter keeps the place, Esc puts the cursor back. The
// class is not changed.
int FindStudent(Session& session);

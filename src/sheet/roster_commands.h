// The commands that change the list of students: Add Students (307), Insert
// one student (308), Delete student (309). The dispatcher stores the view
// into the student table before each and refills the view after. The
// cursor's student is the one under the view's cursor.
#pragma once

struct Session;

// 1 when it did its work, 0 when it refused ("Too many students!" at 300).
int AddStudents(Session& session);
int InsertStudent(Session& session);
// Asks in a confirmation window; only "Do it" deletes (with the student's
// note, through the note command 505). 1, or 0 when the window could not be
// built (nothing deleted).
int DeleteStudent(Session& session);

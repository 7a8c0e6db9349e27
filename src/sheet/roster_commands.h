// The commands that change the list of students: Add Students (307), Insert
// one student (308), Delete student (309). Each stores the view into the
// student table first and refills the view when it is done. The cursor's
// student is the one under the view's cursor.
#pragma once

// 1 when it did its work, 0 when it refused ("Too many students!" at 300).
int AddStudents();
int InsertStudent();
// Asks in a confirmation window; only "Do it" deletes (with the student's
// note). 1, or 0 when the window could not be built (nothing deleted).
int DeleteStudent();

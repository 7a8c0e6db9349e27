// The note commands and their dialogs: edit and view the note of the student
// under the cursor (or of a given row, for the student data box) and the
// class note.
#pragma once

// The note commands of the spreadsheet view: edit (501) and view (502) the
// note of the student under the cursor, view the class note (504); editing
// the class note (503) is EditClassNote below.
int EditCurrentStudentNote();
int ViewCurrentStudentNote();
int ViewClassNoteCommand();

// The commands on a row of the student table (the data box calls these with
// its own row; the sheet's commands with the row under the cursor). Each
// returns 1 when done, 0 when stopped by a message, -1 when memory ran out.
// Editing stores the view first and fills it again at the end.
int EditStudentNote(int row);
int ViewStudentNote(int row);
int EditClassNote();
int ViewClassNote();

// Deletes a student's note before the student is deleted (the roster's
// Delete): the note's record is marked deleted and the row's slot set to 0.
// 1 done or nothing to delete, -1 the note file could not be rewritten (its
// messages have been shown; the slot is kept).
int DeleteStudentNote(int row);

// The note dialogs by themselves, on a text buffer of size places (for
// tests and other callers). The student dialog's result: NOTE_ACCEPT,
// NOTE_DELETE (confirmed) or NOTE_CANCEL; the class dialog gives NOTE_ACCEPT
// or NOTE_CANCEL; -1 when it could not be built. The edited text is in
// buffer on NOTE_ACCEPT.
enum : int { NOTE_CANCEL = 0, NOTE_ACCEPT = 1, NOTE_DELETE = 2 };
int RunStudentNoteDialog(const char* name, char* buffer, int size);
int RunClassNoteDialog(char* buffer, int size);

// The note commands and their dialogs: edit and view the note of the student
// under the cursor (or of a given row, for the student data box) and the
// class note.
#pragma once
#include "ui/session.h"

// The note commands of the spreadsheet view: edit (501) and view (502) the
// note of the student under the cursor, or of the row in the Session's
// argument (the student data box runs them on its own row); view the class
// note (504); editing the class note (503) is EditClassNote below. Delete
// (505) is the roster's Delete reaching the note of the row in the argument:
// DeleteStudentNote below.
int EditCurrentStudentNote(Session& session);
int ViewCurrentStudentNote(Session& session);
int ViewClassNoteCommand(Session& session);
int DeleteStudentNoteCommand(Session& session);

// The commands on a row of the student table. Each returns 1 when done, 0
// when stopped by a message, -1 when memory ran out. Editing fills the view
// again at the end.
int EditStudentNote(Session& session, int row);
int ViewStudentNote(Session& session, int row);
int EditClassNote(Session& session);
int ViewClassNote(Session& session);

// The note of a student about to be deleted (the roster's Delete): the note
// stays in the note file until the deletion is saved, and the save deletes
// it (core/note_file.h); the row keeps its slot, so an undone deletion has
// its note back. 1.
int DeleteStudentNote(Session& session, int row);

// The note dialogs by themselves, on a text buffer of size places (for
// tests and other callers). The student dialog's result: NOTE_ACCEPT,
// NOTE_DELETE (confirmed) or NOTE_CANCEL; the class dialog gives NOTE_ACCEPT
// or NOTE_CANCEL; -1 when it could not be built. The edited text is in
// buffer on NOTE_ACCEPT.
enum : int { NOTE_CANCEL = 0, NOTE_ACCEPT = 1, NOTE_DELETE = 2 };
int RunStudentNoteDialog(const char* name, char* buffer, int size);
int RunClassNoteDialog(char* buffer, int size);

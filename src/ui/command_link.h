// What the subsystems below the shell reach of the ones above it: the
// student data box runs the note commands on its student, deleting a student
// deletes the student's note first. The shell registers the operations when
// it starts; until then the note operations answer as the dispatcher does for
// a code it does not carry out.
#pragma once

struct CommandLink {
    // Carries out a command by its code as the dispatcher does (a code no
    // table holds answers "Internal Error"); its result is the command's.
    int (*run_command)(int code) = nullptr;
    // Edit and view the note of a student table row (the note commands 501
    // and 502 on that row).
    int (*edit_note)(int row) = nullptr;
    int (*view_note)(int row) = nullptr;
    // Deletes the note of a row before the student is deleted and releases
    // the row's note slot: 1 done (or no note), -1 the note file could not be
    // rewritten (its messages have been shown; the slot is kept).
    int (*delete_note)(int row) = nullptr;
};

void SetCommandLink(const CommandLink& link);
// Without a registered operation: "Internal Error" is shown and 1 returned.
int EditNoteOfRow(int row);
int ViewNoteOfRow(int row);
// Without a registered operation: 1 (the slot goes with the student).
int DeleteNoteOfRow(int row);

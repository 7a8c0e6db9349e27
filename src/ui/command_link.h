// Commands and note operations that the subsystems below the shell reach by
// name of their service, not by their code: the student data box runs the
// note commands, deleting a student deletes the student's note. The shell
// registers what carries them out when it starts.
#pragma once

struct CommandLink {
    // Carries out a command by its code as the dispatcher does (a code no
    // table holds answers "Internal Error"); its result is the command's.
    int (*run_command)(int code) = nullptr;
    // Deletes the note kept under a note slot (0: none) from the note file:
    // 1 done, -1 failed.
    int (*delete_note)(int slot) = nullptr;
};

void SetCommandLink(const CommandLink& link);
// The command of the code; without a registered dispatcher "Internal Error"
// is shown, as for a code the dispatcher does not carry out, and 1 returned.
int RunCommandCode(int code);
// The note of the slot deleted; 1 when no note file service is registered
// (the student's slot is released with the student).
int DeleteNoteOfSlot(int slot);

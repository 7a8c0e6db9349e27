// The Add Students dialog: a list of empty rows (name, ID, section) and the
// Accept and Cancel buttons.
#pragma once

struct AddedStudent {
    char name[26];
    char id[26];
    char section[3];
};

// Offers rows empty rows (1 to 50). Up on the first row stays there; leaving
// by Cancel or Esc with something typed asks "Cancel Operation?" first (No
// goes back to the dialog). On Accept, out[0 .. *filled - 1] get the
// rows whose name or ID holds more than blanks, in dialog order, and the
// result is 1; Cancel or Esc give 0 with *filled 0; -1 when the dialog could
// not be built (the out-of-memory warning has been shown). out has room for
// rows entries.
int AddStudentsDialog(int rows, AddedStudent* out, int* filled);

// The spreadsheet view as the commands and dialogs below it reach it. A
// command stores the view into the student table before it reads the table
// and fills the view again after it changed the table; the view registers
// its two operations when it is built.
#pragma once

struct ViewLink {
    int (*store)() = nullptr; // the view into the student table
    int (*fill)() = nullptr;  // the student table into the view
};

void SetViewLink(const ViewLink& link);
// The registered operation's result; 0 when no view is open.
int StoreView();
int FillView();

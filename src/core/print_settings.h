// The report settings kept between runs: the cover page, the page headers
// and the elements of a custom print line in the order they were chosen.
#pragma once

struct Report;

// Elements of a custom print line.
enum : int {
    ELEMENT_LINE_NUMBER = 0,
    ELEMENT_AVERAGE = 1,
    ELEMENT_GRADE = 2,
    ELEMENT_NOTE_FLAG = 3,
    ELEMENT_NAME = 4,
    ELEMENT_ID = 5,
    ELEMENT_SECTION = 6,
    ELEMENT_TAB = 7,       // 7 to 9
    ELEMENT_NEW_LINE = 10, // 10 to 12
    ELEMENT_PAGE_BREAK = 13,
    ELEMENT_SCORE = 14, // 14 to 37: score columns 1 to 24
    kElementCount = 38,
};

struct CustomSelection {
    short order[39];  // 0..37: chosen elements in the order of choosing; -1 unused
    short chosen[39]; // 0..37: 1 when the element is in the selection
    short count;
};

struct PrintSettings {
    short cover_page = 0; // nonzero: the grade sheet and the custom print begin with one
    short headers = 1;    // nonzero: every page begins with a header line
    CustomSelection selection{};
};

// Every order entry -1, every chosen flag 0, count 0.
void ClearSelection(CustomSelection* selection);
// Appends element n (0..37; others are ignored, result 0). An element
// already chosen puts a beep (1500 Hz, 1 tick) into report (null drops it)
// and changes nothing (0). Else it is appended and, when label is given,
// "(%d>" with its place (from 1) is written there (8 places); 1.
int SelectColumn(CustomSelection* selection, int n, char* label, Report* report);
// Order entry i (0..37), -1 outside.
int SelectionEntry(const CustomSelection& selection, int i);
// Empties all 38 labels (8 places each), then writes "(%d>" with its place
// into the label of each chosen element.
void LabelSelection(const CustomSelection& selection, char (*labels)[8]);

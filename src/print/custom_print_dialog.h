// The Custom Print dialog: 38 elements (line number, average, grade, note
// flag, name, ID, section, three tabs, three new lines, a page break and the
// 24 score columns) chosen one by one into the selection, each showing its
// place as "(n>"; Accept, Clear and Exit.
#pragma once
#include "core/print_settings.h"

// 1 Accept; 0 Exit; -1 when the labels or the window could not be had (the
// out-of-memory warning was shown). Clear empties the selection and shows
// the dialog again.
int CustomPrintDialog(CustomSelection* selection);

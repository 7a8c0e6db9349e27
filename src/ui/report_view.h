// A core operation's report (core/report.h) on the screen: each notice as
// the program shows its kind, in order, and the question it stopped at.
#pragma once
#include "core/report.h"

// A report whose notices are shown on the screen: what it holds when the
// disk error window is about to ask is shown first, so that the boxes and
// the window come in the order the operation met them.
struct ScreenReport : Report {
    ScreenReport();
};

// Shows the notices in order (a message box, the out-of-memory warning, a
// status-line alert, a beep) and empties the list.
void ShowReport(Report* report);

// Shows the report; when the operation stopped at a question, asks it in
// the yes/no box and clears it. 1 for yes (call the operation again with
// Answer::yes); 0 for no, or when there was no question.
int ShowReportAndAsk(Report* report);

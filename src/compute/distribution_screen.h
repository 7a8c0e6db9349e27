// The Normalized Distributions screen: one page for the students' averages
// and one for each score column that holds scores, each with the mean,
// standard deviation, median, counts and bar chart of the values in percent
// of full marks. Next and Prev step through the pages, Print prints the page
// shown, Exit (or Esc) leaves.
#pragma once

#include "ui/session.h"

// Print prints the page shown through the print layer's command 407 (the
// page's lines 0..12 in the Session's argument, each terminated, at most 79
// characters), which opens the print destination the first time and reports
// its own failures; when the screen is left after Print was chosen, the
// print job is closed by command 408.
//
// Shows the screen from the average page on. student is a row of the student
// table whose name and score each page also shows, or -1 for none. The view
// must have been stored into the table. 1 when the screen was shown; -1 when
// the page lines or the window could not be had (out-of-memory warning), or
// for a student row that does not exist.
int DistributionScreen(Session& session, int student);

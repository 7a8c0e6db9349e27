// The Normalized Distributions screen: one page for the students' averages
// and one for each score column that holds scores, each with the mean,
// standard deviation, median, counts and bar chart of the values in percent
// of full marks. Next and Prev step through the pages, Print prints the page
// shown, Exit (or Esc) leaves.
#pragma once

// How the screen prints a page. print_page gets the page's lines 0..12 (each
// terminated, at most 79 characters); it opens the print destination the
// first time it is called and reports its own failures. close is called when
// the screen is left after Print was chosen. Until a printer is set, Print
// does nothing.
struct DistributionPrinter {
    void (*print_page)(const char lines[14][80]);
    void (*close)();
};
// Sets the printer (null: none). The object must outlive its use.
void SetDistributionPrinter(const DistributionPrinter* printer);

// Shows the screen from the average page on. student is a row of the student
// table whose name and score each page also shows, or -1 for none. The view
// is stored into the table first. 1 when the screen was shown; -1 when the
// page lines or the window could not be had (out-of-memory warning), or for
// a student row that does not exist.
int DistributionScreen(int student);

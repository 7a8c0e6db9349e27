// The texts of the Print menu's reports, with no screen: the page header, the
// cover page, the grade sheet, the student, the roster grid, the notes and the
// custom print. Each report makes its print steps (core/print_step.h) in the
// order they are printed and gives them one at a time to the caller's sink,
// which carries them out (the print layer: the print job) and answers 1 to go
// on. A report stops at the first step the sink refuses, except where it says
// otherwise below; opening and closing the job are the caller's.
//
// Texts come from the class as stored (so numbers print as the screen shows
// them), in the PC character set.
#pragma once
#include "core/class_data.h"
#include "core/print_settings.h"
#include "core/print_step.h"
#include "core/report.h"

#include <functional>
#include <string>

struct GradebookFile;

// The date and the time of day of a header, as system/text_helpers writes
// them (" 3/ 5/92", " 9:05a").
struct ReportStamp {
    std::string date;
    std::string time;
};

// The clock now.
ReportStamp ReportStampNow();

// What a report's pages depend on beside the class.
struct ReportPage {
    PrintSettings settings; // the cover page, the headers, the custom selection
    int compressed = 0;     // condensed print: 12 score columns to a grade-sheet line, 20 grid boxes
    int graphics = 0;       // the roster grid is drawn with the PC box-drawing characters
    std::string file_name;  // the gradebook's name without its folder
    // Asked for the date and time by each header and the cover page as it is
    // made, so that every header has the time it was printed at.
    std::function<ReportStamp()> stamp = ReportStampNow;
};

// Room of the caller's (in the memory budget) in which a report builds its
// texts: size places with the terminator.
struct ReportBuffer {
    char* text;
    int size;
};

// The header line of a page: "TALLYSLATE    File: <file>     Date: <date>
// <time>       Page: <number>" and a line feed, when headers are on (1);
// else one line end (0). What the sink answers makes no difference.
int PageHeaderSteps(const ReportPage& page, int number, const PrintStepSink& sink);

// When the cover page is on: 2 line ends; "   TALLYSLATE     File: <file>
// Date: <date>  <time>" and two line feeds; 2 line ends; then four groups
// of five lines, one for each group of six score columns, each line holding
// for every column of the group in use its number ("Score #%2d"), title,
// date, points ("Pts: %5.1lf") or weight ("Wt:  %3.3lf") left-justified in
// 13, each group followed by 3 line ends; last a new page with 4 line ends.
// 1; 0 when it is off (no steps).
int CoverPageSteps(const ClassData& cls, const ReportPage& page, const PrintStepSink& sink);

// The grade sheet: the cover page, the header of page 1 and 2 line ends;
// then one line per student (line number, average, grade, note flag, name
// in 19 places or 23 compressed, 6 score columns or 12 compressed, right-
// justified in 7) and a continuation line for each further 6 (12) columns
// up to the highest in use; with continuation lines each student begins
// with a rule. A page holds 56 lines, less one for each continuation line
// a student takes; a full page ends with a rule (with continuation lines)
// and a new page, and the next begins with its header and 2 line ends. Last
// a rule (with continuation lines) and a new page. Lines are built in line
// (at most line.size - 1 characters), the line number in piece. 1 when
// every step went out, 0 when it stopped.
int GradeSheetSteps(const ClassData& cls, const ReportPage& page, ReportBuffer line,
                    ReportBuffer piece, const PrintStepSink& sink);

// The student of row: the header of page 1, the name, id, section with the
// note flag, average with grade, the column heading, then the number,
// score, title and date of every score column in use; a new page. 1 or 0.
int StudentSteps(const ClassData& cls, const ReportPage& page, int row, const PrintStepSink& sink);

// A blank class list with 10 boxes for marks (20 compressed), 26 rows a
// page for as many pages as the students take (none for no students): each
// page its header, 3 line ends, the top line, every row "%3d) " with the
// name in 20 and the boxes, a separator between rows, the bottom line and a
// new page. 1 or 0.
int RosterGridSteps(const ClassData& cls, const ReportPage& page, const PrintStepSink& sink);

// The class note and every student's note (students whose slot is 0 have
// none): the header of page 1, whose steps go on whatever the sink answers;
// the class note; for each student a line end, a rule, the name in 27, a
// line end and the note; last a new page. Each note is read from the note
// file (ReadNote, at most note.size - 1 bytes, into note; a note that
// cannot be read prints as an empty line) just before its step, and what
// reading told is in report when that step reaches the sink; a note after a
// refused step is not read. Each note is wrapped to 76 columns. 1 or 0.
int NotesSteps(const ClassData& cls, GradebookFile* file, const ReportPage& page,
               ReportBuffer note, Report* report, const PrintStepSink& sink);

// The custom print after its dialog: the cover page, the header of page 1,
// then for each student one line of the elements of the page's selection in
// the order chosen (a name or id takes 25 places, a score 7; a tab is a
// tab, a new line CR LF, a page break a form feed), built in line; a new
// page. 1 or 0.
int CustomLinesSteps(const ClassData& cls, const ReportPage& page, ReportBuffer line,
                     const PrintStepSink& sink);

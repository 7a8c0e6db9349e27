// The reports of the Print menu. The dispatcher stores the spreadsheet view
// into the student table before each (so that unsaved edits are printed);
// each opens the Session's print job (the destination dialog) and prints the
// steps the core makes of its texts (core/report_texts.h) as they come; a
// report whose job does not open prints nothing. Texts come from the student
// table and the class record as stored, so numbers print as the screen shows
// them.
#pragma once
#include "print/print_job.h"
#include "core/print_settings.h"

// The header line of a page: "TALLYSLATE    File: ...     Date: ...  ...
// Page: n" when headers are on (1), else one blank line (0).
int PrintPageHeader(const GradebookFile& gradebook, PrintJob* job, const PrintSettings& settings,
                    int page);
// When the cover page is on: the class's file, date and time, then the title, date,
// points and weight of every score column in use, six to a group, and a new
// page (1). 0 when it is off.
int PrintCoverPage(const ClassData& cls, const GradebookFile& gradebook, PrintJob* job,
                   const PrintSettings& settings);

// 401: the grade sheet, one line per student (with continuation lines for
// the columns beyond the first 6, or 12 with compressed print). 1 printed
// (or stopped later); 0 when the job did not open; -1 out of memory.
int PrintClassSheet(Session& session, const PrintSettings& settings);
// 405: the student under the cursor with every score column in use. 1.
int PrintStudent(Session& session, const PrintSettings& settings);
// 402: a blank class list with boxes for marks, 26 rows a page. 1; 0 when
// the job did not open.
int PrintRosterGrid(Session& session, const PrintSettings& settings);
// 404: the class note and every student's note, wrapped to 76 columns. 1;
// 0 when the job did not open; -1 out of memory.
int PrintNotes(Session& session, const PrintSettings& settings);
// 403: the Custom Print dialog, then one line per student of the elements
// chosen. 1 printed; 0 not printed; -1 out of memory.
int CustomPrint(Session& session, PrintSettings* settings);
// The lines of a custom print after the dialog (for CustomPrint and tests).
int PrintCustomLines(Session& session, const PrintSettings& settings);

/*
 * Prints reports by joining three things: a print job, a description of the page, and a step maker
 * that builds the report's texts. The report functions open the Session's job first, take what
 * working memory they need, run the step maker with a sink that prints each step on the job, and
 * then end the job. The page description is built only after the job has opened, so it takes the
 * compressed and graphics options as they stand then.
 */
#include "print/reports.h"

#include "core/class_data.h"
#include "core/cp437.h"
#include "core/file_names.h"
#include "core/gradebook_file.h"
#include "core/report_texts.h"
#include "print/custom_print_dialog.h"
#include "system/tagged_memory.h"
#include "ui/messages.h"
#include "ui/report_view.h"

#include <string>

namespace {

// The gradebook's bare name in the PC character set the report texts are
// made in (a file name is UTF-8), as the status line shows it.
std::string FileName(const GradebookFile& gradebook) {
    char bare[4096];
    BareFileName(gradebook.gradebook_name, bare, sizeof bare);
    return cp437_from_file_name(bare);
}

// What the pages of a report on the job depend on beside the class: the
// settings, the job's printer options, the gradebook's name and the clock.
ReportPage PageOf(const GradebookFile& gradebook, const PrintJob* job,
                  const PrintSettings& settings) {
    ReportPage page;
    page.settings = settings;
    page.compressed = job->compressed;
    page.graphics = job->graphics;
    page.file_name = FileName(gradebook);
    return page;
}

// Each step of a report printed on the job as it is made.
PrintStepSink OnJob(PrintJob* job) {
    // The sink keeps only the pointer, so the job must outlive it. The result of printing a step
    // goes back to the step maker.
    return [job](const PrintStep& step) { return PrintStepLine(job, step); };
}

} // namespace

int PrintPageHeader(const GradebookFile& gradebook, PrintJob* job, const PrintSettings& settings,
                    int page) {
    return PageHeaderSteps(PageOf(gradebook, job, settings), page, OnJob(job));
}

int PrintCoverPage(const ClassData& cls, const GradebookFile& gradebook, PrintJob* job,
                   const PrintSettings& settings) {
    return CoverPageSteps(cls, PageOf(gradebook, job, settings), OnJob(job));
}

int PrintClassSheet(Session& s, const PrintSettings& settings) {
    PrintJob* job = &s.print_job;
    if (BeginPrint(s, job, 0) != 1) return 0;
    // The job is already open here, so running out of memory must end it as well as give the
    // warning.
    auto* text = static_cast<char*>(tagged_alloc(TAG_REPORT_BUFFER_1, 512));
    auto* piece = static_cast<char*>(tagged_alloc(TAG_REPORT_BUFFER_2, 128));
    if (!text || !piece) {
        // One of the two may have been obtained, and only that one is given back, under its own
        // tag.
        if (text) tagged_free(TAG_REPORT_BUFFER_1, text);
        if (piece) tagged_free(TAG_REPORT_BUFFER_2, piece);
        ShowMemoryWarning();
        EndPrint(s, job);
        return -1;
    }
    // The sizes passed with the buffers must match the allocations above. The result is not looked
    // at, so a report that stops partway still returns 1.
    GradeSheetSteps(s.cls, PageOf(s.gradebook, job, settings), {text, 512}, {piece, 128},
                    OnJob(job));
    tagged_free(TAG_REPORT_BUFFER_1, text);
    tagged_free(TAG_REPORT_BUFFER_2, piece);
    EndPrint(s, job);
    return 1;
}

int PrintStudent(Session& s, const PrintSettings& settings) {
    PrintJob* job = &s.print_job;
    if (BeginPrint(s, job, 0) == 1) {
        int row = 0;
        CurrentStudentRow(s, &row);
        StudentSteps(s.cls, PageOf(s.gradebook, job, settings), row, OnJob(job));
    }
    EndPrint(s, job);
    // The result is 1 whether or not the job opened.
    return 1;
}

int PrintRosterGrid(Session& s, const PrintSettings& settings) {
    PrintJob* job = &s.print_job;
    if (BeginPrint(s, job, 0) != 1) return 0;
    RosterGridSteps(s.cls, PageOf(s.gradebook, job, settings), OnJob(job));
    EndPrint(s, job);
    return 1;
}

int PrintNotes(Session& s, const PrintSettings& settings) {
    PrintJob* job = &s.print_job;
    if (BeginPrint(s, job, 0) != 1) return 0;
    constexpr int kSize = 24576;
    auto* buffer = static_cast<char*>(tagged_alloc(TAG_REPORT_BUFFER_1, kSize));
    if (!buffer) {
        ShowMemoryWarning();
        EndPrint(s, job);
        return -1;
    }
    // What reading a note told is shown just before the note is printed.
    ScreenReport report;
    // The note reader and the sink share one report: what reading puts there is shown by the sink
    // when the next step arrives, before that step is printed.
    NotesSteps(s.cls, &s.gradebook, PageOf(s.gradebook, job, settings), {buffer, kSize}, &report,
               [job, &report](const PrintStep& step) {
                   ShowReport(&report);
                   return PrintStepLine(job, step);
               });
    tagged_free(TAG_REPORT_BUFFER_1, buffer);
    EndPrint(s, job);
    return 1;
}

int PrintCustomLines(Session& s, const PrintSettings& settings) {
    PrintJob* job = &s.print_job;
    if (BeginPrint(s, job, 0) != 1) return 0;
    auto* text = static_cast<char*>(tagged_alloc(TAG_CUSTOM_PRINT_1, 1024));
    if (!text) {
        ShowMemoryWarning();
        EndPrint(s, job);
        return -1;
    }
    CustomLinesSteps(s.cls, PageOf(s.gradebook, job, settings), {text, 1024}, OnJob(job));
    EndPrint(s, job);
    tagged_free(TAG_CUSTOM_PRINT_1, text);
    return 1;
}

int CustomPrint(Session& s, PrintSettings* settings) {
    // The dialog works on the selection inside the caller's settings, and the same settings are
    // then used for printing.
    int chosen = CustomPrintDialog(&settings->selection);
    // A negative answer is passed on as -1; whatever else is not 1 becomes 0, and no job is opened
    // in either case.
    if (chosen != 1) return chosen < 0 ? -1 : 0;
    return PrintCustomLines(s, *settings);
}

/*
 * Hands each print command to its report or dialog with the Session's own settings. The
 * distribution pages share one print job: the first page opens it, later pages find it open, and
 * EndPrintJobCommand closes it.
 */
#include "print/print_commands.h"

#include "core/chart_print.h"
#include "print/print_job.h"
#include "print/printer_options_dialog.h"
#include "print/reports.h"

int PrintSheetCommand(Session& s) {
    return PrintClassSheet(s, s.print_settings);
}
int PrintRosterGridCommand(Session& s) {
    return PrintRosterGrid(s, s.print_settings);
}
int CustomPrintCommand(Session& s) {
    return CustomPrint(s, &s.print_settings);
}
int PrintNotesCommand(Session& s) {
    return PrintNotes(s, s.print_settings);
}
int PrintStudentCommand(Session& s) {
    return PrintStudent(s, s.print_settings);
}
int PrinterOptionsCommand(Session& s) {
    return PrinterOptionsDialog(&s.print_job, &s.print_settings);
}

int PrintDistributionPageCommand(Session& s) {
    PrintJob* job = &s.print_job;
    // BeginPrint asks for a destination only while the job is closed; a cancelled dialog gives 1
    // here too, with nothing printed.
    if (!s.argument.page || BeginPrint(s, job, 0) != 1) return 1;
    // Needed from the second page on, as the window was closed after the page before; the line
    // count carries on.
    ShowPrintProgressWindow(job, 1);
    for (const PrintStep& step : DistributionPrintSteps(s.argument.page, job->graphics)) {
        int r = 1;
        if (step.kind == PRINT_TEXT)
            r = PrintLine(job, step.text.c_str());
        else if (step.kind == PRINT_LINE_ENDS)
            r = PrintBlankLines(job, step.count);
        else
            r = PrintNewPage(job, step.count);
        // The failed line has already aborted the job; EndPrint resets it, so the next page asks
        // for a destination again.
        if (r != 1) {
            EndPrint(s, job);
            return 1;
        }
    }
    // The job stays open for the next page; its window would hide the chart.
    ShowPrintProgressWindow(job, 0);
    return 1;
}

int EndPrintJobCommand(Session& s) {
    EndPrint(s, &s.print_job);
    return 1;
}

#include "print/print_commands.h"

#include "core/chart_print.h"
#include "compute/distribution_screen.h"
#include "print/print_job.h"
#include "print/printer_options_dialog.h"
#include "print/reports.h"

int PrintSheetCommand() {
    return PrintClassSheet(ThePrintSettings());
}
int PrintRosterGridCommand() {
    return PrintRosterGrid(ThePrintSettings());
}
int CustomPrintCommand() {
    return CustomPrint(&ThePrintSettings());
}
int PrintNotesCommand() {
    return PrintNotes(ThePrintSettings());
}
int PrintStudentCommand() {
    return PrintStudent(ThePrintSettings());
}
int PrinterOptionsCommand() {
    return PrinterOptionsDialog(&ThePrintJob(), &ThePrintSettings());
}

namespace {

void PrintDistributionPage(const char lines[14][80]) {
    PrintJob* job = &ThePrintJob();
    if (BeginPrint(job, 0) != 1) return;
    for (const PrintStep& step : DistributionPrintSteps(lines, job->graphics)) {
        int r = 1;
        if (step.kind == PRINT_TEXT)
            r = PrintLine(job, step.text.c_str());
        else if (step.kind == PRINT_LINE_ENDS)
            r = PrintBlankLines(job, step.count);
        else
            r = PrintNewPage(job, step.count);
        if (r != 1) {
            EndPrint(job);
            return;
        }
    }
}

void CloseDistributionPrint() {
    EndPrint(&ThePrintJob());
}

} // namespace

void InstallDistributionPrinter() {
    static const DistributionPrinter kPrinter = {PrintDistributionPage, CloseDistributionPrint};
    SetDistributionPrinter(&kPrinter);
}

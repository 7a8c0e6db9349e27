#include "print/print_commands.h"

#include "core/chart_print.h"
#include "compute/distribution_screen.h"
#include "print/print_job.h"
#include "print/printer_options_dialog.h"
#include "print/reports.h"

namespace {

int SheetCommand() {
    return PrintClassSheet(ThePrintSettings());
}
int RosterCommand() {
    return PrintRosterGrid(ThePrintSettings());
}
int CustomCommand() {
    return CustomPrint(&ThePrintSettings());
}
int NotesCommand() {
    return PrintNotes(ThePrintSettings());
}
int StudentCommand() {
    return PrintStudent(ThePrintSettings());
}
int OptionsCommand() {
    return PrinterOptionsDialog(&ThePrintJob(), &ThePrintSettings());
}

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

CommandSet PrintCommands() {
    static const CommandEntry kCommands[] = {
        {401, SheetCommand}, {402, RosterCommand},  {403, CustomCommand},
        {404, NotesCommand}, {405, StudentCommand}, {410, OptionsCommand},
    };
    return MakeCommandSet(kCommands);
}

void InstallDistributionPrinter() {
    static const DistributionPrinter kPrinter = {PrintDistributionPage, CloseDistributionPrint};
    SetDistributionPrinter(&kPrinter);
}

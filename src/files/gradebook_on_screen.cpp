#include "files/gradebook_on_screen.h"

#include "core/file_names.h"
#include "core/gradebook_file.h"
#include "core/gradebook_name.h"
#include "ui/messages.h"
#include "ui/report_view.h"

int SaveGradebookOnScreen(const ClassData& cls, GradebookFile* file) {
    ScreenReport report;
    int r = SaveGradebook(cls, file, &report);
    if (r == kAnswerNeeded)
        r = ShowReportAndAsk(&report) ? SaveGradebook(cls, file, &report, Answer::yes) : 0;
    ShowReport(&report);
    return r;
}

int OpenGradebookOnScreen(ClassData& cls, GradebookFile* file, char* name, int size) {
    ScreenReport report;
    int r = OpenNamedGradebook(cls, file, name, size, &report);
    if (r == kAnswerNeeded)
        r = ShowReportAndAsk(&report)
                ? OpenNamedGradebook(cls, file, name, size, &report, Answer::yes)
                : 0;
    ShowReport(&report);
    if (r == 1) {
        char bare[kGradebookNameSize];
        BareFileName(file->gradebook_name, bare, sizeof bare);
        SetStatusFileName(bare);
    }
    return r;
}

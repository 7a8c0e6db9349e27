#include "files/gradebook_on_screen.h"

#include "core/file_names.h"
#include "core/gradebook_file.h"
#include "core/gradebook_name.h"
#include "ui/messages.h"
#include "ui/report_view.h"

int SaveGradebookOnScreen(GradebookFile* file) {
    ScreenReport report;
    int r = SaveGradebook(TheClassData(), file, &report);
    if (r == kAnswerNeeded)
        r = ShowReportAndAsk(&report) ? SaveGradebook(TheClassData(), file, &report, Answer::yes)
                                      : 0;
    ShowReport(&report);
    return r;
}

int OpenGradebookOnScreen(GradebookFile* file, char* name, int size) {
    ScreenReport report;
    int r = OpenNamedGradebook(TheClassData(), file, name, size, &report);
    if (r == kAnswerNeeded)
        r = ShowReportAndAsk(&report)
                ? OpenNamedGradebook(TheClassData(), file, name, size, &report, Answer::yes)
                : 0;
    ShowReport(&report);
    if (r == 1) {
        char bare[kGradebookNameSize];
        BareFileName(file->gradebook_name, bare, sizeof bare);
        SetStatusFileName(bare);
    }
    return r;
}

#include "compute/grade_commands.h"

#include "core/averaging.h"
#include "compute/averaging_dialog.h"
#include "compute/distribution_screen.h"
#include "core/dropping.h"
#include "compute/letter_grades_dialog.h"
#include "core/score_cell.h"
#include "core/statistics.h"
#include "core/class_record.h"
#include "core/field_access.h"
#include "ui/messages.h"
#include "ui/report_view.h"
#include "ui/view_link.h"

#include <cstdio>

namespace {

// After an averaging run: the view shows the new averages, which are up to
// date again.
void ShowNewAverages() {
    FillView();
    ClearScoresChanged(TheClassData());
}

// A drop command; the status line tells how many students kept every score
// because the cell to mark had no room for the mark.
int DropCommand(int (*drop)(ClassData&, int*, Change*)) {
    StoreView();
    int unmarked = 0;
    drop(TheClassData(), &unmarked, nullptr);
    FillView();
    if (unmarked > 0) {
        char text[64];
        std::snprintf(text, sizeof text, "%d student%s could not be marked.", unmarked,
                      unmarked == 1 ? "" : "s");
        StatusMessage(text, STATUS_ALERT);
    }
    return 1;
}

int UndropAllCells(ClassData& cls, int*, Change* change) {
    return UndropAll(cls, change);
}

} // namespace

int AveragingMethodCommand() {
    StoreView();
    return AveragingMethodDialog();
}

int ComputeAverageCommand() {
    StoreView();
    ScreenReport report;
    ComputeAverages(TheClassData(), &report);
    ShowReport(&report);
    ShowNewAverages();
    return 1;
}

int AverageOfCommand() {
    StoreView();
    short selection[kColumnCount];
    SelectColumnsWithScores(TheClassData(), selection);
    SetColumnSelection(TheClassData(), selection);
    const int chosen = SelectScoreColumnsDialog(selection);
    SetColumnSelection(TheClassData(), selection);
    if (chosen != 1) return 0;
    ScreenReport report;
    int ran = RunAveraging(TheClassData(), &report);
    ShowReport(&report);
    ShowNewAverages();
    return ran == 1 ? 1 : 0;
}

int DistributionsCommand() {
    return DistributionScreen(-1);
}

int ZScoresCommand() {
    StoreView();
    ScreenReport report;
    int result = ZScores(TheClassData(), &report);
    ShowReport(&report);
    FillView();
    return result;
}

int DropLowCommand() {
    return DropCommand(DropLowScores);
}
int DropNextLowestCommand() {
    return DropCommand(DropNextLowest);
}
int DropHighAndLowCommand() {
    return DropCommand(DropHighAndLow);
}
int UndropAllCommand() {
    return DropCommand(UndropAllCells);
}

int LetterGradesCommand() {
    StoreView();
    return LetterGradesDialog();
}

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
#include "ui/session.h"

#include <cstdio>

namespace {

// After an averaging run: the view shows the new averages at once (the
// student data box goes on over it), which are up to date again.
void ShowNewAverages(Session& s) {
    RefillView(s);
    ClearScoresChanged(s.cls);
}

// A drop command; the status line tells how many students kept every score
// because the cell to mark had no room for the mark, over the view refilled.
int DropCommand(Session& s, int (*drop)(ClassData&, int*, Change*)) {
    int unmarked = 0;
    drop(s.cls, &unmarked, nullptr);
    RefillView(s);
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

int AveragingMethodCommand(Session& s) {
    return AveragingMethodDialog(s.cls);
}

int ComputeAverageCommand(Session& s) {
    ScreenReport report;
    ComputeAverages(s.cls, &report);
    ShowReport(&report);
    ShowNewAverages(s);
    return 1;
}

int AverageOfCommand(Session& s) {
    short selection[kColumnCount];
    SelectColumnsWithScores(s.cls, selection);
    SetColumnSelection(s.cls, selection);
    const int chosen = SelectScoreColumnsDialog(s.cls, selection);
    SetColumnSelection(s.cls, selection);
    if (chosen != 1) return 0;
    ScreenReport report;
    int ran = RunAveraging(s.cls, &report);
    ShowReport(&report);
    ShowNewAverages(s);
    return ran == 1 ? 1 : 0;
}

int DistributionsCommand(Session& s) {
    // The whole class, or the student data box's student (its argument).
    return DistributionScreen(s, s.argument.row);
}

int ZScoresCommand(Session& s) {
    ScreenReport report;
    int result = ZScores(s.cls, &report);
    ShowReport(&report);
    return result;
}

int DropLowCommand(Session& s) {
    return DropCommand(s, DropLowScores);
}
int DropNextLowestCommand(Session& s) {
    return DropCommand(s, DropNextLowest);
}
int DropHighAndLowCommand(Session& s) {
    return DropCommand(s, DropHighAndLow);
}
int UndropAllCommand(Session& s) {
    return DropCommand(s, UndropAllCells);
}

int LetterGradesCommand(Session& s) {
    return LetterGradesDialog(s.cls);
}

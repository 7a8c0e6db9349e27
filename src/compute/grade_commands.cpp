#include "compute/grade_commands.h"

#include "compute/averaging.h"
#include "compute/averaging_dialog.h"
#include "compute/distribution_screen.h"
#include "compute/dropping.h"
#include "compute/letter_grades_dialog.h"
#include "compute/score_cell.h"
#include "compute/statistics.h"
#include "data/class_record.h"
#include "sheet/field_lock.h"
#include "sheet/grid_view.h"

namespace {

// After an averaging run: the view shows the new averages, which are up to
// date again.
void ShowNewAverages() {
    FillGrid();
    ClearScoresChanged();
}

int DropCommand(int (*drop)()) {
    StoreGrid();
    drop();
    FillGrid();
    return 1;
}

} // namespace

int AveragingMethodCommand() {
    StoreGrid();
    return AveragingMethodDialog();
}

int ComputeAverageCommand() {
    StoreGrid();
    ComputeAverages();
    ShowNewAverages();
    return 1;
}

int AverageOfCommand() {
    StoreGrid();
    short* selection = TheClass().selection;
    SelectColumnsWithScores(selection);
    if (SelectScoreColumnsDialog(selection) != 1) return 0;
    int ran = RunAveraging();
    ShowNewAverages();
    return ran == 1 ? 1 : 0;
}

int DistributionsCommand() {
    return DistributionScreen(-1);
}

int ZScoresCommand() {
    StoreGrid();
    int result = ZScores();
    FillGrid();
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
    return DropCommand(UndropAll);
}

int LetterGradesCommand() {
    StoreGrid();
    return LetterGradesDialog();
}

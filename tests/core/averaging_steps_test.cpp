// The steps an averaging run records: one for each average that comes out
// other than it stands, none for one that stays (the undo history and the
// change journal would throw such steps away anyway).
#include "core/averaging.h"

#include "core/class_change.h"
#include "core/gradebook_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

namespace {

// The rows whose average a change sets, in the order of its steps.
std::vector<int> AverageRows(const Change& change) {
    std::vector<int> rows;
    for (const ChangeStep& step : change.steps)
        if (const auto* c = std::get_if<change_step::Cell>(&step); c && c->field == CELL_AVERAGE)
            rows.push_back(c->row);
    return rows;
}

std::vector<std::string> Averages(ClassData& cls) {
    std::vector<std::string> out;
    for (int row = 0; row < StudentCount(cls); ++row)
        out.push_back(Average(cls, row));
    return out;
}

TEST(AveragingSteps, OnlyTheAveragesThatChangeAreSteps) {
    ClassData cls;
    NewClass(cls, 6);
    Column(cls, 0, "Num", 100.0);
    Column(cls, 1, "Num", 50.0, 2.0);
    SetSelectionFlag(cls, 0, 1);
    SetSelectionFlag(cls, 1, 1);
    for (int row = 0; row < 6; ++row) {
        Cell(cls, row, 0, Right6(std::to_string(50 + row)));
        Cell(cls, row, 1, Right6(std::to_string(20 + row)));
    }
    SetAverage(cls, 4, "   err"); // stands as row 4 will come out below
    Cell(cls, 4, 1, "     *");
    SetAverage(cls, 4, "     *");
    struct Step {
        const char* what;
        int row, column; // a cell typed first (row -1: none)
        const char* text;
        std::vector<int> rows; // the averages the run sets
    };
    const Step steps[] = {
        {"the first run", -1, 0, "", {0, 1, 2, 3, 5}},
        {"the same class again", -1, 0, "", {}},
        {"one score typed", 2, 0, "    99", {2}},
        {"a score typed that changes no average", 4, 0, "    77", {}},
        {"the star taken out", 4, 1, "    24", {4}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.row >= 0) Cell(cls, s.row, s.column, s.text);
        const std::vector<std::string> before = Averages(cls);
        Change change;
        ASSERT_EQ(RunAveraging(cls, &Told(), &change), 1);
        EXPECT_EQ(AverageRows(change), s.rows);
        const std::vector<std::string> after = Averages(cls);
        for (int row = 0; row < 6; ++row) {
            const bool set = std::find(s.rows.begin(), s.rows.end(), row) != s.rows.end();
            EXPECT_EQ(before[row] != after[row], set) << "row " << row;
        }
        // Taken back and again, the class is as before and after the run.
        ASSERT_EQ(ReverseChange(cls, change), 1);
        EXPECT_EQ(Averages(cls), before);
        ASSERT_EQ(ReapplyChange(cls, change), 1);
        EXPECT_EQ(Averages(cls), after);
    }
}

} // namespace

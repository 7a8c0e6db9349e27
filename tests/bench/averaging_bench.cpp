// Timing of the grade computations on a full class: 300 students with all 24
// columns filled. Prints the median time of one averaging run for each method
// and of one distribution page.
#include "core/averaging.h"
#include "core/class_change.h"
#include "core/class_data.h"
#include "core/dropping.h"
#include "core/score_cell.h"
#include "core/statistics.h"
#include "core/class_record.h"
#include "core/student_table.h"
#include "support/core_inspection.h"
#include "support/recorded_messages.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The fastest run of the last timing, printed beside the median: on a busy
// machine the median moves with the load, the fastest run much less.
double g_fastest = 0.0;

// The columns that hold scores become the class's column selection.
void ComputeSelection(ClassData& cls) {
    short selection[kColumnCount];
    SelectColumnsWithScores(cls, selection);
    SetColumnSelection(cls, selection);
}

template <typename Work> double MedianMicroseconds(int runs, Work work) {
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(runs));
    for (int i = 0; i < runs; ++i) {
        auto start = Clock::now();
        work();
        auto end = Clock::now();
        times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    g_fastest = times.front();
    return times[static_cast<std::size_t>(runs / 2)];
}

// 300 students; columns 1-20 numeric (points 100 to 200), 21-24 letters, with
// a few excused and dropped cells. mixed = 0: each numeric column keeps one
// format (whole numbers, or one decimal in every fourth column), as score
// entry writes them; mixed = 1: whole and decimal scores of all widths at
// random in every column, the hardest case for the reader.
bool FillClass(ClassData& cls, int mixed) {
    if (AllocateTable(cls, nullptr) != 1) return false;
    ResetClassRecord(cls);
    const char* letters[] = {"    A+", "    A ", "    A-", "    B+", "    B ", "    C-", "    F "};
    StudentRecord record;
    for (int row = 0; row < kMaxStudents; ++row) {
        ClearRecord(&record);
        std::snprintf(record.name, sizeof record.name, "Student %d", row + 1);
        for (int col = 0; col < kScoreColumns; ++col) {
            unsigned seed = static_cast<unsigned>(row * 7919 + col * 104729) * 2654435761u >> 7;
            char* cell = record.scores[col];
            bool decimal = mixed ? seed % 3 == 0 : col % 4 == 3;
            if (col >= 20) {
                std::snprintf(cell, 7, "%s", letters[seed % 7]);
            } else if (seed % 29 == 0) {
                std::snprintf(cell, 7, "     X");
            } else if (seed % 37 == 0) {
                std::snprintf(cell, 7, "  L=%2u", seed % 90 + 10);
            } else if (decimal) {
                std::snprintf(cell, 7, "%6.1f", (seed % 1000) / 10.0);
            } else {
                std::snprintf(cell, 7, "%6u", seed % 101);
            }
        }
        if (row == 0 ? PutRecord(cls, 0, record) != 1 : AppendRecord(cls, record, nullptr) != 1)
            return false;
    }
    for (int col = 0; col < kColumnCount; ++col) {
        ScoreColumn c;
        GetColumn(cls, col, &c);
        std::snprintf(c.type, sizeof c.type, "%s", col >= 20 ? "Let" : "Num");
        c.points = 100.0 + 5.0 * (col % 20);
        c.weight = 1.0 + col % 3;
        PutColumn(cls, col, c);
    }
    return true;
}

} // namespace

int main() {
    ClassData cls;
    constexpr int kRuns = 3000;
    const short methods[] = {METHOD_WEIGHTED, METHOD_TOTAL_POINTS, METHOD_NORMALIZED,
                             METHOD_GRADEPOINT};
    int failed = 0;
    for (int mixed = 0; mixed <= 1; ++mixed) {
        if (!FillClass(cls, mixed)) {
            std::fprintf(stderr, "could not build the class\n");
            return 1;
        }
        std::printf("averaging run, %d students x %d columns, %s, median of %d runs:\n",
                    StudentCount(cls), kScoreColumns,
                    mixed ? "formats mixed in every column" : "one format per column", kRuns);
        ComputeSelection(cls);
        for (short method : methods) {
            SetAveragingMethod(cls, method);
            for (int i = 0; i < 200; ++i)
                RunAveraging(cls, nullptr); // warm up
            double us =
                MedianMicroseconds(kRuns, [&] { failed += RunAveraging(cls, nullptr) != 1; });
            std::printf("  method %d %-26s %8.1f us  (fastest %.1f)\n", method,
                        AveragingMethodText(method), us, g_fastest);
        }
    }
    // As the program runs it: every change caught for the undo history, and
    // averages other than the last run's (the first column's points
    // alternate between runs; the steps of a run are printed).
    {
        Change caught;
        RecordChanges(cls, &caught);
        ScoreColumn first;
        GetColumn(cls, 0, &first);
        const double points = first.points;
        int turn = 0;
        std::size_t steps = 0; // of the last run
        const auto changed_run = [&] {
            first.points = points + (turn++ % 2 ? 0.0 : 7.0);
            PutColumn(cls, 0, first);
            failed += RunAveraging(cls, nullptr) != 1;
            steps = caught.steps.size();
            caught = Change{};
        };
        for (short method : methods) {
            SetAveragingMethod(cls, method);
            for (int i = 0; i < 200; ++i)
                changed_run();
            const double us = MedianMicroseconds(kRuns, changed_run);
            std::printf("  method %d, averages changed, changes recorded %8.1f us  "
                        "(fastest %.1f; %zu steps a run)\n",
                        method, us, g_fastest, steps);
        }
        first.points = points;
        PutColumn(cls, 0, first);
        RecordChanges(cls, nullptr);
    }
    double select_us = MedianMicroseconds(kRuns, [&] { ComputeSelection(cls); });
    std::printf("column selection                      %8.1f us\n", select_us);

    char lines[14][80];
    SetAveragingMethod(cls, METHOD_WEIGHTED);
    ComputeAverages(cls, nullptr);
    double page_us = MedianMicroseconds(
        kRuns, [&] { failed += ComputeDistributionPage(cls, kAveragePage, 5, lines) != 1; });
    double column_us = MedianMicroseconds(
        kRuns, [&] { failed += ComputeDistributionPage(cls, 3, -1, lines) != 1; });
    double letter_us = MedianMicroseconds(
        kRuns, [&] { failed += ComputeDistributionPage(cls, 21, -1, lines) != 1; });
    std::printf("distribution page (averages, with a student) %8.1f us\n", page_us);
    std::printf("distribution page (numeric column)           %8.1f us\n", column_us);
    std::printf("distribution page (letter column)            %8.1f us\n", letter_us);
    double drop_us = MedianMicroseconds(200, [&] { DropHighAndLow(cls); });
    std::printf("drop high and low                            %8.1f us\n", drop_us);
    if (failed) std::printf("%d runs did not complete\n", failed);
    ReleaseTable(cls);
    return failed ? 1 : 0;
}

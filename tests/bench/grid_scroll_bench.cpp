// Timing of ">" (the score columns scroll by one) on a class of 300 students,
// without a terminal: the pass of the main loop that carries it out, the view
// stored into the table, the columns moved, the view refilled from the table
// and the screen image composed. The median and the fastest of many runs.
#include "core/class_record.h"
#include "core/class_data.h"
#include "core/student_table.h"
#include "screen/window.h"
#include "sheet/grid_view.h"
#include "ui/session.h"
#include "support/recorded_messages.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

int main() {
    Session session;
    ClassData& cls = session.cls;
    if (AllocateTable(cls, nullptr) != 1) return 1;
    ResetClassRecord(cls);
    for (int row = 0; row < kMaxStudents; ++row) {
        StudentRecord r;
        ClearRecord(&r);
        std::snprintf(r.name, sizeof r.name, "Student number %d", row + 1);
        std::snprintf(r.id, sizeof r.id, "ID %08d", row * 7919);
        for (int k = 0; k < kScoreColumns; ++k)
            std::snprintf(r.scores[k], sizeof r.scores[k], "%6d", (row * 31 + k * 7) % 101);
        if (row == 0 ? PutRecord(cls, 0, r) != 1 : AppendRecord(cls, r, nullptr) != 1) return 1;
    }
    if (OpenGridView(session) != 1 || FillGrid(session) != 1) {
        std::fprintf(stderr, "could not open the view\n");
        return 1;
    }
    constexpr int kRuns = 400;
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        StoreGrid(session);             // the dispatcher, before the command
        ScrollScoreColumns(session, 1); // the command
        FillGrid(session);              // the dispatcher, after it
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    std::printf("\">\" (one score column), %d students: %.1f us median, fastest %.1f (of %d)\n",
                StudentCount(cls), times[times.size() / 2], times.front(), kRuns);
    CloseGridView(session);
    ReleaseTable(cls);
    return 0;
}

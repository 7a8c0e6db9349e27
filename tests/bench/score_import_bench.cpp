// Scores brought in from CSV on a full class: 300 rows of a learning
// platform's layout (Student, ID, SIS User ID, SIS Login ID, Section, three
// score columns, a points row) against a class of 300 students.
//
// Measured, each as the median and the fastest of many runs:
//   - reading the file into the plan (parsing, matching every row by ID,
//     checking every score against its cell): PlanScoreImport;
//   - the same with the cells written into the class: ApplyScoreImport;
//   - Python's csv module reading the same file beside it, with the same
//     work a script would do: the header, a dict of the IDs, every score
//     read as a number (python3's own timer, its start-up not counted).
#include "core/class_data.h"
#include "core/class_record.h"
#include "core/score_import.h"
#include "core/student_table.h"
#include "support/fixture_files.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 200;

void MakeClass(ClassData& cls) {
    AllocateTable(cls, nullptr);
    ResetClassRecord(cls);
    for (int i = 0; i < kMaxStudents; ++i) {
        StudentRecord r;
        ClearRecord(&r);
        std::snprintf(r.name, sizeof r.name, "Student%03d, Pat", i + 1);
        std::snprintf(r.id, sizeof r.id, "S%05d", 10000 + i);
        if (i == 0)
            PutRecord(cls, 0, r);
        else
            AppendRecord(cls, r, nullptr);
    }
}

std::string MakeCsv() {
    std::string csv = "Student,ID,SIS User ID,SIS Login ID,Section,Quiz 1 (501),Quiz 2 (502),"
                      "Essay (503)\r\n    Points Possible,,,,,10,10,25\r\n";
    for (int i = 0; i < kMaxStudents; ++i) {
        char row[160];
        std::snprintf(row, sizeof row, "\"Student%03d, Pat\",%d,S%05d,pat%03d,Period %d,%d,%d.5,%d\r\n",
                      i + 1, 900 + i, 10000 + i, i + 1, i % 4 + 1, i % 11, i % 10, i % 26);
        csv += row;
    }
    return csv;
}

struct Figure {
    double median, fastest;
};

template <typename F> Figure Time(F&& run) {
    std::vector<double> us;
    for (int k = 0; k < kRuns; ++k) {
        const auto t0 = Clock::now();
        run();
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    std::sort(us.begin(), us.end());
    return {us[us.size() / 2], us.front()};
}

const char* const kPython = R"(
import csv, sys, time
path, runs = sys.argv[1], int(sys.argv[2])
times = []
for _ in range(runs):
    t0 = time.perf_counter()
    with open(path, newline='', encoding='utf-8-sig') as f:
        rows = list(csv.reader(f, strict=True))
    header = rows[0]
    sis = header.index('SIS User ID')
    scores = {}
    for row in rows[1:]:
        if row[0].strip() == 'Points Possible':
            continue
        scores[row[sis]] = [float(x) for x in row[5:8] if x]
    times.append((time.perf_counter() - t0) * 1e6)
times.sort()
print('%.1f %.1f %d' % (times[len(times) // 2], times[0], len(scores)))
)";

} // namespace

int main() {
    ClassData cls;
    MakeClass(cls);
    const std::string csv = MakeCsv();
    TempDir dir;
    const std::string path = dir.file("scores.csv");
    write_file_bytes(path, csv);

    ScoreImportPlan plan;
    int rows = 0;
    const Figure plan_time = Time([&] {
        const std::string bytes = read_file_bytes(path);
        PlanScoreImport(cls, bytes, {}, &plan);
        rows = static_cast<int>(plan.writes.size());
    });
    std::printf("300 rows x 3 columns (%zu bytes), %d cells to write, %s\n", csv.size(), rows,
                ScoreImportCounts(plan).c_str());
    std::printf("read and planned: %.1f us median, fastest %.1f us\n", plan_time.median,
                plan_time.fastest);

    const Figure apply_time = Time([&] {
        ClassData fresh;
        MakeClass(fresh);
        const std::string bytes = read_file_bytes(path);
        ScoreImportPlan p;
        PlanScoreImport(fresh, bytes, {}, &p);
        ApplyScoreImport(fresh, p);
        ReleaseTable(fresh);
    });
    const Figure make_time = Time([&] {
        ClassData fresh;
        MakeClass(fresh);
        ReleaseTable(fresh);
    });
    std::printf("read, planned and written: %.1f us median, fastest %.1f us (the class made "
                "for each run, %.1f us, taken off)\n",
                apply_time.median - make_time.median, apply_time.fastest - make_time.fastest,
                make_time.median);

    const std::string script = dir.file("read_scores.py");
    write_file_bytes(script, kPython);
    const std::string command = "python3 '" + script + "' '" + path + "' " + std::to_string(kRuns);
    FILE* p = popen(command.c_str(), "r");
    double median = 0, fastest = 0;
    int students = 0;
    if (p && std::fscanf(p, "%lf %lf %d", &median, &fastest, &students) == 3) {
        std::printf("python3 csv reading the same: %.1f us median, fastest %.1f us (%d rows)\n",
                    median, fastest, students);
    } else {
        std::printf("python3 csv reading the same: not measured (python3 not found)\n");
    }
    if (p) pclose(p);
    ReleaseTable(cls);
    return 0;
}

// Timing of the grade sheet of a full class (300 students, all 24 columns
// filled) to a print file and to a printer command that reads everything
// ("|sh -c 'cat >/dev/null'"). Prints the median and fastest of the runs.
#include "core/class_record.h"
#include "core/class_data.h"
#include "core/student_table.h"
#include "core/gradebook_file.h"
#include "print/inspection.h"
#include "print/print_job.h"
#include "print/reports.h"
#include "support/fixture_files.h"
#include "support/recorded_messages.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Fills the table with kMaxStudents rows whose values are computed from the row and column alone,
// so each run of the benchmark prints the same sheet.
void FullClass(ClassData& cls) {
    AllocateTable(cls, nullptr);
    ResetClassRecord(cls);
    for (int i = 0; i < kMaxStudents; ++i) {
        StudentRecord r{};
        // Averages go from 50.00 to 99.00 and start again every 50 rows.
        std::snprintf(r.average, sizeof r.average, "%6.2f", 50.0 + i % 50);
        std::snprintf(r.grade, sizeof r.grade, "B+");
        std::snprintf(r.name, sizeof r.name, "Student Number %03d", i + 1);
        std::snprintf(r.id, sizeof r.id, "100-%03d", i);
        std::snprintf(r.section, sizeof r.section, "%02d", i % 4 + 1);
        // The scores lie between 0.5 and 99.5 and differ along a row as well as down a column: row
        // 1, column 2 gives (7 + 26) % 100 + 0.5, "  33.5".
        for (int c = 0; c < kScoreColumns; ++c)
            std::snprintf(r.scores[c], sizeof r.scores[c], "%6.1f", (i * 7 + c * 13) % 100 + 0.5);
        if (i == 0)
            PutRecord(cls, 0, r);
        else
            AppendRecord(cls, r, nullptr);
    }
}

// Takes the times by value, so sorting leaves the caller's vector as it was. There must be at
// least one time. The byte count is only printed, not measured here.
void ReportTimes(const char* what, std::vector<double> ms, long bytes) {
    std::sort(ms.begin(), ms.end());
    std::printf("%-40s median %8.2f ms  fastest %8.2f ms  (%ld bytes)\n", what, ms[ms.size() / 2],
                ms.front(), bytes);
}

} // namespace

int main() {
    Session session;
    // Emptied before the class is built, so that the check at the end of main sees only what this
    // program's own work recorded.
    recorded_messages().clear();
    FullClass(session.cls);
    std::snprintf(session.gradebook.gradebook_name, kGradebookNameSize, "class.tly");
    TempDir dir;
    const std::string file = dir.file("sheet.txt");
    PrintSettings settings;
    const int runs = 21;
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        // The clock covers opening the job as well as composing and writing the sheet.
        auto t0 = Clock::now();
        OpenPrintJob(&session.print_job, JOB_FILE, file.c_str(), 0);
        PrintClassSheet(session, settings);
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    ReportTimes("grade sheet, 300 x 24, to a file", times,
           static_cast<long>(read_file_bytes(file).size()));
    // Set before the first printer job is opened; the final 1 replaces a value already in the
    // environment.
    setenv("TALLYSLATE_LPT1", "|sh -c 'cat >/dev/null'", 1);
    // Without this the second median would mix the printer runs with the file runs.
    times.clear();
    for (int i = 0; i < runs; ++i) {
        auto t0 = Clock::now();
        OpenPrintJob(&session.print_job, JOB_PRINTER, nullptr, 0);
        PrintClassSheet(session, settings);
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    // The output goes to the command and leaves no file to measure, so the size is given as 0.
    ReportTimes("grade sheet, 300 x 24, to |cat >/dev/null", times, 0);
    // The class's own status-line flags aside, the runs must have told nothing.
    for (const std::string& m : recorded_messages().log)
        if (m.rfind("flag", 0) != 0) {
            // The first message that does not begin with "flag" makes the program fail, though the
            // times have been printed by then.
            std::printf("message: %s\n", m.c_str());
            return 1;
        }
    ReleaseTable(session.cls);
    return 0;
}

// CSV export and roster import of a full class: 300 students with all 24
// score columns filled. Times the core's own work (the median and fastest of
// many runs, in microseconds) and the whole batch commands as a teacher runs
// them (`--export-csv CLASS OUT`, `--import-roster ROSTER NEW`: a process from
// exec to exit, its output written durably), in milliseconds of wall time and
// of processor time.
#include "core/class_record.h"
#include "core/csv_export.h"
#include "core/roster_import.h"
#include "core/student_table.h"
#include "e2e/harness/gradebook_text.h"
#include "support/recorded_messages.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Cuts to width first and then fills with spaces, so the result is exactly width bytes whatever
// the length of s. The fixed offsets of class_lines rest on this: one field a byte too long would
// shift every field after it.
std::string pad(const std::string& s, std::size_t width) {
    std::string t = s.substr(0, width);
    t.resize(width, ' ');
    return t;
}

// The class: names with a comma (quoted in the CSV), IDs, sections, an
// average and 24 scores of whole and decimal numbers, a few marks.
std::vector<std::string> class_lines() {
    std::vector<std::string> lines;
    for (int i = 0; i < kMaxStudents; ++i) {
        char name[32], id[16], avg[16];
        std::snprintf(name, sizeof name, "Student%03d, Name", i);
        // i * 37 reaches at most 299 * 37 = 11063, so the modulo never wraps for 300 students and
        // no two IDs are alike.
        std::snprintf(id, sizeof id, "ID-%05d", i * 37 % 100000);
        // The average runs from 40.00 to 99.99 and so fits the six characters of the format;
        // student 1 gets 40 + 53 / 100 = 40.53.
        std::snprintf(avg, sizeof avg, "%6.2f", 40.0 + (i * 53 % 6000) / 100.0);
        char section[4];
        std::snprintf(section, sizeof section, "%02d", i % 6);
        // The widths add up to 7 + 3 + 26 + 26 + 3 + 5 = 70, the offset at which the scores begin.
        // main reads the scores back from that offset, so a changed width here must be changed
        // there too.
        std::string line =
            pad(avg, 7) + pad("", 3) + pad(name, 26) + pad(id, 26) + pad(section, 3) + pad("0", 5);
        for (int k = 0; k < kScoreColumns; ++k) {
            char cell[16];
            // v lies between 0 and 100, and each format below gives six characters, which pad
            // brings to seven. Student 1, column 3: (31 + 51) % 101 = 82, and since 3 % 4 is 3 the
            // cell reads 82.5. In the marks, v % 100 keeps the number to two digits.
            const int v = (i * 31 + k * 17) % 101;
            if ((i + k) % 41 == 0)
                std::snprintf(cell, sizeof cell, "  L=%2d", v % 100);
            else if (k % 4 == 3)
                std::snprintf(cell, sizeof cell, "%6.1f", v + 0.5);
            else
                std::snprintf(cell, sizeof cell, "%6d", v);
            line += pad(cell, 7);
        }
        lines.push_back(line);
    }
    return lines;
}

// The first name holds a comma inside quotes, so the reader has to handle quoted fields in every
// row and not just split at commas.
std::string roster_text() {
    std::string out = "Last name,First name,Student ID,Section\n";
    for (int i = 0; i < kMaxStudents; ++i) {
        char row[96];
        std::snprintf(row, sizeof row, "Last%03d,\"First, %d\",X%05d,%02d\n", i, i, i, i % 6);
        out += row;
    }
    return out;
}

struct Figures {
    double median = 0, fastest = 0;
};

// runs must be at least 1, since the median and the fastest are read from the sorted times
// unchecked. With an even count the upper of the two middle times is taken: 500 runs give t[250].
template <typename Work> Figures time_runs(int runs, Work work) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        auto start = Clock::now();
        work();
        t.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(t.begin(), t.end());
    return {t[t.size() / 2], t.front()};
}

// One run of the program: wall and processor milliseconds, or -1 when it
// failed.
bool run_program(const std::vector<std::string>& args, const std::string& dir, double* wall_ms,
                 double* cpu_ms) {
    // The clock starts before the fork, so the wall time includes making the process and loading
    // the program.
    auto start = Clock::now();
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // Only the child changes directory, so the file names in args count from dir while the
        // parent stays where it was. _exit leaves without flushing the output buffers copied from
        // the parent, whose text would otherwise appear twice.
        if (chdir(dir.c_str()) != 0) _exit(127);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        // execv needs the null pointer as the end of the list. It does not search PATH, and a
        // relative program path counts from dir, because the directory has changed by now.
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    // wait4 reports the usage of this one child, where a total over all children would grow from
    // run to run.
    struct rusage usage = {};
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    *wall_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    *cpu_ms = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
              (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    // The times are filled in even when the program ended badly, so the caller must go by the
    // result and not by the figures. Death by a signal counts as failure, as does any exit code
    // but 0.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void time_program(const char* what, int runs, const std::string& dir,
                  const std::vector<std::string>& args, void (*before)(const std::string&)) {
    std::vector<double> wall, cpu;
    for (int i = 0; i < runs; ++i) {
        // The preparation is outside the timing, as run_program starts its own clock.
        if (before) before(dir);
        double w = 0, c = 0;
        // One failed run ends the series without figures, so a median is never taken over fewer
        // runs than asked for.
        if (!run_program(args, dir, &w, &c)) {
            std::printf("  %-40s (the program failed)\n", what);
            return;
        }
        wall.push_back(w);
        cpu.push_back(c);
    }
    // Wall and processor times are sorted separately, so the two medians may come from different
    // runs.
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("  %-40s %7.2f ms wall (fastest %.2f), %5.2f ms processor\n", what,
                wall[wall.size() / 2], wall.front(), cpu[cpu.size() / 2]);
}

void remove_new_class(const std::string& dir) {
    // A name that is not there is no error for remove, so the first run needs no special case.
    for (const char* name : {"new.tly", "new.bkh", "new.TLN", "new.TLJ"})
        std::filesystem::remove(dir + "/" + name);
}

} // namespace

// Usage: csv_bench [program] (default: the program built with it; another
// build's, to time two builds with the same runs on the same machine).
int main(int argc, char** argv) {
    const std::string program = argc > 1 ? argv[1] : TALLY_BINARY;
    recorded_messages().clear();
    const std::string gradebook = gradebook_text(class_lines());
    const std::string roster = roster_text();

    char tmpl[] = "/tmp/csv_bench_XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const std::string dir = tmpl;
    // The unnamed stream is closed at the end of its statement, so the file is written out before
    // any program run reads it.
    std::ofstream(dir + "/class.tly", std::ios::binary) << gradebook;
    std::ofstream(dir + "/roster.csv", std::ios::binary) << roster;

    // The core alone: the class built in memory from the same records.
    ClassData cls;
    if (AllocateTable(cls, nullptr) != 1) return 1;
    {
        ResetClassRecord(cls);
        const std::vector<std::string> lines = class_lines();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            StudentRecord r;
            ClearRecord(&r);
            std::snprintf(r.name, sizeof r.name, "Student%03d, Name", static_cast<int>(i));
            std::snprintf(r.id, sizeof r.id, "ID-%05d", static_cast<int>(i * 37 % 100000));
            std::snprintf(r.average, sizeof r.average, "%.6s", lines[i].c_str());
            // Takes the six characters of score k without the space pad added: k = 2 starts at 70
            // + 14 = 84.
            for (int k = 0; k < kScoreColumns; ++k)
                std::snprintf(r.scores[k], sizeof r.scores[k], "%.6s",
                              lines[i].c_str() + 70 + 7 * k);
            if (i == 0)
                PutRecord(cls, 0, r);
            else
                AppendRecord(cls, r, nullptr);
        }
    }
    CsvExportOptions options;
    for (short& c : options.columns)
        c = 1;
    std::string csv;
    const Figures exported = time_runs(500, [&] { ExportCsv(cls, options, &csv); });
    options.with_points = true;
    const Figures with_points = time_runs(500, [&] { ExportCsv(cls, options, &csv); });

    ClassData fresh;
    if (AllocateTable(fresh, nullptr) != 1) return 1;
    const Figures read = time_runs(500, [&] {
        RosterRead result;
        ReadRoster(roster, nullptr, &result);
    });
    const Figures added = time_runs(200, [&] {
        // Emptying the table is part of the timed work, so that each run adds the roster to an
        // empty class. The figure also includes reading the roster; compare it with the one before
        // to judge the adding alone.
        ClearTable(fresh);
        RosterRead result;
        ReadRoster(roster, nullptr, &result);
        RosterCounts counts;
        std::vector<std::string> refusals;
        AddRosterStudents(fresh, result.students, &counts, &refusals, nullptr);
    });

    // csv was last passed to the export with points, so the size printed is taken after those
    // runs, not after the plain export.
    std::printf("CSV, %d students x %d score columns (%zu bytes of CSV)\n", kMaxStudents,
                kScoreColumns, csv.size());
    std::printf("  %-40s %7.1f us median (fastest %.1f)\n", "export, the core", exported.median,
                exported.fastest);
    std::printf("  %-40s %7.1f us median (fastest %.1f)\n", "export with points, the core",
                with_points.median, with_points.fastest);
    std::printf("  %-40s %7.1f us median (fastest %.1f)\n", "roster read, the core", read.median,
                read.fastest);
    std::printf("  %-40s %7.1f us median (fastest %.1f)\n", "roster read and added, the core",
                added.median, added.fastest);
    std::printf("The batch commands, whole runs (median of 41)\n");
    time_program("--export-csv class.tly out.csv", 41, dir,
                 {program, "--export-csv", "class.tly", "out.csv"}, nullptr);
    // The new class is removed before each run, so every import starts without the files of the
    // last one.
    time_program("--import-roster roster.csv new.tly", 41, dir,
                 {program, "--import-roster", "roster.csv", "new.tly"}, remove_new_class);
    // A baseline for the two commands above: what they take beyond it is roughly their own work.
    time_program("--help (the start alone)", 41, dir, {program, "--help"}, nullptr);
    ReleaseTable(cls);
    ReleaseTable(fresh);
    std::error_code ec;
    // With the error code given, a directory that cannot be removed does not throw after the
    // figures are printed.
    std::filesystem::remove_all(dir, ec);
    return 0;
}

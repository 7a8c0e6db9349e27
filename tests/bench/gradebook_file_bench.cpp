// Times loading and saving a full class of 300 students (about 75 KB): the
// median of many runs, in microseconds. A load includes its backup copy
// (written without a sync); a save includes flushing the new file to the disk
// and renaming it over the old (the first save after a load also synchronises
// the backup: the figure is the median, a later save's).
// Runs once in a temporary directory on the disk and once in memory
// (/dev/shm) where there is one, to show what the disk's sync costs.
#include "core/class_record.h"
#include "core/class_data.h"
#include "core/student_table.h"
#include "core/gradebook_file.h"
#include "core/class_change.h"
#include "support/fixture_files.h"
#include "support/recorded_messages.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kRuns = 201;
constexpr int kFreshRuns = 41;

void Fill(char* field, std::size_t size, const char* format, int value) {
    std::snprintf(field, size, format, value);
}

void MakeClass(ClassData& cls) {
    ClearTable(cls);
    ResetClassRecord(cls);
    for (int i = 0; i < kMaxStudents; ++i) {
        StudentRecord r{};
        Fill(r.average, sizeof r.average, "%6d", 50 + i % 50);
        Fill(r.grade, sizeof r.grade, "B%d", i % 10);
        Fill(r.name, sizeof r.name, "Student number %010d", i);
        Fill(r.id, sizeof r.id, "ID %021d", i * 7919);
        Fill(r.section, sizeof r.section, "%02d", i % 100);
        r.note_slot = static_cast<unsigned char>(i % 256);
        for (int k = 0; k < kScoreColumns; ++k)
            Fill(r.scores[k], sizeof r.scores[k], "%6d", i + k);
        if (i == 0)
            PutRecord(cls, 0, r);
        else
            AppendRecord(cls, r, nullptr);
    }
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <typename F> double MedianMicroseconds(F step) {
    return MedianMicroseconds([] {}, step);
}

// The same, with before (not timed) run before each step.
template <typename B, typename F> double MedianMicroseconds(B before, F step, int runs = kRuns) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        before();
        const auto start = std::chrono::steady_clock::now();
        const int result = step();
        const auto end = std::chrono::steady_clock::now();
        if (result != 1) {
            std::fprintf(stderr, "run %d failed\n", i);
            std::exit(1);
        }
        times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        recorded_messages().clear();
    }
    return Median(times);
}

void Measure(ClassData& cls, const std::string& where, const std::string& directory) {
    GradebookFile file{};
    // As the program's Session holds the class: the old backup a load
    // replaces is held until the first save, which lets it go.
    SysHeldFile replaced_backup;
    file.replaced_backup = &replaced_backup;
    std::snprintf(file.gradebook_name, sizeof file.gradebook_name, "%s/bench.tly",
                  directory.c_str());
    MakeClass(cls);
    if (SaveGradebook(cls, &file, nullptr) != 1) {
        std::fprintf(stderr, "cannot save in %s\n", directory.c_str());
        std::exit(1);
    }
    const auto bytes = std::filesystem::file_size(file.gradebook_name);
    const double save = MedianMicroseconds([&] { return SaveGradebook(cls, &file, nullptr); });
    const double load = MedianMicroseconds([&] { return LoadGradebook(cls, &file, nullptr); });
    const double backup = MedianMicroseconds([&] { return MakeBackup(&file, nullptr); });
    // The load of a class saved since its backup was made, as a class is
    // loaded at the start of a day: its backup is made anew.
    // A pause after the save lets the disk finish the save's own work (its
    // journal), as the hours between a save and the next load do.
    const auto resave = [&] {
        if (SaveGradebook(cls, &file, nullptr) != 1) std::exit(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    const double fresh_load = MedianMicroseconds(resave, [&] {
        return LoadGradebook(cls, &file, nullptr);
    }, kFreshRuns);
    const double fresh_backup = MedianMicroseconds(resave, [&] {
        return MakeBackup(&file, nullptr);
    }, kFreshRuns);
    // The first save after such a load: it syncs the new backup and lets go
    // of the old one (the file system frees it then).
    const double first_save = MedianMicroseconds([&] {
        resave();
        if (LoadGradebook(cls, &file, nullptr) != 1) std::exit(1);
    }, [&] { return SaveGradebook(cls, &file, nullptr); }, kFreshRuns);
    // As the program loads: the change caught for the undo history (the
    // class before and after, as snapshots).
    Change caught;
    RecordChanges(cls, &caught);
    const double recorded_load = MedianMicroseconds([&] {
        caught = Change{};
        return LoadGradebook(cls, &file, nullptr);
    });
    RecordChanges(cls, nullptr);
    if (StudentCount(cls) != kMaxStudents) std::exit(1);
    std::printf("%-8s %d students, %ju bytes: load %.0f us (backup alone %.0f us), save %.0f us "
                "(median of %d)\n",
                where.c_str(), StudentCount(cls), static_cast<std::uintmax_t>(bytes), load, backup,
                save, kRuns);
    std::printf("%-8s load of a class saved since its last backup %.0f us (backup alone %.0f us) "
                "(median of %d)\n",
                where.c_str(), fresh_load, fresh_backup, kFreshRuns);
    std::printf("%-8s first save after such a load (the old backup let go): %.0f us (median of %d)\n", where.c_str(),
                first_save, kFreshRuns);
    std::printf("%-8s load with the change recorded for undo %.0f us\n", where.c_str(),
                recorded_load);
}

} // namespace

// Usage: gradebook_file_bench [directory on the disk to measure]
// (default: a temporary directory under /tmp).
int main(int argc, char** argv) {
    ClassData cls;
    if (AllocateTable(cls, nullptr) != 1) return 1;
    if (argc > 1) {
        Measure(cls, "disk", argv[1]);
    } else {
        TempDir disk;
        Measure(cls, "disk", disk.path);
    }
    char in_memory[] = "/dev/shm/tallyslate-bench-XXXXXX";
    if (const char* p = mkdtemp(in_memory)) {
        Measure(cls, "memory", p);
        std::error_code ec;
        std::filesystem::remove_all(p, ec);
    }
    ReleaseTable(cls);
    return 0;
}

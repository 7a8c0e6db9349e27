#include "shell/batch_commands.h"

#include "core/averaging.h"
#include "core/change_journal.h"
#include "core/class_data.h"
#include "core/class_files.h"
#include "core/class_lock.h"
#include "core/dropping.h"
#include "core/score_cell.h"
#include "core/class_record.h"
#include "core/student_table.h"
#include "core/csv_export.h"
#include "core/file_names.h"
#include "core/gradebook_file.h"
#include "core/gradebook_name.h"
#include "core/line_file.h"
#include "core/report.h"
#include "core/roster_import.h"
#include "core/score_import.h"
#include "core/shown_text.h"
#include "core/cp437.h"
#include "system/file_system.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One batch command's run: the class it works on, its gradebook, and the
// file its messages are about (empty: a message of the program's own).
struct BatchRun {
    ClassData& cls;
    GradebookFile& current;
    std::string subject;
};

// Every line names files as they are given, with their control characters
// escaped: a name holding a terminal's escape sequence is shown, never run.
void Say(const BatchRun& run, const std::string& line) {
    if (run.subject.empty())
        std::fprintf(stderr, "tallyslate: %s\n", ShownText(line).c_str());
    else
        std::fprintf(stderr, "tallyslate: %s: %s\n", ShownText(run.subject).c_str(),
                     ShownText(line).c_str());
}

std::string Shown(const char* name) {
    return ShownText(name ? name : "");
}

// A program message (PC character set) as one line.
void SayMessage(const BatchRun& run, const char* text) {
    std::string s = text ? text : "";
    const std::size_t first = s.find_first_not_of(' ');
    s = first == std::string::npos ? "" : s.substr(first, s.find_last_not_of(' ') - first + 1);
    Say(run, cp437_to_utf8(s));
}

struct ConsoleReport;
void SayReport(Report* report);

// A report said on standard error, about the run's subject: what it holds
// before a disk error question comes first.
struct ConsoleReport : Report {
    explicit ConsoleReport(const BatchRun& of) : run(of) { before_disk_question = SayReport; }
    ~ConsoleReport() { SayReport(this); }
    const BatchRun& run;
};

// What an operation reported, one line each (a beep says nothing); the
// question it stopped at is said and taken as no. Only a ConsoleReport
// says it (it is the only report that names this function).
void SayReport(Report* said) {
    ConsoleReport* report = static_cast<ConsoleReport*>(said);
    const BatchRun& run = report->run;
    for (const Notice& n : report->notices) {
        switch (n.kind) {
        case NoticeKind::message:
        case NoticeKind::status_alert:
            SayMessage(run, n.text.c_str());
            break;
        case NoticeKind::memory_warning:
            Say(run, "out of memory (see TALLYSLATE_MEMORY_KB)");
            break;
        case NoticeKind::beep:
            break;
        }
    }
    report->notices.clear();
    if (report->question != Question::none) SayMessage(run, report->question_text.c_str());
    report->question = Question::none;
    report->question_text.clear();
}


bool HasExtension(const std::string& path, const char* ext) {
    const std::size_t at = static_cast<std::size_t>(FileExtensionStart(path.c_str()));
    if (at == path.size()) return false;
    const std::string e = path.substr(at);
    if (e.size() != std::strlen(ext)) return false;
    for (std::size_t i = 0; i < e.size(); ++i) {
        char c = e[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != ext[i]) return false;
    }
    return true;
}

// The gradebook name with ".tly" added when it has no extension.
std::string Completed(const char* path) {
    std::string p = path;
    if (static_cast<std::size_t>(FileExtensionStart(p.c_str())) == p.size()) p += ".tly";
    return p;
}

bool GradebookExists(const char* path) {
    const std::string p = Completed(path);
    std::vector<char> found(p.size() + 300);
    return sys_find_case_insensitive(p.c_str(), found.data(), static_cast<int>(found.size())) ==
               1 &&
           !sys_is_directory(found.data());
}

bool TableAllocated(const BatchRun& run) {
    ConsoleReport report(run);
    return AllocateTable(run.cls, &report) == 1;
}

int BadLine(BatchRun& run, const std::string& line) {
    run.subject.clear();
    Say(run, line);
    return BATCH_BAD_LINE;
}

// A gradebook argument: its extension and (when it must exist) the file.
int CheckGradebookArgument(BatchRun& run, const char* path, bool must_exist) {
    const std::string p = Completed(path);
    if (!HasExtension(p, ".tly")) return BadLine(run, std::string(path) + ": not a gradebook (.tly)");
    if (must_exist && !GradebookExists(path))
        return BadLine(run, std::string(path) + ": no such gradebook");
    return BATCH_OK;
}

// Loads the class of path. write: the way the full-screen program loads it
// (write access, backup made) and makes it current for the save; else only
// read. 1 loaded.
int Load(const BatchRun& run, const char* path, bool write) {
    ClassData& cls = run.cls;
    GradebookFile& current = run.current;
    char name[kGradebookNameSize];
    if (std::snprintf(name, sizeof name, "%s", path) >= static_cast<int>(sizeof name)) {
        Say(run, "the path is too long for a gradebook name");
        return 0;
    }
    ConsoleReport report(run);
    if (write) return OpenNamedGradebook(cls, &current, name, sizeof name, &report) == 1;
    GradebookFile file = current;
    if (CheckGradebookName(&file, NAME_READ, name, sizeof name, &report) != 1) return 0;
    if (ReadGradebookOnly(cls, &file, &report) != 1) return 0;
    DropBlankRecords(cls);
    return 1;
}

// The current gradebook saved; its messages said.
bool Saved(const BatchRun& run) {
    ConsoleReport report(run);
    return SaveGradebook(run.cls, &run.current, &report) == 1;
}

// The empty note file made for a new class whose gradebook was never
// written is removed; a note file with anything in it is kept.
void RemoveEmptyNoteOfMissingClass(const GradebookFile& current) {
    if (!current.note_name[0] || sys_exists(current.gradebook_name)) return;
    SysFileIdentity note;
    if (sys_file_identity(current.note_name, &note) == 1 && note.size == 0)
        sys_remove(current.note_name);
}

// A new gradebook's name checked into the current one; its messages said.
bool NameChecked(const BatchRun& run, char* name, int size) {
    ConsoleReport report(run);
    return CheckGradebookName(&run.current, NAME_NEW, name, size, &report) == 1;
}

bool AveragesComputed(const BatchRun& run) {
    ConsoleReport report(run);
    return ComputeAverages(run.cls, &report) == 1;
}

int StudentsInUse(const ClassData& cls) {
    int n = 0;
    for (int row = 0; row < StudentCount(cls); ++row) {
        StudentRecord r;
        if (GetRecord(cls, row, &r) == 1 && RecordInUse(r)) ++n;
    }
    return n;
}

// The largest roster read: a school's whole list of students fits many
// times over; a larger file is refused unread rather than held in memory.
constexpr std::size_t kMaxRosterBytes = 64u << 20;

// The whole file: 1, -1 when it cannot be read, 0 when it is larger than max.
int ReadWholeFile(const char* path, std::string* out, std::size_t max) {
    SysFile* f = sys_open_read(path);
    if (!f) return -1;
    const long size = sys_file_size(path);
    if (size > 0 && static_cast<unsigned long>(size) > max) {
        sys_close(f);
        return 0;
    }
    char buffer[65536];
    int n;
    while ((n = sys_read_chunk(f, buffer, sizeof buffer)) > 0) {
        if (out->size() + static_cast<std::size_t>(n) > max) {
            sys_close(f);
            out->clear();
            return 0;
        }
        out->append(buffer, static_cast<std::size_t>(n));
    }
    sys_close(f);
    return n < 0 ? -1 : 1;
}

// Writes text to path through a file written beside it and renamed over
// it: what stands at path (a symbolic link too) is replaced, never written
// through. The file has at most the permissions of the gradebook it is made
// from.
int WriteReplacing(const BatchRun& run, const char* path, const std::string& text,
                   const char* gradebook) {
    ConsoleReport report(run);
    LineFile out;
    out.report = &report;
    out.ceiling = gradebook;
    if (LineFileOpenReplacing(&out, path, nullptr, LINE_REPLACE_ENTRY) != 1) {
        if (report.notices.empty()) Say(run, "Can't open file");
        return -1;
    }
    const std::size_t piece = 1 << 20;
    for (std::size_t at = 0; at < text.size(); at += piece) {
        const std::size_t n = std::min(piece, text.size() - at);
        if (LineFileWriteChunk(&out, text.data() + at, static_cast<int>(n)) != 1) {
            LineFileDiscard(&out);
            return -1;
        }
    }
    return LineFileClose(&out);
}

int ExportCommand(BatchRun& run, const BatchRequest& r) {
    ClassData& cls = run.cls;
    if (r.files.empty() || r.files.size() > 2)
        return BadLine(run, "--export-csv takes one gradebook and an optional CSV file");
    if (int bad = CheckGradebookArgument(run, r.files[0], true)) return bad;
    const char* out_path = r.files.size() == 2 ? r.files[1] : nullptr;
    if (out_path && HasExtension(out_path, ".tly"))
        return BadLine(run, std::string(out_path) + ": the CSV file may not be a gradebook (.tly)");
    if (out_path && sys_is_directory(out_path))
        return BadLine(run, std::string(out_path) + ": a directory");
    run.subject = r.files[0];
    const std::string book = Completed(r.files[0]);
    std::vector<char> found(book.size() + 300);
    if (sys_find_case_insensitive(book.c_str(), found.data(), static_cast<int>(found.size())) < 0)
        found.assign(book.c_str(), book.c_str() + book.size() + 1);
    if (out_path && IsClassOwnFile(found.data(), out_path))
        return BadLine(run, std::string(out_path) + ": one of the class's own files");
    if (!Load(run, r.files[0], false)) return BATCH_REFUSED;
    CsvExportOptions options;
    SelectColumnsWithScores(cls, options.columns);
    options.with_points = r.with_points;
    if (r.strip_marks) options.cell_filter = RemoveDropMark;
    options.raw = r.raw;
    std::string csv;
    const int students = ExportCsv(cls, options, &csv);
    if (students < 0) return BATCH_REFUSED;
    if (!out_path) {
        if (std::fwrite(csv.data(), 1, csv.size(), stdout) != csv.size() ||
            std::fflush(stdout) != 0) {
            Say(run, "cannot write the CSV to standard output");
            return BATCH_REFUSED;
        }
        return BATCH_OK;
    }
    run.subject = out_path;
    if (WriteReplacing(run, out_path, csv, found.data()) != 1) return BATCH_REFUSED;
    std::printf("%s: %d students written to %s\n", Shown(r.files[0]).c_str(), students,
                Shown(out_path).c_str());
    return BATCH_OK;
}

int ImportCommand(BatchRun& run, const BatchRequest& r) {
    ClassData& cls = run.cls;
    if (r.files.size() != 2)
        return BadLine(run, "--import-roster takes one CSV roster and one gradebook");
    const char* roster = r.files[0];
    const char* gradebook = r.files[1];
    if (HasExtension(roster, ".tly"))
        return BadLine(run, std::string(roster) + ": a gradebook, not a CSV roster");
    if (!sys_exists(roster) || sys_is_directory(roster))
        return BadLine(run, std::string(roster) + ": no such roster file");
    if (int bad = CheckGradebookArgument(run, gradebook, false)) return bad;
    RosterColumns columns;
    if (r.columns) {
        std::string why;
        if (!ParseRosterColumns(r.columns, &columns, &why)) return BadLine(run, "--columns: " + why);
    }
    run.subject = roster;
    std::string bytes;
    const int read_roster = ReadWholeFile(roster, &bytes, kMaxRosterBytes);
    if (read_roster == 0) {
        Say(run, "larger than 64 MB: not a roster; nothing added");
        return BATCH_REFUSED;
    }
    if (read_roster != 1) {
        Say(run, std::string("cannot be read: ") + std::strerror(sys_last_error()));
        return BATCH_REFUSED;
    }
    RosterRead read;
    if (ReadRoster(bytes, r.columns ? &columns : nullptr, &read) != 1) {
        Say(run, read.error + "; nothing added");
        return BATCH_REFUSED;
    }
    run.subject = gradebook;
    const bool existing = GradebookExists(gradebook);
    if (existing) {
        if (!Load(run, gradebook, true)) return BATCH_REFUSED;
    } else {
        ClearTable(cls);
        ResetClassRecord(cls);
    }
    RosterCounts counts;
    counts.refused = static_cast<int>(read.refusals.size());
    std::vector<std::string> refusals = read.refusals;
    {
        ConsoleReport report(run);
        AddRosterStudents(cls, read.students, &counts, &refusals, &report);
    }
    // In file order: every refusal line starts "row N: ".
    std::stable_sort(refusals.begin(), refusals.end(),
                     [](const std::string& a, const std::string& b) {
                         return std::atoi(a.c_str() + 4) < std::atoi(b.c_str() + 4);
                     });
    run.subject = roster;
    for (const std::string& line : refusals)
        Say(run, line);
    run.subject = gradebook;
    int status = counts.refused ? BATCH_REFUSED : BATCH_OK;
    const char* written = "";
    if (counts.added == 0) {
        written = " (nothing written)";
    } else {
        char name[kGradebookNameSize];
        std::snprintf(name, sizeof name, "%s", gradebook);
        if (!existing && !NameChecked(run, name, sizeof name)) {
            status = BATCH_REFUSED;
            written = " (not saved)";
        } else if (!Saved(run)) {
            status = BATCH_REFUSED;
            written = " (not saved)";
            // A new class that could not be saved leaves nothing behind:
            // the empty note file made with its name goes again.
            if (!existing) RemoveEmptyNoteOfMissingClass(run.current);
        }
    }
    std::printf("%s: %d added, %d skipped, %d refused%s\n", Shown(gradebook).c_str(), counts.added,
                counts.skipped, counts.refused, written);
    return status;
}

// The mean of the averages that read as finite numbers, into text ("-" for
// none).
void ClassAverageText(const ClassData& cls, char* out, int size) {
    double sum = 0;
    int n = 0;
    for (int row = 0; row < StudentCount(cls); ++row) {
        char text[8];
        double value;
        if (GetAverageText(cls, row, text, sizeof text) == 1 &&
            std::sscanf(text, "%lf", &value) == 1 && std::isfinite(value)) {
            sum += value;
            ++n;
        }
    }
    if (n == 0)
        std::snprintf(out, static_cast<std::size_t>(size), "-");
    else
        std::snprintf(out, static_cast<std::size_t>(size), "%.2f", sum / n);
}

// 1 when the gradebook path names has a change journal of unsaved changes
// made to exactly this file (the full-screen program offers to recover
// them); the journal is only read.
bool JournalPending(const char* path) {
    const std::string p = Completed(path);
    std::vector<char> found(p.size() + 300);
    if (sys_find_case_insensitive(p.c_str(), found.data(), static_cast<int>(found.size())) < 0)
        return false;
    return FindJournal(found.data(), nullptr, nullptr) == JournalFound::changes;
}

// 1 (after saying so) when the gradebook at path holds more students than
// a class can: averaging it would save the class without the rest.
bool CutAtLoad(const BatchRun& run, const char* path) {
    const std::string p = Completed(path);
    std::vector<char> found(p.size() + 300);
    if (sys_find_case_insensitive(p.c_str(), found.data(), static_cast<int>(found.size())) < 0)
        return false;
    const int announced = AnnouncedStudentCount(found.data());
    if (announced <= kMaxStudents) return false;
    Say(run, "holds " + std::to_string(announced) + " students, more than the " +
        std::to_string(kMaxStudents) + " a class can keep; not averaged, nothing written");
    return true;
}

int AverageCommand(BatchRun& run, const BatchRequest& r) {
    ClassData& cls = run.cls;
    if (r.files.empty()) return BadLine(run, "--average takes one or more gradebooks");
    for (const char* path : r.files)
        if (int bad = CheckGradebookArgument(run, path, true)) return bad;
    int status = BATCH_OK;
    for (const char* path : r.files) {
        run.subject = path;
        if (JournalPending(path)) {
            Say(run, "unsaved changes are waiting in its change journal; open it to recover them "
                "first; not averaged");
            status = BATCH_REFUSED;
            continue;
        }
        if (!r.dry_run && CutAtLoad(run, path)) {
            status = BATCH_REFUSED;
            continue;
        }
        if (!Load(run, path, !r.dry_run)) {
            status = BATCH_REFUSED;
            continue;
        }
        if (!AveragesComputed(run)) {
            Say(run, "averages not computed; not saved");
            status = BATCH_REFUSED;
            continue;
        }
        if (!r.dry_run && !Saved(run)) {
            status = BATCH_REFUSED;
            continue;
        }
        short columns[kColumnCount];
        int used = 0;
        SelectColumnsWithScores(cls, columns);
        for (short c : columns)
            used += c;
        char mean[32];
        ClassAverageText(cls, mean, sizeof mean);
        const int students = StudentsInUse(cls);
        std::printf("%s: %d student%s, %d column%s, class average %s%s\n", Shown(path).c_str(),
                    students, students == 1 ? "" : "s", used, used == 1 ? "" : "s", mean,
                    r.dry_run ? " (dry run, not saved)" : "");
    }
    return status;
}


// The options of --import-scores; 0 with the line to say when one is bad.
bool ScoreOptions(const BatchRequest& r, ScoreImportOptions* options, std::string* bad) {
    if (r.match) {
        if (std::strcmp(r.match, "id") == 0)
            options->match = ScoreMatch::id;
        else if (std::strcmp(r.match, "name") == 0)
            options->match = ScoreMatch::name;
        else {
            *bad = std::string("--match takes id or name, not ") + r.match;
            return false;
        }
    }
    if (r.column) {
        char* end = nullptr;
        const long n = std::strtol(r.column, &end, 10);
        if (end == r.column || *end != '\0' || n < 1 || n > kColumnCount) {
            *bad = std::string("--column takes a column number from 1 to ") +
                   std::to_string(kColumnCount) + ", not " + r.column;
            return false;
        }
        options->column = static_cast<int>(n) - 1;
    }
    options->overwrite = r.overwrite;
    return true;
}

int ImportScoresCommand(BatchRun& run, const BatchRequest& r) {
    ClassData& cls = run.cls;
    if (r.files.size() != 2)
        return BadLine(run, "--import-scores takes one CSV file of scores and one gradebook");
    const char* scores = r.files[0];
    const char* gradebook = r.files[1];
    if (HasExtension(scores, ".tly"))
        return BadLine(run, std::string(scores) + ": a gradebook, not a CSV file of scores");
    if (!sys_exists(scores) || sys_is_directory(scores))
        return BadLine(run, std::string(scores) + ": no such file of scores");
    if (int bad = CheckGradebookArgument(run, gradebook, true)) return bad;
    ScoreImportOptions options;
    std::string bad;
    if (!ScoreOptions(r, &options, &bad)) return BadLine(run, bad);
    run.subject = scores;
    std::string bytes;
    const int read_scores = ReadWholeFile(scores, &bytes, kMaxRosterBytes);
    if (read_scores == 0) {
        Say(run, "larger than 64 MB: not a file of scores; nothing written");
        return BATCH_REFUSED;
    }
    if (read_scores != 1) {
        Say(run, std::string("cannot be read: ") + std::strerror(sys_last_error()));
        return BATCH_REFUSED;
    }
    run.subject = gradebook;
    if (JournalPending(gradebook)) {
        Say(run, "unsaved changes are waiting in its change journal; open it to recover them first; "
            "nothing written");
        return BATCH_REFUSED;
    }
    // Read first without a backup or a lock: a run that writes no score
    // leaves every file as it was.
    if (!Load(run, gradebook, false)) return BATCH_REFUSED;
    ScoreImportPlan plan;
    if (PlanScoreImport(cls, bytes, options, &plan) != 1) {
        run.subject = scores;
        Say(run, cp437_to_utf8(plan.error) + "; nothing written");
        return BATCH_REFUSED;
    }
    const bool write = !plan.writes.empty() && !r.dry_run;
    if (write) {
        // Opened as the program opens it (the lock, the backup), and read
        // against what is there now.
        if (!Load(run, gradebook, true)) return BATCH_REFUSED;
        if (PlanScoreImport(cls, bytes, options, &plan) != 1) {
            run.subject = scores;
            Say(run, cp437_to_utf8(plan.error) + "; nothing written");
            return BATCH_REFUSED;
        }
    }
    for (const std::string& line : plan.notes)
        std::printf("%s: %s\n", Shown(scores).c_str(), cp437_to_utf8(line).c_str());
    if (r.dry_run)
        for (const ScoreWrite& w : plan.writes)
            std::printf("%s: %s\n", Shown(scores).c_str(),
                        cp437_to_utf8(ScoreWriteLine(cls, plan, w)).c_str());
    run.subject = scores;
    for (const std::string& line : plan.problems)
        Say(run, cp437_to_utf8(line));
    int status = plan.refused || plan.unmatched ? BATCH_REFUSED : BATCH_OK;
    const char* written = r.dry_run ? " (dry run, nothing written)" : "";
    if (!r.dry_run && plan.writes.empty()) written = " (nothing written)";
    if (write) {
        run.subject = gradebook;
        ApplyScoreImport(cls, plan);
        if (!Saved(run)) {
            status = BATCH_REFUSED;
            written = " (not saved)";
        }
    }
    std::printf("%s: %s%s\n", Shown(gradebook).c_str(), ScoreImportCounts(plan).c_str(), written);
    return status;
}

} // namespace

int RunBatchCommand(const BatchRequest& request) {
    // The run's own class and gradebook: the batch commands work on the
    // core alone.
    ClassData cls;
    GradebookFile current{};
    BatchRun run{cls, current, {}};
    if (request.error[0]) return BadLine(run, std::string(request.error) + " (see tallyslate --help)");
    if (!TableAllocated(run)) {
        Say(run, "out of memory");
        return BATCH_REFUSED;
    }
    int status = BATCH_BAD_LINE;
    switch (request.command) {
    case BATCH_EXPORT_CSV:
        status = ExportCommand(run, request);
        break;
    case BATCH_IMPORT_ROSTER:
        status = ImportCommand(run, request);
        break;
    case BATCH_AVERAGE:
        status = AverageCommand(run, request);
        break;
    case BATCH_IMPORT_SCORES:
        status = ImportScoresCommand(run, request);
        break;
    default:
        break;
    }
    std::fflush(stdout);
    ReleaseClassLock(&current);
    ReleaseTable(cls);
    return status;
}

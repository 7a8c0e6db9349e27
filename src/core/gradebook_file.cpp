#include "core/gradebook_file.h"

#include "core/class_record.h"
#include "core/student_table.h"
#include "core/change_journal.h"
#include "core/class_lock.h"
#include "core/file_names.h"
#include "core/line_file.h"
#include "core/note_file.h"
#include "core/field_access.h"
#include "core/report.h"
#include "core/class_data_internal.h"
#include "system/file_system.h"
#include "system/small_files.h"
#include "system/tagged_memory.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kLineBufferSize = 384; // loading and saving
constexpr int kBackupBufferSize = 260;
constexpr int kBackupPiece = 255;
constexpr int kValueLine = 80;    // read size of every value line but two
constexpr int kGradeFLine = 60;   // read size of the F grade line
constexpr int kStudentLine = 300; // read size of a student line

const char kFileError[] = "A file error has occured";
const char kWrongVersion[] = "File Error: Wrong Version!";
const char kNoBackup[] = "File error: No backup!";
const char kMemoryNotSaved[] = "Memory error: file NOT saved";
const char kDiskNotSaved[] = "Disk error: file NOT saved";
const char kChangedOnDisk[] = "File changed: replace it?";
const char kNoBackupHere[] = "No backup can be kept in this folder";
const char kNotAtOnce[] = "The save writes over the file itself: it cannot be done at once.";
const char kReadOnly[] = "This class was opened read-only: it is not saved.";

void Tell(Report* report, const char* text) {
    if (report) report->Message(text);
}

void TellMemory(Report* report) {
    if (report) report->MemoryWarning();
}

// Number scanning in the manner of scanf's conversions: white space is
// skipped, and the position after the number is returned, or null when no
// number (or one out of range) stands at p; the value is then left alone.
// A null p gives null, so that a failed value ends the values after it.
const char* ScanInt(const char* p, int* out) {
    if (!p) return nullptr;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(p, &end, 10);
    if (end == p || errno == ERANGE || v < INT_MIN || v > INT_MAX) return nullptr;
    *out = static_cast<int>(v);
    return end;
}

const char* ScanShort(const char* p, short* out) {
    int v = 0;
    const char* end = ScanInt(p, &v);
    if (!end || v < SHRT_MIN || v > SHRT_MAX) return nullptr;
    *out = static_cast<short>(v);
    return end;
}

const char* ScanDouble(const char* p, double* out) {
    if (!p) return nullptr;
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    if (end == p) return nullptr;
    *out = v;
    return end;
}

const char* ScanFloat(const char* p, float* out) {
    if (!p) return nullptr;
    char* end = nullptr;
    const float v = std::strtof(p, &end);
    if (end == p) return nullptr;
    *out = v;
    return end;
}

// Characters from..from+count-1 of a line of length len, as far as the line
// goes, terminated (out has count + 1 places).
void TakeText(const char* line, std::size_t len, std::size_t from, std::size_t count, char* out) {
    std::size_t n = 0;
    if (from < len) n = len - from < count ? len - from : count;
    if (n) std::memcpy(out, line + from, n);
    out[n] = '\0';
}

// The same, padded with blanks to count characters. (A line read holds no
// NUL byte: the reader stores one as a blank.)
void TakePadded(const char* line, std::size_t len, std::size_t from, std::size_t count, char* out) {
    std::size_t n = 0;
    if (from < len) n = len - from < count ? len - from : count;
    std::memcpy(out, line + from, n);
    std::memset(out + n, ' ', count - n);
    out[count] = '\0';
}

// Everything the file holds apart from the students.
struct ClassSettings {
    ClassRecord cls;
    short default_layout;
    int access_level;
    bool older_layout;
};

ClassSettings CurrentSettings(const ClassData& cls) {
    ClassSettings s{};
    s.cls = cls.record();
    s.default_layout = cls.record().default_layout;
    s.access_level = GetAccessLevel(cls);
    return s;
}

void StoreLayoutAndAccess(const char* p, ClassSettings* s) {
    int layout = 0;
    int access = 0;
    p = ScanInt(p, &layout);
    if (p && (layout == LAYOUT_ROSTER || layout == LAYOUT_SPREADSHEET))
        s->default_layout = static_cast<short>(layout);
    if (ScanInt(p, &access) && access >= ACCESS_ALL_LOCKED && access <= ACCESS_UNLOCKED)
        s->access_level = access;
}

// A score column line of version 200: title, date and type by position, then
// the drop flag, the weight and the points.
void ParseColumn(const char* line, ScoreColumn* column) {
    const std::size_t len = std::strlen(line);
    TakeText(line, len, 0, 12, column->title);
    TakeText(line, len, 13, 8, column->date);
    TakeText(line, len, 22, 3, column->type);
    const char* p = ScanShort(line + (len < 25 ? len : 25), &column->drop);
    p = ScanDouble(p, &column->weight);
    ScanDouble(p, &column->points);
}

// A score column line of the older layout: title, date, weight and points.
void ParseOlderColumn(const char* line, ScoreColumn* column) {
    const std::size_t len = std::strlen(line);
    TakeText(line, len, 0, 12, column->title);
    TakeText(line, len, 13, 8, column->date);
    std::memcpy(column->type, "Num", 4);
    column->drop = 1;
    const char* p = ScanDouble(line + (len < 21 ? len : 21), &column->weight);
    ScanDouble(p, &column->points);
}

void ParseStudent(const char* line, std::size_t len, StudentRecord* r) {
    std::memset(r, 0, sizeof *r);
    TakePadded(line, len, 0, 6, r->average);
    TakePadded(line, len, 7, 2, r->grade);
    TakePadded(line, len, 10, 25, r->name);
    TakePadded(line, len, 36, 25, r->id);
    TakePadded(line, len, 62, 2, r->section);
    char slot[5];
    TakeText(line, len, 65, 4, slot);
    char* end = nullptr;
    const unsigned long v = std::strtoul(slot, &end, 16);
    if (end != slot) r->note_slot = static_cast<unsigned char>(v & 0xFFu);
    for (int k = 0; k < kScoreColumns; ++k)
        TakePadded(line, len, static_cast<std::size_t>(70 + 7 * k), 6, r->scores[k]);
}

// Lines 7 to 41 of a version 200 file.
int ReadCurrentSettings(LineFile* in, char* line, ClassSettings* s) {
    if (LineFileReadLine(in, line, kValueLine) != 1) return -1;
    ScanDouble(ScanShort(line, &s->cls.method), &s->cls.total_points);
    if (LineFileReadLine(in, line, kValueLine) != 1) return -1;
    short top = 0;
    if (ScanShort(line, &top) && (top == 0 || top == 1)) s->cls.grades.top_grade = top;
    float* values = s->cls.grades.values;
    for (int row = 0; row < 4; ++row) {
        if (LineFileReadLine(in, line, kValueLine) != 1) return -1;
        const char* p = line;
        for (int k = 0; k < 3; ++k)
            p = ScanFloat(p, &values[row * 3 + k]);
    }
    if (LineFileReadLine(in, line, kGradeFLine) != 1) return -1;
    ScanFloat(line, &values[12]);
    if (LineFileReadLine(in, line, kValueLine) != 1) return -1;
    StoreLayoutAndAccess(line, s);
    for (int k = 0; k < kColumnCount; ++k) {
        if (LineFileReadLine(in, line, kValueLine) != 1) return -1;
        ParseColumn(line, &s->cls.columns[k]);
    }
    return 1;
}

// The older layout: averaging method and total points, default layout and
// 24 column lines; letter grades and access level take their defaults.
int ReadOlderSettings(LineFile* in, char* line, ClassSettings* s) {
    s->older_layout = true;
    if (LineFileReadLine(in, line, kValueLine) != 1) return -1;
    ScanDouble(ScanShort(line, &s->cls.method), &s->cls.total_points);
    if (LineFileReadLine(in, line, kValueLine) != 1) return -1;
    int layout = 0;
    if (ScanInt(line, &layout) && (layout == LAYOUT_ROSTER || layout == LAYOUT_SPREADSHEET))
        s->default_layout = static_cast<short>(layout);
    s->access_level = ACCESS_UNLOCKED;
    for (int k = 0; k < kColumnCount; ++k) {
        if (LineFileReadLine(in, line, kValueLine) != 1) return -1;
        ParseOlderColumn(line, &s->cls.columns[k]);
    }
    return 1;
}

// The whole file into s and students. 1, or -1 after its message.
int ReadGradebook(LineFile* in, char* line, ClassSettings* s, std::vector<StudentRecord>* students,
                  int* announced) {
    Report* report = in->report;
    int version = 0;
    if (LineFileReadLine(in, line, kValueLine) != 1) return -1;
    if (!ScanInt(line, &version)) {
        Tell(report, kFileError);
        return -1;
    }
    if (version > kGradebookVersion) {
        Tell(report, kWrongVersion);
        return -1;
    }
    int count = 0;
    if (LineFileReadLine(in, line, kValueLine) != 1) return -1;
    if (!ScanInt(line, &count) || count < 1) {
        Tell(report, kFileError);
        return -1;
    }
    *announced = count;
    const int read = version == kGradebookVersion ? ReadCurrentSettings(in, line, s)
                                                  : ReadOlderSettings(in, line, s);
    if (read != 1) return -1;
    students->resize(static_cast<std::size_t>(count < kMaxStudents ? count : kMaxStudents));
    for (int i = 0; i < count; ++i) {
        if (LineFileReadLine(in, line, kStudentLine) != 1) return -1;
        if (i >= kMaxStudents) continue;
        ParseStudent(line, std::strlen(line), &(*students)[static_cast<std::size_t>(i)]);
    }
    return 1;
}

// Replaces the table by students (at least one) in one go: the records the
// table lacks are taken from the memory budget first, the ones it has are
// written over, the ones over are given back. When the budget runs out the
// table is as it was (the records just taken are given back) and the
// out-of-memory warning is told. The load records the whole class on either
// side as its step (ReadGradebookOnly), so this takes no step of its own.
int CommitStudents(ClassData& cls, const std::vector<StudentRecord>& students, Report* report) {
    using A = ClassDataAccess;
    if (!cls.has_table() || students.empty() ||
        students.size() > static_cast<std::size_t>(kMaxStudents))
        return -1;
    StudentRecord** records = A::Records(cls);
    short& count = A::Count(cls);
    const int had = count;
    const int wanted = static_cast<int>(students.size());
    for (int row = had; row < wanted; ++row) {
        auto* fresh =
            static_cast<StudentRecord*>(tagged_alloc(TAG_STUDENT_RECORD, sizeof(StudentRecord)));
        if (!fresh) {
            for (int taken = had; taken < row; ++taken) {
                tagged_free(TAG_STUDENT_RECORD, records[taken]);
                records[taken] = nullptr;
            }
            TellMemory(report);
            return -1;
        }
        records[row] = fresh;
    }
    for (int row = wanted; row < had; ++row) {
        tagged_free(TAG_STUDENT_RECORD, records[row]);
        records[row] = nullptr;
    }
    for (int row = 0; row < wanted; ++row)
        std::memcpy(records[row], &students[static_cast<std::size_t>(row)], sizeof(StudentRecord));
    count = static_cast<short>(wanted);
    return 1;
}

void CommitSettings(ClassData& cls, const ClassSettings& s) {
    SetAveragingMethod(cls, s.cls.method);
    SetTotalPoints(cls, s.cls.total_points);
    for (int k = 0; k < kColumnCount; ++k)
        PutColumn(cls, k, s.cls.columns[k]);
    if (s.older_layout) {
        ResetLetterGrades(cls);
    } else {
        SetTopGrade(cls, s.cls.grades.top_grade);
        for (int g = 0; g < kGradeCount; ++g)
            SetGradeValue(cls, g, s.cls.grades.values[g]);
    }
    SetDefaultLayout(cls, s.default_layout);
    SetAccessLevel(cls, s.access_level);
}

__attribute__((format(printf, 4, 5))) int PutLine(LineFile* out, char* line, int width,
                                                  const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, kLineBufferSize, format, args);
    va_end(args);
    return LineFileWriteLine(out, line, width);
}

void WriteSettings(const ClassData& cls, LineFile* out, char* line, int count) {
    const ClassRecord& c = cls.record();
    LineFileWriteComment(out, "TLY data file: DO NOT EDIT");
    LineFileWriteComment(out, "Version number");
    PutLine(out, line, 20, "%d", kGradebookVersion);
    LineFileWriteComment(out, "Total students");
    PutLine(out, line, 20, "%d", count);
    LineFileWriteComment(out, "Average type and total points");
    PutLine(out, line, 30, "%d  %lf", c.method, c.total_points);
    LineFileWriteComment(out, "Letter grade information");
    PutLine(out, line, 30, "%d", c.grades.top_grade);
    const float* v = c.grades.values;
    for (int row = 0; row < 4; ++row)
        PutLine(out, line, 60, "%f  \t%f  \t%f", static_cast<double>(v[row * 3]),
                static_cast<double>(v[row * 3 + 1]), static_cast<double>(v[row * 3 + 2]));
    PutLine(out, line, 60, "%f  ", static_cast<double>(v[12]));
    LineFileWriteComment(out, "Default mode and field access level");
    PutLine(out, line, 30, "%d  %d", c.default_layout, GetAccessLevel(cls));
    LineFileWriteComment(out, "Score information");
    for (const ScoreColumn& col : c.columns)
        PutLine(out, line, 80, "%12.12s %8.8s %3.3s %d %lf %lf", col.title, col.date, col.type,
                col.drop, col.weight, col.points);
}

// Copies a field up to its terminator (or its size) and pads it with blanks
// to width; returns the position after it.
char* PutField(char* p, const char* field, std::size_t size, std::size_t width) {
    std::size_t n = strnlen(field, size);
    if (n > width) n = width;
    std::memcpy(p, field, n);
    std::memset(p + n, ' ', width - n);
    return p + width;
}

void FormatStudent(const StudentRecord& r, char* line) {
    // The note slot as "%#x" writes it: "0", or "0x" and lower-case digits.
    char slot[8] = "0";
    if (const unsigned v = static_cast<unsigned char>(r.note_slot); v != 0) {
        static const char kDigits[] = "0123456789abcdef";
        char* q = slot;
        *q++ = '0';
        *q++ = 'x';
        if (v >= 16) *q++ = kDigits[v >> 4];
        *q++ = kDigits[v & 15];
        *q = '\0';
    }
    char* p = line;
    p = PutField(p, r.average, sizeof r.average, 7);
    p = PutField(p, r.grade, sizeof r.grade, 3);
    p = PutField(p, r.name, sizeof r.name, 26);
    p = PutField(p, r.id, sizeof r.id, 26);
    p = PutField(p, r.section, sizeof r.section, 3);
    p = PutField(p, slot, sizeof slot, 5);
    for (const auto& score : r.scores)
        p = PutField(p, score, sizeof score, 7);
    *p = '\0';
}

} // namespace

int LoadGradebook(ClassData& cls, GradebookFile* file, Report* report, Change* change) {
    const int loaded = ReadGradebookOnly(cls, file, report, change);
    if (loaded == 1) {
        MakeBackup(file, report);
        RememberSavedNoteSlots(cls, file);
    }
    return loaded;
}

namespace {

int ReadIntoClass(ClassData& cls, GradebookFile* file, Report* report) {
    if (!file) return -1;
    LineFile in;
    in.report = report;
    if (LineFileOpen(&in, file->gradebook_name, LINE_READ) != 1) return 0;
    if (StudentCount(cls) < 1) {
        LineFileDiscard(&in);
        return -1;
    }
    char* line = static_cast<char*>(tagged_alloc(TAG_LOAD_LINE, kLineBufferSize));
    if (!line) {
        TellMemory(report);
        LineFileDiscard(&in);
        return -1;
    }
    ClassSettings settings = CurrentSettings(cls);
    std::vector<StudentRecord> students;
    int announced = 0;
    const int read = ReadGradebook(&in, line, &settings, &students, &announced);
    tagged_free(TAG_LOAD_LINE, line);
    if (read != 1) {
        LineFileDiscard(&in);
        return -1;
    }
    SysFileIdentity loaded;
    sys_file_identity(file->gradebook_name, &loaded);
    if (LineFileClose(&in) != 1) return -1;
    if (CommitStudents(cls, students, report) != 1) return -1;
    CommitSettings(cls, settings);
    file->disk = loaded;
    file->students_on_file = announced;
    if (announced > kMaxStudents) {
        char text[80];
        std::snprintf(text, sizeof text, "Only the first %d of %d students were loaded.",
                      kMaxStudents, announced);
        if (report) report->Message(text, {kMaxStudents, announced});
    }
    return 1;
}

} // namespace

int ReadGradebookOnly(ClassData& cls, GradebookFile* file, Report* report, Change* change) {
    BeginChange(change, ChangeKind::load_class);
    std::shared_ptr<const ClassSnapshot> before;
    if (StepWanted(cls, change)) before = std::make_shared<const ClassSnapshot>(TakeSnapshot(cls));
    const int result = ReadIntoClass(cls, file, report);
    // A load that fails puts the records it found back (CommitStudents), so
    // only a load that replaced the class is a step.
    if (before && result == 1)
        NoteStep(cls, change_step::Whole{before, std::make_shared<const ClassSnapshot>(TakeSnapshot(cls))},
                 change);
    return result;
}

namespace {

int RemakeBackup(GradebookFile* file, Report* report);

// The whole class into out, which is open (or failed to open: the writes
// are then refused and the file counts as failed).
void WriteClass(const ClassData& cls, LineFile* out, char* line, int count) {
    WriteSettings(cls, out, line, count);
    LineFileWriteComment(out, "Student records");
    if (count > StudentCount(cls)) out->failed = 1; // the rows must all be there
    for (int row = 0; row < count && !out->failed; ++row) {
        FormatStudent(cls.student(row), line);
        LineFileWriteLine(out, line, 256);
    }
}

struct WriteRequest {
    const char* path;
    const char* like; // whose permissions the new file takes
    // LINE_REPLACE: a symbolic link at path is saved through (the gradebook);
    // LINE_REPLACE_ENTRY: what stands at path is replaced (a copy).
    int open_mode;
    bool may_write_in_place;
    int* told_in_place; // may be null
    int* lock;          // null: the new file's lock is not kept
    // The class whose backup, made at load without a sync, reaches the disk
    // before this file replaces the gradebook (null: none).
    GradebookFile* backup_owner;
    Report* report;
};

// Copies the file at path, byte for byte, to the home directory under its
// own name with ".before-save" added (what stands there is replaced, never
// written through), with the file's permissions. 1 and *kept its path.
bool KeepCopyAtHome(const char* path, std::string* kept) {
    std::string home;
    if (sys_home_directory(&home) != 1) return false;
    char bare[kGradebookNameSize];
    if (BareFileName(path, bare, sizeof bare) != 1) return false;
    *kept = home + "/" + bare + ".before-save";
    LineFile in;
    LineFile out;
    out.ceiling = path;
    if (LineFileOpen(&in, path, LINE_READ) != 1) return false;
    if (LineFileOpenReplacing(&out, kept->c_str(), path, LINE_REPLACE_ENTRY) != 1) {
        LineFileDiscard(&in);
        LineFileDiscard(&out);
        return false;
    }
    char buffer[4096];
    bool ok = true;
    for (;;) {
        const int n = LineFileReadChunk(&in, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0 || LineFileWriteChunk(&out, buffer, n) != 1) {
            ok = false;
            break;
        }
    }
    LineFileDiscard(&in);
    if (!ok) {
        LineFileDiscard(&out);
        return false;
    }
    return LineFileClose(&out) == 1;
}

// Whether the backup of owner (null: none) is a file of its own and not the
// gradebook under another name. One that is the gradebook is made a copy of
// its own first; where that cannot be done (a folder that takes no new file
// takes no copy either), false.
bool BackupStandsApart(GradebookFile* owner, Report* report) {
    if (!owner) return true;
    char name[kGradebookNameSize];
    if (DerivedFileName(owner->gradebook_name, ".bkh", name, sizeof name) != 1) return true;
    if (!sys_same_file(owner->gradebook_name, name)) return true;
    return RemakeBackup(owner, report) == 1 && !sys_same_file(owner->gradebook_name, name);
}

// Writes the class to request.path, from the start again after a device
// error the user answered with retry. 1, or -1 after "Disk error: file NOT
// saved" or "Memory error: file NOT saved".
int WriteClassFile(const ClassData& cls, const WriteRequest& request, char* line) {
    const int count = StudentCount(cls);
    int result = -1;
    for (;;) {
        LineFile out;
        out.report = request.report;
        out.keep_lock = request.lock ? 1 : 0;
        int opened = LineFileOpenReplacing(&out, request.path, request.like, request.open_mode);
        if (opened == kLineNoRoom) {
            // A backup that is a second name of the gradebook would take the
            // new bytes with it: it becomes a copy of its own first, or
            // nothing is written.
            if (request.may_write_in_place && sys_writable(request.path) &&
                !BackupStandsApart(request.backup_owner, request.report)) {
                // Told by the copy ("File error: No backup!"); the writes
                // below are refused and the end says the file is not saved.
            } else if (request.may_write_in_place && sys_writable(request.path)) {
                // The old bytes go to the home directory first: a save over
                // the file itself cannot be undone by a rename.
                std::string kept;
                const bool copied = KeepCopyAtHome(request.path, &kept);
                if (request.told_in_place && !*request.told_in_place) {
                    Tell(request.report, kNoBackupHere);
                    Tell(request.report, kNotAtOnce);
                    if (copied)
                        Tell(request.report, "The file as it was is kept in the home folder.");
                    else
                        Tell(request.report, "No copy of the file as it was can be kept.");
                    *request.told_in_place = 1;
                }
                opened = LineFileOpenReplacing(&out, request.path, request.like, LINE_IN_PLACE);
            } else {
                Tell(request.report, "Can't open file");
            }
        }
        // A failed open was told; the writes below are then refused and the
        // end reports the file as not saved.
        WriteClass(cls, &out, line, count);
        // The backup made at load was written without a sync (a load must be
        // quick, and the backup matters only once the gradebook is replaced):
        // it reaches the disk now, before the rename at Close.
        // A backup whose sync failed cannot be trusted: it is made again (one
        // that is no longer there is left so).
        GradebookFile* owner = request.backup_owner;
        if (owner && owner->backup_unsynced && !LineFileFailed(out)) {
            if (SyncBackup(owner) == 1)
                owner->backup_unsynced = 0;
            else if (sys_last_error() != ENOENT)
                RemakeBackup(owner, request.report);
        }
        const bool written = !LineFileFailed(out) && LineFileClose(&out) == 1;
        if (!written) LineFileDiscard(&out);
        if (written) {
            if (request.lock) *request.lock = out.lock;
            result = 1;
            break;
        }
        if (!out.retry) {
            Tell(request.report, kDiskNotSaved);
            break;
        }
    }
    return result;
}

// The line buffer of a save, or null after "Memory error: file NOT saved".
char* TakeSaveBuffer(Report* report) {
    char* line = static_cast<char*>(tagged_alloc(TAG_SAVE_LINE, kLineBufferSize));
    if (!line) {
        TellMemory(report);
        Tell(report, kMemoryNotSaved);
    }
    return line;
}

} // namespace

int GradebookChangedOnDisk(const GradebookFile* file) {
    if (!file) return 0;
    SysFileIdentity now;
    if (sys_file_identity(file->gradebook_name, &now) != 1) return 0;
    return sys_same_identity(now, file->disk) ? 0 : 1;
}

int StudentsLeftOnFile(const GradebookFile* file) {
    if (!file || file->students_on_file <= kMaxStudents) return 0;
    return file->students_on_file - kMaxStudents;
}

int AnnouncedStudentCount(const char* path) {
    LineFile in;
    if (!path || LineFileOpen(&in, path, LINE_READ) != 1) return -1;
    char line[kValueLine];
    int count = -1;
    if (LineFileReadLine(&in, line, kValueLine) != 1 || LineFileReadLine(&in, line, kValueLine) != 1 ||
        !ScanInt(line, &count))
        count = -1;
    LineFileDiscard(&in);
    return count;
}

int SaveGradebook(const ClassData& cls, GradebookFile* file, Report* report, Answer answer) {
    if (!file) return -1;
    char* line = TakeSaveBuffer(report);
    if (!line) return -1;
    int result = -1;
    int lock = -1;
    const int left = StudentsLeftOnFile(file);
    if (StudentCount(cls) < 1) {
        result = -1;
    } else if (file->read_only) {
        Tell(report, kReadOnly);
        result = 0;
    } else if (answer != Answer::yes && left > 0) {
        if (report) {
            if (GradebookChangedOnDisk(file))
                report->Message("The file has changed since it was loaded.");
            char text[160];
            std::snprintf(text, sizeof text, "The file holds %d students; only %d were loaded.",
                          file->students_on_file, kMaxStudents);
            report->Message(text, {file->students_on_file, kMaxStudents});
            std::snprintf(text, sizeof text, "Saving deletes the other %d for good.", left);
            report->Message(text, {left});
            std::snprintf(text, sizeof text, "Save only the %d?", kMaxStudents);
            report->Ask(Question::save_cut_class, text);
        }
        result = kAnswerNeeded;
    } else if (answer != Answer::yes && GradebookChangedOnDisk(file)) {
        if (report) report->Ask(Question::replace_changed_file, kChangedOnDisk);
        result = kAnswerNeeded;
    } else {
        WriteRequest request{file->gradebook_name, file->gradebook_name, LINE_REPLACE, true,
                             &file->told_in_place, &lock,     file,
                             report};
        result = WriteClassFile(cls, request, line);
        // The old backup the load replaced is freed now, after the new
        // gradebook is in place.
        ReleaseReplacedBackup(file);
    }
    tagged_free(TAG_SAVE_LINE, line);
    if (result != 1) return result;
    // The new file carries the lock now; written in place, the file is the
    // one already locked.
    if (lock >= 0) HoldClassLock(file, lock);
    sys_file_identity(file->gradebook_name, &file->disk);
    file->students_on_file = StudentCount(cls); // the file holds the class now
    // The saved file holds every change: the journal begins again on it,
    // once the new name is on the disk too (its folder synchronised), so
    // that a power loss cannot bring back the file before the save with its
    // journal gone. A folder that cannot be synchronised keeps the journal:
    // it names the file before the save, so it is kept aside at the next
    // start, never applied, and nothing typed is lost.
    if (file->journal && sys_sync_path(file->gradebook_name) == 1) {
        if (file->journal->gradebook == file->gradebook_name)
            JournalSaved(*file->journal, report);
        else
            JournalBegin(*file->journal, file->gradebook_name, report);
    }
    // The deletions of students are saved now: their notes go too.
    DeleteNotesOfSavedDeletions(cls, file, report);
    return 1;
}

int SaveGradebookCopy(const ClassData& cls, const GradebookFile* file, const char* path,
                      Report* report) {
    if (!file || !path || StudentCount(cls) < 1) return -1;
    char* line = TakeSaveBuffer(report);
    if (!line) return -1;
    WriteRequest request{path,    file->gradebook_name, LINE_REPLACE_ENTRY, false,
                         nullptr, nullptr,              nullptr,            report};
    const int result = WriteClassFile(cls, request, line);
    tagged_free(TAG_SAVE_LINE, line);
    return result;
}

namespace {

// Copies the gradebook to its backup; sync 0 leaves the sync to the first
// save.
int CopyToBackup(GradebookFile* file, bool sync, Report* report) {
    if (!file) return -1;
    char* buffer = static_cast<char*>(tagged_alloc(TAG_BACKUP_LINE, kBackupBufferSize));
    if (!buffer) {
        TellMemory(report);
        return -1;
    }
    char name[kGradebookNameSize];
    bool ok = DerivedFileName(file->gradebook_name, ".bkh", name, sizeof name) == 1;
    bool again = ok;
    while (again) {
        again = false;
        LineFile in;
        LineFile out;
        in.report = report;
        out.report = report;
        // The backup keeps the gradebook's permissions.
        ok = LineFileOpen(&in, file->gradebook_name, LINE_READ) == 1 &&
             LineFileOpenReplacing(&out, name, file->gradebook_name, LINE_REPLACE_ENTRY) == 1;
        out.sync = sync ? 1 : 0;
        while (ok) {
            const int n = LineFileReadChunk(&in, buffer, kBackupPiece);
            if (n == 0) break;
            ok = n > 0 && LineFileWriteChunk(&out, buffer, n) == 1;
        }
        if (ok) {
            LineFileClose(&in);
            ok = LineFileClose(&out) == 1;
        } else {
            LineFileDiscard(&in);
        }
        if (!ok) {
            LineFileDiscard(&out);
            again = out.retry != 0;
        }
    }
    tagged_free(TAG_BACKUP_LINE, buffer);
    if (!ok) {
        Tell(report, kNoBackup);
        return -1;
    }
    file->backup_unsynced = sync ? 0 : 1;
    return 1;
}

} // namespace

// The backup made at a load is the gradebook's own bytes under a second
// name (a hard link, so that nothing is copied) wherever that is safe: the
// gradebook is a plain file with no other name (its backup of an earlier
// load apart), in a folder that takes a new name (the link is one), on the
// file system of its backup (its own folder). A save never writes over those
// bytes: it writes a new gradebook beside the old and renames it over, and
// the backup keeps the old file. The one save that writes over the file
// itself, in a folder that takes no new file, first makes the backup a copy
// of its own (or, when it cannot, saves nothing). Anywhere else the
// gradebook is copied.
// What a crash leaves: before the link, the backup of before; between the
// link and its rename, that backup too, and the link's temporary name beside
// it (removed with the other leftovers once no program holds the class);
// after the rename and before the first save has synchronised the folder,
// either backup, each beside a gradebook that is still as it was loaded.
// The old backup that the rename took the last name of is held (through
// file->replaced_backup, when the class has a holder) until the first save,
// the next load or the class is given up, so that the file system frees its
// blocks then and not inside the load; it has no name, so a crash while it
// is held leaves nothing of it (the file system frees it as it mounts).
int MakeBackup(GradebookFile* file, Report* report) {
    if (!file) return -1;
    char name[kGradebookNameSize];
    if (DerivedFileName(file->gradebook_name, ".bkh", name, sizeof name) == 1 &&
        sys_link_beside(file->gradebook_name, name, file->replaced_backup) == 1) {
        file->backup_unsynced = 1; // synchronised by the first save
        return 1;
    }
    return CopyToBackup(file, false, report); // synchronised by the first save
}

namespace {
int RemakeBackup(GradebookFile* file, Report* report) {
    return CopyToBackup(file, true, report);
}
} // namespace

void ReleaseReplacedBackup(GradebookFile* file) {
    if (file && file->replaced_backup) file->replaced_backup->release();
}

int SyncBackup(GradebookFile* file) {
    if (!file) return -1;
    char name[kGradebookNameSize];
    if (DerivedFileName(file->gradebook_name, ".bkh", name, sizeof name) != 1) return -1;
    return sys_sync_path(name) == 1 ? 1 : -1;
}

#include "core/gradebook_name.h"

#include "core/student_table.h"
#include "core/class_lock.h"
#include "core/file_names.h"
#include "core/line_file.h"
#include "core/note_file.h"
#include "core/report.h"
#include "system/file_system.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char kBadExtension[] = "File extension must be .TLY!";
const char kExists[] = "File already exists!";
const char kCantLocate[] = "Can't locate file. ";
const char kCantAccess[] = "Can't access file. ";
const char kCantOpen[] = "Can't open file. ";

bool EqualsNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        char x = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a - 'A' + 'a') : *a;
        char y = *b >= 'A' && *b <= 'Z' ? static_cast<char>(*b - 'A' + 'a') : *b;
        if (x != y) return false;
        if (!x) return true;
    }
}

bool CopyInto(char* out, int size, const char* text) {
    if (!out || size < 1) return false;
    const int n = std::snprintf(out, static_cast<std::size_t>(size), "%s", text);
    return n >= 0 && n < size;
}

bool AllowedInName(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '\\' || c == '/' || c == '.' || c == ':' || c == '_';
}

int Refuse(Report* report, const char* message) {
    if (report) report->Message(message);
    return 0;
}

// Proves that a new file can be made at that name: nothing stands there
// (checked by the caller), and the directory takes a new file, made beside
// the name under one of its own and deleted again, so that a program killed
// meanwhile leaves a leftover that the next save of the class removes, never
// an empty gradebook under the name. 1, or 0.
int ProveNewName(const char* path, Report* report) {
    sys_remove_stale_temps(path);
    std::string temp;
    SysFile* f = sys_create_beside(path, nullptr, &temp);
    if (!f) {
        if (report) report->Message("Can't open file");
        return 0;
    }
    sys_close(f);
    sys_remove(temp.c_str());
    return 1;
}

// Makes an empty note file at path, replacing whatever stands at that name
// (an old note file is emptied; a symbolic link is replaced, never written
// through). It takes the permissions of the gradebook like, or of a new file.
// It is renamed into place without a sync: a file with no bytes has nothing
// a sync could keep from being lost, so a crash leaves at that name either
// what stood there or the empty file, as it would after a sync.
int CreateEmptyNote(const char* path, const char* like, Report* report) {
    LineFile f;
    f.report = report;
    if (LineFileOpenReplacing(&f, path, like, LINE_REPLACE_ENTRY) != 1) {
        LineFileDiscard(&f);
        return 0;
    }
    f.sync = 0;
    return LineFileClose(&f) == 1 ? 1 : 0;
}

// 1 when the file name (without its directory and extension) is empty:
// "", "dir/", ".tly".
bool NameIsEmpty(const char* path) {
    const char* start = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') start = p + 1;
    const char* dot = std::strrchr(start, '.');
    return *start == '\0' || dot == start;
}

// Stops at the question about a class another program holds.
int AskOpenAnyway(int holder, Report* report) {
    if (report) {
        report->Message("In use by " + sys_process_owner_text(holder), {holder});
        report->Ask(Question::open_class_in_use, "Open it anyway?");
    }
    return kAnswerNeeded;
}

// 1 for a failure of the lock itself (ENOLCK on some network file systems,
// and any other), not of opening the file, which the load then tells.
bool LockRefused(int err) {
    return err != ENOENT && err != EACCES && err != EINVAL && err != ENOTDIR && err != ELOOP;
}

int AskOpenUnlocked(int err, Report* report) {
    if (report) {
        report->Message(std::string("The class cannot be locked: ") + std::strerror(err));
        report->Message("Another copy of the program would not know it is open.");
        report->Ask(Question::open_class_unlocked, "Open it for changes?");
    }
    return kAnswerNeeded;
}

} // namespace

int CheckGradebookName(GradebookFile* file, int mode, char* name, int size, Report* report) {
    if (!file || !name || size < 1) return 0;
    for (char* p = name; *p; ++p)
        if (*p == '\\') *p = '/';
    if (NameIsEmpty(name)) return Refuse(report, kCantOpen);
    std::string path = name;
    const std::size_t ext = static_cast<std::size_t>(FileExtensionStart(path.c_str()));
    if (ext == path.size())
        path += ".tly";
    else if (!EqualsNoCase(path.c_str() + ext, ".tly"))
        return Refuse(report, kBadExtension);
    if (path.size() >= static_cast<std::size_t>(kGradebookNameSize) ||
        !CopyInto(name, size, path.c_str()))
        return Refuse(report, kCantOpen);

    char found[kGradebookNameSize];
    const int exists = sys_find_case_insensitive(name, found, sizeof found);
    if (exists < 0) return Refuse(report, kCantOpen);
    if (mode == NAME_NEW && exists == 1) return Refuse(report, kExists);
    if (mode != NAME_NEW) {
        if (exists != 1) return Refuse(report, kCantLocate);
        // The spelling on the disk differs from the typed one only in case.
        if (!CopyInto(name, size, found)) return Refuse(report, kCantOpen);
    }

    char note[kGradebookNameSize];
    if (DerivedFileName(name, ".TLN", note, sizeof note) != 1) return Refuse(report, kCantOpen);

    if (mode == NAME_NEW) {
        if (!ProveNewName(name, report)) return Refuse(report, kCantOpen);
        if (!CreateEmptyNote(note, name, report)) return Refuse(report, kCantOpen);
    } else if (mode == NAME_LOAD && !sys_writable(name)) {
        return Refuse(report, kCantAccess);
    }
    std::memcpy(file->gradebook_name, name, std::strlen(name) + 1);
    std::memcpy(file->note_name, note, std::strlen(note) + 1);
    file->disk = SysFileIdentity{};
    file->told_in_place = 0;
    file->students_on_file = 0; // a load sets it
    file->read_only = 0;
    file->backup_unsynced = 0; // a new name has no backup yet (a load makes one)
    ForgetSavedNoteSlots(file); // they were the other name's
    return 1;
}

int OpenNamedGradebook(ClassData& cls, GradebookFile* file, char* name, int size, Report* report,
                       Answer answer, Change* change) {
    if (!file) return 0;
    GradebookFile candidate = *file;
    if (CheckGradebookName(&candidate, NAME_LOAD, name, size, report) != 1) return 0;
    int lock = -1;
    int holder = 0;
    const int locked = sys_lock_file(candidate.gradebook_name, &lock, &holder);
    if (locked == 0 && answer != Answer::yes) return AskOpenAnyway(holder, report);
    if (locked < 0 && LockRefused(sys_last_error())) {
        // Without the lock a second copy of the program could not tell that
        // this one has the class open.
        if (answer == Answer::none) return AskOpenUnlocked(sys_last_error(), report);
        candidate.read_only = answer == Answer::yes ? 0 : 1;
    }
    // Read-only, nothing is written beside it either (the backup is the
    // copy that holds the class's).
    const int loaded = candidate.read_only ? ReadGradebookOnly(cls, &candidate, report, change)
                                           : LoadGradebook(cls, &candidate, report, change);
    if (loaded != 1) {
        sys_unlock(lock);
        return -1;
    }
    HoldClassLock(&candidate, lock);
    // A class opened read-only is never saved: an old backup still held for
    // the class before is let go now.
    if (candidate.read_only) ReleaseReplacedBackup(&candidate);
    *file = candidate;
    DropBlankRecords(cls, change);
    return 1;
}

int CheckFileNameText(char* text, Report* report) {
    if (!text) return 0;
    // A name that is only an extension (".tly") would make a hidden file.
    if (std::strlen(text) > 256 || (*text && NameIsEmpty(text))) return Refuse(report, "Invalid filename");
    for (const char* p = text; *p; ++p)
        if (!AllowedInName(static_cast<unsigned char>(*p)))
            return Refuse(report, "Invalid characters in filename");
    for (char* p = text; *p; ++p)
        if (*p == '\\') *p = '/';
    return 1;
}

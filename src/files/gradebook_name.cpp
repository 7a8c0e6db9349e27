/*
 * Turns a typed gradebook name into a checked path and opens the gradebook behind it. The check
 * normalises the name in the caller's buffer, looks it up on the disk without regard to case, and
 * writes the gradebook and note names into the GradebookFile only after the last test has passed.
 * Opening runs that check and the load on a copy of the GradebookFile and assigns it back on
 * success, so a refused or failed open leaves the caller's one as it was.
 */
#include "files/gradebook_name.h"

#include "data/student_table.h"
#include "files/file_names.h"
#include "files/line_file.h"
#include "ui/messages.h"
#include "system/file_system.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char kBadExtension[] = "File extension must be .TLY!";
const char kExists[] = "File already exists!";
const char kCantLocate[] = "Can't locate file. ";
const char kCantAccess[] = "Can't access file. ";
const char kCantOpen[] = "Can't open file. ";

// Folds ASCII letters only. Comparing before testing for the end makes texts of different lengths
// differ at the shorter one's NUL, so neither is read past its end.
bool EqualsNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        char x = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a - 'A' + 'a') : *a;
        char y = *b >= 'A' && *b <= 'Z' ? static_cast<char>(*b - 'A' + 'a') : *b;
        if (x != y) return false;
        if (!x) return true;
    }
}

// False also when text had to be cut, since snprintf returns the full length: ".tly" needs a size
// of 5. The cut text stays in out.
bool CopyInto(char* out, int size, const char* text) {
    if (!out || size < 1) return false;
    const int n = std::snprintf(out, static_cast<std::size_t>(size), "%s", text);
    return n >= 0 && n < size;
}

bool AllowedInName(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '\\' || c == '/' || c == '.' || c == ':' || c == '_';
}

int Refuse(const char* message) {
    ShowMessage(message);
    return 0;
}

// Creates (or empties) the file and closes it. 1, or 0 when it cannot be made.
int CreateEmpty(const char* path) {
    LineFile f;
    if (LineFileOpen(&f, path, LINE_WRITE) != 1) {
        LineFileDiscard(&f);
        return 0;
    }
    LineFileClose(&f);
    return 1;
}

} // namespace

// After a refusal name may already hold changed slashes, the added extension or the spelling on
// the disk.
int CheckGradebookName(GradebookFile* file, int mode, char* name, int size) {
    if (!file || !name || size < 1) return 0;
    for (char* p = name; *p; ++p)
        if (*p == '\\') *p = '/';
    std::string path = name;
    // A name without an extension gives its own length here: "grades" becomes "grades.tly", while
    // "grades.TLY" passes with its case kept.
    const std::size_t ext = static_cast<std::size_t>(FileExtensionStart(path.c_str()));
    if (ext == path.size())
        path += ".tly";
    else if (!EqualsNoCase(path.c_str() + ext, ".tly"))
        return Refuse(kBadExtension);
    // Tested after the extension is added, because its four characters count towards the limit.
    if (path.size() >= static_cast<std::size_t>(kGradebookNameSize) ||
        !CopyInto(name, size, path.c_str()))
        return Refuse(kCantOpen);

    char found[kGradebookNameSize];
    const int exists = sys_find_case_insensitive(name, found, sizeof found);
    if (exists < 0) return Refuse(kCantOpen);
    if (mode == NAME_NEW && exists == 1) return Refuse(kExists);
    if (mode != NAME_NEW) {
        if (exists != 1) return Refuse(kCantLocate);
        // The spelling on the disk differs from the typed one only in case.
        if (!CopyInto(name, size, found)) return Refuse(kCantOpen);
    }

    char note[kGradebookNameSize];
    if (DerivedFileName(name, ".TLN", note, sizeof note) != 1) return Refuse(kCantOpen);

    if (mode == NAME_NEW) {
        // The gradebook is created only to prove that it can be, then removed; the empty note file
        // stays on the disk.
        if (!CreateEmpty(name)) return Refuse(kCantOpen);
        sys_remove(name);
        if (!CreateEmpty(note)) return Refuse(kCantOpen);
    } else if (mode == NAME_LOAD && !sys_writable(name)) {
        return Refuse(kCantAccess);
    }
    std::memcpy(file->gradebook_name, name, std::strlen(name) + 1);
    std::memcpy(file->note_name, note, std::strlen(note) + 1);
    file->backup_unsynced = 0; // a new name has no backup yet (a load makes one)
    return 1;
}

int OpenNamedGradebook(GradebookFile* file, char* name, int size) {
    if (!file) return 0;
    GradebookFile candidate = *file;
    if (CheckGradebookName(&candidate, NAME_LOAD, name, size) != 1) return 0;
    if (LoadGradebook(&candidate) != 1) return -1;
    *file = candidate;
    DropBlankRecords();
    char bare[kGradebookNameSize];
    BareFileName(file->gradebook_name, bare, sizeof bare);
    SetStatusFileName(bare);
    return 1;
}

int CheckFileNameText(char* text) {
    if (!text) return 0;
    if (std::strlen(text) > 256) return Refuse("Invalid filename");
    // Every character is tested before the first slash is changed, so a refused text comes back as
    // typed. An empty text passes.
    for (const char* p = text; *p; ++p)
        if (!AllowedInName(static_cast<unsigned char>(*p)))
            return Refuse("Invalid characters in filename");
    for (char* p = text; *p; ++p)
        if (*p == '\\') *p = '/';
    return 1;
}

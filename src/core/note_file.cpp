#include "core/note_file.h"

#include "core/student_table.h"
#include "core/class_data_internal.h"
#include "core/file_names.h"
#include "core/gradebook_file.h"
#include "system/file_locks.h"
#include "system/file_permissions.h"
#include "system/file_system.h"
#include "system/text_helpers.h"
#include "core/report.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kPathSize = 4096;

void Tell(Report* report, const char* text) {
    if (report) report->Message(text);
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One record's header, read from just after its 0x0F.
struct Header {
    int slot = 0; // low 8 bits of the number; 0 when none parses
    std::size_t tag_begin = 0, tag_end = 0;
    std::size_t text = 0; // where the note text starts
    std::size_t end = 0;  // where the record ends (the next 0x0F or the end)
};

// Reads the header of the record whose 0x0F stands at at.
Header read_header(const std::string& f, std::size_t at) {
    Header h;
    const std::size_t n = f.size();
    std::size_t i = at + 1;
    while (i < n && is_space(f[i]) && f[i] != kNoteSeparator)
        ++i;
    if (i + 1 < n && f[i] == '0' && (f[i + 1] == 'x' || f[i + 1] == 'X') && i + 2 < n &&
        hex_digit(f[i + 2]) >= 0)
        i += 2;
    int value = 0;
    while (i < n && hex_digit(f[i]) >= 0) {
        value = (value * 16 + hex_digit(f[i])) & 0xFF;
        ++i;
    }
    h.slot = value;
    while (i < n && (f[i] == ' ' || f[i] == '\t'))
        ++i;
    h.tag_begin = i;
    while (i < n && !is_space(f[i]) && f[i] != kNoteSeparator)
        ++i;
    h.tag_end = i;
    while (i < n && f[i] != '\n' && f[i] != kNoteSeparator)
        ++i;
    if (i < n && f[i] == '\n') ++i;
    h.text = i;
    std::size_t next = f.find(kNoteSeparator, i);
    h.end = next == std::string::npos ? n : next;
    return h;
}

std::string hex_of(int slot) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%x", static_cast<unsigned>(slot) & 0xFFu);
    return buf;
}

// The note file as it stands on the disk (found as every derived name is:
// file_names.h).
bool note_path(GradebookFile* file, char* out) {
    if (!file || !file->note_name[0]) return false;
    const char* ext = file->note_name + FileExtensionStart(file->note_name);
    return DerivedFileName(file->note_name, ext, out, kPathSize) == 1;
}

bool backup_path(const char* note, char* out) {
    return DerivedFileName(note, ".bkn", out, kPathSize) == 1;
}

// The largest note file read. One the program writes holds a class note
// (at most 24,576 bytes) and at most 255 live records (at most 8,192 bytes
// of text each, with a short header), about 2 MB; the texts of deleted notes
// stay in it under slot 0, so room is left for thousands of those. A larger
// file is not a note file of this program and is never read whole.
constexpr std::size_t kMaxNoteFileBytes = 16u << 20;

// The whole file: 1, 0 when it cannot be opened (or is a directory), -1 on a
// read error or when it is larger than any note file.
int read_whole(const char* path, std::string* out) {
    out->clear();
    if (sys_is_directory(path)) return 0;
    SysFile* f = sys_open_read(path);
    if (!f) return 0;
    const long size = sys_file_size(path);
    if (size < 0 || static_cast<unsigned long>(size) > kMaxNoteFileBytes) {
        sys_close(f);
        return -1;
    }
    char chunk[8192];
    for (;;) {
        int n = sys_read_chunk(f, chunk, sizeof chunk);
        if (n < 0 || out->size() + static_cast<std::size_t>(std::max(n, 0)) > kMaxNoteFileBytes) {
            sys_close(f);
            out->clear();
            return -1;
        }
        if (n == 0) break;
        out->append(chunk, static_cast<std::size_t>(n));
    }
    sys_close(f);
    return 1;
}

// Replaces the note file by next, keeping the backup holding old. Both new
// files are written in full before either is renamed into place. 1, or -1
// with the messages of the failing step and the note file unchanged.
// Both files take the permissions of the note file, which was made with
// those of the gradebook (perms_of), or of the gradebook when there is none.
int replace_note_file(const char* note, const char* gradebook, const std::string& old,
                      const std::string& next, const char* not_backed_up, const char* not_done,
                      Report* report) {
    const char* perms_of = sys_exists(note) ? note : gradebook;
    char backup[kPathSize];
    char backup_temp[kPathSize];
    char note_temp[kPathSize];
    if (!backup_path(note, backup)) {
        Tell(report, "Unable to make backup.");
        Tell(report, not_backed_up);
        return -1;
    }
    // What a write that was killed left beside either file goes first.
    sys_remove_stale_temps(note);
    sys_remove_stale_temps(backup);
    SysFile* b = sys_create_beside(backup, perms_of, backup_temp, sizeof backup_temp);
    if (b) sys_cap_permissions(b, gradebook);
    bool ok = b && sys_write(b, old.data(), old.size()) == 1 && sys_flush_and_sync(b) == 1;
    if (b && sys_close(b) != 1) ok = false;
    if (!ok) {
        if (b) sys_remove(backup_temp);
        Tell(report, "Unable to make backup.");
        Tell(report, not_backed_up);
        return -1;
    }
    // A note file that is a symbolic link is written through it, as the
    // gradebook is: the new file goes beside the link's target and replaces
    // that, so the link stays and the notes stay where it points.
    std::string target;
    if (sys_resolve_path(note, &target) != 1) target = note;
    SysFile* n = sys_create_beside(target.c_str(), perms_of, note_temp, sizeof note_temp);
    if (n) sys_cap_permissions(n, gradebook);
    ok = n && sys_write(n, next.data(), next.size()) == 1 && sys_flush_and_sync(n) == 1;
    if (n && sys_close(n) != 1) ok = false;
    if (ok && sys_rename(backup_temp, backup) != 1) {
        // Nothing may stand at the backup's name that a file cannot replace
        // (a directory): the backup could not be made.
        sys_remove(backup_temp);
        sys_remove(note_temp);
        Tell(report, "Unable to make backup.");
        Tell(report, not_backed_up);
        return -1;
    }
    if (ok && sys_rename(note_temp, target.c_str()) != 1) ok = false;
    if (!ok) {
        sys_remove(backup_temp);
        if (n) sys_remove(note_temp);
        Tell(report, "A file error has occured.");
        Tell(report, not_done);
        return -1;
    }
    return 1;
}

// How long a write waits for another copy of the program to finish its own.
constexpr int kNoteLockWaitMs = 3000;

// The note file's lock for one write, given back when it goes.
struct NoteLock {
    int fd = -1;
    NoteLock() = default;
    NoteLock(const NoteLock&) = delete;
    NoteLock& operator=(const NoteLock&) = delete;
    ~NoteLock() { sys_unlock(fd); }
};

// The current note file for a write, read under its lock so that no other
// copy of the program changes it between this read and the write: 1 and its
// bytes, or -1 after the messages. Where the file system takes no locks the
// write goes on without one (the class's open said so).
int load_for_write(GradebookFile* file, char* path, std::string* bytes, const char* not_done,
                   Report* report, NoteLock* lock) {
    if (file && file->read_only) {
        Tell(report, "This class was opened read-only: its notes are not changed.");
        Tell(report, not_done);
        return -1;
    }
    if (note_path(file, path) && !sys_is_directory(path)) {
        const int locked = sys_lock_for_update(path, &lock->fd, kNoteLockWaitMs);
        if (locked == 0) {
            Tell(report, "The note file is being written by another program.");
            Tell(report, not_done);
            return -1;
        }
        if (read_whole(path, bytes) == 1) return 1;
    }
    Tell(report, "A file error has occured.");
    Tell(report, not_done);
    return -1;
}

// 1 when a record of the note file holds slot (deleted records hold 0).
bool file_holds_slot(const std::string& f, int slot) {
    for (std::size_t at = f.find(kNoteSeparator); at != std::string::npos;
         at = f.find(kNoteSeparator, at + 1))
        if (read_header(f, at).slot == (slot & 0xFF)) return true;
    return false;
}

// The lowest slot that no student of cls and no record of the file holds;
// 0 when every one is taken.
int free_slot(const ClassData& cls, const std::string& f) {
    bool taken[256] = {};
    for (int row = 0; row < StudentCount(cls); ++row) {
        int slot = 0;
        if (GetNoteSlot(cls, row, &slot) == 1) taken[slot & 0xFF] = true;
    }
    for (int slot = 1; slot <= 255; ++slot)
        if (!taken[slot] && !file_holds_slot(f, slot)) return slot;
    return 0;
}

// 1 when something stands at the note file's name (a link that leads
// nowhere does not count: it is replaced like a missing file).
bool NoteFileStands(const char* path) {
    return sys_exists(path) == 1;
}

// Says why the note file that is there cannot be read, and that it is left
// as it is.
void TellWhyUnreadable(const char* path, int err, Report* report) {
    if (!report) return;
    char bare[kPathSize];
    if (BareFileName(path, bare, sizeof bare) != 1) bare[0] = '\0';
    std::string why;
    if (sys_is_directory(path))
        why = "is a folder";
    else if (err == EINVAL)
        why = "is not a regular file";
    else
        why = std::string("cannot be read: ") + std::strerror(err ? err : EIO);
    report->Message(std::string(bare) + " " + why);
    report->Message("It is left as it is.");
}

} // namespace

int FindNoteText(const std::string& f, int slot, std::string* text) {
    std::size_t first = f.find(kNoteSeparator);
    if (slot == 0) {
        *text = f.substr(0, first);
        return 1;
    }
    for (std::size_t at = first; at != std::string::npos; at = f.find(kNoteSeparator, at + 1)) {
        Header h = read_header(f, at);
        if (h.slot == (slot & 0xFF)) {
            *text = f.substr(h.text, h.end - h.text);
            return 1;
        }
    }
    text->clear();
    return 0;
}

std::string NoteFileWith(const std::string& f, int slot, const char* tag, const std::string& text) {
    std::size_t first = f.find(kNoteSeparator);
    if (slot == 0) {
        std::string out = text;
        out.push_back('\n');
        if (first != std::string::npos) out.append(f, first, std::string::npos);
        return out;
    }
    for (std::size_t at = first; at != std::string::npos; at = f.find(kNoteSeparator, at + 1)) {
        Header h = read_header(f, at);
        if (h.slot != (slot & 0xFF)) continue;
        std::string out = f.substr(0, at);
        out.push_back(kNoteSeparator);
        out.push_back('\n');
        out.append(hex_of(slot));
        out.push_back(' ');
        out.append(f, h.tag_begin, h.tag_end - h.tag_begin);
        out += " \n";
        out += text;
        out.append(f, h.end, std::string::npos);
        return out;
    }
    std::string out = f;
    out.push_back('\n');
    out.push_back(kNoteSeparator);
    out.push_back('\n');
    out.append(hex_of(slot));
    out.push_back(' ');
    out.append(tag ? tag : "");
    out.append(" \n");
    out += text;
    return out;
}

std::string NoteFileWithout(const std::string& f, int slot, bool* found) {
    *found = false;
    std::string out;
    std::size_t copied = 0;
    for (std::size_t at = f.find(kNoteSeparator); at != std::string::npos;
         at = f.find(kNoteSeparator, at + 1)) {
        Header h = read_header(f, at);
        if (slot == 0 || h.slot != (slot & 0xFF)) continue;
        *found = true;
        out.append(f, copied, at - copied);
        out.push_back(kNoteSeparator);
        out += " 0 ";
        out.append(f, h.tag_begin, h.tag_end - h.tag_begin);
        copied = h.tag_end; // the rest of the header line and the text follow as they are
    }
    out.append(f, copied, std::string::npos);
    return out;
}

int EnsureNoteFile(ClassData& cls, GradebookFile* file, Report* report, Answer answer,
                   Change* change) {
    BeginChange(change, ChangeKind::clear_note_slots);
    char path[kPathSize];
    const bool named = note_path(file, path);
    if (answer != Answer::yes) {
        if (named && !sys_is_directory(path)) {
            if (SysFile* f = sys_open_read(path)) {
                sys_close(f);
                return 1;
            }
        }
        const int err = sys_last_error();
        Tell(report, "ERROR: Can't open note file");
        // A note file that is there but cannot be read keeps its notes: it
        // is never replaced by an empty one.
        if (named && NoteFileStands(path)) {
            TellWhyUnreadable(path, err, report);
            return 0;
        }
        if (report) report->Ask(Question::create_note_file, "Create new note file?");
        return kAnswerNeeded;
    }
    if (file && file->read_only) {
        Tell(report, "This class was opened read-only: its notes are not changed.");
        return 0;
    }
    if (named && NoteFileStands(path)) {
        // Made meanwhile (or never gone): nothing is replaced.
        if (SysFile* f = sys_is_directory(path) ? nullptr : sys_open_read(path)) {
            sys_close(f);
            return 1;
        }
        TellWhyUnreadable(path, sys_last_error(), report);
        return 0;
    }
    // A new, empty file renamed over the name: whatever stands there (a
    // symbolic link too) is replaced, never written through, and the file
    // has the gradebook's permissions.
    bool made = false;
    if (file && file->note_name[0] && !sys_is_directory(file->note_name)) {
        char temp[kPathSize];
        sys_remove_stale_temps(file->note_name);
        SysFile* f = sys_create_beside(file->note_name, file->gradebook_name, temp, sizeof temp);
        made = f && sys_flush_and_sync(f) == 1;
        if (f && sys_close(f) != 1) made = false;
        if (made && sys_rename(temp, file->note_name) != 1) made = false;
        if (f && !made) sys_remove(temp);
    }
    if (!made) {
        Tell(report, "Can't create file.");
        return 0;
    }
    for (int row = 0; row < StudentCount(cls); ++row)
        SetNoteSlot(cls, row, 0, change);
    return 1;
}

int ReadNote(GradebookFile* file, int slot, char* buffer, int limit, Report* report) {
    if (buffer && limit >= 0) buffer[0] = '\0';
    char path[kPathSize];
    std::string bytes;
    if (!note_path(file, path) || read_whole(path, &bytes) != 1) {
        Tell(report, "Can't open note file");
        return 0;
    }
    std::string text;
    if (!FindNoteText(bytes, slot, &text)) {
        Tell(report, "Error: Can't load note.");
        return -1;
    }
    if (!buffer || limit < 0) return 1;
    if (static_cast<int>(text.size()) > limit) text.resize(static_cast<std::size_t>(limit));
    for (char& c : text)
        if (c == '\0') c = ' ';
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return 1;
}

namespace {

std::string note_body(const char* text, int size) {
    std::string body(text ? text : "");
    if (size >= 1 && static_cast<int>(body.size()) > size - 1)
        body.resize(static_cast<std::size_t>(size - 1));
    return body;
}

} // namespace

int WriteNote(const ClassData& cls, GradebookFile* file, int slot, const char* tag,
              const char* text, int size, Report* report) {
    char path[kPathSize];
    std::string old;
    {
        NoteLock lock;
        if (load_for_write(file, path, &old, "Note NOT saved.", report, &lock) != 1) return -1;
        std::string next = NoteFileWith(old, slot, tag, note_body(text, size));
        if (replace_note_file(path, file->gradebook_name, old, next, "Note NOT saved",
                              "Note NOT saved.", report) != 1)
            return -1;
    }
    return SaveGradebook(cls, file, report) == kAnswerNeeded ? kAnswerNeeded : 1;
}

int WriteNewStudentNote(ClassData& cls, GradebookFile* file, int row, const char* tag,
                        const char* text, int size, Report* report, int* used) {
    if (used) *used = 0;
    char path[kPathSize];
    std::string old;
    int slot = 0;
    {
        NoteLock lock;
        if (load_for_write(file, path, &old, "Note NOT saved.", report, &lock) != 1) return -1;
        // Read again under the lock: another copy of the program may have
        // filed notes since this class was loaded.
        slot = free_slot(cls, old);
        if (slot == 0) {
            Tell(report, "Note NOT saved.");
            return -1;
        }
        std::string next = NoteFileWith(old, slot, tag, note_body(text, size));
        if (replace_note_file(path, file->gradebook_name, old, next, "Note NOT saved",
                              "Note NOT saved.", report) != 1)
            return -1;
    }
    // The record holds the slot before the save, so the saved file ties the
    // student to the note.
    SetNoteSlot(cls, row, slot);
    if (used) *used = slot;
    return SaveGradebook(cls, file, report) == kAnswerNeeded ? kAnswerNeeded : 1;
}

int DeleteNote(GradebookFile* file, int slot, Report* report) {
    char path[kPathSize];
    std::string old;
    NoteLock lock;
    if (load_for_write(file, path, &old, "Note NOT deleted", report, &lock) != 1) return -1;
    bool found = false;
    std::string next = NoteFileWithout(old, slot, &found);
    return replace_note_file(path, file->gradebook_name, old, next, "Note NOT deleted",
                             "Note NOT deleted", report);
}

namespace {

// Which slots the students of cls hold.
void held_slots(const ClassData& cls, bool (&held)[256]) {
    for (bool& h : held)
        h = false;
    for (int row = 0; row < StudentCount(cls); ++row) {
        int slot = 0;
        if (GetNoteSlot(cls, row, &slot) == 1) held[slot & 0xFF] = true;
    }
    held[0] = false;
}

} // namespace

void RememberSavedNoteSlots(const ClassData& cls, GradebookFile* file) {
    if (file) held_slots(cls, file->note_slots_saved);
}

void ForgetSavedNoteSlots(GradebookFile* file) {
    if (!file) return;
    for (bool& saved : file->note_slots_saved)
        saved = false;
}

int DeleteNotesOfSavedDeletions(const ClassData& cls, GradebookFile* file, Report* report) {
    if (!file) return 1;
    bool held[256];
    held_slots(cls, held);
    bool still[256] = {};
    int result = 1;
    bool any = false;
    for (int slot = 1; slot < 256 && !any; ++slot)
        any = file->note_slots_saved[slot] && !held[slot];
    std::string bytes;
    char path[kPathSize];
    const bool readable = any && note_path(file, path) && read_whole(path, &bytes) == 1;
    for (int slot = 1; slot < 256; ++slot) {
        if (!file->note_slots_saved[slot] || held[slot]) continue;
        std::string text;
        if (!readable || !FindNoteText(bytes, slot, &text)) continue; // no note to delete
        if (DeleteNote(file, slot, report) == 1) {
            note_path(file, path);
            read_whole(path, &bytes);
        } else {
            still[slot] = true;
            result = -1;
        }
    }
    for (int slot = 0; slot < 256; ++slot)
        file->note_slots_saved[slot] = held[slot] || still[slot];
    return result;
}

int FreeNoteSlot(const ClassData& cls, const GradebookFile* file, int* slot) {
    if (!slot) return 0;
    *slot = 0;
    bool held[256];
    held_slots(cls, held);
    for (int n = 1; n < 256; ++n) {
        if (!held[n] && !(file && file->note_slots_saved[n])) {
            *slot = n;
            return 1;
        }
    }
    return 0;
}

void MakeNoteTag(const char* name, char* tag) {
    tag[0] = '<';
    bool ended = !name;
    for (int i = 0; i < 5; ++i) {
        unsigned char c = ' ';
        if (!ended) {
            c = static_cast<unsigned char>(name[i]);
            if (c == '\0') {
                ended = true;
                c = ' ';
            }
        }
        char out;
        if (c == ' ')
            out = '_';
        else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            out = static_cast<char>(c);
        else
            out = '#';
        tag[1 + i] = out;
    }
    tag[6] = '>';
    tag[7] = '\0';
}

int AppendDateStamp(char* text, int size) {
    if (!text || size < 1) return 0;
    char now[32];
    CtimeText(now);
    std::size_t len = std::strlen(text);
    if (len + 13 + 1 > static_cast<std::size_t>(size)) return 0;
    std::snprintf(text + len, 14, "\n%.10s: ", now);
    return 1;
}

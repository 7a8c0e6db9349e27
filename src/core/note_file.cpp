#include "core/note_file.h"

#include "core/student_table.h"
#include "core/class_data_internal.h"
#include "core/file_names.h"
#include "core/gradebook_file.h"
#include "system/file_system.h"
#include "system/text_helpers.h"
#include "core/report.h"

#include <algorithm>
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

bool note_path(GradebookFile* file, char* out) {
    if (!file || !file->note_name[0]) return false;
    return sys_find_case_insensitive(file->note_name, out, kPathSize) >= 0;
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
    bool ok = b && sys_write(b, old.data(), old.size()) == 1 && sys_flush_and_sync(b) == 1;
    if (b && sys_close(b) != 1) ok = false;
    if (!ok) {
        if (b) sys_remove(backup_temp);
        Tell(report, "Unable to make backup.");
        Tell(report, not_backed_up);
        return -1;
    }
    SysFile* n = sys_create_beside(note, perms_of, note_temp, sizeof note_temp);
    ok = n && sys_write(n, next.data(), next.size()) == 1 && sys_flush_and_sync(n) == 1;
    if (n && sys_close(n) != 1) ok = false;
    if (ok && sys_rename(backup_temp, backup) != 1) ok = false;
    if (ok && sys_rename(note_temp, note) != 1) ok = false;
    if (!ok) {
        sys_remove(backup_temp);
        if (n) sys_remove(note_temp);
        Tell(report, "A file error has occured.");
        Tell(report, not_done);
        return -1;
    }
    return 1;
}

// The current note file for a write: 1 and its bytes, or -1 after the
// messages.
int load_for_write(GradebookFile* file, char* path, std::string* bytes, const char* not_done,
                   Report* report) {
    if (note_path(file, path) && read_whole(path, bytes) == 1) return 1;
    Tell(report, "A file error has occured.");
    Tell(report, not_done);
    return -1;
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
    if (answer != Answer::yes) {
        char path[kPathSize];
        if (note_path(file, path) && !sys_is_directory(path)) {
            if (SysFile* f = sys_open_read(path)) {
                sys_close(f);
                return 1;
            }
        }
        Tell(report, "ERROR: Can't open note file");
        if (report) report->Ask(Question::create_note_file, "Create new note file?");
        return kAnswerNeeded;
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

int WriteNote(const ClassData& cls, GradebookFile* file, int slot, const char* tag,
              const char* text, int size, Report* report) {
    char path[kPathSize];
    std::string old;
    if (load_for_write(file, path, &old, "Note NOT saved.", report) != 1) return -1;
    std::string body(text ? text : "");
    if (size >= 1 && static_cast<int>(body.size()) > size - 1)
        body.resize(static_cast<std::size_t>(size - 1));
    std::string next = NoteFileWith(old, slot, tag, body);
    if (replace_note_file(path, file->gradebook_name, old, next, "Note NOT saved",
                          "Note NOT saved.", report) != 1)
        return -1;
    return SaveGradebook(cls, file, report) == kAnswerNeeded ? kAnswerNeeded : 1;
}

int DeleteNote(GradebookFile* file, int slot, Report* report) {
    char path[kPathSize];
    std::string old;
    if (load_for_write(file, path, &old, "Note NOT deleted", report) != 1) return -1;
    bool found = false;
    std::string next = NoteFileWithout(old, slot, &found);
    return replace_note_file(path, file->gradebook_name, old, next, "Note NOT deleted",
                             "Note NOT deleted", report);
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

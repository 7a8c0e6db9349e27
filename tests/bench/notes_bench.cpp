// Notes: the time to write one note into a note file of 255 notes of 8 KB
// each (the whole write: backup and new note file written beside, synced and
// renamed, and the gradebook saved), the median of many runs in
// microseconds; and the terminal bytes one typed character costs in the
// student note dialog and in the text file editor.
#include "core/student_table.h"
#include "core/class_data.h"
#include "e2e/harness/terminal_session.h"
#include "core/gradebook_file.h"
#include "core/note_file.h"
#include "support/fixture_files.h"
#include "support/recorded_messages.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Times WriteNote on a note file that already holds 255 notes, and gives the median in
// microseconds, or -1 as soon as one write does not return 1. The files go into a directory under
// where, or into a temporary one when where is null, so the same work can be timed on two kinds of
// storage.
long long write_note_us(ClassData& cls, const char* where) {
    TempDir dir;
    std::string base = where ? std::string(where) + "/notes_bench" : dir.path;
    std::filesystem::create_directories(base);
    GradebookFile file{};
    std::snprintf(file.gradebook_name, sizeof file.gradebook_name, "%s/class.tly", base.c_str());
    std::snprintf(file.note_name, sizeof file.note_name, "%s/class.TLN", base.c_str());
    std::string notes = "The class note.\n";
    for (int slot = 1; slot <= 255; ++slot) {
        char head[32];
        // The heading has the slot in hexadecimal and a letter that goes round every 26 slots:
        // slot 1 gives "1 <Studb>", slot 26 "1a <Studa>", slot 255 "ff <Studv>".
        std::snprintf(head, sizeof head, "\x0f\n%x <Stud%c> \n", slot, 'a' + slot % 26);
        // 8191 letters and the newline make each body exactly 8192 bytes, about 2 MB for all of
        // them.
        notes += head + std::string(8192 - 1, static_cast<char>('a' + slot % 26)) + "\n";
    }
    write_file_bytes(file.note_name, notes);
    AllocateTable(cls, nullptr);
    ClearTable(cls);
    for (int i = 0; i < 255; ++i) {
        StudentRecord r;
        ClearRecord(&r);
        std::snprintf(r.name, sizeof r.name, "Student %d", i);
        // Row i owns slot i + 1, so rows 0 to 254 use slots 1 to 255, the largest value the cast
        // to unsigned char can keep.
        r.note_slot = static_cast<unsigned char>(i + 1);
        if (i == 0)
            PutRecord(cls, 0, r);
        else
            AppendRecord(cls, r, nullptr);
    }
    std::vector<long long> runs;
    const std::string text(8000, 'n');
    // An odd number of runs leaves one in the middle: after sorting, index 31 / 2 = 15 has 15 runs
    // on either side.
    for (int i = 0; i < 31; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        if (WriteNote(cls, &file, 128, "<Stud>", text.c_str(), 8182, nullptr) != 1) return -1;
        auto t1 = std::chrono::steady_clock::now();
        runs.push_back(std::chrono::duration_cast<std::chrono::microseconds>(t1 - t0).count());
    }
    std::sort(runs.begin(), runs.end());
    if (where) std::filesystem::remove_all(base);
    return runs[runs.size() / 2];
}

// Starts a program in a terminal, sends open_keys to reach the place to type in, and counts the
// bytes drawn for one "q". Gives -1 if the program does not start or the text ready does not
// appear within five seconds.
long long typed_char_bytes(const std::vector<std::string>& argv, const std::string& dir,
                           const std::vector<std::string>& open_keys, const std::string& ready) {
    TerminalSession s;
    SessionOptions o;
    o.argv = argv;
    o.working_dir = dir;
    if (start_session(s, o) != 1) return -1;
    wait_quiet(s, 300, 10000);
    for (const std::string& k : open_keys) {
        send_key(s, k);
        wait_quiet(s, 100, 5000);
    }
    if (!wait_for_text(s, ready, 5000)) return -1;
    // The ready text can appear while the rest of the screen is still being drawn; without this
    // wait those bytes would be counted as the cost of the "q".
    wait_quiet(s, 300, 5000);
    long long n = bytes_for_key(s, "q", "", 200, 5000);
    close_session(s);
    return n;
}

} // namespace

int main() {
    ClassData cls;
    std::printf("note write, 255 notes of 8 KB, disk: %lld us\n", write_note_us(cls, nullptr));
    // On Linux /dev/shm is kept in memory, so the gap between the two figures shows what the disk
    // adds. Where it does not exist the second line is left out.
    if (std::filesystem::exists("/dev/shm"))
        std::printf("note write, 255 notes of 8 KB, memory: %lld us\n",
                    write_note_us(cls, "/dev/shm"));
    TempDir dir;
    write_file_bytes(dir.file("class.tly"), read_file_bytes(fixture_path("sheet_class.tly")));
    write_file_bytes(dir.file("class.TLN"), "");
    std::printf("bytes for one typed character, note dialog: %lld\n",
                typed_char_bytes({TALLY_BINARY, "class.tly"}, dir.path, {"Alt-n"}, " Name:"));
    std::string report;
    for (int i = 0; i < 40; ++i)
        report += "Line " + std::to_string(i) + " of a printed report, with some words on it.\n";
    write_file_bytes(dir.file("report.txt"), report);
    std::printf("bytes for one typed character, text file editor: %lld\n",
                typed_char_bytes({EDITOR_DRIVER, dir.file("report.txt")}, dir.path, {}, "Line 0"));
    return 0;
}

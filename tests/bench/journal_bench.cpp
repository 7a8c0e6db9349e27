// What the change journal costs the sheet. Three figures, each beside its
// goal:
//
// - CPU per keystroke with the journal on and off: a column of 300 scores
//   typed into a class of 300 students (each cell cleared with
//   Ctrl-Backspace, two digits, Down), the view run on the keys as the main
//   loop runs it, without a terminal; the process's CPU time (user and
//   system, which holds the journal's writes) divided by the keys. Runs with
//   the journal on and off alternate; the medians are compared. Goal: within
//   5%.
// - Terminal bytes with the journal on and off: the real program in a
//   pseudo-terminal of 80x25, the same keys for 20 rows, each key's bytes
//   counted until the screen is quiet. The journal is off in a copy that
//   opened the class while another process held it ("Open it anyway?"), the
//   one way the program runs without it. The fewest of three runs each.
//   Goal: 0 extra bytes.
// - The journal's size after the column of 300 scores: its bytes, its
//   records, and the bytes of one record.
//
// Usage: journal_bench
#include "core/change_journal.h"
#include "core/class_data.h"
#include "core/class_record.h"
#include "core/gradebook_file.h"
#include "core/student_table.h"
#include "e2e/harness/gradebook_text.h"
#include "e2e/harness/terminal_session.h"
#include "screen/inspection.h"
#include "sheet/grid_view.h"
#include "support/recorded_messages.h"
#include "ui/session.h"
#include "ui/undo_history.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kStudents = 300;
constexpr int kRuns = 7;

double cpu_us() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

long long file_size(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// The keys of one score typed into a cell and left with Down. Fed to the
// view a row at a time: a Down with more keys waiting counts as a held key
// (five rows at once), and a feed that runs out ends the view's run.
std::string row_keys(int row) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02d", (row * 37) % 100);
    return key_bytes("Ctrl-Backspace", false) + digits[0] + digits[1] + key_bytes("Down", false);
}
constexpr int kKeysPerRow = 4;

// A class of 300 students with no scores, as loaded.
void fill_class(ClassData& cls) {
    ClearTable(cls);
    for (int row = 0; row < kStudents; ++row) {
        StudentRecord r;
        ClearRecord(&r);
        std::snprintf(r.name, sizeof r.name, "Student number %d", row + 1);
        std::snprintf(r.id, sizeof r.id, "ID %08d", row * 7919);
        if (row == 0 ? PutRecord(cls, 0, r) != 1 : AppendRecord(cls, r, nullptr) != 1) return;
    }
}

struct CpuFigures {
    double on_us = 0;  // per keystroke, median
    double off_us = 0;
    long long journal_bytes = -1;
    int records = 0;
    int keys = 0;
};

int measure_cpu(const std::string& dir, CpuFigures* out) {
    Session s;
    if (AllocateTable(s.cls, nullptr) != 1) return -1;
    ResetClassRecord(s.cls);
    fill_class(s.cls);
    const std::string book = dir + "/class.tly";
    std::snprintf(s.gradebook.gradebook_name, kGradebookNameSize, "%s", book.c_str());
    if (SaveGradebookCopy(s.cls, &s.gradebook, book.c_str(), nullptr) != 1) return -1;
    const std::string journal = dir + "/class.TLJ";
    const int keys = 2 + kKeysPerRow * kStudents;
    const std::string tabs = key_bytes("Tab", false) + key_bytes("Tab", false);
    std::vector<std::string> rows;
    for (int row = 0; row < kStudents; ++row)
        rows.push_back(row_keys(row));
    std::vector<double> on, off;
    for (int run = 0; run < 2 * kRuns; ++run) {
        const bool journal_on = run % 2 == 0;
        fill_class(s.cls);
        s.history->caught = Change{};
        ClearHistory(*s.history);
        std::remove(journal.c_str());
        if (journal_on) {
            if (JournalBegin(s.journal, book.c_str(), nullptr) != 1) return -1;
        } else {
            JournalBegin(s.journal, "", nullptr); // off
        }
        CloseGridView(s);
        if (OpenGridView(s) != 1) return -1;
        if (s.view.grid.current_layout != LAYOUT_SPREADSHEET && ChangeLayout(s) != 1) return -1;
        if (FillGrid(s) != 1) return -1;
        double used = 0;
        for (int row = -1; row < kStudents; ++row) {
            const std::string& bytes = row < 0 ? tabs : rows[static_cast<std::size_t>(row)];
            key_feed_bytes(bytes.data(), static_cast<int>(bytes.size()));
            s.pending_command = 0;
            const double start = cpu_us();
            EditGrid(s);
            used += cpu_us() - start;
        }
        key_feed_bytes("", 0);
        (journal_on ? on : off).push_back(used / keys);
        if (s.history->done.size() != static_cast<std::size_t>(kStudents)) {
            std::fprintf(stderr, "the run made %zu steps, not %d\n", s.history->done.size(),
                         kStudents);
            return -1;
        }
        if (journal_on) {
            JournalSync(s.journal);
            out->journal_bytes = file_size(journal);
            JournalContents contents;
            std::ifstream in(journal, std::ios::binary);
            const std::string all((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
            if (ReadJournalBytes(all, &contents) == 1)
                out->records = static_cast<int>(contents.records.size());
            JournalClose(s.journal);
        }
    }
    CloseGridView(s);
    out->on_us = median(on);
    out->off_us = median(off);
    out->keys = keys;
    return 1;
}

// --- Terminal bytes ----------------------------------------------------------

bool settle(TerminalSession& s) {
    return wait_quiet(s, 150, 8000);
}

// The bytes of the keys for rows cells typed down a column, from the name
// cell of the first row: the sum of each key's bytes until the screen is
// quiet. -1 when a key failed.
long long column_bytes(TerminalSession& s, int rows, int* keys) {
    long long total = 0;
    *keys = 0;
    auto key = [&](const std::string& name) {
        const long long n = bytes_for_key(s, name, "", 150, 8000);
        if (n < 0) return false;
        total += n;
        ++*keys;
        return true;
    };
    if (!key("Tab") || !key("Tab")) return -1;
    for (int row = 0; row < rows; ++row) {
        const char digits[2] = {static_cast<char>('0' + row % 10), 0};
        if (!key("Ctrl-Backspace") || !key("7") || !key(digits) || !key("Down")) return -1;
    }
    return total;
}

// One run of the real program on a fresh copy of the class: journal_on, or
// off through a lock held by this process. The bytes, or -1.
long long program_bytes(const std::string& dir, const std::string& class_text, bool journal_on,
                        int rows, int* keys) {
    const std::string book = dir + "/class.tly";
    std::filesystem::remove(dir + "/class.TLJ");
    {
        std::ofstream out(book, std::ios::binary);
        out << class_text;
    }
    int held = -1;
    if (!journal_on) {
        held = open(book.c_str(), O_RDONLY | O_CLOEXEC);
        if (held < 0 || flock(held, LOCK_EX | LOCK_NB) != 0) return -1;
    }
    TerminalSession s;
    SessionOptions o;
    o.argv = {TALLY_BINARY, "class.tly"};
    o.working_dir = dir;
    long long result = -1;
    if (start_session(s, o) == 1) {
        bool ready = true;
        if (!journal_on) {
            // "In use by ...", then "Open it anyway?" answered Yes.
            ready = wait_for_text(s, "In use by", 10000) && send_key(s, "Enter") == 1 &&
                    wait_for_text(s, "Open it anyway?", 10000) && send_key(s, "Enter") == 1 &&
                    wait_for_text(s, 24, -1, "no change journal is kept", 10000);
            // The message's second passes and the status line is redrawn.
            ready = ready && wait_until(
                                 s,
                                 [](const TerminalSession& t) {
                                     return text_at(t, 24, 0, 80).find("no change journal") ==
                                            std::string::npos;
                                 },
                                 15000);
        }
        ready = ready && wait_for_text(s, 2, 17, "Student number 1", 10000) && settle(s);
        if (ready) {
            result = column_bytes(s, rows, keys);
            if (journal_on && file_size(dir + "/class.TLJ") <= 56) result = -1; // not journalled
            if (!journal_on && file_size(dir + "/class.TLJ") >= 0) result = -1;
        }
    }
    close_session(s);
    if (held >= 0) close(held);
    return result;
}

} // namespace

int main() {
    char tmpl[] = "/tmp/journal_bench_XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const std::string dir = tmpl;

    CpuFigures cpu;
    if (measure_cpu(dir, &cpu) != 1) {
        std::fprintf(stderr, "the CPU measurement failed\n");
        return 1;
    }
    const double extra = cpu.off_us > 0 ? (cpu.on_us / cpu.off_us - 1.0) * 100.0 : 0.0;
    std::printf("CPU per keystroke, %d keys into %d cells (median of %d runs each):\n", cpu.keys,
                kStudents, kRuns);
    std::printf("  journal on  %.2f us\n  journal off %.2f us\n", cpu.on_us, cpu.off_us);
    std::printf("  journal CPU: %+.1f%%  (goal: within 5%%)%s\n", extra,
                extra <= 5.0 ? "" : "  MISSED");
    std::printf("journal after a column of %d scores typed: %lld bytes, %d records, %.0f bytes "
                "a record\n",
                kStudents, cpu.journal_bytes, cpu.records,
                cpu.records > 0 ? static_cast<double>(cpu.journal_bytes - 56) / cpu.records : 0.0);

    std::vector<std::string> students;
    for (int row = 0; row < kStudents; ++row) {
        char name[32], id[32];
        std::snprintf(name, sizeof name, "Student number %d", row + 1);
        std::snprintf(id, sizeof id, "ID-%04d", row + 1);
        auto pad = [](std::string t, std::size_t n) {
            t.resize(n, ' ');
            return t;
        };
        students.push_back(pad("", 10) + pad(name, 26) + pad(id, 26) + pad("01", 3) +
                           pad("0", 5) + pad("", 24 * 7));
    }
    const std::string class_text = gradebook_text(students);
    constexpr int kRows = 20;
    long long on = -1, off = -1;
    int keys = 0;
    for (int run = 0; run < 3; ++run) {
        const long long a = program_bytes(dir, class_text, true, kRows, &keys);
        const long long b = program_bytes(dir, class_text, false, kRows, &keys);
        if (a < 0 || b < 0) {
            std::fprintf(stderr, "the terminal run failed (on %lld, off %lld)\n", a, b);
            std::filesystem::remove_all(dir);
            return 1;
        }
        on = on < 0 ? a : std::min(on, a);
        off = off < 0 ? b : std::min(off, b);
    }
    std::printf("terminal bytes, %d keys into %d cells (fewest of 3 runs each):\n", keys, kRows);
    std::printf("  journal on  %lld B\n  journal off %lld B\n", on, off);
    std::printf("  journal bytes: %+lld B  (goal: 0 extra)%s\n", on - off,
                on - off <= 0 ? "" : "  MISSED");
    std::filesystem::remove_all(dir);
    return 0;
}

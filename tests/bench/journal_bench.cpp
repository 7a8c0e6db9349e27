// What the change journal costs the sheet, each figure beside its goal:
//
// - CPU per keystroke with the journal on and off, in the real program: a
//   column of 300 scores typed into a class of 300 students (each cell
//   cleared with Ctrl-Backspace, two digits, Down; a row's keys written at
//   once, the next when the program has read them and fallen quiet) in a
//   pseudo-terminal of 80x25; the program's CPU time from the scheduler's
//   count (/proc/PID/schedstat: its drawing, its idle work and the journal's
//   syncs included) divided by the keys. Thirteen runs each, on and off side
//   by side in pairs, the first of a pair taking turns (so that the
//   machine's load drifting falls on both alike); the medians, with the
//   quartiles beside them, and the quartiles of each pair's own gap. Goal:
//   within 5%. The same keys run on the view without a terminal (no drawing
//   sent anywhere) give the journal's own share per keystroke.
// - Terminal bytes with the journal on and off: the same keys for 20 rows,
//   each key's bytes counted until the screen is quiet. The fewest of three
//   runs each. Goal: 0 extra bytes.
// - The journal's size after the column of 300 scores: its bytes, its
//   records, and the bytes of one record.
//
// The journal is off in a copy of the program that opened the class while
// another process held it ("Open it anyway?"), the one way the program runs
// without it; without a terminal it is simply not begun.
//
// Usage: journal_bench [directory]   (the scratch directory's parent, /tmp by default)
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
constexpr int kProgramRuns = 13;

double cpu_us() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The value a fraction p of the way through v's values in order (between
// two neighbours, in proportion): p 0.25 and 0.75 give the quartiles.
double quantile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const double at = p * static_cast<double>(v.size() - 1);
    const std::size_t below = static_cast<std::size_t>(at);
    const std::size_t above = std::min(below + 1, v.size() - 1);
    return v[below] + (v[above] - v[below]) * (at - static_cast<double>(below));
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
            // Closed, the journal holds its records alone (open, room for
            // the next ones follows them).
            JournalClose(s.journal);
            out->journal_bytes = file_size(journal);
            JournalContents contents;
            std::ifstream in(journal, std::ios::binary);
            const std::string all((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
            if (ReadJournalBytes(all, &contents) == 1)
                out->records = static_cast<int>(contents.records.size());
        }
    }
    CloseGridView(s);
    out->on_us = median(on);
    out->off_us = median(off);
    out->keys = keys;
    return 1;
}

// --- Terminal bytes ----------------------------------------------------------

long long now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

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

// The CPU time the process has had, in ns (the scheduler's own count).
long long process_cpu_ns(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    long long ns = -1;
    in >> ns;
    return ns;
}

// The CPU time the program takes for a column of rows scores typed: each
// row's keys (Ctrl-Backspace, two digits, Down) written at once, then the
// program waited for until it has read them and fallen quiet. -1 on failure.
long long column_cpu_ns(TerminalSession& s, int rows, int* keys) {
    *keys = 0;
    const std::string tab = key_bytes("Tab", false);
    if (send_bytes(s, tab + tab) != 1 || !settle(s)) return -1;
    *keys = 2;
    const long long start = process_cpu_ns(s.pid);
    for (int row = 0; row < rows; ++row) {
        if (send_bytes(s, row_keys(row)) != 1) return -1;
        const long long deadline = now_ms() + 8000;
        while (pending_input(s) > 0 && now_ms() < deadline)
            pump(s, 2);
        if (!wait_quiet(s, 25, 8000)) return -1;
        *keys += kKeysPerRow;
    }
    const long long end = process_cpu_ns(s.pid);
    return start < 0 || end < 0 ? -1 : end - start;
}

// One run of the real program on a fresh copy of the class: journal_on, or
// off through a lock held by this process. The bytes of rows cells typed
// (or, with cpu, the CPU time in ns), or -1.
long long program_run(const std::string& dir, const std::string& class_text, bool journal_on,
                      int rows, int* keys, bool cpu) {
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
            result = cpu ? column_cpu_ns(s, rows, keys) : column_bytes(s, rows, keys);
            if (journal_on && file_size(dir + "/class.TLJ") <= 56) result = -1; // not journalled
            if (!journal_on && file_size(dir + "/class.TLJ") >= 0) result = -1;
        }
    }
    close_session(s);
    if (held >= 0) close(held);
    return result;
}

} // namespace

int main(int argc, char** argv) {
    // The class and its journal in a new directory under the one given (its
    // disk's syncs are what the journal's idle work costs), /tmp by default.
    std::string tmpl = std::string(argc > 1 ? argv[1] : "/tmp") + "/journal_bench_XXXXXX";
    if (!mkdtemp(tmpl.data())) return 1;
    const std::string dir = tmpl;

    CpuFigures cpu;
    if (measure_cpu(dir, &cpu) != 1) {
        std::fprintf(stderr, "the CPU measurement failed\n");
        return 1;
    }
    const double extra = cpu.off_us > 0 ? (cpu.on_us / cpu.off_us - 1.0) * 100.0 : 0.0;
    std::printf("CPU per keystroke in the view without a terminal, %d keys into %d cells (median "
                "of %d runs each):\n",
                cpu.keys, kStudents, kRuns);
    std::printf("  journal on  %.2f us\n  journal off %.2f us\n", cpu.on_us, cpu.off_us);
    std::printf("  view journal CPU: %+.1f%%  (the journal's own share; the program's figure "
                "below is the one with a goal)\n",
                extra);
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
        const long long a = program_run(dir, class_text, true, kRows, &keys, false);
        const long long b = program_run(dir, class_text, false, kRows, &keys, false);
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

    // The real program's CPU per keystroke, the terminal's output included:
    // on and off in pairs, the first of a pair taking turns.
    std::vector<double> cpu_on, cpu_off, pair_gaps;
    int cpu_keys = 0;
    for (int run = 0; run < kProgramRuns; ++run) {
        long long a = -1, b = -1;
        for (const bool on : {run % 2 == 0, run % 2 != 0})
            (on ? a : b) = program_run(dir, class_text, on, kStudents, &cpu_keys, true);
        if (a < 0 || b < 0) {
            std::fprintf(stderr, "the program's CPU run failed (on %lld, off %lld)\n", a, b);
            std::filesystem::remove_all(dir);
            return 1;
        }
        cpu_on.push_back(static_cast<double>(a) / 1e3 / cpu_keys);
        cpu_off.push_back(static_cast<double>(b) / 1e3 / cpu_keys);
        pair_gaps.push_back((static_cast<double>(a) / static_cast<double>(b) - 1.0) * 100.0);
    }
    const double program_on = median(cpu_on), program_off = median(cpu_off);
    const double program_extra = (program_on / program_off - 1.0) * 100.0;
    std::printf("CPU per keystroke in the program, %d keys into %d cells, the terminal's output "
                "included (median of %d runs each, on and off in pairs, quartiles beside):\n",
                cpu_keys, kStudents, kProgramRuns);
    std::printf("  journal on  %.2f us  (quartiles %.2f .. %.2f)\n", program_on,
                quantile(cpu_on, 0.25), quantile(cpu_on, 0.75));
    std::printf("  journal off %.2f us  (quartiles %.2f .. %.2f)\n", program_off,
                quantile(cpu_off, 0.25), quantile(cpu_off, 0.75));
    std::printf("  program journal CPU: %+.1f%%  (goal: within 5%%)%s\n", program_extra,
                program_extra <= 5.0 ? "" : "  MISSED");
    std::printf("  each pair's own gap: median %+.1f%%, quartiles %+.1f%% .. %+.1f%%, all "
                "%+.1f%% .. %+.1f%%\n",
                median(pair_gaps), quantile(pair_gaps, 0.25), quantile(pair_gaps, 0.75),
                quantile(pair_gaps, 0.0), quantile(pair_gaps, 1.0));
    std::filesystem::remove_all(dir);
    return 0;
}

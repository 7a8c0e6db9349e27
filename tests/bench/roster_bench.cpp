// The roster sorts on a full class, and what the terminal is sent when the
// student data box moves to the next student.
//
// Sorts: 300 students with names differing in case, IDs, sections, averages
// (numbers, blanks and error marks) and a score column of numbers, dropped
// scores, letter grades and blanks. Each sort command runs on the table
// shuffled back to the same order; the median and fastest times are printed.
//
// Data box: the real program in a pseudo-terminal of 80x25 on the same class;
// the box is opened with F2, and Next (Enter on the Next button) and PgDn
// are measured several times each; the median byte count is printed.
#include "core/student_table.h"
#include "e2e/harness/gradebook_text.h"
#include "e2e/harness/terminal_session.h"
#include "ui/session.h"
#include "sheet/roster_sort.h"
#include "support/recorded_messages.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Cuts or fills with spaces to exactly width characters, as the fixed columns of a gradebook line
// need: "Baker" at width 7 becomes "Baker" and two spaces.
std::string pad(const std::string& s, std::size_t width) {
    std::string t = s.substr(0, width);
    t.resize(width, ' ');
    return t;
}

// One student as plain text, from which both the table for the sorts and the gradebook for the
// terminal run are made. The score is the one in column 4.
struct Student {
    std::string name, id, section, average, score;
};

// Makes the mixed class that the sorts are timed on. The generator starts from a fixed seed, so
// one build makes the same students on each run and its figures can be compared.
std::vector<Student> make_class() {
    static const char* const kLast[] = {"adams", "Baker", "CHEN", "diaz",  "Evans",
                                        "fish",  "Gomez", "HO",   "ivers", "Jones"};
    static const char* const kLetters[] = {"    A+", "     A", "    B-", "    C ", "     F"};
    std::mt19937 rng(7);
    std::vector<Student> out;
    for (int i = 0; i < kMaxStudents; ++i) {
        Student s;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s, %c%03d", kLast[rng() % 10],
                      static_cast<char>('A' + rng() % 26), static_cast<int>(rng() % 1000));
        s.name = buf;
        std::snprintf(buf, sizeof buf, "ID-%05d", static_cast<int>(rng() % 100000));
        s.id = buf;
        std::snprintf(buf, sizeof buf, "%02d", static_cast<int>(rng() % 6));
        s.section = buf;
        // About one average in twenty is blank and one in twenty an error mark; the rest are
        // numbers from 40.00 to 99.99.
        int a = static_cast<int>(rng() % 20);
        if (a == 0)
            s.average = "";
        else if (a == 1)
            s.average = "   err";
        else {
            std::snprintf(buf, sizeof buf, "%6.2f", 40.0 + (rng() % 6000) / 100.0);
            s.average = buf;
        }
        // About a tenth each are blank, a letter grade or a dropped score such as "  L=42"; the
        // other seven tenths are whole numbers from 0 to 100.
        int c = static_cast<int>(rng() % 10);
        if (c == 0)
            s.score = "";
        else if (c == 1)
            s.score = kLetters[rng() % 5];
        else if (c == 2) {
            std::snprintf(buf, sizeof buf, "  L=%2d", static_cast<int>(rng() % 100));
            s.score = buf;
        } else {
            std::snprintf(buf, sizeof buf, "%6d", static_cast<int>(rng() % 101));
            s.score = buf;
        }
        out.push_back(s);
    }
    return out;
}

// Empties the table and fills it in the order of cls, which undoes whatever order an earlier sort
// left behind.
void load_table(ClassData& table, const std::vector<Student>& cls) {
    ClearTable(table);
    for (std::size_t i = 0; i < cls.size(); ++i) {
        StudentRecord r;
        ClearRecord(&r);
        std::snprintf(r.name, sizeof r.name, "%s", cls[i].name.c_str());
        std::snprintf(r.id, sizeof r.id, "%s", cls[i].id.c_str());
        std::snprintf(r.section, sizeof r.section, "%s", cls[i].section.c_str());
        std::snprintf(r.average, sizeof r.average, "%s", cls[i].average.c_str());
        std::snprintf(r.scores[4], sizeof r.scores[4], "%s", cls[i].score.c_str());
        if (i == 0)
            PutRecord(table, 0, r);
        else
            AppendRecord(table, r, nullptr);
    }
}

// Gives SortByScoreColumn the same signature as the other sorts, so that it fits the list in
// time_sorts. The 4 must match the column load_table fills from the student's score.
int sort_by_score(Session& s) {
    return SortByScoreColumn(s.cls, 4);
}

void time_sorts(Session& session, const std::vector<Student>& cls) {
    struct {
        const char* name;
        int (*sort)(Session&);
    } sorts[] = {{"Alphabetize (302)", Alphabetize},
                 {"Rank by average (303)", RankByAverage},
                 {"Sort by score (304)", sort_by_score},
                 {"Group by section (305)", GroupBySection}};
    constexpr int kRuns = 201;
    std::printf("Roster sorts, %d students (microseconds per sort)\n", kMaxStudents);
    std::printf("  %-26s %10s %10s\n", "sort", "median", "fastest");
    for (const auto& s : sorts) {
        std::vector<double> times;
        for (int run = 0; run < kRuns; ++run) {
            // Reloaded before each run and outside the timed part: otherwise every run after the
            // first would sort a table already in order.
            load_table(session.cls, cls);
            auto start = Clock::now();
            s.sort(session);
            auto end = Clock::now();
            times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        }
        std::sort(times.begin(), times.end());
        std::printf("  %-26s %10.1f %10.1f\n", s.name, times[kRuns / 2], times.front());
    }
}

// Writes the class as gradebook text, one line of 238 characters a student: 70 for the fields
// before the scores, then 24 scores of 7 each.
std::string gradebook(const std::vector<Student>& cls) {
    std::vector<std::string> lines;
    for (const Student& s : cls) {
        std::string line = pad(s.average, 7) + pad("", 3) + pad(s.name, 26) + pad(s.id, 26) +
                           pad(s.section, 3) + pad("0", 5);
        for (int k = 0; k < 24; ++k) {
            char t[16];
            // The filler score depends on the length of the line so far, which grows by 7 a
            // column: 70, 84, 98, then 112 % 101 = 11. All students get the same fillers; only
            // column 4 is their own.
            std::snprintf(t, sizeof t, "%6d", (k * 7 + static_cast<int>(line.size())) % 101);
            line += pad(k == 4 ? s.score : t, 7);
        }
        lines.push_back(line);
    }
    return gradebook_text(lines);
}

// Sorts its own copy, and gives -1 for an empty list, which has no middle value.
long long median(std::vector<long long> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Measures moving through the students with PgDn and then with the Next button, in the real
// program on a temporary gradebook. It returns nothing: a failed start is told in the output and
// the benchmark still ends normally.
void data_box_bytes(const std::vector<Student>& cls) {
    char tmpl[] = "/tmp/roster_bench_XXXXXX";
    if (!mkdtemp(tmpl)) return;
    std::string dir = tmpl;
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // the program opens it.
    std::ofstream(dir + "/class.tly", std::ios::binary) << gradebook(cls);
    TerminalSession s;
    SessionOptions o;
    o.argv = {TALLY_BINARY, "class.tly"};
    o.working_dir = dir;
    std::printf("\nStudent data box, terminal bytes to show the next student\n");
    if (start_session(s, o) != 1 || !wait_for_text(s, 2, 17, cls[0].name.substr(0, 10), 10000) ||
        !wait_quiet(s, 150)) {
        std::printf("  (the program did not start)\n");
        return;
    }
    send_key(s, "F2");
    wait_for_text(s, "Grade:", 5000);
    wait_quiet(s, 150);
    std::vector<long long> pgdn, next;
    // The index of the student in the box. It is raised before each key, to the name that key
    // should bring up, and is not reset between the loops: PgDn goes through 1 to 7 and Next
    // through 8 to 14.
    int shown = 0;
    for (int i = 0; i < 7; ++i)
        pgdn.push_back(bytes_for_key(s, "PgDn", cls[++shown].name.substr(0, 10), 150, 5000));
    send_key(s, "Esc");
    wait_quiet(s, 150);
    send_key(s, "Right"); // Done to Next; Enter on Next stays on Next
    wait_quiet(s, 150);
    for (int i = 0; i < 7; ++i)
        next.push_back(bytes_for_key(s, "Enter", cls[++shown].name.substr(0, 10), 150, 5000));
    std::printf("  %-34s %8s %8s %8s\n", "action", "median", "min", "max");
    // The pairs hold references, so the lists are not copied here. Each has seven values, which
    // min_element and max_element need, as an empty list would give no element to read.
    for (auto& [name, v] :
         {std::pair<const char*, std::vector<long long>&>{"Next (Enter on Next)", next},
          {"PgDn", pgdn}})
        std::printf("  %-34s %8lld %8lld %8lld\n", name, median(v),
                    *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
    close_session(s);
    // With an error code given, a failed removal is ignored instead of throwing after the figures
    // are printed.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

} // namespace

int main() {
    recorded_messages().clear();
    Session session;
    if (AllocateTable(session.cls, nullptr) != 1) return 1;
    std::vector<Student> cls = make_class();
    time_sorts(session, cls);
    // The terminal run reads the class from a file in another process, so the table is no longer
    // needed.
    ReleaseTable(session.cls);
    data_box_bytes(cls);
    return 0;
}

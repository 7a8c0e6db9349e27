// What the terminal is sent for the commonest sheet actions on a class of
// 300 students: typing one digit into a score cell, Down to the next row,
// Down on the bottom visible row (the view scrolls by one row), ">" (the
// score columns scroll by one), PgDn, a full redraw (SIGWINCH at the same
// size), Ctrl-L, and the first screen until it has settled. Each action is
// measured several times in a pseudo-terminal of 80x25 and the median is
// printed with its goal, beside the fewest bytes the change could take (the
// screens before and after, read back from the emulator, through the
// reference of bench/support/byte_minimum.h) and the ratio of the two.
//
// For comparison the same actions are measured in the spreadsheet program
// sc, when it is installed, on the same class as an sc sheet (names, IDs,
// averages, grades and the 24 score columns): a digit typed into a cell
// (sc's edit line), moving down, moving down on the bottom visible row,
// moving right within the view and right on its last column (the columns
// scroll by one, sc's own equivalent of ">"), a page down, a redraw after
// SIGWINCH, Ctrl-L and its first screen.
//
// Usage: sheet_bytes_bench [path of sc]   (default: sc on PATH)
#include "bench/support/bench_class.h"
#include "bench/support/shown_screen.h"
#include "e2e/harness/gradebook_text.h"
#include "e2e/harness/terminal_session.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kReps = 7;
constexpr int kQuietMs = 150;

struct Figure {
    const char* action;
    std::vector<long long> bytes;
    long long goal;                     // 0: none
    std::vector<long long> fewest = {}; // the reference's figure for each measurement
};

long long median(std::vector<long long> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The worst of the measurements' ratios to their fewest bytes.
double worst_ratio(const Figure& f) {
    double worst = 0;
    for (std::size_t i = 0; i < f.bytes.size() && i < f.fewest.size(); ++i)
        if (f.fewest[i] > 0 && f.bytes[i] >= 0)
            worst =
                std::max(worst, static_cast<double>(f.bytes[i]) / static_cast<double>(f.fewest[i]));
    return worst;
}

void print_figures(const char* title, const std::vector<Figure>& figures) {
    std::printf("%s\n", title);
    std::printf("  %-34s %8s %8s %8s %8s %6s %8s\n", "action", "median", "min", "max", "fewest",
                "ratio", "goal");
    for (const Figure& f : figures) {
        long long lo = f.bytes.empty() ? -1 : *std::min_element(f.bytes.begin(), f.bytes.end());
        long long hi = f.bytes.empty() ? -1 : *std::max_element(f.bytes.begin(), f.bytes.end());
        char goal[32] = "-";
        if (f.goal > 0) std::snprintf(goal, sizeof goal, "%lld", f.goal);
        char ratio[16] = "-";
        if (worst_ratio(f) > 0) std::snprintf(ratio, sizeof ratio, "%.2f", worst_ratio(f));
        std::printf("  %-34s %8lld %8lld %8lld %8lld %6s %8s%s\n", f.action, median(f.bytes), lo,
                    hi, f.fewest.empty() ? -1 : median(f.fewest), ratio, goal,
                    f.goal > 0 && median(f.bytes) > f.goal ? "  MISSED" : "");
    }
}

std::string scratch_dir() {
    char tmpl[] = "/tmp/sheet_bytes_XXXXXX";
    return mkdtemp(tmpl) ? tmpl : "";
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool settle(TerminalSession& s) {
    for (int i = 0; i < 500 && pending_input(s) > 0; ++i)
        pump(s, 5);
    return wait_quiet(s, kQuietMs, 5000);
}

bool press(TerminalSession& s, const std::string& key) {
    return send_key(s, key) == 1 && settle(s);
}

int cursor_col(const TerminalSession& s) {
    int r, c;
    cursor_position(s, &r, &c);
    return c;
}

// One measurement: the bytes for key, after prepare (not counted), and the
// fewest the change could take.
void measure(TerminalSession& s, Figure& f, const std::string& key,
             const std::function<bool()>& prepare, bool known = true) {
    if (prepare && !prepare()) return;
    if (!settle(s)) return;
    const ShownScreen before = shown_screen(s);
    long long n = bytes_for_key(s, key, "", kQuietMs, 5000);
    f.bytes.push_back(n);
    f.fewest.push_back(n < 0 ? -1 : fewest_bytes(before, shown_screen(s), known));
}

// A redraw after SIGWINCH at the same size: the program must draw it all.
void measure_redraw(TerminalSession& s, Figure& f) {
    if (!settle(s)) return;
    const ShownScreen before = shown_screen(s);
    reset_byte_counter(s);
    if (report_size(s, 25, 80) != 1 || !wait_quiet(s, kQuietMs, 5000)) {
        f.bytes.push_back(-1);
        return;
    }
    f.bytes.push_back(static_cast<long long>(bytes_since_reset(s)));
    f.fewest.push_back(fewest_bytes(before, shown_screen(s), false));
}

// The first screen: everything the program writes until its screen settles.
void measure_start(const SessionOptions& o, const char* expect, Figure& f) {
    TerminalSession s;
    if (start_session(s, o) != 1 || !wait_for_text(s, expect, 10000) || !settle(s)) {
        f.bytes.push_back(-1);
        close_session(s);
        return;
    }
    f.bytes.push_back(static_cast<long long>(total_bytes(s)));
    ShownScreen blank;
    f.fewest.push_back(fewest_bytes(blank, shown_screen(s), false));
    close_session(s);
}

std::vector<Figure> measure_tallyslate() {
    std::vector<Figure> figures = {{"digit into an empty score cell", {}, 24},
                                   {"first digit (also sets the * flag)", {}, 0},
                                   {"Down to the next row", {}, 46},
                                   {"Down on the bottom row (scroll)", {}, 120},
                                   {"\">\" (one score column)", {}, 1800},
                                   {"PgDn (20 rows)", {}, 0},
                                   {"full redraw (SIGWINCH, same size)", {}, 0},
                                   {"Ctrl-L", {}, 0},
                                   {"first screen, until settled", {}, 1850}};
    std::string dir = scratch_dir();
    write_file(dir + "/class.tly", bench_gradebook(300));
    TerminalSession s;
    s.keep_output = true; // the reference follows the terminal's pen
    SessionOptions o;
    o.argv = {TALLY_BINARY, "class.tly"};
    o.working_dir = dir;
    for (int i = 0; i < kReps; ++i)
        measure_start(o, "Adams, Ann", figures[8]);
    if (start_session(s, o) != 1 || !wait_for_text(s, 2, 17, "Adams, Ann", 10000) || !settle(s)) {
        std::fprintf(stderr, "tallyslate did not start\n%s\n", dump_screen(s).c_str());
        close_session(s);
        return figures;
    }
    // The cursor to the second score field (column 2, empty for everyone).
    for (int i = 0; i < 12 && !(cursor_col(s) >= 44 && cursor_col(s) <= 50); ++i)
        press(s, cursor_col(s) < 44 ? "Tab" : "Shift-Tab");

    measure(s, figures[1], "7", nullptr);
    // Down within the window, rows 2 to 2 + kReps.
    for (int i = 0; i < kReps; ++i)
        measure(s, figures[2], "Down", nullptr);
    // A digit into each of the next empty cells.
    for (int i = 0; i < kReps; ++i)
        measure(s, figures[0], "7", [&] { return press(s, "Down"); });
    // To the bottom visible row, then Down scrolls one row at a time.
    for (int i = 0; i < 25; ++i)
        press(s, "Down");
    for (int i = 0; i < kReps; ++i)
        measure(s, figures[3], "Down", nullptr);
    for (int i = 0; i < kReps; ++i)
        measure(s, figures[4], ">", nullptr);
    for (int i = 0; i < kReps; ++i)
        measure(s, figures[5], "PgDn", nullptr);
    for (int i = 0; i < kReps; ++i)
        measure_redraw(s, figures[6]);
    for (int i = 0; i < kReps; ++i)
        measure(s, figures[7], "Ctrl-L", nullptr, false);

    close_session(s);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return figures;
}

std::vector<Figure> measure_sc(const std::string& sc) {
    std::vector<Figure> figures = {
        {"digit into a cell (edit line)", {}, 0},     {"Down to the next row", {}, 0},
        {"Down on the bottom row (scroll)", {}, 0},   {"Right one column", {}, 0},
        {"Right on the last column (scroll)", {}, 0}, {"PgDn (20 rows)", {}, 0},
        {"full redraw (SIGWINCH, same size)", {}, 0}, {"Ctrl-L", {}, 0},
        {"first screen, until settled", {}, 0}};
    std::string dir = scratch_dir();
    write_file(dir + "/sheet.sc", bench_sc_sheet(300));
    TerminalSession s;
    s.keep_output = true;
    SessionOptions o;
    o.argv = {sc, "sheet.sc"};
    o.working_dir = dir;
    for (int i = 0; i < kReps; ++i)
        measure_start(o, "sheet.sc", figures[8]);
    if (start_session(s, o) != 1 || !wait_for_text(s, "sheet.sc", 10000) || !settle(s)) {
        std::fprintf(stderr, "sc did not start\n%s\n", dump_screen(s).c_str());
        close_session(s);
        return figures;
    }
    // "=" opens the edit line with "let A0 = ", the digit is typed there, and
    // Ctrl-G throws the line away again.
    for (int i = 0; i < kReps; ++i) {
        measure(s, figures[0], "5", [&] { return press(s, "="); });
        press(s, "Ctrl-G");
    }
    for (int i = 0; i < kReps; ++i)
        measure(s, figures[1], "Down", nullptr);
    // Down until the view starts to scroll, then each Down is a scroll.
    int rows_shown = 0;
    for (int r = 0; r < 25; ++r)
        if (row_text(s, r, true).size() > 0) rows_shown = r;
    for (int i = 0; i < rows_shown + 5; ++i)
        press(s, "Down");
    for (int i = 0; i < kReps; ++i)
        measure(s, figures[2], "Down", nullptr);
    // Columns A (the name, 26 wide) to E are shown: four moves within the
    // view, then each Right scrolls the columns by one, as ">" does.
    for (int i = 0; i < 4; ++i)
        measure(s, figures[3], "Right", nullptr);
    for (int i = 0; i < kReps; ++i)
        measure(s, figures[4], "Right", nullptr);
    for (int i = 0; i < kReps; ++i)
        measure(s, figures[5], "PgDn", nullptr);
    for (int i = 0; i < kReps; ++i)
        measure_redraw(s, figures[6]);
    for (int i = 0; i < kReps; ++i)
        measure(s, figures[7], "Ctrl-L", nullptr, false);

    close_session(s);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    // The reference knows no default colours, which sc draws with: its
    // figure would not be a floor for sc's screens, so none is shown.
    for (Figure& f : figures)
        f.fewest.clear();
    return figures;
}

std::string find_on_path(const std::string& name) {
    if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : "";
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "";
    std::size_t pos = 0;
    while (pos <= p.size()) {
        std::size_t end = p.find(':', pos);
        if (end == std::string::npos) end = p.size();
        std::string candidate = p.substr(pos, end - pos) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        pos = end + 1;
    }
    return "";
}

} // namespace

int main(int argc, char** argv) {
    std::vector<Figure> ours = measure_tallyslate();
    print_figures("TALLYSLATE, 300 students (bytes written to the terminal)", ours);
    std::string sc = find_on_path(argc > 1 ? argv[1] : "sc");
    std::vector<Figure> theirs;
    if (sc.empty()) {
        std::printf("sc: not installed, no comparison\n");
    } else {
        theirs = measure_sc(sc);
        print_figures("sc, the same class (bytes written to the terminal)", theirs);
    }
    bool missed = false;
    for (const Figure& f : ours)
        if (f.goal > 0 && (f.bytes.empty() || median(f.bytes) < 0 || median(f.bytes) > f.goal))
            missed = true;
    // Within a tenth of the fewest bytes, and fewer than sc for the actions
    // both have.
    std::printf("goals: every action within 10%% of the fewest bytes; fewer than sc\n");
    for (const Figure& f : ours) {
        const double r = worst_ratio(f);
        const bool close = r > 0 && r <= 1.10;
        const Figure* twin = nullptr;
        for (const Figure& t : theirs)
            if (std::string(t.action) == f.action) twin = &t;
        const bool fewer = !twin || median(f.bytes) < median(twin->bytes);
        std::printf("  %-34s ratio %5.2f %-6s", f.action, r, close ? "met" : "MISSED");
        if (twin) std::printf("  sc %lld: %s", median(twin->bytes), fewer ? "fewer" : "NOT FEWER");
        std::printf("\n");
        if (!close || !fewer) missed = true;
    }
    return missed ? 1 : 0;
}

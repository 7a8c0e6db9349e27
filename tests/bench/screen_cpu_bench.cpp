// The processor time the program spends on the screen, read from the
// kernel's count of the time each process ran (/proc/PID/schedstat, in
// nanoseconds), for the real program in a pseudo-terminal of 80x25 on a class
// of 300 students:
//   - per typed key in the sheet (a digit into an empty score cell, and the
//     Backspace that takes it away again), per Down (and Up back, not
//     counted), and per score typed down a column (two digits and Enter):
//     the median over many keys, each counted from the key sent until the
//     program has drawn its answer and waits again;
//   - idle, with nothing typed: the sheet, and the text file editor on a
//     file of 40 lines (milliseconds per second, the median of several
//     spells);
//   - in the text file editor: the processor time per typed key and the
//     bytes a character typed into the middle of a line (and one deleted
//     there) costs;
//   - start-up to the first screen, at 10 and at 300 students: the wall time
//     from starting the program until its first screen has settled and the
//     processor time it took, each the median of many starts; and sc's on
//     the same class, when it is installed, with sc's own Down for scale.
// Pin it to processors of its own (taskset) for steady figures.
//
// Usage: screen_cpu_bench [path of sc] [keys per figure]
#include "bench/support/bench_class.h"
#include "e2e/harness/terminal_session.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kSettleMs = 6; // the program has answered a key once it is quiet this long

long long cpu_ns(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/schedstat", static_cast<int>(pid));
    std::ifstream in(path);
    long long ns = -1;
    in >> ns;
    return ns;
}

double now_us() {
    using namespace std::chrono;
    return static_cast<double>(
        duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string scratch_dir() {
    char tmpl[] = "/tmp/screen_cpu_XXXXXX";
    return mkdtemp(tmpl) ? tmpl : "";
}

// The processor time (ns) the program takes for one key: from just before it
// is sent until the program has written its answer and fallen quiet.
double key_ns(TerminalSession& s, const std::string& key) {
    wait_quiet(s, kSettleMs, 2000);
    const long long before = cpu_ns(s.pid);
    const std::uint64_t bytes = total_bytes(s);
    if (send_key(s, key) != 1) return -1;
    wait_until(s, [&](const TerminalSession& t) { return total_bytes(t) > bytes; }, 2000);
    wait_quiet(s, kSettleMs, 2000);
    return static_cast<double>(cpu_ns(s.pid) - before);
}

int cursor_col(const TerminalSession& s) {
    int r, c;
    cursor_position(s, &r, &c);
    return c;
}

void to_empty_column(TerminalSession& s) {
    for (int i = 0; i < 12 && !(cursor_col(s) >= 44 && cursor_col(s) <= 50); ++i) {
        send_key(s, cursor_col(s) < 44 ? "Tab" : "Shift-Tab");
        wait_quiet(s, 50, 2000);
    }
}

// Idle: the processor time per second over spells of spell_ms, the median.
double idle_ms_per_s(TerminalSession& s, int spells, int spell_ms) {
    std::vector<double> v;
    wait_quiet(s, 300, 5000);
    for (int i = 0; i < spells; ++i) {
        const long long before = cpu_ns(s.pid);
        const double t0 = now_us();
        while (now_us() - t0 < spell_ms * 1000.0)
            pump(s, 50);
        const double secs = (now_us() - t0) / 1e6;
        v.push_back(static_cast<double>(cpu_ns(s.pid) - before) / 1e6 / secs);
    }
    return median(v);
}

struct Start {
    double wall_us = -1, cpu_us = -1;
};

// One start: the wall time until the last byte of the first screen (quiet
// for 150 ms after it, with expect shown), and the processor time by then.
Start start_once(const SessionOptions& o, const std::string& expect) {
    Start r;
    TerminalSession s;
    const double t0 = now_us();
    if (start_session(s, o) != 1) return r;
    double last = t0;
    std::uint64_t seen = 0;
    while (now_us() - t0 < 10e6) {
        pump(s, 2);
        if (total_bytes(s) != seen) {
            seen = total_bytes(s);
            last = now_us();
        } else if (now_us() - last > 150e3 && screen_text(s).find(expect) != std::string::npos) {
            break;
        }
    }
    if (screen_text(s).find(expect) != std::string::npos) {
        r.wall_us = last - t0;
        r.cpu_us = static_cast<double>(cpu_ns(s.pid)) / 1e3;
    }
    close_session(s);
    return r;
}

void start_figures(const char* who, int students, const SessionOptions& o,
                   const std::string& expect, int runs) {
    std::vector<double> wall, cpu;
    for (int i = 0; i < runs; ++i) {
        Start r = start_once(o, expect);
        if (r.wall_us < 0) continue;
        wall.push_back(r.wall_us);
        cpu.push_back(r.cpu_us);
    }
    std::printf("start-up to the first screen, %s, %d students: %.2f ms wall, %.2f ms cpu"
                " (median of %zu)\n",
                who, students, median(wall) / 1e3, median(cpu) / 1e3, wall.size());
}

} // namespace

int main(int argc, char** argv) {
    const std::string sc = argc > 1 ? argv[1] : "";
    const int keys = argc > 2 ? std::atoi(argv[2]) : 1000;
    const std::string dir = scratch_dir();
    write_file(dir + "/class.tly", bench_gradebook(300));
    write_file(dir + "/small.tly", bench_gradebook(10));
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "Line " + std::to_string(i) + " of a printed report, with some words on it.\n";
    write_file(dir + "/report.txt", text);

    SessionOptions o;
    o.argv = {TALLY_BINARY, "class.tly"};
    o.working_dir = dir;
    {
        TerminalSession s;
        if (start_session(s, o) != 1 || !wait_for_text(s, 2, 17, "Adams, Ann", 10000)) {
            std::fprintf(stderr, "tallyslate did not start\n");
            return 1;
        }
        wait_quiet(s, 300, 5000);
        to_empty_column(s);
        std::vector<double> typed, down, score;
        for (int i = 0; i < keys / 2; ++i) {
            typed.push_back(key_ns(s, "7"));
            typed.push_back(key_ns(s, "Backspace"));
        }
        for (int i = 0; i < keys; ++i) {
            down.push_back(key_ns(s, "Down"));
            key_ns(s, "Up");
        }
        // Scores down the empty column; back to the top before the last row.
        int row = 0;
        for (int i = 0; i < keys; ++i) {
            if (row == 280) {
                for (int p = 0; p < 16; ++p)
                    key_ns(s, "PgUp");
                row = 0;
            }
            score.push_back(key_ns(s, "8") + key_ns(s, "5") + key_ns(s, "Enter"));
            ++row;
        }
        std::printf("cpu per typed key in the sheet: %.1f us (median of %zu)\n", median(typed) / 1e3,
                    typed.size());
        std::printf("cpu per Down in the sheet: %.1f us (median of %zu)\n", median(down) / 1e3,
                    down.size());
        std::printf("cpu per score typed in the sheet: %.1f us (median of %zu)\n",
                    median(score) / 1e3, score.size());
        // The score entered last is still marked: Esc and the idle state.
        std::printf("idle cpu, sheet: %.3f ms/s\n", idle_ms_per_s(s, 5, 4000));
        close_session(s);
    }
    {
        TerminalSession s;
        SessionOptions e;
        e.argv = {EDITOR_DRIVER, dir + "/report.txt"};
        e.working_dir = dir;
        if (start_session(s, e) == 1 && wait_for_text(s, "Line 0", 10000)) {
            // A character typed into the middle of a line and taken away
            // again (Backspace), the bytes of each.
            wait_quiet(s, 300, 5000);
            for (int i = 0; i < 10; ++i)
                send_key(s, "Right");
            wait_quiet(s, 300, 5000);
            std::vector<double> typed_bytes, deleted_bytes;
            for (int i = 0; i < 9; ++i) {
                typed_bytes.push_back(static_cast<double>(bytes_for_key(s, "q", "", 150, 5000)));
                deleted_bytes.push_back(
                    static_cast<double>(bytes_for_key(s, "Backspace", "", 150, 5000)));
            }
            std::printf("text file editor, a character typed mid-line: %.0f bytes (median of %zu)\n",
                        median(typed_bytes), typed_bytes.size());
            std::printf("text file editor, a character deleted mid-line: %.0f bytes (median of %zu)\n",
                        median(deleted_bytes), deleted_bytes.size());
            std::printf("cpu per typed key in the text file editor: %.1f us (median of %d)\n",
                        [&] {
                            std::vector<double> v;
                            for (int i = 0; i < keys / 2; ++i) {
                                v.push_back(key_ns(s, "q"));
                                v.push_back(key_ns(s, "Backspace"));
                            }
                            return median(v) / 1e3;
                        }(),
                        keys / 2 * 2);
            std::printf("idle cpu, text file editor: %.3f ms/s\n", idle_ms_per_s(s, 5, 4000));
        } else {
            std::printf("idle cpu, text file editor: (did not start)\n");
        }
        close_session(s);
    }
    const int runs = 31;
    SessionOptions small = o;
    small.argv = {TALLY_BINARY, "small.tly"};
    start_figures("TALLYSLATE", 10, small, "Adams, Ann", runs);
    // The 300 students start from a class of their own: the one typed into
    // above was left with a change journal, and a start on it asks first
    // whether to take the changes back.
    write_file(dir + "/start.tly", bench_gradebook(300));
    SessionOptions large = o;
    large.argv = {TALLY_BINARY, "start.tly"};
    start_figures("TALLYSLATE", 300, large, "Adams, Ann", runs);
    if (!sc.empty() && access(sc.c_str(), X_OK) == 0) {
        write_file(dir + "/small.sc", bench_sc_sheet(10));
        write_file(dir + "/class.sc", bench_sc_sheet(300));
        SessionOptions a = o, b = o;
        a.argv = {sc, "small.sc"};
        b.argv = {sc, "class.sc"};
        start_figures("sc", 10, a, "Adams, Ann", runs);
        start_figures("sc", 300, b, "Adams, Ann", runs);
        // sc's own Down (and Up back) measured the same way, for scale.
        TerminalSession s;
        if (start_session(s, b) == 1 && wait_for_text(s, "Adams, Ann", 10000)) {
            wait_quiet(s, 300, 5000);
            std::vector<double> down;
            for (int i = 0; i < keys; ++i) {
                down.push_back(key_ns(s, "Down"));
                key_ns(s, "Up");
            }
            std::printf("cpu per Down in sc: %.1f us (median of %zu)\n", median(down) / 1e3,
                        down.size());
        }
        close_session(s);
    } else {
        std::printf("sc: not installed, no comparison\n");
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}

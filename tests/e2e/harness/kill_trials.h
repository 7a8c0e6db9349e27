// Kill -9 at random moments of a scripted session, then the next start and
// "Recover": the class must be what the screen showed before the kill,
// nothing lost and nothing invented.
//
// A trial starts the real program on a class of five students, carries out
// a script of keys drawn from its seed (cells typed and left with Down, Up or
// Tab, moves, Rank by average, Alphabetize, Group by section, Compute
// average, undo and redo), each action waited for until the screen settles,
// and kills the program with SIGKILL after a number of actions drawn from
// the seed. Half the time the kill comes in the middle of typing a cell (the
// characters shown, the cell not left): a cell is a change once it is left,
// so the class then is what the screen showed before that cell. The program
// is started again on the class, "Recover unsaved changes?" answered Yes
// when asked, and the students' rows shown are compared with those shown
// before the kill (the row marker, which follows the cursor, left out).
#pragma once
#include "e2e/harness/terminal_session.h"

#include <signal.h>
#include <stdlib.h>
#include <time.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace kill_trials {

struct TrialResult {
    bool equal = false;      // the class recovered is the one shown before the kill
    bool recovered = false;  // "Recover unsaved changes?" was asked and answered Yes
    int actions = 0;         // whole actions carried out before the kill
    bool mid_cell = false;   // killed while a cell was typed but not left
    std::string script;      // the keys of the trial, for a failure's report
    std::string detail;      // what differed, or what went wrong
};

inline long long now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

inline std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The students' rows as the sheet shows them, without the row marker.
inline std::string shown_class(const TerminalSession& s) {
    std::string out;
    for (int r = 2; r < 23; ++r)
        out += text_at(s, r, 0, 15) + " " + text_at(s, r, 16, 64) + "\n";
    return out;
}

// Until the program has read every key sent and drawn what they did.
inline bool settle(TerminalSession& s) {
    const long long deadline = now_ms() + 8000;
    while (pending_input(s) > 0 && now_ms() < deadline)
        pump(s, 5);
    return wait_quiet(s, 60, 8000);
}

// A key, until the screen has settled. A message on the status line holds
// the next one back for its second: the program waits, drawing nothing and
// dropping the keys typed meanwhile, and draws what the command did only
// after it. So after a key that shows a message (undo and redo always do; a
// message that differs from the one before is seen), that second is let
// pass, and the screen read next is the one the program has finished with.
inline bool press(TerminalSession& s, const std::string& key) {
    const std::string status = text_at(s, 24, 0, 60);
    if (send_key(s, key) != 1 || !settle(s)) return false;
    const bool message = key == "Alt-Backspace" || key == "Ctrl-Y";
    if (!message && text_at(s, 24, 0, 60) == status) return true;
    const long long end = now_ms() + 1100;
    while (now_ms() < end)
        pump(s, static_cast<int>(end - now_ms()));
    return settle(s);
}

inline int start_on(TerminalSession& s, const std::string& program, const std::string& dir) {
    SessionOptions o;
    o.argv = {program, "class.tly"};
    o.working_dir = dir;
    return start_session(s, o);
}

// One action of the script: its keys, and whether it is a cell typed and
// left (the cell's characters first, then the key that leaves it).
struct Action {
    std::vector<std::string> typed; // characters of a cell (empty: none)
    std::string key;                // the key that ends the action
};

// The script of a trial: count actions drawn from rng, the cursor kept in
// the first rows and the six score columns shown (so that no move scrolls
// the view, which shows the class, not changes it).
inline std::vector<Action> make_script(std::mt19937& rng, int count, int students) {
    std::vector<Action> script;
    int row = 0;
    int field = 0; // 0 the name, 1 the section, 2..7 the score cells shown
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int i = 0; i < count; ++i) {
        Action a;
        const int kind = pick(12);
        if (kind < 6) { // a cell typed and left
            const int n = 1 + pick(2);
            for (int c = 0; c < n; ++c)
                a.typed.push_back(std::string(1, static_cast<char>('0' + pick(10))));
            const int leave = pick(3);
            if (leave == 0 && field < 7) {
                a.key = "Tab";
                ++field;
            } else if (row < students - 1 && (leave != 2 || row == 0)) {
                a.key = "Down";
                ++row;
            } else {
                a.key = "Up";
                --row;
            }
        } else if (kind == 6) { // a move
            if (field > 0) {
                a.key = "Shift-Tab";
                --field;
            } else {
                a.key = "Tab";
                ++field;
            }
        } else {
            static const char* const commands[] = {"Alt-r", "Alt-a",         "Alt-g",
                                                   "Alt-c", "Alt-Backspace", "Ctrl-Y"};
            a.key = commands[pick(6)];
        }
        script.push_back(a);
    }
    return script;
}

// One trial in dir (which holds class.tly as it was written), drawn from seed.
inline TrialResult run_trial(const std::string& program, const std::string& dir,
                             unsigned seed) {
    TrialResult result;
    std::mt19937 rng(seed);
    constexpr int kActions = 14;
    const std::vector<Action> script = make_script(rng, kActions, 5);
    const int kill_after = static_cast<int>(rng() % (kActions + 1));
    result.mid_cell = rng() % 2 == 0;
    for (const Action& a : script) {
        for (const std::string& t : a.typed)
            result.script += t;
        result.script += "<" + a.key + "> ";
    }

    TerminalSession s;
    if (start_on(s, program, dir) != 1 || !wait_for_text(s, 2, 17, "Adams, Ann", 10000) ||
        !settle(s)) {
        result.detail = "the program did not start\n" + dump_screen(s);
        return result;
    }
    std::string shown = shown_class(s);
    for (int i = 0; i < kill_after; ++i) {
        const Action& a = script[static_cast<std::size_t>(i)];
        for (const std::string& t : a.typed)
            if (!press(s, t)) break;
        if (!press(s, a.key)) {
            result.detail = "the program did not settle after " + a.key + "\n" + dump_screen(s);
            return result;
        }
        shown = shown_class(s);
        ++result.actions;
    }
    // In the middle of a cell: its characters typed and shown, not left.
    if (result.mid_cell) {
        const std::string before = shown_class(s);
        for (const std::string& digit : {std::string("4"), std::string("2")})
            if (!press(s, digit)) break;
        result.mid_cell = shown_class(s) != before; // a refused cell shows nothing typed
    }
    kill(s.pid, SIGKILL);
    int status = -1;
    wait_for_exit(s, 8000, &status);
    close_session(s);

    TerminalSession again;
    if (start_on(again, program, dir) != 1) {
        result.detail = "the program did not start again";
        return result;
    }
    // Either the offer of the journal's changes, or the class at once.
    if (!wait_until(
            again,
            [](const TerminalSession& t) {
                const std::string text = screen_text(t);
                return text.find("unsaved change") != std::string::npos ||
                       text_at(t, 2, 1, 4) == "  1)";
            },
            10000)) {
        result.detail = "neither the class nor the offer came\n" + dump_screen(again);
        return result;
    }
    if (screen_text(again).find("unsaved change") != std::string::npos) {
        press(again, "Enter");
        if (!wait_for_text(again, "Recover unsaved changes?", 8000)) {
            result.detail = "no question\n" + dump_screen(again);
            return result;
        }
        press(again, "Enter"); // Yes
        result.recovered = true;
    }
    if (!wait_for_text(again, 2, 1, "  1)", 10000) || !settle(again)) {
        result.detail = "the class did not come\n" + dump_screen(again);
        return result;
    }
    const std::string now = shown_class(again);
    result.equal = now == shown;
    if (!result.equal) result.detail = "shown before the kill:\n" + shown + "after:\n" + now;
    close_session(again);
    return result;
}

// The figures of a run of trials.
struct Figures {
    int trials = 0;
    int equal = 0;
    int recovered = 0;
    int mid_cell = 0;
    std::vector<std::string> failures;
};

// Trials seeds first .. first + count - 1, each in a directory of its own
// made under parent with a copy of class_bytes.
inline Figures run_trials(const std::string& program, const std::string& parent,
                          const std::string& class_bytes, unsigned first, int count) {
    Figures f;
    for (int i = 0; i < count; ++i) {
        const unsigned seed = first + static_cast<unsigned>(i);
        const std::string dir = parent + "/trial_" + std::to_string(seed);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        {
            std::ofstream out(dir + "/class.tly", std::ios::binary);
            out << class_bytes;
        }
        const TrialResult r = run_trial(program, dir, seed);
        ++f.trials;
        if (r.equal) ++f.equal;
        if (r.recovered) ++f.recovered;
        if (r.mid_cell) ++f.mid_cell;
        if (!r.equal) {
            std::ostringstream out;
            out << "seed " << seed << " (" << r.actions << " actions"
                << (r.mid_cell ? ", in a cell" : "") << "): " << r.script << "\n"
                << r.detail;
            f.failures.push_back(out.str());
        } else {
            std::filesystem::remove_all(dir);
        }
    }
    return f;
}

} // namespace kill_trials

// Counts the bytes the toolkit writes to the terminal for the commonest
// keys: one character typed into a text field, and one move to the next
// field with Tab. The toolkit driver's form runs in an 80x25 pseudo-terminal;
// each key's bytes are counted from the moment it is sent until its effect is
// on the screen and the program has fallen quiet, beside the fewest bytes the
// change could take (bench/support/byte_minimum.h) and the worst ratio of
// the two. The goals: at most 24 bytes for a typed character, and every key
// within 10% of its fewest bytes.
//
// Exit status: 0 when the goal is met, 1 when it is missed, 2 when the
// figures could not be taken (the driver is not built, a key had no effect).
#include "bench/support/shown_screen.h"
#include "e2e/harness/terminal_session.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kWait = 5000;
constexpr int kQuiet = 40;
constexpr int kRounds = 4;
constexpr long long kTypedGoal = 24;

// Letters found nowhere else on the driver's form, so that each typed prefix
// shows the key has been drawn.
const char kLetters[] = "qwxzjkvy";

// Where the form's fields start (the driver's screen), and the current-field
// background (PC white, the terminal's 7).
const int kFieldRow[6] = {6, 7, 9, 9, 11, 11};
const int kFieldCol[6] = {25, 25, 25, 41, 21, 41};

int current_field(const TerminalSession& s) {
    for (int i = 0; i < 6; ++i)
        if (screen_cell(s, kFieldRow[i], kFieldCol[i]).bg_index == 7) return i;
    return -1;
}

struct Figures {
    std::vector<long long> counts;
    std::vector<long long> fewest;
    void add(long long n) { counts.push_back(n); }
    double worst_ratio() const {
        double worst = 0;
        for (std::size_t i = 0; i < counts.size() && i < fewest.size(); ++i)
            if (fewest[i] > 0)
                worst = std::max(worst,
                                 static_cast<double>(counts[i]) / static_cast<double>(fewest[i]));
        return worst;
    }
    double fewest_average() const {
        long long sum = 0;
        for (long long n : fewest)
            sum += n;
        return fewest.empty() ? 0.0 : static_cast<double>(sum) / fewest.size();
    }
    double average() const {
        long long sum = 0;
        for (long long n : counts)
            sum += n;
        return counts.empty() ? 0.0 : static_cast<double>(sum) / counts.size();
    }
    long long low() const { return *std::min_element(counts.begin(), counts.end()); }
    long long high() const { return *std::max_element(counts.begin(), counts.end()); }
};

// Sends a key and counts what the program writes until done holds and the
// line has been quiet; -1 when that never happened.
long long bytes_for(TerminalSession& s, const std::string& key,
                    const std::function<bool(const TerminalSession&)>& done, Figures& f) {
    const ShownScreen before = shown_screen(s);
    reset_byte_counter(s);
    if (send_key(s, key) != 1) return -1;
    if (!wait_until(s, done, kWait)) return -1;
    if (!wait_quiet(s, kQuiet, kWait)) return -1;
    f.fewest.push_back(fewest_bytes(before, shown_screen(s), true));
    return static_cast<long long>(bytes_since_reset(s));
}

int measure(Figures& typed, Figures& moves) {
    TerminalSession s;
    s.keep_output = true; // the reference follows the terminal's pen
    SessionOptions o;
    o.argv = {TOOLKIT_DRIVER, "form"};
    if (start_session(s, o) != 1) return -1;
    auto on_field = [](int n) {
        return [n](const TerminalSession& t) { return current_field(t) == n; };
    };
    if (!wait_for_text(s, "[ Driver Form ]", kWait) || !wait_until(s, on_field(0), kWait) ||
        !wait_quiet(s, kQuiet * 3, kWait))
        return -1;
    for (int round = 0; round < kRounds; ++round) {
        // The name field: cleared (not counted), then typed letter by letter.
        if (send_key(s, "Ctrl-Backspace") != 1 ||
            !wait_until(
                s, [](const TerminalSession& t) { return text_at(t, 6, 26, 10) == "          "; },
                kWait) ||
            !wait_quiet(s, kQuiet, kWait))
            return -1;
        std::string prefix;
        for (const char* c = kLetters; *c; ++c) {
            prefix += *c;
            long long n = bytes_for(
                s, std::string(1, *c),
                [&](const TerminalSession& t) {
                    return text_at(t, 6, 26, static_cast<int>(prefix.size())) == prefix;
                },
                typed);
            if (n < 0) return -1;
            typed.add(n);
        }
        // Around the form with Tab, back to the name field.
        for (int step = 1; step <= 6; ++step) {
            long long n = bytes_for(s, "Tab", on_field(step % 6), moves);
            if (n < 0) return -1;
            moves.add(n);
        }
    }
    send_key(s, "Esc");
    int status = -1;
    if (!wait_for_exit(s, kWait, &status)) return -1;
    return 1;
}

} // namespace

int main() {
    if (access(TOOLKIT_DRIVER, X_OK) != 0) {
        std::fprintf(stderr, "%s is missing: build the toolkit_driver target first\n",
                     TOOLKIT_DRIVER);
        return 2;
    }
    Figures typed, moves;
    if (measure(typed, moves) != 1) {
        std::fprintf(stderr, "the driver's form did not answer as expected\n");
        return 2;
    }
    std::printf("terminal bytes per key, toolkit driver form, 80x25 xterm-256color\n");
    std::printf("  typed character in a text field: %.1f average (%lld..%lld) over %zu keys, "
                "fewest %.1f, worst ratio %.2f\n",
                typed.average(), typed.low(), typed.high(), typed.counts.size(),
                typed.fewest_average(), typed.worst_ratio());
    std::printf("  Tab to the next field:           %.1f average (%lld..%lld) over %zu keys, "
                "fewest %.1f, worst ratio %.2f\n",
                moves.average(), moves.low(), moves.high(), moves.counts.size(),
                moves.fewest_average(), moves.worst_ratio());
    const bool met = typed.average() <= kTypedGoal;
    std::printf("  goal for a typed character: at most %lld bytes: %s\n", kTypedGoal,
                met ? "met" : "MISSED");
    const bool close = typed.worst_ratio() <= 1.10 && moves.worst_ratio() <= 1.10;
    std::printf("  goal for every key: within 10%% of the fewest bytes: %s\n",
                close ? "met" : "MISSED");
    return met && close ? 0 : 1;
}

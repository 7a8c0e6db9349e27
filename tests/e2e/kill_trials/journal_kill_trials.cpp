// Runs the kill trials of e2e/harness/kill_trials.h and prints their figures:
// how many trials, how many recovered the class the screen showed before the
// kill, how many had changes to recover, how many were killed in the middle
// of a cell, and each failure with its seed and script.
//
// Usage: journal_kill_trials [count [first seed [scratch directory]]]
//        (default 200 trials from seed 1 in a new directory under /tmp)
#include "e2e/harness/kill_trials.h"

#include <stdlib.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 200;
    const unsigned first = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 1;
    std::string parent;
    if (argc > 3) {
        parent = argv[3];
    } else {
        char tmpl[] = "/tmp/journal_kill_XXXXXX";
        if (!mkdtemp(tmpl)) return 2;
        parent = tmpl;
    }
    const std::string bytes =
        kill_trials::read_all(std::string(TALLY_FIXTURES) + "/sheet_class.tly");
    if (bytes.empty()) return 2;
    const kill_trials::Figures f =
        kill_trials::run_trials(TALLY_BINARY, parent, bytes, first, count);
    for (const std::string& failure : f.failures)
        std::printf("FAILED %s\n", failure.c_str());
    std::printf("trials %d  recovered equal %d  failures %d  with changes to recover %d  "
                "killed in a cell %d  (seeds %u..%u)\n",
                f.trials, f.equal, f.trials - f.equal, f.recovered, f.mid_cell, first,
                first + static_cast<unsigned>(count) - 1);
    if (f.failures.empty()) std::filesystem::remove_all(parent);
    return f.failures.empty() ? 0 : 1;
}

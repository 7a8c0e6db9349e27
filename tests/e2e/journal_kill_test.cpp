// Kill -9 at seeded moments of a scripted session of typing and commands
// (e2e/harness/kill_trials.h): after the next start and "Recover" the class
// is what the screen showed before the kill in every trial. A handful of
// trials here; scripts/journal_kill_trials.sh runs two hundred.
#include "e2e/harness/kill_trials.h"
#include "support/fixture_files.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(JournalKillTrials, EverySeededTrialRecoversWhatTheScreenShowed) {
    TempDir dir;
    const kill_trials::Figures f = kill_trials::run_trials(
        TALLY_BINARY, dir.path, read_file_bytes(fixture_path("sheet_class.tly")), 1, 4);
    EXPECT_EQ(f.trials, 4);
    EXPECT_EQ(f.equal, f.trials);
    EXPECT_GE(f.recovered, 1) << "no trial had anything to recover";
    for (const std::string& failure : f.failures)
        ADD_FAILURE() << failure;
}

} // namespace

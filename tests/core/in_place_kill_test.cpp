// Kill trials of saves in a folder that takes no new file: a child process
// saves two classes over the same gradebook in turn, without end, and is
// killed (SIGKILL) at a random moment; the gradebook must then load, as one
// of the two classes, every time. TALLY_KILL_TRIALS sets the number of
// trials (a quick 20 by default; scripts/kill_trials.sh runs 200).
#include "core/gradebook_file.h"
#include "core/class_record.h"
#include "core/student_table.h"
#include "core/report_log.h"
#include "support/closed_directory.h"
#include "support/fixture_files.h"
#include "system/file_system.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A class of n students named after their number and the class's letter.
void MakeClass(ClassData& cls, int n, char letter) {
    ClearTable(cls);
    ResetClassRecord(cls);
    for (int i = 0; i < n; ++i) {
        StudentRecord r;
        ClearRecord(&r);
        std::snprintf(r.name, sizeof r.name, "%c student %03d", letter, i);
        std::snprintf(r.scores[0], sizeof r.scores[0], "%6d", i % 100);
        if (i == 0)
            PutRecord(cls, 0, r);
        else
            ASSERT_EQ(AppendRecord(cls, r, &Told()), 1);
    }
}

int Trials() {
    const char* n = std::getenv("TALLY_KILL_TRIALS");
    const int v = n ? std::atoi(n) : 20;
    return v > 0 ? v : 20;
}

TEST(InPlaceKillTrials, EveryKilledSaveLeavesAGradebookThatLoads) {
    TempDir dir;
    const std::string folder = dir.file("closed");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string book = folder + "/class.tly";
    // Two classes of different lengths, so that saves grow and shrink the file.
    ClassData small, big;
    ASSERT_EQ(AllocateTable(small, &Told()), 1);
    ASSERT_EQ(AllocateTable(big, &Told()), 1);
    MakeClass(small, 30, 'S');
    MakeClass(big, 280, 'B');
    {
        GradebookFile f{};
        std::snprintf(f.gradebook_name, sizeof f.gradebook_name, "%s", book.c_str());
        ASSERT_EQ(SaveGradebook(small, &f, &Told(), Answer::yes), 1);
    }
    ClosedDirectory closed(folder);
    if (!closed.ok()) GTEST_SKIP() << "cannot close a folder here";
    // The copy of the old bytes goes to the home directory.
    setenv("HOME", dir.path.c_str(), 1);

    // How long one save takes here, so that the kills fall over whole saves.
    GradebookFile f{};
    std::snprintf(f.gradebook_name, sizeof f.gradebook_name, "%s", book.c_str());
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(SaveGradebook(i % 2 ? small : big, &f, &Told(), Answer::yes), 1);
    const long save_us =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0)
            .count() /
        4;
    EXPECT_EQ(Boxes(Told())[0], "No backup can be kept in this folder");

    std::mt19937 random(12345);
    std::uniform_int_distribution<long> delay(0, 3 * save_us + 1000);
    int loaded_small = 0, loaded_big = 0, failed = 0;
    const int trials = Trials();
    for (int t = 0; t < trials; ++t) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(ready[0]);
            GradebookFile g{};
            std::snprintf(g.gradebook_name, sizeof g.gradebook_name, "%s", book.c_str());
            g.told_in_place = 1;
            if (write(ready[1], "x", 1) != 1) _exit(2);
            for (int i = 0;; ++i)
                SaveGradebook(i % 2 ? small : big, &g, nullptr, Answer::yes);
        }
        close(ready[1]);
        char c;
        ASSERT_EQ(read(ready[0], &c, 1), 1);
        close(ready[0]);
        usleep(static_cast<useconds_t>(delay(random) + save_us));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ClassData back;
        ASSERT_EQ(AllocateTable(back, &Told()), 1);
        GradebookFile g{};
        std::snprintf(g.gradebook_name, sizeof g.gradebook_name, "%s", book.c_str());
        Report report;
        if (ReadGradebookOnly(back, &g, &report) != 1) {
            ++failed;
            ADD_FAILURE() << "trial " << t << ": the gradebook does not load ("
                          << sys_file_size(book.c_str()) << " bytes)";
            continue;
        }
        char name[32] = {};
        GetNameText(back, 0, name, 25);
        if (StudentCount(back) == 30 && name[0] == 'S')
            ++loaded_small;
        else if (StudentCount(back) == 280 && name[0] == 'B')
            ++loaded_big;
        else
            ADD_FAILURE() << "trial " << t << ": neither class (" << StudentCount(back) << ")";
    }
    std::printf("kill trials: %d, loaded %d (the small class %d, the big one %d), failed %d; "
                "one save %ld us\n",
                trials, loaded_small + loaded_big, loaded_small, loaded_big, failed, save_us);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(loaded_small + loaded_big, trials);
}

} // namespace

// The change journal through the real program: a change made and then the
// program killed (no signal it can catch) is offered back at the next start,
// and taken back into the class on Yes; No keeps the journal aside.
#include "e2e/harness/terminal_session.h"
#include "support/fixture_files.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kWait = 8000;

int start(TerminalSession& s, const std::string& dir) {
    SessionOptions o;
    o.argv = {TALLY_BINARY, "class"};
    o.working_dir = dir;
    return start_session(s, o);
}

// A class with a name typed over and a command run after it (the typed cell
// reaches the class, and so the journal, when a command runs), then the
// program killed at once.
void change_and_kill(const std::string& dir) {
    TerminalSession s;
    ASSERT_EQ(start(s, dir), 1);
    ASSERT_TRUE(wait_for_text(s, "Adams, Ann", kWait)) << dump_screen(s);
    ASSERT_TRUE(wait_quiet(s, 100));
    ASSERT_EQ(send_text(s, "Q"), 1);
    ASSERT_TRUE(wait_for_text(s, "Qdams, Ann", kWait)) << dump_screen(s);
    ASSERT_EQ(send_key(s, "Alt-c"), 1); // Compute average
    ASSERT_TRUE(wait_until(
        s, [&](const TerminalSession&) { return fs::exists(dir + "/class.TLJ") &&
                                                fs::file_size(dir + "/class.TLJ") > 56; },
        kWait))
        << dump_screen(s);
    ASSERT_EQ(kill(s.pid, SIGKILL), 0);
    int status = -1;
    ASSERT_TRUE(wait_for_exit(s, kWait, &status));
    close_session(s);
}

TEST(ChangeJournal, AChangeBeforeAKillIsRecoveredOnYes) {
    TempDir dir;
    write_file_bytes(dir.file("class.tly"), read_file_bytes(fixture_path("class_v200.tly")));
    const std::string original = read_file_bytes(dir.file("class.tly"));
    change_and_kill(dir.path);
    EXPECT_EQ(read_file_bytes(dir.file("class.tly")), original); // never saved

    TerminalSession s;
    ASSERT_EQ(start(s, dir.path), 1);
    ASSERT_TRUE(wait_for_text(s, "unsaved change", kWait)) << dump_screen(s);
    ASSERT_EQ(send_key(s, "Enter"), 1);
    ASSERT_TRUE(wait_for_text(s, "Recover unsaved changes?", kWait)) << dump_screen(s);
    ASSERT_EQ(send_key(s, "Enter"), 1); // Yes
    ASSERT_TRUE(wait_for_text(s, "Qdams, Ann", kWait)) << dump_screen(s);
    // Saved, the class holds the change and the journal is taken away.
    ASSERT_EQ(send_key(s, "Alt-s"), 1);
    ASSERT_TRUE(wait_for_text(s, 24, -1, "File Saved.", kWait)) << dump_screen(s);
    EXPECT_NE(read_file_bytes(dir.file("class.tly")).find("Qdams, Ann"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir.file("class.TLJ")));
    ASSERT_EQ(send_key(s, "Alt-q"), 1);
    int status = -1;
    EXPECT_TRUE(wait_for_exit(s, kWait, &status));
    EXPECT_EQ(status, 0);
}

TEST(ChangeJournal, NoKeepsTheJournalAsideAndTheClassAsSaved) {
    TempDir dir;
    write_file_bytes(dir.file("class.tly"), read_file_bytes(fixture_path("class_v200.tly")));
    change_and_kill(dir.path);
    const std::string journal = read_file_bytes(dir.file("class.TLJ"));

    TerminalSession s;
    ASSERT_EQ(start(s, dir.path), 1);
    ASSERT_TRUE(wait_for_text(s, "unsaved change", kWait)) << dump_screen(s);
    ASSERT_EQ(send_key(s, "Enter"), 1);
    ASSERT_TRUE(wait_for_text(s, "Recover unsaved changes?", kWait)) << dump_screen(s);
    ASSERT_EQ(send_key(s, "Right"), 1);
    ASSERT_TRUE(wait_quiet(s, 100));
    ASSERT_EQ(send_key(s, "Enter"), 1); // No
    ASSERT_TRUE(wait_for_text(s, "Adams, Ann", kWait)) << dump_screen(s);
    EXPECT_EQ(screen_text(s).find("Qdams"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir.file("class.TLJ")));
    EXPECT_EQ(read_file_bytes(dir.file("class.TLJ.1")), journal); // kept, never deleted
    ASSERT_EQ(send_key(s, "Alt-q"), 1);
    int status = -1;
    EXPECT_TRUE(wait_for_exit(s, kWait, &status));
}

} // namespace

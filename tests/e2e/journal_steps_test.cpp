// The change journal through the real program, a step at a time: a score
// typed and left with Down (in the sheet, in the student data box) is in the
// journal once the screen shows the move, so that a kill -9 right then loses
// nothing; the changes recovered at the next start are undone one by one to
// the file as saved; a second copy that opens the class anyway keeps no
// journal and leaves the first copy's alone.
#include "e2e/harness/class_session.h"

#include <signal.h>

#include <filesystem>

using namespace class_session;
namespace fs = std::filesystem;

namespace {

constexpr int kBoxScoreRow3 = 10; // the data box's score of column 4
constexpr int kBoxScoreCol3 = 49;

class JournalSteps : public ClassSession {
  protected:
    void start_fixture() {
        start(read_file_bytes(fixture_path("sheet_class.tly")), "Adams, Ann");
    }
    std::string journal() const { return dir + "/class.TLJ"; }
    // kill -9 at once: the program has no chance to write anything more.
    void kill_now(TerminalSession& t) {
        ASSERT_EQ(kill(t.pid, SIGKILL), 0);
        int status = -1;
        ASSERT_TRUE(wait_for_exit(t, 8000, &status));
        close_session(t);
    }
    // The next start on the class, Yes to "Recover unsaved changes?".
    void restart_and_recover() {
        SessionOptions o;
        o.argv = {TALLY_BINARY, "class.tly"};
        o.working_dir = dir;
        ASSERT_EQ(start_session(s, o), 1);
        ASSERT_TRUE(wait_for_text(s, "unsaved change", 8000)) << dump_screen(s);
        press("Enter");
        ASSERT_TRUE(shows("Recover unsaved changes?")) << dump_screen(s);
        press("Enter"); // Yes
        ASSERT_TRUE(wait_for_text(s, kFirstRow, 1, "  1)", 8000)) << dump_screen(s);
        settle();
    }
    void undo(const std::string& message) {
        press("Alt-Backspace");
        ASSERT_TRUE(wait_status(message)) << dump_screen(s);
    }
};

TEST_F(JournalSteps, AScoreLeftWithDownOutlivesAKillRightAfter) {
    start_fixture();
    go_to_score(2);
    press("Ctrl-Backspace");
    type("77");
    press("Down"); // waited until the screen shows the cursor a row down
    ASSERT_EQ(cursor_row(), kFirstRow + 1) << dump_screen(s);
    kill_now(s);
    EXPECT_EQ(read_file_bytes(file), original) << "never saved";

    restart_and_recover();
    ASSERT_TRUE(wait_until(
        s, [&](const TerminalSession&) { return score_at(0, 2) == "    77"; }, 5000))
        << dump_screen(s);
    const std::vector<std::string> lines = saved_students();
    ASSERT_EQ(lines.size(), student_lines(original).size());
    EXPECT_EQ(score_in(lines[0], 2), "    77");
    // Nothing else changed: only that one cell differs from the file as loaded.
    const std::vector<std::string> before = student_lines(original);
    for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], before[i]) << i;
}

TEST_F(JournalSteps, AScoreLeftInTheDataBoxOutlivesAKillRightAfter) {
    start_fixture();
    press("F2");
    ASSERT_TRUE(shows("Grade:")) << dump_screen(s);
    press_all({"Down", "Down", "Down"}); // ID, grade, the score of column 4
    ASSERT_EQ(cursor_row(), kBoxScoreRow3) << dump_screen(s);
    press("Ctrl-Backspace");
    type("66");
    press("Down"); // the box's cursor leaves the score
    ASSERT_NE(cursor_row(), kBoxScoreRow3) << dump_screen(s);
    ASSERT_EQ(text_at(s, kBoxScoreRow3, kBoxScoreCol3, 6), "    66") << dump_screen(s);
    kill_now(s);

    restart_and_recover();
    const std::vector<std::string> lines = saved_students();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(score_in(lines[0], 3), "    66");
}

TEST_F(JournalSteps, RecoveredChangesAreUndoneOneByOneToTheFileAsLoaded) {
    start_fixture();
    go_to_score(2);
    press("Ctrl-Backspace");
    type("12");
    press("Down");
    press("Alt-r"); // Rank by average
    ASSERT_TRUE(wait_until(
        s, [&](const TerminalSession&) { return name_at(0) != "Adams, Ann"; }, 5000))
        << dump_screen(s);
    kill_now(s);

    restart_and_recover();
    ASSERT_NE(name_at(0), "Adams, Ann") << dump_screen(s);
    undo("Undone: Rank by average");
    undo("Undone: Cell edit");
    undo("Nothing to undo");
    press("Alt-s");
    ASSERT_TRUE(wait_status("File Saved.")) << dump_screen(s);
    EXPECT_EQ(read_file_bytes(file), original);
    EXPECT_FALSE(fs::exists(journal())) << "the save holds every change";
}

TEST_F(JournalSteps, ASecondCopyOpeningTheClassAnywayKeepsNoJournal) {
    start_fixture();
    press("Q");
    press("Down");
    ASSERT_TRUE(fs::exists(journal()));
    const std::string first_journal = read_file_bytes(journal());
    ASSERT_GT(first_journal.size(), 56u);

    TerminalSession second;
    SessionOptions o;
    o.argv = {TALLY_BINARY, "class.tly"};
    o.working_dir = dir;
    ASSERT_EQ(start_session(second, o), 1);
    ASSERT_TRUE(wait_for_text(second, "In use by", 8000)) << dump_screen(second);
    ASSERT_EQ(send_key(second, "Enter"), 1);
    ASSERT_TRUE(wait_for_text(second, "Open it anyway?", 8000)) << dump_screen(second);
    ASSERT_EQ(send_key(second, "Enter"), 1); // Yes
    ASSERT_TRUE(wait_for_text(second, 24, -1, "no change journal is kept", 8000))
        << dump_screen(second);
    EXPECT_EQ(screen_text(second).find("Recover unsaved changes?"), std::string::npos);
    ASSERT_TRUE(wait_for_text(second, kFirstRow, kNameCol, "Adams, Ann", 8000))
        << "the file as saved, not the first copy's changes\n"
        << dump_screen(second);
    ASSERT_TRUE(wait_quiet(second, 100));
    ASSERT_EQ(send_text(second, "Z"), 1);
    ASSERT_EQ(send_key(second, "Down"), 1);
    ASSERT_TRUE(wait_for_text(second, kFirstRow, kNameCol, "Zdams, Ann", 8000))
        << dump_screen(second);
    ASSERT_TRUE(wait_quiet(second, 100));
    kill_now(second);
    EXPECT_EQ(read_file_bytes(journal()), first_journal) << "the first copy's journal alone";
    EXPECT_FALSE(fs::exists(journal() + ".1")) << "nor kept aside";

    // The first copy goes on journalling.
    press("Down");
    press("R");
    press("Down");
    // The records grow into the room the open journal keeps after them.
    const std::string now = read_file_bytes(journal());
    EXPECT_GT(now.find_last_not_of('\0'), first_journal.find_last_not_of('\0'));
}

} // namespace

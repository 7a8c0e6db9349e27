// The steps of the undo history as the change journal keeps them: a typed
// cell is a step, and a record in the journal, as soon as the cursor leaves
// it; the changes taken back from a journal are steps that undo steps back
// through; a new class keeps no journal until its first save; a journal that
// cannot be made is told once on the status line; a class opened while
// another program holds it keeps no journal and leaves the holder's alone.
#include "shell/command_dispatcher.h"

#include "core/change_journal.h"
#include "core/class_lock.h"
#include "core/class_record.h"
#include "core/gradebook_file.h"
#include "core/student_table.h"
#include "files/file_commands.h"
#include "files/gradebook_on_screen.h"
#include "screen/inspection.h"
#include "screen/keyboard.h"
#include "screen/list.h"
#include "sheet/entry_window.h"
#include "sheet/grid_view.h"
#include "sheet/score_entry.h"
#include "support/fixture_files.h"
#include "support/recorded_messages.h"
#include "system/file_system.h"
#include "ui/command_list.h"
#include "ui/messages.h"
#include "ui/undo_history.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

class JournalSteps : public ::testing::Test {
  public:
    void SetUp() override {
        recorded_messages().clear();
        ASSERT_EQ(AllocateTable(s.cls, nullptr), 1);
        ConnectSession(s);
        path = dir.file("class.tly");
        write_file_bytes(path, read_file_bytes(fixture_path("class_v200.tly")));
    }
    void TearDown() override {
        key_feed_bytes("", 0);
        CloseGridView(s);
    }
    // The class opened as the program opens it, the view on it (the class
    // open before, and its lock, given up as when the program ended).
    void Open(int recover_answer = 1) {
        ReleaseClassLock(&s.gradebook);
        recorded_messages().yes_no_answer = recover_answer;
        std::vector<char> name(kGradebookNameSize);
        std::snprintf(name.data(), name.size(), "%s", path.c_str());
        std::vector<Change> recovered;
        ASSERT_EQ(OpenGradebookOnScreen(s.cls, &s.gradebook, name.data(),
                                        static_cast<int>(name.size()), &recovered),
                  1);
        AdoptRecoveredSteps(s, std::move(recovered));
        if (!s.view.view.window) {
            ASSERT_EQ(OpenGridView(s), 1);
        }
        ASSERT_EQ(FillGrid(s), 1);
    }
    // The view on keys until one of them is a command (Alt-S here, which
    // leaves the cell too): the command is not carried out, so nothing
    // stores the view after them.
    void Keys(const std::string& keys) {
        const std::string all = keys + "\x1bs";
        key_feed_bytes(all.data(), static_cast<int>(all.size()));
        s.pending_command = 0;
        EditGrid(s);
        key_feed_bytes("", 0);
    }
    std::string Saved() {
        const std::string copy = dir.file("copy.tly");
        EXPECT_EQ(SaveGradebookCopy(s.cls, &s.gradebook, copy.c_str(), nullptr), 1);
        return read_file_bytes(copy);
    }
    JournalContents Journal(const std::string& name = "class.TLJ") {
        JournalContents contents;
        const std::string bytes = read_file_bytes(dir.file(name));
        EXPECT_EQ(ReadJournalBytes(bytes, &contents), 1);
        return contents;
    }
    std::size_t Steps() const { return s.history->done.size(); }

    TempDir dir;
    std::string path;
    Session s;
};

TEST_F(JournalSteps, ACellIsAStepAndAJournalRecordWhenTheCursorLeavesIt) {
    struct Case {
        const char* name;
        bool spreadsheet;
        std::string keys;
        std::size_t steps; // before anything stores the view
    };
    const Case cases[] = {
        {"roster: a name typed, then Down", false, "Q\x1b[B", 1},
        {"roster: a name typed, then Tab", false, "Q\t", 1},
        {"roster: a name typed, then Up from the second row", false, "\x1b[BQ\x1b[A", 1},
        {"roster: two names typed, each left", false, "Q\x1b[BR\x1b[B", 2},
        {"roster: a name typed, then a command key", false, "Q", 1},
        {"roster: moves only", false, "\x1b[B\t\x1b[A", 0},
        {"sheet: a name typed, then Down", true, "Q\x1b[B", 1},
        {"sheet: a section typed, then Tab", true, "\tZ\t", 1},
        {"sheet: a name typed, then Shift-Tab", true, "Q\x1b[Z", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file_bytes(path, read_file_bytes(fixture_path("class_v200.tly")));
        std::remove(dir.file("class.TLJ").c_str());
        CloseGridView(s);
        Open();
        if (c.spreadsheet != (s.view.grid.current_layout == LAYOUT_SPREADSHEET)) {
            ASSERT_EQ(ChangeLayout(s), 1);
        }
        ASSERT_EQ(FillGrid(s), 1);
        const std::string loaded = Saved();
        Keys(c.keys);
        EXPECT_EQ(Steps(), c.steps);
        if (c.steps == 0) {
            EXPECT_FALSE(sys_exists(dir.file("class.TLJ").c_str())) << "nothing to keep";
            EXPECT_EQ(Saved(), loaded);
            continue;
        }
        // Each step is in the journal, written before the view is stored.
        const JournalContents journal = Journal();
        ASSERT_EQ(journal.records.size(), c.steps);
        EXPECT_EQ(journal.records.back().change.label, "Cell edit");
        const std::string typed = Saved();
        EXPECT_NE(typed, loaded);
        // The journal taken again on the file as loaded gives the class typed.
        ClassData again;
        ASSERT_EQ(AllocateTable(again, nullptr), 1);
        GradebookFile file{};
        std::snprintf(file.gradebook_name, sizeof file.gradebook_name, "%s", path.c_str());
        ASSERT_EQ(ReadGradebookOnly(again, &file, nullptr), 1);
        JournalRecovery recovery;
        ASSERT_EQ(RecoverChanges(again, journal, &recovery), 1);
        const std::string copy = dir.file("again.tly");
        ASSERT_EQ(SaveGradebookCopy(again, &file, copy.c_str(), nullptr), 1);
        EXPECT_EQ(read_file_bytes(copy), typed);
        // The store after the keys finds the cells in the class already.
        s.pending_command = CodeOf(Command::Nothing);
        CommandDispatcher(s);
        EXPECT_EQ(Steps(), c.steps);
        while (UndoLastStep(s) == 1) {
        }
        EXPECT_EQ(Saved(), loaded);
    }
}

// Score entry: the column's settings and each score are journal records as
// they are made, before the window ends; a confirmed Cancel leaves the
// class and the history as before and adds one record that takes them back,
// so that the journal taken again gives the class as it is either way.
TEST_F(JournalSteps, EachScoreOfTheEntryWindowIsARecordAtOnceAndCancelTakesThemBack) {
    struct Case {
        const char* name;
        std::string keys;                 // the dialog's Ctrl-Enter, then the entry window's
        bool asked;                       // Cancel chosen: "Cancel Operation?"
        int cancel_answer;                // Yes 1, No 0
        std::vector<std::string> records; // the journal's labels, in order
        std::vector<std::string> scores;  // the column's cells at the end, "" for blanks
    };
    const std::string settings = "Enter numerical scores";
    const Case cases[] = {
        {"Done",
         "\n85\r7\r\n",
         false,
         1,
         {settings, "Score for Adams, Ann", "Score for Baker, Bill"},
         {"85", "7", ""}},
        // Two scores, Down out of the list, Tab to Cancel, Enter: Yes.
        {"Cancel, Yes",
         "\n85\r7\r\x1b[B\t\r",
         true,
         1,
         {settings, "Score for Adams, Ann", "Score for Baker, Bill", kEntryCancelledLabel},
         {"", "", ""}},
        // No: back in the list on the last row, a third score, Ctrl-Enter.
        {"Cancel, No",
         "\n85\r7\r\x1b[B\t\r"
         "50\n",
         true,
         0,
         {settings, "Score for Adams, Ann", "Score for Baker, Bill", "Score for Chen, Cora"},
         {"85", "7", "50"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file_bytes(path, read_file_bytes(fixture_path("class_v200.tly")));
        std::remove(dir.file("class.TLJ").c_str());
        CloseGridView(s);
        ClearHistory(*s.history);
        Open();
        const std::string loaded = Saved();
        short used[25];
        ColumnUseTable(s.cls, used);
        int column = 0;
        while (used[column])
            ++column;

        recorded_messages().yes_no_answer = c.cancel_answer;
        key_feed_bytes(c.keys.data(), static_cast<int>(c.keys.size()));
        s.pending_command = CodeOf(Command::EnterNumericalScores);
        CommandDispatcher(s);
        key_feed_bytes("", 0);
        EXPECT_EQ(recorded_messages().has("ask:Cancel Operation?"), c.asked);

        for (int row = 0; row < 3; ++row) {
            char cell[8];
            GetScoreText(s.cls, row, column, cell, 7);
            std::string text(cell);
            text.erase(0, text.find_first_not_of(' ') == std::string::npos
                              ? text.size()
                              : text.find_first_not_of(' '));
            text.erase(text.find_last_not_of(' ') + 1);
            EXPECT_EQ(text, c.scores[static_cast<std::size_t>(row)]) << row;
        }
        const std::string now = Saved();
        if (c.asked && c.cancel_answer == 1) {
            EXPECT_EQ(now, loaded);
            EXPECT_EQ(Steps(), 0u) << "a cancelled entry is no step";
        } else {
            EXPECT_NE(now, loaded);
            EXPECT_EQ(Steps(), c.records.size());
        }
        const JournalContents journal = Journal();
        ASSERT_EQ(journal.records.size(), c.records.size());
        for (std::size_t i = 0; i < c.records.size(); ++i)
            EXPECT_EQ(journal.records[i].change.label, c.records[i]) << i;
        // The journal taken again on the file as loaded gives the class as it is.
        ClassData again;
        ASSERT_EQ(AllocateTable(again, nullptr), 1);
        GradebookFile file{};
        std::snprintf(file.gradebook_name, sizeof file.gradebook_name, "%s", path.c_str());
        ASSERT_EQ(ReadGradebookOnly(again, &file, nullptr), 1);
        JournalRecovery recovery;
        ASSERT_EQ(RecoverChanges(again, journal, &recovery), 1);
        const std::string copy = dir.file("again.tly");
        ASSERT_EQ(SaveGradebookCopy(again, &file, copy.c_str(), nullptr), 1);
        EXPECT_EQ(read_file_bytes(copy), now);
        // Recorded up to the second score, before the window ended: the two
        // scores and the column's title are there.
        ClassData early;
        ASSERT_EQ(AllocateTable(early, nullptr), 1);
        ASSERT_EQ(ReadGradebookOnly(early, &file, nullptr), 1);
        JournalContents first = journal;
        first.records.resize(3);
        ASSERT_EQ(RecoverChanges(early, first, &recovery), 1);
        char cell[8];
        GetScoreText(early, 0, column, cell, 7);
        EXPECT_STREQ(cell, "    85");
        GetScoreText(early, 1, column, cell, 7);
        EXPECT_STREQ(cell, "     7");
        ScoreColumn settings_in;
        GetColumn(early, column, &settings_in);
        EXPECT_STREQ(settings_in.type, "Num");
        EXPECT_DOUBLE_EQ(settings_in.points, 100.0);
        ReleaseTable(again);
        ReleaseTable(early);
        recorded_messages().clear();
    }
}

TEST_F(JournalSteps, ACancelledEntryKeepsWhatCouldBeRedone) {
    Open();
    s.pending_command = CodeOf(Command::GroupBySection);
    CommandDispatcher(s);
    const std::string grouped = Saved();
    s.pending_command = CodeOf(Command::Undo); // and the view refilled
    CommandDispatcher(s);
    const std::string loaded = Saved();
    ASSERT_NE(loaded, grouped);
    recorded_messages().yes_no_answer = 1;
    const std::string keys = "\n85\r7\r\x1b[B\t\r"; // two scores, Cancel, Yes
    key_feed_bytes(keys.data(), static_cast<int>(keys.size()));
    s.pending_command = CodeOf(Command::EnterNumericalScores);
    CommandDispatcher(s);
    key_feed_bytes("", 0);
    EXPECT_EQ(Saved(), loaded);
    EXPECT_EQ(Steps(), 0u);
    ASSERT_EQ(s.history->undone.size(), 1u);
    ASSERT_EQ(RedoLastStep(s), 1);
    EXPECT_EQ(Saved(), grouped);
    // And the journal agrees: taken again, it gives the class grouped.
    ClassData again;
    ASSERT_EQ(AllocateTable(again, nullptr), 1);
    GradebookFile file{};
    std::snprintf(file.gradebook_name, sizeof file.gradebook_name, "%s", path.c_str());
    ASSERT_EQ(ReadGradebookOnly(again, &file, nullptr), 1);
    JournalRecovery recovery;
    ASSERT_EQ(RecoverChanges(again, Journal(), &recovery), 1);
    const std::string copy = dir.file("again.tly");
    ASSERT_EQ(SaveGradebookCopy(again, &file, copy.c_str(), nullptr), 1);
    EXPECT_EQ(read_file_bytes(copy), grouped);
    ReleaseTable(again);
}

TEST_F(JournalSteps, RecoveredChangesAreUndoneOneByOneToTheFileAsSaved) {
    Open();
    const std::string loaded = Saved();
    std::vector<std::string> after;
    Keys("Q\x1b[B");
    after.push_back(Saved());
    Keys("R\x1b[B");
    after.push_back(Saved());
    s.pending_command = CodeOf(Command::GroupBySection);
    CommandDispatcher(s);
    after.push_back(Saved());
    ASSERT_EQ(Steps(), 3u);
    JournalClose(s.journal); // the program killed: the journal stays

    // The next start: Yes to "Recover unsaved changes?".
    CloseGridView(s);
    ClearHistory(*s.history);
    recorded_messages().clear();
    Open(1);
    EXPECT_TRUE(recorded_messages().has("ask:Recover unsaved changes?"));
    EXPECT_EQ(Saved(), after.back());
    ASSERT_EQ(Steps(), 3u);
    EXPECT_EQ(ChangeText(s.history->done.back()), "Group by section");
    for (std::size_t i = after.size(); i-- > 0;) {
        SCOPED_TRACE(i);
        ASSERT_EQ(UndoLastStep(s), 1);
        EXPECT_EQ(Saved(), i == 0 ? loaded : after[i - 1]);
    }
    EXPECT_EQ(UndoLastStep(s), 0);
    for (const std::string& bytes : after) {
        ASSERT_EQ(RedoLastStep(s), 1);
        EXPECT_EQ(Saved(), bytes);
    }
}

TEST_F(JournalSteps, AJournalThatCannotBeMadeIsToldOnceOnTheStatusLine) {
    Open();
    // Something that is no journal stands at its name: the file cannot be made.
    ASSERT_EQ(mkdir(dir.file("class.TLJ").c_str(), 0755), 0);
    recorded_messages().clear();
    Keys("Q\x1b[BR\x1b[BS\x1b[B");
    EXPECT_EQ(Steps(), 3u) << "undo goes on without the journal";
    int told = 0;
    for (const std::string& entry : recorded_messages().log)
        if (entry == "status" + std::to_string(STATUS_ALERT) +
                         ":Changes are not being kept in the change journal class.TLJ.")
            ++told;
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(recorded_messages().boxes().empty()) << "no box stops the typing";
}

TEST_F(JournalSteps, ANewClassHasNoJournalUntilItsFirstSave) {
    Open();
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    key_feed_bytes("fresh\r", 6);
    const int made = TitleNewFile(s);
    key_feed_bytes("", 0);
    ASSERT_EQ(made, 1);
    StudentRecord r;
    ClearRecord(&r);
    std::snprintf(r.name, sizeof r.name, "Young, Yael");
    ASSERT_EQ(AppendRecord(s.cls, r, nullptr), 1);
    CloseStep(s, "Add new students");
    ASSERT_EQ(Steps(), 1u);
    EXPECT_FALSE(sys_exists("fresh.TLJ")) << "no journal before the first save";
    EXPECT_FALSE(sys_exists("class.TLJ")) << "nor the old class's";
    ASSERT_EQ(SaveFileCommand(s), 1);
    EXPECT_FALSE(sys_exists("fresh.TLJ")) << "the save holds every change";
    ASSERT_EQ(SetScoreText(s.cls, 0, 0, "    44"), 1);
    CloseStep(s, "Quick adder");
    EXPECT_TRUE(sys_exists("fresh.TLJ")) << "the saved class keeps its journal";
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(Journal("fresh.TLJ").records.size(), 1u);
}

TEST_F(JournalSteps, AClassOpenedWhileHeldElsewhereKeepsNoJournalAndLeavesTheHoldersAlone) {
    // The holder typed a change and its journal holds it.
    Open();
    Keys("Q\x1b[B");
    int lock = -1;
    int holder = 0;
    // The Session's own lock given up; another process's stands in for it.
    ReleaseClassLock(&s.gradebook);
    JournalClose(s.journal);
    // Closed, the journal holds its records alone (no room after them).
    const std::string holders = read_file_bytes(dir.file("class.TLJ"));
    ASSERT_GT(holders.size(), kJournalHeaderSize);
    ASSERT_EQ(sys_lock_file(path.c_str(), &lock, &holder), 1);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The holder: keeps the lock (inherited) until it is ended.
        pause();
        _exit(0);
    }
    sys_unlock(lock); // the child's copy of the descriptor keeps the lock

    CloseGridView(s);
    ClearHistory(*s.history);
    recorded_messages().clear();
    Open(1); // "Open it anyway?" and every other question answered yes
    EXPECT_TRUE(recorded_messages().has("ask:Open it anyway?"));
    EXPECT_FALSE(recorded_messages().has("ask:Recover unsaved changes?"));
    EXPECT_TRUE(recorded_messages().has("status" + std::to_string(STATUS_ALERT) + ":" +
                                        kNoJournalWhileHeld));
    Keys("R\x1b[B");
    EXPECT_EQ(Steps(), 1u) << "undo still works";
    s.pending_command = CodeOf(Command::SaveFile);
    CommandDispatcher(s);
    Keys("\x1b[BS\x1b[B");
    EXPECT_EQ(read_file_bytes(dir.file("class.TLJ")), holders) << "neither written nor taken";
    EXPECT_FALSE(sys_exists(dir.file("class.TLJ.1").c_str())) << "nor kept aside";
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
}

} // namespace

// Undo and redo of the changes to the class: each kind of change, run as
// the program runs it, taken back gives the file saved before it byte for
// byte, and taken again the file saved after it.
#include "shell/command_dispatcher.h"

#include "core/class_record.h"
#include "core/dropping.h"
#include "core/field_access.h"
#include "core/gradebook_file.h"
#include "core/student_table.h"
#include "screen/inspection.h"
#include "screen/keyboard.h"
#include "screen/list.h"
#include "sheet/grid_view.h"
#include "support/fixture_files.h"
#include "ui/command_list.h"
#include "ui/undo_history.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Runs changes on a class of four students in a temporary directory and checks that undoing each
// one restores the saved file of before, byte for byte, and that redoing it restores the file of
// after. The fixture feeds keys and runs commands through the dispatcher, or lets a test call the
// core setters and close the step itself. Either way the steps land in the Session's history: undo
// moves one from done to undone, and redo moves it back. Two derived fixtures add a table of
// change kinds and a model of the score entry column; the last tests cover labels, refusals,
// loading and the byte budget.
class UndoTest : public ::testing::Test {
  public:
    void SetUp() override {
        ASSERT_EQ(AllocateTable(cls, nullptr), 1);
        const char* names[] = {"Diaz, Dan", "Adams, Ann", "Chen, Cora", "Baker, Bill"};
        const char* sections[] = {"02", "01", "02", "01"};
        const char* scores[][2] = {{"    70", "    40"}, {"    90", "    45"},
                                   {"    80", "    20"}, {"    60", "    50"}};
        for (int i = 0; i < 4; ++i) {
            StudentRecord r;
            ClearRecord(&r);
            std::snprintf(r.name, sizeof r.name, "%s", names[i]);
            std::snprintf(r.section, sizeof r.section, "%s", sections[i]);
            for (int k = 0; k < 2; ++k)
                std::snprintf(r.scores[k], sizeof r.scores[k], "%s", scores[i][k]);
            // The sum gives averages of 50, 80, 70 and 60 for rows 0 to 3: for i = 1, 7 % 4 is 3,
            // so 50 + 30. They differ and are out of order, so ranking by average has rows to
            // move.
            std::snprintf(r.average, sizeof r.average, "  %d.0", 50 + (i * 7) % 4 * 10);
            // The first student goes over row 0 and the others are appended, so Diaz, Adams, Chen
            // and Baker stand in rows 0 to 3. The entry cases below name rows and students by this
            // order.
            ASSERT_EQ(i == 0 ? PutRecord(cls, 0, r) : AppendRecord(cls, r, nullptr), 1);
        }
        ConnectSession(s);
        // The save and load commands of the tests use this name, so it must lie in the temporary
        // directory. No file stands there until a test saves one.
        std::snprintf(s.gradebook.gradebook_name, kGradebookNameSize, "%s",
                      dir.file("class.tly").c_str());
        ASSERT_EQ(OpenGridView(s), 1);
        ASSERT_EQ(FillGrid(s), 1);
        // The class as loaded: its making is no step.
        s.history->caught = Change{};
        // Tests compare steps() with absolute counts, so the history has to start empty.
        ClearHistory(*s.history);
    }
    void TearDown() override {
        // Keys a test left unread would otherwise still be in the feed for the next test.
        key_feed_bytes("", 0);
        CloseGridView(s);
    }
    std::string saved() {
        // The copy has a name of its own, so taking a snapshot does not write the class's file;
        // each snapshot replaces the last, and only the bytes returned are kept.
        const std::string path = dir.file("copy.tly");
        EXPECT_EQ(SaveGradebookCopy(cls, &s.gradebook, path.c_str(), nullptr), 1);
        return read_file_bytes(path);
    }
    // A command as the main loop runs it: the view on keys until one ends
    // it, then the dispatcher.
    void command(int code, const std::string& keys = "") {
        // The keys are fed before the command runs because its dialogs read them while it runs;
        // "\r" accepts a dialog, for example.
        key_feed_bytes(keys.data(), static_cast<int>(keys.size()));
        s.pending_command = code;
        CommandDispatcher(s);
    }
    // Unlike command(), this leaves pending_command at 0 and lets the view choose it. The keys
    // must therefore end with one that leaves the view, such as "\x1bs", whose command the
    // dispatcher then carries out.
    void edit(const std::string& keys) {
        key_feed_bytes(keys.data(), static_cast<int>(keys.size()));
        s.pending_command = 0;
        EditGrid(s);
        CommandDispatcher(s);
    }
    // Both return 1 when a step was moved and 0 when none was left, so tests can loop on them
    // until the history is used up.
    int undo() { return UndoLastStep(s); }
    int redo() { return RedoLastStep(s); }
    std::size_t steps() const { return s.history->done.size(); }

    // Declared before s and so destroyed after it: the directory outlives the Session whose files
    // lie in it.
    TempDir dir;
    Session s;
    // An alias of the Session's class, not a second one: a change made through either name is seen
    // through both.
    ClassData& cls = s.cls;
};

struct Case {
    const char* name;
    std::size_t steps; // the steps the change makes
    std::function<void(UndoTest&, Session&)> act;
    // What the class needs before the change (its own steps stay behind it).
    std::function<void(UndoTest&, Session&)> prepare = nullptr;
};

// An operation run as a dialog runs it, closed as its command's step.
std::function<void(UndoTest&, Session&)> operation(int code, std::function<void(ClassData&)> op) {
    // code and op are captured by value, since the returned function is kept in the case table and
    // runs after this call has ended.
    return [code, op](UndoTest&, Session& s) {
        op(s.cls);
        CloseCommandStep(s, code);
    };
}

int code(Command c) {
    return CodeOf(c);
}

// The first three score columns may be dropped, and the third has scores.
void droppable_columns(UndoTest&, Session& s) {
    for (int k = 0; k < 3; ++k) {
        ScoreColumn c;
        // The column is read first and put back whole, so settings not named here stay as they
        // were.
        GetColumn(s.cls, k, &c);
        c.drop = 1;
        std::snprintf(c.type, sizeof c.type, "Num");
        c.points = 100.0;
        PutColumn(s.cls, k, c);
    }
    const char* third[] = {"    55", "    95", "    85", "    65"};
    for (int row = 0; row < 4; ++row)
        SetScoreText(s.cls, row, 2, third[row]);
    // Closed as a step of its own, so that the change under test does not take in the preparation.
    CloseStep(s, "Prepared");
}

// Averages that differ (whatever the cases before left in them).
void spread_averages(UndoTest&, Session& s) {
    const char* averages[] = {"  50.0", "  80.0", "  70.0", "  60.0"};
    // Earlier cases insert and delete students, so the row is checked against the present count as
    // well as the four values.
    for (int row = 0; row < StudentCount(s.cls) && row < 4; ++row) {
        StudentRecord r = s.cls.student(row);
        std::snprintf(r.average, sizeof r.average, "%s", averages[row]);
        PutRecord(s.cls, row, r);
    }
    CloseStep(s, "Prepared");
}

// The scores of the first three columns dropped low, as a step of its own.
void dropped_low(UndoTest& t, Session& s) {
    droppable_columns(t, s);
    // The dispatcher closes this as a step, so a case that drops again or un-drops begins with
    // marks already in the class and counts only its own step.
    t.command(code(Command::DropLow));
}

// The fields locked, as a step of its own.
void locked(UndoTest& t, Session&) {
    t.command(code(Command::LockFields));
}

// Takes one case through act, undo and redo, and leaves the class with the change in it.
class UndoKinds : public UndoTest {
  public:
    void Run(const Case& c) {
        if (c.prepare) c.prepare(*this, s);
        const std::string before = saved();
        // Taken after prepare: the history is not cleared between cases, so only the difference
        // from here belongs to the change under test.
        const std::size_t at = steps();
        c.act(*this, s);
        ASSERT_EQ(steps() - at, c.steps);
        const std::string after = saved();
        // Without this, a change that did nothing would pass the comparisons below.
        ASSERT_NE(after, before);
        for (std::size_t i = 0; i < c.steps; ++i)
            ASSERT_EQ(undo(), 1);
        EXPECT_EQ(saved(), before);
        // The undone steps of earlier cases must be gone by now, since a new change empties that
        // list; only this case's steps may be in it.
        EXPECT_EQ(s.history->undone.size(), c.steps);
        for (std::size_t i = 0; i < c.steps; ++i)
            ASSERT_EQ(redo(), 1);
        EXPECT_EQ(saved(), after);
        EXPECT_EQ(undo() + redo(), 2); // and once more
        EXPECT_EQ(saved(), after);
    }
};

TEST_F(UndoKinds, EachKindOfChangeIsUndoneToTheFileBeforeAndRedoneToTheFileAfter) {
    // The cases share one class and run in this order, each on what the one before left. Moving or
    // adding a case can change what a later one starts from, which is why some bring a prepare of
    // their own.
    const Case cases[] = {
        {"a cell typed in the sheet", 1, [](UndoTest& t, Session&) { t.edit("Z\x1bs"); }},
        {"two cells typed: a step each", 2,
         [](UndoTest& t, Session&) { t.edit("Y\tQ\x1bs"); }},
        {"alphabetize", 1, [](UndoTest& t, Session&) { t.command(code(Command::Alphabetize)); }},
        {"rank by average", 1,
         [](UndoTest& t, Session&) { t.command(code(Command::RankByAverage)); }},
        {"group by section", 1,
         [](UndoTest& t, Session&) { t.command(code(Command::GroupBySection)); }},
        {"insert one student", 1,
         [](UndoTest& t, Session&) { t.command(code(Command::InsertStudent)); }},
        {"delete a student", 1,
         [](UndoTest& t, Session&) { t.command(code(Command::DeleteStudent), "\r"); }},
        {"compute average", 1,
         [](UndoTest& t, Session&) { t.command(code(Command::ComputeAverage), "\r\r"); }},
        {"a score marked dropped, then un-drop all", 2,
         [](UndoTest& t, Session& s) {
             char text[7] = "    70";
             PutDropMark(text, 'L');
             SetScoreText(s.cls, 0, 0, text);
             // Closed here so that the mark is one step and the un-drop command another, two in
             // all.
             CloseCellSteps(s);
             t.command(code(Command::UndropAll));
         }},
        {"sort by score", 1,
         [](UndoTest& t, Session& s) {
             // In the spreadsheet layout, the cursor in the first score column.
             ASSERT_EQ(ChangeLayout(s), 1);
             ASSERT_EQ(FillGrid(s), 1);
             // The command sorts by the column the cursor is in, so the cursor must be placed
             // after the grid is filled and before the command runs.
             ASSERT_EQ(list_goto(s.view.view.window, 0, GF_TEST_1), 1);
             t.command(code(Command::SortByScore));
             // ChangeLayout toggles, so the second call restores the layout the case began with.
             // Neither call is a step: the case expects only the sort.
             ASSERT_EQ(ChangeLayout(s), 1);
             ASSERT_EQ(FillGrid(s), 1);
         }},
        {"z scores", 1, [](UndoTest& t, Session&) { t.command(code(Command::ZScores)); },
         spread_averages},
        {"drop low scores", 1,
         [](UndoTest& t, Session&) { t.command(code(Command::DropLow)); }, droppable_columns},
        {"drop next lowest", 1,
         [](UndoTest& t, Session&) { t.command(code(Command::DropNextLowest)); }, dropped_low},
        {"drop high and low", 1,
         [](UndoTest& t, Session&) { t.command(code(Command::DropHighAndLow)); },
         droppable_columns},
        {"un-drop all after a drop command", 1,
         [](UndoTest& t, Session&) { t.command(code(Command::UndropAll)); }, dropped_low},
        {"lock fields", 1, [](UndoTest& t, Session&) { t.command(code(Command::LockFields)); }},
        {"unlock fields", 1,
         [](UndoTest& t, Session&) { t.command(code(Command::UnlockFields)); }, locked},
        {"lock scores", 1, [](UndoTest& t, Session&) { t.command(code(Command::LockScores)); }},
        {"averaging method", 1,
         operation(code(Command::AveragingMethod),
                   [](ClassData& cls) { SetAveragingMethod(cls, 1); })},
        {"letter grades", 1,
         operation(code(Command::LetterGrades), [](ClassData& cls) {
             // Two setters, but one step: what an operation changes in the settings is closed
             // together.
             SetGradeValue(cls, 2, 3.5f);
             SetTopGrade(cls, 1);
         })},
        {"the column dialog", 1,
         operation(code(Command::EnterNumericalScores), [](ClassData& cls) {
             ScoreColumn c;
             GetColumn(cls, 3, &c);
             std::snprintf(c.title, sizeof c.title, "Lab");
             PutColumn(cls, 3, c);
         })},
        {"score entry: a step for each score and one for the column", 3,
         operation(code(Command::EnterNumericalScores), [](ClassData& cls) {
             // The blanks go into cells that are blank already and make no step. The 77, the 66
             // and the column's title make the three expected.
             SetScoreText(cls, 0, 5, "    77");
             SetScoreText(cls, 1, 5, "      ");
             SetScoreText(cls, 2, 5, "    66");
             SetScoreText(cls, 3, 5, "      ");
             ScoreColumn c;
             GetColumn(cls, 5, &c);
             std::snprintf(c.title, sizeof c.title, "Quiz");
             PutColumn(cls, 5, c);
         })},
        {"the adder", 1,
         operation(code(Command::QuickAdder),
                   [](ClassData& cls) { SetScoreText(cls, 2, 1, "    33"); })},
        {"add new students", 1,
         operation(code(Command::AddStudents), [](ClassData& cls) {
             StudentRecord r;
             ClearRecord(&r);
             std::snprintf(r.name, sizeof r.name, "Evans, Eve");
             AppendRecord(cls, r, nullptr);
             // The same record is filled again with another name; both students appended before
             // the close form a single step.
             std::snprintf(r.name, sizeof r.name, "Ford, Fay");
             AppendRecord(cls, r, nullptr);
         })},
        {"a record stored by the data box: a step for each cell", 2,
         [](UndoTest&, Session& s) {
             // The whole record is stored, but only the id and the eighth score differ from the
             // row, so CloseCellSteps makes two steps.
             StudentRecord r = s.cls.student(1);
             std::snprintf(r.id, sizeof r.id, "A-17");
             std::snprintf(r.scores[7], sizeof r.scores[7], "    12");
             PutRecord(s.cls, 1, r);
             CloseCellSteps(s);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed ASSERT inside Run leaves only Run; the loop goes on with the next case, on the
        // class as it then stands.
        Run(c);
        key_feed_bytes("", 0);
    }
}

// Score entry run as the teacher runs it: the column dialog accepted at once
// (Ctrl-Enter), then keys in the entry window. Every score accepted is a
// step of its own, named for its student, after one for the column's
// settings; undone one by one, each takes back only its own score.
struct EntryStep {
    // Not owned: the text pointed to must outlive the case table.
    const char* label;
    int row = -1;         // -1: the column's settings
    const char* stored = ""; // the score cell after the step
};

struct EntryCase {
    const char* name;
    Command command;
    std::string keys; // after the dialog's Ctrl-Enter
    std::vector<EntryStep> steps;
};

// SetUp fills columns 0 and 1 only.
constexpr int kEntryColumn = 2; // the first column without scores
// The byte sequences a terminal sends for these keys; the last is the keypad's plus, which opens
// the adder in the entry window.
const char kDown[] = "\x1b[B";
const char kUp[] = "\x1b[A";
const char kPgDn[] = "\x1b[6~";
const char kGreyPlus[] = "\x1bOk";

// Builds the column expected after any number of a case's steps, to compare with the column the
// class holds.
class EntrySteps : public UndoTest {
  public:
    // The column's cells as the sheet shows them (without the blanks after
    // their text: the saved file pads them), "|" after each.
    std::string column_cells() {
        // With 85 in row 0 and the other three rows blank, the result is "    85||||".
        std::string out;
        for (int row = 0; row < StudentCount(cls); ++row) {
            char cell[8];
            GetScoreText(cls, row, kEntryColumn, cell, 7);
            out += seen(cell) + "|";
        }
        return out;
    }
    static std::string seen(std::string text) {
        // Only the blanks at the end go: "    F " becomes "    F", while those in front stay, so
        // the alignment is still compared.
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        return text;
    }
    // The column's cells once the first n steps of c are taken (the rest not).
    std::string cells_after(const EntryCase& c, std::size_t n, const std::string& before) {
        // Splits the column of before at its bars, then lays the first n steps over it in order,
        // so a later step on the same row wins. In the case of the row typed twice, row 0 holds 85
        // for n = 2 and 60 for n = 3. A step with row -1 changes no cell, and n may not exceed the
        // case's steps.
        std::vector<std::string> cells;
        for (std::size_t at = 0; at < before.size();) {
            std::size_t bar = before.find('|', at);
            cells.push_back(before.substr(at, bar - at));
            at = bar + 1;
        }
        for (std::size_t i = 0; i < n; ++i)
            if (c.steps[i].row >= 0)
                cells[static_cast<std::size_t>(c.steps[i].row)] = seen(c.steps[i].stored);
        std::string out;
        for (const std::string& cell : cells)
            out += cell + "|";
        return out;
    }
};

TEST_F(EntrySteps, EachScoreAcceptedIsAStepUndoneOneByOneToTheFileBeforeAndRedone) {
    // The cases keep pointers into this string, so it must outlive them unchanged.
    const std::string numerical = "Enter numerical scores";
    // In the first case 85 goes to row 0, 7 to row 1, a bare Enter passes row 2, 92 goes to row 3
    // and the last Enter ends the window: three scores and the settings, four steps. In the
    // second, Up returns to row 0, where two erasing keys clear the 85 before 60 is typed.
    const EntryCase cases[] = {
        {"typed, each left by Enter, Down or leaving the list; a row left blank is no step",
         Command::EnterNumericalScores,
         std::string("85\r") + "7" + kDown + "\r" + "92\r" + "\r",
         {{numerical.c_str()},
          {"Score for Diaz, Dan", 0, "    85"},
          {"Score for Adams, Ann", 1, "     7"},
          {"Score for Baker, Bill", 3, "    92"}}},
        {"one row typed twice: two steps; PgDn leaves a row too",
         Command::EnterNumericalScores,
         std::string("85\r") + kUp + "\x7f\x7f" + "60" + kDown + "44" + kPgDn + "\n",
         {{numerical.c_str()},
          {"Score for Diaz, Dan", 0, "    85"},
          {"Score for Diaz, Dan", 0, "    60"},
          {"Score for Adams, Ann", 1, "    44"}}},
        {"Ctrl-Enter stores the score still being typed",
         Command::EnterNumericalScores,
         std::string("\r\r") + "31\n",
         {{numerical.c_str()}, {"Score for Chen, Cora", 2, "    31"}}},
        {"the adder's sum is a step as the adder closes",
         Command::EnterNumericalScores,
         std::string(kGreyPlus) + "40+45\r\r" + "\r" + "12\n",
         {{numerical.c_str()},
          {"Adder sum for Diaz, Dan", 0, "    85"},
          {"Score for Adams, Ann", 1, "    12"}}},
        {"quick letters",
         Command::EnterLetterScores,
         std::string("7+\r5\r\r1-\n"),
         {{"Enter letter scores"},
          {"Score for Diaz, Dan", 0, "    A+"},
          {"Score for Adams, Ann", 1, "    F "},
          {"Score for Baker, Bill", 3, "    A-"}}},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that steps() and the indexes into done count from this case's
        // first step.
        ClearHistory(*s.history);
        const std::string before = saved();
        const std::string cells_before = column_cells();
        command(CodeOf(c.command), "\n" + c.keys);
        // This must stop the test, not just report: the loop below indexes done by the case's
        // steps and could run past its end.
        ASSERT_EQ(steps(), c.steps.size());
        for (std::size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_EQ(ChangeText(s.history->done[i]), c.steps[i].label) << i;
        ASSERT_EQ(column_cells(), cells_after(c, c.steps.size(), cells_before));
        const std::string after = saved();
        // The test compares before it decrements, so i runs from the last step down to 0 without
        // wrapping. Once step i is undone, exactly the first i steps are in force.
        for (std::size_t i = c.steps.size(); i-- > 0;) {
            SCOPED_TRACE(i);
            ASSERT_EQ(undo(), 1);
            EXPECT_EQ(ChangeText(s.history->undone.back()), c.steps[i].label);
            EXPECT_EQ(column_cells(), cells_after(c, i, cells_before));
        }
        // The cells do not show the column's settings; only the whole file tells whether the first
        // step was taken back too.
        EXPECT_EQ(saved(), before);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            ASSERT_EQ(redo(), 1);
            EXPECT_EQ(column_cells(), cells_after(c, i + 1, cells_before)) << i;
        }
        EXPECT_EQ(saved(), after);
        // Left as loaded for the next case.
        while (undo() == 1) {
        }
        // The cases share the class, so one that does not get back to its start ends the test
        // here.
        ASSERT_EQ(saved(), before);
        key_feed_bytes("", 0);
    }
}

TEST_F(UndoTest, TheStatusLineNamesTheStepAndANewChangeDropsTheRedoSteps) {
    const std::string loaded = saved();
    command(code(Command::Alphabetize));
    ASSERT_EQ(steps(), 1u);
    EXPECT_EQ(ChangeText(s.history->done.back()), "Alphabetize");
    command(code(Command::Undo));
    EXPECT_EQ(saved(), loaded);
    ASSERT_EQ(s.history->undone.size(), 1u);
    // The sections stand as 02, 01, 02, 01, so grouping moves rows and counts as a new change. The
    // undone sort belongs to a class that has now gone another way, so it may no longer be redone.
    command(code(Command::GroupBySection));
    EXPECT_TRUE(s.history->undone.empty());
    EXPECT_EQ(redo(), 0);
    EXPECT_EQ(undo(), 1);
    EXPECT_EQ(saved(), loaded);
}

TEST_F(UndoTest, NothingToUndoOrRedoAndARefusedCommandPushesNothing) {
    const std::string loaded = saved();
    EXPECT_EQ(undo(), 0);
    EXPECT_EQ(redo(), 0);
    command(code(Command::ExchangeNameId)); // the view's, not the class's
    command(code(Command::UnlockFields));   // unlocked already
    command(code(Command::SaveFile));
    EXPECT_EQ(steps(), 0u);
    EXPECT_EQ(undo(), 0);
    EXPECT_EQ(saved(), loaded);
}

TEST_F(UndoTest, SavingKeepsTheHistoryAndLoadingClearsIt) {
    const std::string loaded = saved();
    command(code(Command::Alphabetize));
    command(code(Command::SaveFile));
    EXPECT_EQ(steps(), 1u);
    // Reads the file the save just wrote; the fixture itself only names it. The steps held so far
    // describe the class that is replaced, so closing after the load must leave no step, not even
    // one for the load.
    ReadGradebookOnly(cls, &s.gradebook, nullptr);
    CloseStep(s, "Load");
    EXPECT_EQ(steps(), 0u);
    EXPECT_EQ(undo(), 0);
}

TEST_F(UndoTest, BeyondItsBudgetTheHistoryDropsTheOldestSteps) {
    command(code(Command::Alphabetize));
    const std::size_t sort = s.history->bytes;
    SetScoreText(cls, 0, 3, "    33");
    CloseStep(s, "Quick adder");
    // The growth in bytes is the cost of one adder step, so the limit below follows measured sizes
    // and does not depend on how steps are stored.
    const std::size_t adder = s.history->bytes - sort;
    ASSERT_GT(adder, 0u);
    s.history->byte_limit = sort + 3 * adder;
    for (int i = 0; i < 10; ++i) {
        // The texts alternate, beginning with 22 over the 33, so every store changes the cell.
        // Eleven adder steps and the sort cannot fit in a limit of the sort plus three, and the
        // oldest must go.
        SetScoreText(cls, 0, 3, i % 2 ? "    11" : "    22");
        CloseStep(s, "Quick adder");
    }
    EXPECT_LE(s.history->bytes, s.history->byte_limit);
    EXPECT_GE(steps(), 2u);
    EXPECT_LT(steps(), 11u);
    EXPECT_EQ(ChangeText(s.history->done.front()), "Quick adder"); // the sort went first
    std::size_t undone = 0;
    while (undo() == 1)
        ++undone;
    // Undoing moves steps across without losing any: as many can be redone as were undone.
    EXPECT_EQ(undone, s.history->undone.size());
    // The default budget keeps far more than a thousand typed cells.
    Change cell;
    cell.steps.push_back(change_step::Cell{});
    // The quotient is how many steps of one cell fit in the default budget.
    EXPECT_GT(kHistoryBytes / StepBytes(cell), 10000u);
}

} // namespace

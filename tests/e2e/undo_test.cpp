// Undo and redo through the real program: a column of scores typed in the
// sheet, a sort, a deleted student and the averages computed, each taken
// back with Alt-Backspace and taken again with Ctrl-Y, with the status
// line's name of every step; cells typed with no store between them; and a
// score typed in the student data box undone and redone there.
//
// Saving keeps the history: the gradebook is saved after each change, the
// rows shown are compared after each undo and redo, and the file saved when
// all is undone is the loaded one byte for byte, when all is redone the one
// saved after the last change. Only the gradebook file itself is compared:
// a save may leave a backup beside it.
#include "e2e/harness/class_session.h"

using namespace class_session;

namespace {

constexpr int kMarkerCol = 15;       // the sheet's row marker
constexpr int kBoxName[2] = {4, 30}; // the data box's name field
int box_score_row(int k) {
    return 10 + 2 * (k / 6);
}
int box_score_col(int k) {
    return 28 + 7 * (k % 6);
}

class UndoTest : public ClassSession {
  protected:
    void start_fixture() { start(read_file_bytes(fixture_path("sheet_class.tly")), "Adams, Ann"); }
    // The screen row (0-based from the first student) that shows name, or -1.
    int row_of(const std::string& name) {
        for (int i = 0; kFirstRow + i < 23; ++i)
            if (name_at(i) == name) return i;
        return -1;
    }
    // The students' rows as the sheet shows them, without the row marker
    // (which follows the cursor, not the class).
    std::string sheet() {
        std::string out;
        for (int r = kFirstRow; r < 23; ++r) {
            out += text_at(s, r, 0, kMarkerCol) + " " +
                   text_at(s, r, kMarkerCol + 1, 80 - kMarkerCol - 1) + "\n";
        }
        return out;
    }
    // Waits until the sheet shows rows.
    bool sheet_shows(const std::string& rows) {
        return wait_until(
            s, [&](const TerminalSession&) { return sheet() == rows; }, 5000);
    }
    std::vector<std::string> names_shown() {
        std::vector<std::string> out;
        for (int i = 0; kFirstRow + i < 23 && !name_at(i).empty(); ++i)
            out.push_back(name_at(i));
        return out;
    }
    // Up or Down until the cursor is on the student row i.
    void go_to_row(int i) {
        for (int n = 0; n < 30 && cursor_row() != kFirstRow + i; ++n)
            press(cursor_row() < kFirstRow + i ? "Down" : "Up");
        ASSERT_EQ(cursor_row(), kFirstRow + i) << dump_screen(s);
    }
    // Alt-Backspace or Ctrl-Y, then the status line's message for it (which
    // may wait for the second of the message before it).
    void step(const std::string& key, const std::string& message) {
        press(key);
        ASSERT_TRUE(wait_status(message)) << "after " << key << "\n" << dump_screen(s);
    }
    void undo(const std::string& message) { step("Alt-Backspace", message); }
    void redo(const std::string& message) { step("Ctrl-Y", message); }
    // Alt-S and the file as written, right after a message other than the
    // save's own (so that the save's message is not an earlier one's).
    std::string save_after_message() {
        press("Alt-s");
        EXPECT_TRUE(wait_status("File Saved.")) << dump_screen(s);
        return read_file_bytes(file);
    }
};

// A change made through the keys, named as the history names its step.
struct Made {
    std::string label;
    std::string bytes; // the gradebook as saved after it
    std::string sheet; // the students' rows as shown after it
};

TEST_F(UndoTest, EachStepIsUndoneInTurnToTheLoadedFileAndRedoneToTheLastSaved) {
    start_fixture();
    const std::string loaded_sheet = sheet();
    std::vector<Made> changes;

    // A column of scores, typed down the third score column; one over a score.
    const std::vector<std::string> typed = {"81", "72", "93", "64", "58"};
    go_to_score(2);
    ASSERT_EQ(score_at(0, 2), "  65.5") << dump_screen(s);
    for (std::size_t i = 0; i < typed.size(); ++i) {
        SCOPED_TRACE(typed[i]);
        ASSERT_EQ(cursor_row(), kFirstRow + static_cast<int>(i)) << dump_screen(s);
        press("Ctrl-Backspace");
        type(typed[i]);
        press(i + 1 < typed.size() ? "Enter" : "Up"); // the last row: leave the cell upward
        std::string bytes = save();
        EXPECT_EQ(score_in(student_lines(bytes)[i], 2), pad("", 6 - typed[i].size()) + typed[i]);
        changes.push_back({"Cell edit", bytes, sheet()});
    }

    const std::vector<std::string> unsorted = names_shown();
    press("Alt-r"); // Rank by average
    ASSERT_TRUE(wait_until(
        s, [&](const TerminalSession&) { return names_shown() != unsorted; }, 5000))
        << dump_screen(s);
    changes.push_back({"Rank by average", save(), sheet()});

    const int diaz = row_of("Diaz, Dan");
    ASSERT_GE(diaz, 0) << dump_screen(s);
    go_to_row(diaz);
    press_all({"Alt-o", "d"});
    ASSERT_TRUE(shows("Delete the student:")) << dump_screen(s);
    press("Enter"); // Do it
    ASSERT_TRUE(wait_until(
        s, [&](const TerminalSession&) { return row_of("Diaz, Dan") < 0; }, 5000))
        << dump_screen(s);
    changes.push_back({"Delete student", save(), sheet()});
    ASSERT_EQ(student_lines(changes.back().bytes).size(), 4u);

    const std::string before_averages = changes.back().bytes;
    press("Alt-c");
    changes.push_back({"Compute average", save(), sheet()});
    ASSERT_NE(changes.back().bytes, before_averages) << "the averages did not change";

    press("Alt-a");
    ASSERT_TRUE(wait_for_text(s, kFirstRow, kNameCol, "Adams, Ann", 5000)) << dump_screen(s);
    changes.push_back({"Alphabetize", save(), sheet()});

    // Every change changed the file and the rows shown: otherwise a step
    // could be skipped unseen.
    for (std::size_t i = 0; i < changes.size(); ++i) {
        ASSERT_NE(changes[i].bytes, i == 0 ? original : changes[i - 1].bytes)
            << changes[i].label << " " << i;
        ASSERT_NE(changes[i].sheet, i == 0 ? loaded_sheet : changes[i - 1].sheet)
            << changes[i].label << " " << i;
    }

    // Back step by step (each step's rows on the screen), to the file as it
    // was loaded.
    for (std::size_t i = changes.size(); i-- > 0;) {
        SCOPED_TRACE("undo " + changes[i].label + " " + std::to_string(i));
        undo("Undone: " + changes[i].label);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(sheet_shows(i == 0 ? loaded_sheet : changes[i - 1].sheet)) << dump_screen(s);
    }
    EXPECT_EQ(save_after_message(), original);

    int bells = bell_count(s);
    press("Alt-Backspace");
    EXPECT_TRUE(wait_status("Nothing to undo")) << dump_screen(s);
    EXPECT_TRUE(wait_until(
        s, [&](const TerminalSession& t) { return bell_count(t) > bells; }, 3000));
    EXPECT_TRUE(sheet_shows(loaded_sheet)) << dump_screen(s);

    // And again, step by step, to the file as it was after the last change.
    for (std::size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE("redo " + changes[i].label + " " + std::to_string(i));
        redo("Redone: " + changes[i].label);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(sheet_shows(changes[i].sheet)) << dump_screen(s);
    }
    EXPECT_EQ(save_after_message(), changes.back().bytes);

    bells = bell_count(s);
    press("Ctrl-Y");
    EXPECT_TRUE(wait_status("Nothing to redo")) << dump_screen(s);
    EXPECT_TRUE(wait_until(
        s, [&](const TerminalSession& t) { return bell_count(t) > bells; }, 3000));
    EXPECT_EQ(save_after_message(), changes.back().bytes);
}

TEST_F(UndoTest, CellsTypedWithoutAStoreBetweenAreUndoneOneByOne) {
    start_fixture();
    go_to_score(2);
    const std::vector<std::string> before = {score_at(0, 2), score_at(1, 2), score_at(2, 2)};
    for (const char* score : {"11", "22", "33"}) {
        press("Ctrl-Backspace");
        type(score);
        press("Enter");
    }
    ASSERT_EQ(cursor_row(), kFirstRow + 3) << dump_screen(s);
    // No save or command between the cells: they still come back one at a time,
    // the last typed first.
    press("Alt-Backspace");
    ASSERT_TRUE(wait_status("Undone: Cell edit")) << dump_screen(s);
    for (int row = 2; row >= 0; --row) {
        SCOPED_TRACE(row);
        if (row < 2) press("Alt-Backspace");
        ASSERT_TRUE(wait_until(
            s,
            [&](const TerminalSession&) {
                return score_at(row, 2) == before[static_cast<std::size_t>(row)];
            },
            5000))
            << dump_screen(s);
        for (int above = 0; above < row; ++above)
            EXPECT_NE(score_at(above, 2), before[static_cast<std::size_t>(above)]) << above;
    }
    EXPECT_EQ(save_after_message(), original);
}

TEST_F(UndoTest, AScoreTypedInTheDataBoxIsUndoneAndRedoneThere) {
    start_fixture();
    press("F2");
    ASSERT_TRUE(shows("Grade:")) << dump_screen(s);
    ASSERT_TRUE(wait_for_text(s, kBoxName[0], kBoxName[1], "Adams, Ann", 3000)) << dump_screen(s);
    press_all({"Down", "Down", "Down"}); // ID, grade, the score below the grade (column 4)
    ASSERT_EQ(cursor_row(), box_score_row(3)) << dump_screen(s);
    const std::string empty = text_at(s, box_score_row(3), box_score_col(3), 6);
    ASSERT_EQ(empty, "      ") << dump_screen(s);
    press("Ctrl-Backspace");
    type("77");

    press("Alt-Backspace");
    ASSERT_TRUE(wait_status("Undone: Cell edit")) << dump_screen(s);
    EXPECT_TRUE(shows("Grade:")) << "the box stays open";
    EXPECT_TRUE(wait_until(
        s,
        [&](const TerminalSession& t) {
            return text_at(t, box_score_row(3), box_score_col(3), 6) == empty;
        },
        3000))
        << dump_screen(s);

    press("Ctrl-Y");
    ASSERT_TRUE(wait_status("Redone: Cell edit")) << dump_screen(s);
    EXPECT_TRUE(wait_until(
        s,
        [&](const TerminalSession& t) {
            return text_at(t, box_score_row(3), box_score_col(3), 6).find("77") !=
                   std::string::npos;
        },
        3000))
        << dump_screen(s);

    press("Ctrl-Enter"); // Done
    ASSERT_TRUE(wait_until(
        s,
        [](const TerminalSession& t) { return screen_text(t).find("Grade:") == std::string::npos; },
        3000))
        << dump_screen(s);
    std::vector<std::string> lines = saved_students();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(score_in(lines[0], 3), "    77");
    // The box's step is the sheet's history too: undone there, the file is the loaded one.
    undo("Undone: Cell edit");
    EXPECT_EQ(save_after_message(), original);
}

} // namespace

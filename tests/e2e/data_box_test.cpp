// The student data box through the real program: opened by F2, Enter in the
// roster layout, a click on a row and the Layout menu; every field of one
// student; Next, Prev, Cancel, Done, Esc, Alt-C and Alt-Q.
#include "e2e/harness/class_session.h"

using namespace class_session;

namespace {

// Screen cells of the box (its inside starts at row 4, column 21).
constexpr int kBoxName[2] = {4, 30};
// Each pair holds the row first, then the column, the order in which text_at and wait_for_text are
// given them.
constexpr int kBoxSection[2] = {4, 62};
constexpr int kBoxId[2] = {5, 30};
constexpr int kBoxNote[2] = {5, 58};
constexpr int kBoxAverage[2] = {7, 30};
// k counts the scores from 0. Six stand side by side and each group of six is two screen rows
// below the last, so k = 3 is on row 10 and k = 23 on row 10 + 2 * 3 = 16.
int box_score_row(int k) {
    return 10 + 2 * (k / 6);
}
// Scores are seven columns apart and six cells wide, which leaves one cell between neighbours: k =
// 7 gives 28 + 7 * 1 = 35.
int box_score_col(int k) {
    return 28 + 7 * (k % 6);
}

// Takes the text "Grade:" as the sign that the box is on the screen: open_box requires it and
// wait_closed waits until it is gone. A layout that showed this text outside the box would break
// both.
class DataBoxTest : public ClassSession {
  protected:
    // A failed ASSERT here returns from this helper only, so the calling test records the failure
    // but still runs its next lines.
    void open_box(const std::string& key = "F2") {
        press(key);
        ASSERT_TRUE(shows("Grade:")) << dump_screen(s);
    }
    // Trims the 25 cells read, so a student without a name gives an empty string.
    std::string box_name() { return trimmed(text_at(s, kBoxName[0], kBoxName[1], 25)); }
    bool box_shows_name(const std::string& name) {
        return wait_for_text(s, kBoxName[0], kBoxName[1], name, 3000);
    }
    void wait_closed() {
        ASSERT_TRUE(wait_until(
            s,
            [](const TerminalSession& t) {
                return screen_text(t).find("Grade:") == std::string::npos;
            },
            3000))
            << dump_screen(s);
    }
};

// Gives each of the 24 columns its own value, right-aligned in six characters: key 0 holds "
// 101" and key 23 "   124". A score drawn in the wrong cell therefore fails the comparison.
std::map<int, std::string> every_column() {
    std::map<int, std::string> all;
    for (int k = 0; k < 24; ++k) {
        char t[16];
        std::snprintf(t, sizeof t, "%6d", 101 + k);
        all[k] = t;
    }
    return all;
}

// The tests rely on this order: Adams is row 0, Baker row 1, Chen row 2. Baker alone is given a
// last argument, and only Baker is expected to show the note flag.
const std::vector<std::string> kClass = {
    student("Adams, Ann", "A-1", "01", every_column(), "  87.5"),
    student("Baker, Bill", "B-2", "02", {{0, "    80"}, {1, "    60"}}, "", "3"),
    student("Chen, Cora", "C-3", "03", {{0, "    50"}}),
};

TEST_F(DataBoxTest, ShowsTheWholeStudentUnderTheCursor) {
    start_students(kClass, "Adams");
    open_box();
    EXPECT_EQ(box_name(), "Adams, Ann");
    EXPECT_EQ(text_at(s, kBoxSection[0], kBoxSection[1], 2), "01");
    EXPECT_EQ(trimmed(text_at(s, kBoxId[0], kBoxId[1], 25)), "A-1");
    EXPECT_EQ(text_at(s, kBoxNote[0], kBoxNote[1], 1), " ");
    // The scores 101 to 124 have a mean of 112.5, so 87.5 can only be the average given with the
    // student; opening the box must not work it out anew.
    EXPECT_EQ(text_at(s, kBoxAverage[0], kBoxAverage[1], 6), "  87.5");
    for (int k = 0; k < 24; ++k) {
        char t[16];
        std::snprintf(t, sizeof t, "%6d", 101 + k);
        EXPECT_EQ(text_at(s, box_score_row(k), box_score_col(k), 6), t) << "column " << k + 1;
    }
    EXPECT_TRUE(shows("19-24"));
    press("PgDn"); // the next student, with its note flag
    // Waiting for the new name keeps the checks below from reading cells that still show Adams.
    ASSERT_TRUE(box_shows_name("Baker, Bill")) << dump_screen(s);
    EXPECT_EQ(text_at(s, kBoxNote[0], kBoxNote[1], 1), "*");
    EXPECT_EQ(text_at(s, box_score_row(1), box_score_col(1), 6), "    60");
    // Baker has scores in the first two columns only, so the 103 that Adams showed in this cell
    // must have been cleared.
    EXPECT_EQ(text_at(s, box_score_row(2), box_score_col(2), 6), "      ");
    EXPECT_EQ(cursor_row(), kBoxName[0]);
    press("PgUp");
    ASSERT_TRUE(box_shows_name("Adams, Ann")) << dump_screen(s);
}

TEST_F(DataBoxTest, EditsOnALockedSheetAreKept) {
    start_students(kClass, "Adams");
    press("F6");
    ASSERT_TRUE(wait_status("All fields are now LOCKED")) << dump_screen(s);
    open_box();
    type("Z");                           // over the name's first letter
    press_all({"Down", "Down", "Down"}); // ID, grade, the score below the grade (column 4)
    // Stops the test before it types into a wrong field if the cursor took another path.
    ASSERT_EQ(cursor_row(), box_score_row(3)) << dump_screen(s);
    // Empties the field, which held 104, so that the digits typed next are the whole score.
    press("Ctrl-Backspace");
    type("77");
    press("Ctrl-Enter"); // Done
    wait_closed();
    EXPECT_EQ(name_at(0), "Zdams, Ann");
    pause(1100);
    std::vector<std::string> lines = saved_students();
    EXPECT_EQ(name_in(lines[0]), "Zdams, Ann");
    // The two digits typed are stored right-aligned in six characters, like the scores the class
    // started with.
    EXPECT_EQ(score_in(lines[0], 3), "    77");
    // The column to the left keeps its value, which shows that only the chosen score was changed.
    EXPECT_EQ(score_in(lines[0], 2), "   103");
}

// Moving on with Next keeps the X typed for Adams; the later Cancel drops only the Y typed for
// Baker.
TEST_F(DataBoxTest, CancelDiscardsOnlyTheEditsSinceTheStudentWasShown) {
    start_students(kClass, "Adams");
    open_box();
    type("X");
    press_all({"Esc", "Right", "Enter"}); // Done, then Next
    ASSERT_TRUE(box_shows_name("Baker, Bill")) << dump_screen(s);
    for (int i = 0; i < 8; ++i)
        press("Up"); // from the Next button up to the name
    ASSERT_EQ(cursor_row(), kBoxName[0]) << dump_screen(s);
    type("Y");
    // The edit must be visible before Cancel is pressed, or there would be nothing to discard and
    // the test would prove little.
    ASSERT_TRUE(box_shows_name("Yaker, Bill")) << dump_screen(s);
    // Esc lands on Done; from there one Right reaches Next, as above, and three reach Cancel.
    press_all({"Esc", "Right", "Right", "Right", "Enter"}); // Cancel
    wait_closed();
    EXPECT_EQ(name_at(0), "Xdams, Ann");
    EXPECT_EQ(name_at(1), "Baker, Bill");
    // The view's cursor followed the box to the second student.
    EXPECT_EQ(cursor_row(), kFirstRow + 1);
    EXPECT_EQ(saved_names(), (std::vector<std::string>{"Xdams, Ann", "Baker, Bill", "Chen, Cora"}));
}

TEST_F(DataBoxTest, NextOnTheLastStudentStaysAndEscGoesToDone) {
    start_students(kClass, "Adams");
    press_all({"Down", "Down"});
    open_box();
    ASSERT_EQ(box_name(), "Chen, Cora");
    press("PgDn");
    ASSERT_TRUE(box_shows_name("Chen, Cora")) << dump_screen(s);
    EXPECT_TRUE(shows("Grade:"));
    type("Q");
    press("Esc"); // only moves to Done
    EXPECT_TRUE(shows("Grade:"));
    press("Enter");
    wait_closed();
    EXPECT_EQ(name_at(2), "Qhen, Cora");
}

TEST_F(DataBoxTest, AltCShowsTheNewAverageInTheBox) {
    start_students({student("Adams, Ann", "A-1", "01", {{0, "    90"}, {1, "    70"}}),
                    student("Baker, Bill", "B-2", "02", {{0, "    80"}, {1, "    60"}})},
                   "Adams");
    press("Down");
    open_box();
    // Neither student was given an average, so the field is blank until Alt-C fills it.
    EXPECT_EQ(text_at(s, kBoxAverage[0], kBoxAverage[1], 6), "      ");
    press("Alt-c");
    // Baker's scores give (80 + 60) / 2 = 70.00, while Adams's would give 80.00, so the value also
    // shows that the box stayed on the right student.
    ASSERT_TRUE(wait_for_text(s, kBoxAverage[0], kBoxAverage[1], " 70.00", 3000)) << dump_screen(s);
    EXPECT_TRUE(shows("Grade:"));
    press("Ctrl-Enter");
    wait_closed();
}

// Done is never pressed: the letter typed in the open box has to reach the file through Alt-Q
// alone.
TEST_F(DataBoxTest, AltQSavesAndQuits) {
    start_students(kClass, "Adams");
    open_box();
    type("W");
    press("Alt-q");
    int status = -1;
    // The file is read only after the program has ended, so the check sees what quitting left
    // behind.
    ASSERT_TRUE(wait_for_exit(s, 10000, &status)) << dump_screen(s);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(name_in(student_lines(read_file_bytes(file))[0]), "Wdams, Ann");
}

TEST_F(DataBoxTest, AltNWritesTheNoteOfTheBoxsStudentAndTheFlagShows) {
    // The note file starts out empty, so the text looked for at the end must come from this
    // session.
    write_file_bytes(dir + "/class.TLN", "");
    start_students(kClass, "Adams");
    open_box();
    press("PgDn");
    press("PgDn"); // Chen, who has no note
    ASSERT_TRUE(box_shows_name("Chen, Cora")) << dump_screen(s);
    // The flag is blank beforehand, so the "*" awaited below can come only from the note written
    // here.
    EXPECT_EQ(text_at(s, kBoxNote[0], kBoxNote[1], 1), " ");
    press("Alt-n");
    ASSERT_TRUE(shows(" Name:")) << dump_screen(s);
    EXPECT_TRUE(shows("Chen, Cora"));
    type("Asked for help.");
    press("Ctrl-Enter");
    ASSERT_TRUE(wait_for_text(s, kBoxNote[0], kBoxNote[1], "*", 5000)) << dump_screen(s);
    EXPECT_TRUE(box_shows_name("Chen, Cora"));
    press("Alt-v");
    ASSERT_TRUE(shows("[ Chen, Cora ]")) << dump_screen(s);
    // Looking for the last word alone keeps the check independent of where the note's line is
    // wrapped.
    EXPECT_TRUE(shows("help."));
    press("Esc");
    ASSERT_TRUE(box_shows_name("Chen, Cora")) << dump_screen(s);
    press("Ctrl-Enter");
    wait_closed();
    EXPECT_NE(read_file_bytes(dir + "/class.TLN").find(": Asked for help."), std::string::npos);
}

TEST_F(DataBoxTest, OpenedByAClickTheMenuAndEnterInTheRosterLayout) {
    start_students(kClass, "Adams");
    // The first student is on kFirstRow, so two rows further down is Chen.
    ASSERT_EQ(send_click(s, kFirstRow + 2, kNameCol + 2), 1);
    settle();
    ASSERT_TRUE(box_shows_name("Chen, Cora")) << dump_screen(s);
    press("Ctrl-Enter");
    wait_closed();
    // The click left the view's cursor on Chen; one row up is Baker, whom the menu must then open.
    press("Up");
    press_all({"Alt-l", "s"}); // Layout, Student data
    ASSERT_TRUE(box_shows_name("Baker, Bill")) << dump_screen(s);
    press("Ctrl-Enter");
    wait_closed();
    press("F3"); // the roster layout: Enter opens the box
    // Adams at row 3, column 8 is the sign that the roster layout has been drawn; keys pressed
    // earlier could meet the old layout.
    ASSERT_TRUE(wait_until(
        s, [](const TerminalSession& t) { return text_at(t, 3, 8, 5) == "Adams"; }, 3000))
        << dump_screen(s);
    press("Down"); // the new layout starts on the first row
    open_box("Enter");
    EXPECT_EQ(box_name(), "Baker, Bill");
    press("Ctrl-Enter");
    wait_closed();
}

// Starts from a single student with an empty name; the name typed in the box must show in the view
// and be the only one saved.
TEST_F(DataBoxTest, EmptyClassBoxTakesAName) {
    start_students({student("")}, "");
    open_box();
    EXPECT_EQ(box_name(), "");
    type("New, Ned");
    press("Ctrl-Enter");
    wait_closed();
    EXPECT_EQ(name_at(0), "New, Ned");
    EXPECT_EQ(saved_names(), (std::vector<std::string>{"New, Ned"}));
}

} // namespace

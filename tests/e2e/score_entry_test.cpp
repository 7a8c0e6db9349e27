// Score entry through the real program: the column dialog in both forms, the
// entry window in its three modes, the adder from the sheet and from the
// entry list, and what each leaves in the saved gradebook.
#include "e2e/harness/class_session.h"

using namespace class_session;

namespace {

// Clicks the middle of a text shown on the screen (a button's label).
void click_on(TerminalSession& s, const std::string& label) {
    // Takes the screen as 25 rows of 80 columns and clicks the first match from the top left, so a
    // label whose text also stands higher up would be clicked there instead. The bound on c keeps
    // the compared slice inside the row.
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c + static_cast<int>(label.size()) <= 80; ++c)
            if (text_at(s, r, c, static_cast<int>(label.size())) == label) {
                // The column clicked is the start plus half the length: "Done" starting at column
                // 30 is clicked at 32.
                ASSERT_EQ(send_click(s, r, c + static_cast<int>(label.size()) / 2), 1);
                return;
            }
    // FAIL returns from this helper only; the calling test runs on after it.
    FAIL() << "no " << label << " on the screen\n" << dump_screen(s);
}

// Helpers that drive the column dialog and the entry window. A fatal assertion inside one of them
// ends just that helper, so the test goes on to its next step and may report further failures that
// follow from the first.
class EntryTest : public ClassSession {
  protected:
    // The two forms are told apart by one field each: this one by "Adder:", the letter form by
    // "Quick:".
    void open_numerical() {
        press_all({"Alt-t", "e", "n"});
        ASSERT_TRUE(shows("Column:")) << dump_screen(s);
        ASSERT_TRUE(shows("Adder:")) << dump_screen(s);
    }
    void open_letter() {
        press_all({"Alt-t", "e", "l"});
        ASSERT_TRUE(shows("Quick:")) << dump_screen(s);
    }
    // The dialog's fields by their label: the text right of "label:".
    std::string dialog_field(const std::string& label, int width) {
        // Searches rows 5 to 17 only. The blank before the label and the colon after it make the
        // label match as a whole word, and the 2 added to its length skips both: for "Drop" found
        // at 10, the field's text starts at 16.
        for (int r = 5; r < 18; ++r) {
            std::string row = row_text(s, r);
            std::size_t at = row.find(" " + label + ":");
            if (at == std::string::npos) continue;
            std::string t =
                trimmed(row.substr(at + label.size() + 2, static_cast<std::size_t>(width)));
            // An empty field gives npos here; the min turns that into the string's length, so the
            // result is "" and substr does not throw.
            return t.substr(std::min(t.find_first_not_of(' '), t.size()));
        }
        // A missing label comes back as text such as "(no Drop)", so the caller's comparison fails
        // and names the label.
        return "(no " + label + ")";
    }
    // Moves from the title field down to the field of the label (its order
    // in the dialog) and types over it.
    void set_field(int downs, const std::string& text) {
        // Needs the focus on the title and puts it back there, so calls can follow one another
        // with counts that all start from the title. In the numerical form 3 is the points, 4 the
        // weight and 5 the column number.
        for (int i = 0; i < downs; ++i)
            press("Down");
        press("Ctrl-Backspace");
        type(text);
        for (int i = 0; i < downs; ++i)
            press("Up");
    }
    // Waits for the message, closes it with Enter and waits until its text has left the screen, so
    // that keys sent afterwards do not reach the message. The text must not stand elsewhere on the
    // screen, or the second wait runs out.
    void expect_message(const std::string& text) {
        ASSERT_TRUE(shows(text)) << dump_screen(s);
        press("Enter");
        ASSERT_TRUE(wait_until(
            s,
            [&](const TerminalSession& t) {
                return screen_text(t).find(text) == std::string::npos;
            },
            3000))
            << dump_screen(s);
    }
    bool entry_window_shown() { return screen_text(s).find("Done") != std::string::npos; }
    // The blanks around "Done" are part of the text looked for, and the tests wait for the same
    // padded text to go when the window closes.
    void wait_entry_window() { ASSERT_TRUE(shows("   Done   ")) << dump_screen(s); }
    void wait_gone(const std::string& text) {
        ASSERT_TRUE(wait_until(
            s,
            [&](const TerminalSession& t) {
                return screen_text(t).find(text) == std::string::npos;
            },
            3000))
            << dump_screen(s);
    }
};

// Column 1 holds scores, column 2 has only a title, column 3 holds scores.
const std::vector<std::string> kClass = {
    student("Adams, Ann", "A1", "01", {{0, "    90"}, {2, "    70"}}),
    student("Baker, Bill", "B2", "02", {{0, "    80"}}),
    student("Chen, Cora", "C3", "01"),
};

// The plain path: title, scores and the Done button with every other field left as offered. Column
// 2 counts as free although it has a title, because no student has a score in it.
TEST_F(EntryTest, NumericalScoresGoIntoTheFirstFreeColumn) {
    start_students(kClass, "Adams");
    open_numerical();
    // The dialog numbers columns from 1, while score_in and column_line count from 0, so column 2
    // here is index 1 below.
    EXPECT_EQ(dialog_field("Column", 4), "2");
    EXPECT_EQ(dialog_field("Drop", 6), "No");
    EXPECT_EQ(dialog_field("Adder", 8), "Grey +");
    EXPECT_EQ(dialog_field("Points", 7), "100");
    type("Quiz 2");
    press("Ctrl-Enter");
    wait_entry_window();
    EXPECT_TRUE(shows("Adams, Ann"));
    EXPECT_TRUE(shows("Chen, Cora"));
    type("85");
    press("Enter");
    type("7");
    press_all({"Enter", "Enter", "Enter"}); // Chen; the last row on to Done; Done
    wait_gone("   Done   ");
    std::string bytes = save();
    std::vector<std::string> lines = student_lines(bytes);
    ASSERT_EQ(lines.size(), 3u);
    // A saved cell is six characters wide with the number at its right edge; the row passed with
    // Enter alone stays six blanks.
    EXPECT_EQ(score_in(lines[0], 1), "    85");
    EXPECT_EQ(score_in(lines[1], 1), "     7");
    EXPECT_EQ(score_in(lines[2], 1), "      ");
    EXPECT_EQ(score_in(lines[0], 0), "    90");
    std::string column = column_line(bytes, 1);
    EXPECT_NE(column.find("Quiz 2"), std::string::npos) << column;
    EXPECT_NE(column.find(" Num 0 "), std::string::npos) << column; // drop "No"
    // Entering into one column must leave the line of its neighbour byte for byte as it was.
    EXPECT_EQ(column_line(bytes, 0), column_line(original, 0));
}

// Runs through the refusals in one dialog, each followed by a correction, and ends with an entry
// that is accepted, which shows that the earlier errors leave nothing behind that blocks it.
TEST_F(EntryTest, BadColumnNumbersAndFilledColumnsComeBackToTheDialog) {
    start_students(kClass, "Adams");
    open_numerical();
    // Drop "Yes", column 25: the number stays, the drop field goes back to "No".
    press_all({"Down", "Down", "Space", "y"});
    // Without this check the later "No" would prove nothing, since the field starts as "No".
    ASSERT_EQ(dialog_field("Drop", 6), "Yes") << dump_screen(s);
    // Back to the title, where set_field must start counting.
    press_all({"Up", "Up"});
    set_field(5, "25");
    press("Ctrl-Enter");
    expect_message("Invalid column number.");
    EXPECT_EQ(dialog_field("Column", 4), "25");
    EXPECT_EQ(dialog_field("Drop", 6), "No");
    // Numbers below and above the 24 columns, a text without digits, and a number with a letter
    // after it, which must not be read as 2.
    for (const char* bad : {"0", "-1", "999", "abc", "2x"}) {
        SCOPED_TRACE(bad);
        set_field(5, bad);
        press("Ctrl-Enter");
        expect_message("Invalid column number.");
    }
    // Column 3 holds a score for Adams, so it is refused. Unlike an invalid number, which stays in
    // the field, a filled column is replaced by the free one offered at first.
    set_field(5, "3");
    press("Ctrl-Enter");
    expect_message("Column already filled.");
    EXPECT_EQ(dialog_field("Column", 4), "2");
    set_field(3, "abc");
    press("Ctrl-Enter");
    expect_message("Points must be a number.");
    // The points are put right before the weight is spoiled, so only one field is wrong at a time
    // and the message expected is certain.
    set_field(3, "50");
    set_field(4, "x");
    press("Ctrl-Enter");
    expect_message("Weight must be a number.");
    set_field(4, "2");
    press("Ctrl-Enter");
    wait_entry_window();
    type("45");
    press_all({"Esc", "Enter"}); // Esc goes to Done and cancels nothing
    wait_gone("   Done   ");
    std::string bytes = save();
    EXPECT_EQ(score_in(student_lines(bytes)[0], 1), "    45");
    std::string column = column_line(bytes, 1);
    EXPECT_NE(column.find(" 2.000000 50.000000"), std::string::npos) << column; // weight, points
}

// Compares whole saved files, so a cancelled entry may leave neither a score nor any change to the
// column's own line. The first file is also one the program saved, so both sides went through the
// same writer.
TEST_F(EntryTest, CancelAskedNoKeepsTheTypedScoresYesStoresNothing) {
    start_students(kClass, "Adams");
    std::string before = save();
    open_numerical();
    press("Ctrl-Enter");
    wait_entry_window();
    type("85");
    press("Down");
    type("66");
    press_all({"Esc", "Tab", "Enter"}); // Done, Cancel
    ASSERT_TRUE(shows("Cancel Operation?")) << dump_screen(s);
    // The question starts on Yes: Enter alone confirms it, as further down, and Right is needed to
    // reach No.
    press_all({"Right", "Enter"}); // No
    wait_gone("Cancel Operation?");
    // Both rows are looked for, the one left with Down and the one still being typed when Esc was
    // pressed.
    EXPECT_TRUE(shows("   85 ")) << dump_screen(s);
    EXPECT_TRUE(shows("   66 ")) << dump_screen(s);
    press_all({"Esc", "Tab", "Enter"});
    ASSERT_TRUE(shows("Cancel Operation?")) << dump_screen(s);
    press("Enter"); // Yes
    wait_gone("   Done   ");
    EXPECT_EQ(save(), before);
}

// The column text is one that OK refuses with a message; Cancel must close the dialog all the same
// and store neither it nor the title.
TEST_F(EntryTest, DialogCancelStoresNothing) {
    start_students(kClass, "Adams");
    std::string before = save();
    open_numerical();
    type("Never");
    set_field(5, "abc");
    press_all({"Esc", "Down", "Enter"}); // OK, then Cancel
    wait_gone("Adder:");
    EXPECT_EQ(save(), before);
}

// One student with a score in each of the 24 columns is enough to make all of them full, although
// the other student has none. The keys are sent directly because open_numerical expects the
// dialog, which must not appear here.
TEST_F(EntryTest, AllColumnsFullIsTold) {
    std::map<int, std::string> all;
    for (int k = 0; k < 24; ++k)
        all[k] = "     1";
    start_students({student("Full, Fay", "F1", "01", all), student("Empty, Ed")}, "Full");
    press_all({"Alt-t", "e", "n"});
    expect_message("All columns are full!");
    EXPECT_EQ(screen_text(s).find("Column:"), std::string::npos);
}

// With Quick set to "No" a grade can be typed in full, sign included. The letter is stored in the
// fifth place and the sixth is kept for the sign, so "A+" becomes "    A+" and "A" becomes "    A
// ", with the letters in line.
TEST_F(EntryTest, LetterGradesAreStoredAlignedAndQuickModeTypesLetters) {
    start_students(kClass, "Adams");
    open_letter();
    EXPECT_EQ(dialog_field("Quick", 6), "Yes");
    EXPECT_EQ(dialog_field("Column", 4), "2");
    press_all({"Down", "Down", "Down", "Down", "Down", "Space", "n"}); // Quick "No"
    press("Ctrl-Enter");
    wait_entry_window();
    type("A+");
    press("Enter");
    type("A");
    press_all({"Enter", "Enter", "Enter"}); // the third untouched; Done
    wait_gone("   Done   ");
    std::string bytes = save();
    std::vector<std::string> lines = student_lines(bytes);
    EXPECT_EQ(score_in(lines[0], 1), "    A+");
    EXPECT_EQ(score_in(lines[1], 1), "    A ");
    EXPECT_EQ(score_in(lines[2], 1), "      ");
    EXPECT_NE(column_line(bytes, 1).find(" Let "), std::string::npos) << column_line(bytes, 1);
}

// Grey + in a letter column: the adder's sum goes into the cell whole, as
// the adder shows it, and is stored as a letter column stores its text.
TEST_F(EntryTest, AnAdderSumInALetterColumnIsKeptWhole) {
    // One sum for each student of the class: the lines typed into the adder and the six characters
    // the cell must hold once saved.
    struct Case {
        std::vector<std::string> parts;
        const char* stored;
    };
    // The adder's result is five characters wide. A letter column adds the sixth blank at the
    // right, where a numerical one has it at the left: 10 + 12.5 + 7 is shown as "29.50" and
    // stored as "29.50 ".
    const Case cases[] = {
        {{"12"}, "   12 "},
        {{"7.25"}, " 7.25 "},
        {{"10", "+", "12.5", "+", "7"}, "29.50 "},
    };
    start_students(kClass, "Adams");
    open_letter();
    press_all({"Down", "Down", "Down", "Down", "Down", "Space", "n"}); // Quick "No"
    press("Ctrl-Enter");
    wait_entry_window();
    // Down after each sum moves to the next student, so case i ends up in row i, which the
    // comparison at the end relies on.
    for (const Case& c : cases) {
        press("Grey+");
        ASSERT_TRUE(shows("[ Adder ]")) << dump_screen(s);
        for (const std::string& k : c.parts)
            type(k);
        press_all({"Enter", "Enter"}); // the sum; the window ends
        wait_gone("[ Adder ]");
        press("Down");
    }
    press_all({"Esc", "Enter"}); // Done
    wait_gone("   Done   ");
    std::vector<std::string> lines = saved_students();
    ASSERT_EQ(lines.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(score_in(lines[i], 1), cases[i].stored) << i;
}

// A click on Done or Cancel chooses it while the focus is in the list.
TEST_F(EntryTest, AClickOnAnEntryWindowButtonChoosesItFromTheList) {
    // The first entry fills column 2, so the second dialog offers the next free one. Column 3
    // already holds a score, which makes it column 4, index 3, and that cell must stay blank after
    // the cancel.
    start_students(kClass, "Adams");
    open_numerical();
    press("Ctrl-Enter");
    wait_entry_window();
    type("55");
    click_on(s, "Done");
    wait_gone("   Done   ");
    open_numerical();
    press("Ctrl-Enter");
    wait_entry_window();
    type("66");
    click_on(s, "Cancel");
    ASSERT_TRUE(shows("Cancel Operation?")) << dump_screen(s);
    press("Enter"); // Yes
    wait_gone("   Done   ");
    std::vector<std::string> lines = saved_students();
    EXPECT_EQ(score_in(lines[0], 1), "    55");
    EXPECT_EQ(score_in(lines[0], 3), "      "); // the column the cancelled entry had
}

// Quick mode stays on as offered, and each digit stands for a letter: 7, 8, 9 give A, B, C; 4, 5,
// 6 give D, F, X; 1, 2, 3 give A, B, C again. Nine students take one digit each.
TEST_F(EntryTest, QuickLettersFollowTheKeypadRows) {
    std::vector<std::string> nine;
    for (int i = 1; i <= 9; ++i)
        nine.push_back(student("Student " + std::to_string(i)));
    start_students(nine, "Student 1");
    open_letter();
    press("Ctrl-Enter");
    wait_entry_window();
    // The Enter after the ninth digit leaves the last row for Done, so one more Enter after the
    // loop closes the window.
    for (char digit : std::string("789456123")) {
        press(std::string(1, digit));
        press("Enter");
    }
    press("Enter"); // Done
    wait_gone("   Done   ");
    std::vector<std::string> lines = saved_students();
    ASSERT_EQ(lines.size(), 9u);
    const std::string letters = "ABCDFXABC";
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(score_in(lines[static_cast<std::size_t>(i)], 0),
                  std::string("    ") + letters[static_cast<std::size_t>(i)] + " ")
            << i;
}

// Follows the automatic adder over four blank rows: it opens for the first at once, stays shut for
// a row reached with Down, and opens again when Enter moves on to a blank row. The filled second
// row is passed over.
TEST_F(EntryTest, AutomaticAdderOpensForBlankRowsAndSkipsFilledOnes) {
    start_students({student("One"), student("Two"), student("Three"), student("Four")}, "One");
    open_numerical();
    press_all({"Down", "Down", "Down", "Down", "Down", "Down", "Space", "a"}); // Adder "Auto"
    ASSERT_EQ(dialog_field("Adder", 8), "Auto") << dump_screen(s);
    press("Ctrl-Enter");
    ASSERT_TRUE(shows("[ Adder ]")) << dump_screen(s); // at once, for the first row
    type("10");
    press("+");
    type("5");
    press_all({"Enter", "Enter"}); // the sum; the window ends
    wait_gone("[ Adder ]");
    press("Down"); // Down never opens the adder
    EXPECT_EQ(screen_text(s).find("[ Adder ]"), std::string::npos);
    type("20");
    press("Up");
    press("Enter"); // row two already has a score: on to row three, no adder
    EXPECT_EQ(screen_text(s).find("[ Adder ]"), std::string::npos) << dump_screen(s);
    press("Enter"); // row four is blank: the adder
    ASSERT_TRUE(shows("[ Adder ]")) << dump_screen(s);
    type("7");
    press_all({"Enter", "Enter"});
    wait_gone("[ Adder ]");
    press_all({"Enter", "Enter"}); // leave to Done; Done
    wait_gone("   Done   ");
    std::vector<std::string> lines = saved_students();
    EXPECT_EQ(score_in(lines[0], 0), "    15");
    EXPECT_EQ(score_in(lines[1], 0), "    20");
    // Row three was only passed through, so it must stay blank and not receive a zero.
    EXPECT_EQ(score_in(lines[2], 0), "      ");
    EXPECT_EQ(score_in(lines[3], 0), "     7");
}

// Grey + has two roles here: in the list it opens the adder for the row, and inside the adder it
// starts a new line, so 40 and 45 add up to 85 in Baker's cell.
TEST_F(EntryTest, GreyPlusInTheListOpensTheAdderForTheRow) {
    start_students(kClass, "Adams");
    open_numerical();
    press("Ctrl-Enter");
    wait_entry_window();
    press("Down");
    press("Grey+");
    ASSERT_TRUE(shows("[ Adder ]")) << dump_screen(s);
    type("40");
    press("Grey+");
    type("45");
    press_all({"Enter", "Enter"});
    wait_gone("[ Adder ]");
    press_all({"Esc", "Enter"});
    wait_gone("   Done   ");
    EXPECT_EQ(score_in(saved_students()[1], 1), "    85");
}

// ---------------------------------------------------------------- the adder

struct AdderCase {
    const char* name;
    std::vector<std::string> keys; // typed into the adder; "(sum)" waits for the sum
    const char* sum;               // as the sum field shows it
    const char* stored;            // the cell, as saved
};

// How a case is named in the test output.
void PrintTo(const AdderCase& c, std::ostream* os) {
    *os << c.name << ": sum \"" << c.sum << "\"";
}

// Adds the parameter to the ordinary fixture, so GetParam works beside the session helpers and the
// tests of EntryTest stay without parameters.
class AdderTest : public EntryTest, public ::testing::WithParamInterface<AdderCase> {};

// Opens the adder from the sheet on Baker's blank second score, so no question about overwriting
// comes first. The result is checked in the sum field, on the sheet and in the saved file.
TEST_P(AdderTest, SumReplacesTheScore) {
    const AdderCase& c = GetParam();
    start_students(kClass, "Adams");
    press("Down"); // Baker
    go_to_score(1);
    press("Grey+");
    ASSERT_TRUE(shows("[ Adder ]")) << dump_screen(s);
    // Entries that begin with "Grey" are names of keys and are pressed; all others, "+" and "="
    // among them, are typed as characters.
    for (const std::string& k : c.keys)
        if (k.rfind("Grey", 0) == 0)
            press(k);
        else
            type(k);
    press("Enter"); // the last line: the sum
    EXPECT_TRUE(shows(std::string(" ") + c.sum + " ")) << dump_screen(s);
    press("Enter"); // the sum field: the window ends
    wait_gone("[ Adder ]");
    EXPECT_EQ(score_at(1, 1), c.stored);
    EXPECT_EQ(score_in(saved_students()[1], 1), c.stored);
}

// The sum is five characters wide and the stored cell six, with the extra blank in front. In
// "rounded" "=" adds like "+", and 123.45 becomes 123.5 to fit; in "blank_line" the empty line
// counts as nothing, so 10 and 5 give 15.
INSTANTIATE_TEST_SUITE_P(
    Sums, AdderTest,
    ::testing::Values(AdderCase{"halves", {"10", "+", "12.5", "+", "7"}, "29.50", " 29.50"},
                      AdderCase{"whole", {"40", "+", "45"}, "   85", "    85"},
                      AdderCase{"text", {"abc"}, "error", " error"},
                      AdderCase{"quarters", {"7.25"}, " 7.25", "  7.25"},
                      AdderCase{"rounded", {"123.4", "=", "0.05"}, "123.5", " 123.5"},
                      AdderCase{"blank_line", {"10", "+", "+", "5"}, "   15", "    15"},
                      AdderCase{"minus", {"10", "Grey-", "5"}, "    5", "     5"}),
    [](const ::testing::TestParamInfo<AdderCase>& i) { return std::string(i.param.name); });

// Checks the line itself, before any number follows the minus; the "minus" case above checks only
// the sum that comes out.
TEST_F(EntryTest, GreyMinusAppendsALineStartingWithMinus) {
    start_students(kClass, "Adams");
    go_to_score(1);
    press("Alt-="); // Alt-= stands for grey +
    ASSERT_TRUE(shows("[ Adder ]")) << dump_screen(s);
    type("10");
    press("Grey-");
    // The new line under the first shows "-" (the adder's lines start at row 5).
    EXPECT_TRUE(wait_until(
        s,
        [](const TerminalSession& t) { return row_text(t, 6).find("    -") != std::string::npos; },
        3000))
        << dump_screen(s);
    press("Esc");
    press("Esc");
    wait_gone("[ Adder ]");
}

TEST_F(EntryTest, AdderRefusesOnALockedSheetAndOutsideScores) {
    start_students(kClass, "Adams");
    // The bell count is a running total, so it is read before each refused key and only a rise
    // after that key counts.
    int bells = bell_count(s);
    press("Grey+"); // on the name
    EXPECT_TRUE(wait_status("Not in a numeric field.")) << dump_screen(s);
    EXPECT_GT(bell_count(s), bells);
    EXPECT_EQ(screen_text(s).find("[ Adder ]"), std::string::npos);
    pause(1100);
    go_to_score(1);
    press("F6"); // lock all fields
    ASSERT_TRUE(wait_status("All fields are now LOCKED")) << dump_screen(s);
    pause(1100);
    bells = bell_count(s);
    press("Grey+");
    EXPECT_TRUE(wait_status("Numeric fields are LOCKED")) << dump_screen(s);
    EXPECT_GT(bell_count(s), bells);
    EXPECT_EQ(screen_text(s).find("[ Adder ]"), std::string::npos);
    pause(1100);
    press("F5");
    ASSERT_TRUE(wait_status("All fields are now UNLOCKED")) << dump_screen(s);
    pause(1100);
    std::vector<std::string> lines = saved_students();
    EXPECT_EQ(score_in(lines[0], 1), "      ");
}

// The question comes only because the cell already holds 90. It is asked again at the second Grey
// +, so the earlier No is not remembered.
TEST_F(EntryTest, OverwriteAnsweredNoChangesNothing) {
    start_students(kClass, "Adams");
    go_to_score(0); // 90
    press("Grey+");
    ASSERT_TRUE(shows("Overwrite current entry?")) << dump_screen(s);
    press_all({"Right", "Enter"});
    wait_gone("Overwrite current entry?");
    EXPECT_EQ(screen_text(s).find("[ Adder ]"), std::string::npos);
    EXPECT_EQ(score_at(0, 0), "    90");
    press("Grey+");
    ASSERT_TRUE(shows("Overwrite current entry?")) << dump_screen(s);
    press("Enter"); // Yes
    ASSERT_TRUE(shows("[ Adder ]")) << dump_screen(s);
    type("95");
    press_all({"Enter", "Enter"});
    wait_gone("[ Adder ]");
    EXPECT_EQ(score_in(saved_students()[0], 0), "    95");
}

// Leaving the adder with nothing typed must store six blanks; a stored zero would count as a
// score.
TEST_F(EntryTest, AdderLeftAtOnceStoresBlanks) {
    start_students(kClass, "Adams");
    go_to_score(1);
    press("Grey+");
    ASSERT_TRUE(shows("[ Adder ]")) << dump_screen(s);
    press("Esc");
    wait_gone("[ Adder ]");
    EXPECT_EQ(score_in(saved_students()[0], 1), "      ");
}

} // namespace

// Grade computation through the real program: computing averages by each
// method, the Averaging Method, Select Score Columns and Letter Grades
// dialogs, the distribution screen, Z scores and the drop commands. Every
// test runs on its own copy of a small class in a scratch directory and ends
// with Save & Quit, so that the program must also shut down cleanly.
//
// grades_numeric.tly: column 1 "Quiz" (100 points), column 2 "Test" (50
// points), both numeric, weight 1, drop allowed; Weighted Average.
//   Adams  80  40   Weighted 80.00  Normalized 80.0  Total Points 120.0
//   Baker  90  20            65.00             73.3               110.0
//   Chen  100  40            90.00             93.3               140.0
// grades_letters.tly: column 1 "Essay", a letter column; Gradepoint Average
// with the usual grade values and top grade "A ".
//   Adams  B+  3.250
//   Baker  A   4.000
//
// Screen geometry (0-based): a student row r is screen row 2 + r; its average
// stands in columns 6 to 11, score cell j (0..5) in columns 37 + 7j to
// 42 + 7j; the status line is row 24 with the averages-out-of-date flag in
// column 0.
#include "e2e/harness/gradebook_text.h"
#include "e2e/harness/terminal_session.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kWait = 5000;

int student_row(int r) {
    return 2 + r;
}
int score_col(int j) {
    return 37 + 7 * j;
}

std::string repeat(const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += piece;
    return out;
}

// The axis line of a chart of 20 bars of 5 percent, with a half block drawn
// in each bar that holds one value.
std::string axis_line(const std::vector<int>& bars) {
    std::string out = "   ├";
    for (int k = 0; k < 20; ++k) {
        bool drawn = std::find(bars.begin(), bars.end(), k) != bars.end();
        out += drawn ? "▀▀" : "──";
        out += k < 19 ? "┬" : "┤";
    }
    return out;
}

struct ScratchClass {
    std::string dir;
    std::string file;
    explicit ScratchClass(const std::string& fixture) : file(fixture) {
        char tmpl[] = "/tmp/grades_test_XXXXXX";
        if (!mkdtemp(tmpl)) return;
        dir = tmpl;
        std::filesystem::copy_file(std::string(TALLY_FIXTURES) + "/" + fixture,
                                   dir + "/" + fixture);
    }
    // A class of the given text, written as `name`.
    ScratchClass(const std::string& name, const std::string& text) : file(name) {
        char tmpl[] = "/tmp/grades_test_XXXXXX";
        if (!mkdtemp(tmpl)) return;
        dir = tmpl;
        std::ofstream(dir + "/" + name, std::ios::binary) << text;
    }
    std::string bytes() const {
        std::ifstream in(dir + "/" + file, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    ~ScratchClass() {
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
};

// Starts the program on the class and waits for its first student.
::testing::AssertionResult start(TerminalSession& s, const ScratchClass& c) {
    if (c.dir.empty()) return ::testing::AssertionFailure() << "no scratch directory";
    SessionOptions o;
    o.argv = {TALLY_BINARY, c.file};
    o.working_dir = c.dir;
    if (start_session(s, o) != 1) return ::testing::AssertionFailure() << "cannot start";
    if (!wait_for_text(s, student_row(0), 17, "Adams, Ann", kWait))
        return ::testing::AssertionFailure() << "no class shown\n" << dump_screen(s);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult keys(TerminalSession& s, const std::vector<std::string>& names) {
    for (const std::string& k : names)
        if (send_key(s, k) != 1) return ::testing::AssertionFailure() << "cannot send " << k;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult shows(TerminalSession& s, const std::string& text) {
    if (wait_for_text(s, text, kWait)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << text << "\" not shown\n" << dump_screen(s);
}

::testing::AssertionResult gone(TerminalSession& s, const std::string& text) {
    bool ok = wait_until(
        s, [&](const TerminalSession& t) { return screen_text(t).find(text) == std::string::npos; },
        kWait);
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << text << "\" still shown\n" << dump_screen(s);
}

// Waits until the cells from (row, col) read text exactly.
::testing::AssertionResult cells(TerminalSession& s, int row, int col, const std::string& text) {
    // A UTF-8 text of n bytes may take fewer cells; compare what the cells hold.
    int len = 0;
    for (unsigned char ch : text)
        if ((ch & 0xC0) != 0x80) ++len;
    bool ok = wait_until(
        s, [&](const TerminalSession& t) { return text_at(t, row, col, len) == text; }, kWait);
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "row " << row << " col " << col << ": \"" << text_at(s, row, col, len)
           << "\", wanted \"" << text << "\"\n"
           << dump_screen(s);
}

::testing::AssertionResult averages(TerminalSession& s, const std::vector<std::string>& want) {
    for (int r = 0; r < static_cast<int>(want.size()); ++r) {
        auto ok = cells(s, student_row(r), 6, want[r]);
        if (!ok) return ok;
    }
    return ::testing::AssertionSuccess();
}

// Save & Quit: the program must end with status 0 (the sanitizers would
// change it for a leak or a fault).
::testing::AssertionResult quits(TerminalSession& s) {
    if (send_key(s, "Alt-q") != 1) return ::testing::AssertionFailure() << "cannot send Alt-q";
    int status = -1;
    if (!wait_for_exit(s, 10000, &status))
        return ::testing::AssertionFailure() << "still running\n" << dump_screen(s);
    if (status != 0) return ::testing::AssertionFailure() << "exit status " << status;
    return ::testing::AssertionSuccess();
}

const std::vector<std::string> kWeighted = {" 80.00", " 65.00", " 90.00"};
const std::vector<std::string> kBlankAverages = {"      ", "      ", "      "};

TEST(GradesCompute, AltCFillsTheAveragesAndClearsTheOutOfDateMark) {
    ScratchClass c("grades_numeric.tly");
    TerminalSession s;
    ASSERT_TRUE(start(s, c));
    ASSERT_TRUE(averages(s, kBlankAverages));
    // Retype Adams's first score (the sheet opens on the name column): the
    // mark says the averages are out of date.
    ASSERT_TRUE(keys(s, {"Tab", "Tab", "Ctrl-Backspace", "8", "0"}));
    ASSERT_TRUE(cells(s, student_row(0), score_col(0), "    80"));
    ASSERT_TRUE(cells(s, 24, 0, "*"));
    ASSERT_TRUE(keys(s, {"Alt-c"}));
    ASSERT_TRUE(averages(s, kWeighted));
    EXPECT_TRUE(cells(s, 24, 0, " "));
    // A changed score counts at the next Compute average.
    ASSERT_TRUE(keys(s, {"Ctrl-Backspace", "4", "0"}));
    ASSERT_TRUE(cells(s, 24, 0, "*"));
    ASSERT_TRUE(keys(s, {"Alt-c"}));
    EXPECT_TRUE(averages(s, {" 60.00", " 65.00", " 90.00"}));
    EXPECT_TRUE(cells(s, 24, 0, " "));
    EXPECT_TRUE(quits(s));
}

TEST(GradesMethod, AltMChoosesTheMethodOfTheNextAverage) {
    struct Case {
        const char* hot; // the method's letter in the pop-up
        const char* name;
        std::vector<std::string> averages;
    } cases[] = {
        {"N", "Normalized Total Points", {"  80.0", "  73.3", "  93.3"}},
        {"T", "Total Points", {" 120.0", " 110.0", " 140.0"}},
        {"G", "Gradepoint Average", {" 3.200", " 2.600", " 3.600"}},
    };
    for (const Case& m : cases) {
        SCOPED_TRACE(m.name);
        ScratchClass c("grades_numeric.tly");
        TerminalSession s;
        ASSERT_TRUE(start(s, c));
        ASSERT_TRUE(keys(s, {"Alt-c"}));
        ASSERT_TRUE(averages(s, kWeighted));
        ASSERT_TRUE(keys(s, {"Alt-m"}));
        ASSERT_TRUE(shows(s, "[ Averaging Method ]"));
        ASSERT_TRUE(shows(s, "Averaging Method:│ Weighted Average"));
        ASSERT_TRUE(shows(s, "Press ESC when done."));
        // Esc leaves the column list for the method field, whose prompt shows.
        ASSERT_TRUE(keys(s, {"Esc"}));
        ASSERT_TRUE(shows(s, "Space Bar for options"));
        ASSERT_TRUE(keys(s, {"Space"}));
        ASSERT_TRUE(shows(s, "Normalized Total Points"));
        ASSERT_TRUE(keys(s, {m.hot}));
        ASSERT_TRUE(shows(s, std::string("Averaging Method:│ ") + m.name));
        // Enter goes on to Accept, a second Enter accepts.
        ASSERT_TRUE(keys(s, {"Enter", "Enter"}));
        ASSERT_TRUE(gone(s, "[ Averaging Method ]"));
        // The dialog does not compute: the averages stay until Alt-C.
        ASSERT_TRUE(averages(s, kWeighted));
        ASSERT_TRUE(keys(s, {"Alt-c"}));
        EXPECT_TRUE(averages(s, m.averages));
        // The dialog opens again on the chosen method.
        ASSERT_TRUE(keys(s, {"Alt-m"}));
        ASSERT_TRUE(shows(s, std::string("Averaging Method:│ ") + m.name));
        ASSERT_TRUE(keys(s, {"Ctrl-Enter"}));
        ASSERT_TRUE(gone(s, "[ Averaging Method ]"));
        EXPECT_TRUE(quits(s));
    }
}

TEST(GradesMethod, CancelKeepsTheMethodAndTheColumns) {
    ScratchClass c("grades_numeric.tly");
    TerminalSession s;
    ASSERT_TRUE(start(s, c));
    ASSERT_TRUE(keys(s, {"Alt-m"}));
    ASSERT_TRUE(shows(s, "[ Averaging Method ]"));
    // Column 2's points 50 become 100 in the list, and the method Normalized.
    ASSERT_TRUE(keys(
        s, {"Down", "Enter", "Enter", "Enter", "Enter", "Ctrl-Backspace", "1", "0", "0", "Esc"}));
    ASSERT_TRUE(shows(s, "Space Bar for options"));
    ASSERT_TRUE(keys(s, {"Space", "N"}));
    ASSERT_TRUE(shows(s, "Averaging Method:│ Normalized Total Points"));
    // Enter goes on to Accept, Tab to Cancel.
    ASSERT_TRUE(keys(s, {"Enter", "Tab", "Enter"}));
    ASSERT_TRUE(gone(s, "[ Averaging Method ]"));
    ASSERT_TRUE(keys(s, {"Alt-c"}));
    EXPECT_TRUE(averages(s, kWeighted));
    EXPECT_TRUE(quits(s));
}

TEST(GradesMethod, TheColumnListEditsPointsAndTheDropFlag) {
    ScratchClass c("grades_numeric.tly");
    TerminalSession s;
    ASSERT_TRUE(start(s, c));
    ASSERT_TRUE(keys(s, {"Alt-m"}));
    ASSERT_TRUE(shows(s, "[ Averaging Method ]"));
    ASSERT_TRUE(cells(s, 6, 10, "2           Test  10/03/94  Num   Yes   50      1"));
    // Row 2 (column 2): Enter walks title, date, type, drop.
    ASSERT_TRUE(keys(s, {"Down", "Enter", "Enter", "Enter", "Space"}));
    // The drop choices open beside the drop cell of that row, "No" on its row.
    ASSERT_TRUE(cells(s, 5, 49, " Yes "));
    ASSERT_TRUE(cells(s, 6, 49, " No  "));
    ASSERT_TRUE(keys(s, {"N"}));
    ASSERT_TRUE(gone(s, "│ Yes │"));
    ASSERT_TRUE(cells(s, 6, 44, "No "));
    // On to the points: 50 becomes 100; Ctrl-Enter accepts from the list.
    ASSERT_TRUE(keys(s, {"Enter", "Ctrl-Backspace", "1", "0", "0", "Ctrl-Enter"}));
    ASSERT_TRUE(gone(s, "[ Averaging Method ]"));
    ASSERT_TRUE(keys(s, {"Alt-c"}));
    EXPECT_TRUE(averages(s, {" 60.00", " 55.00", " 70.00"}));
    // Column 2 may no longer be dropped: Drop low scores marks column 1.
    ASSERT_TRUE(keys(s, {"Alt-t", "r", "d"}));
    EXPECT_TRUE(cells(s, student_row(1), score_col(0), "  L=90"));
    EXPECT_TRUE(cells(s, student_row(1), score_col(1), "    20"));
    EXPECT_TRUE(cells(s, student_row(2), score_col(0), " L=100"));
    EXPECT_TRUE(cells(s, student_row(2), score_col(1), "    40"));
    // The dialog shows what was stored.
    ASSERT_TRUE(keys(s, {"Alt-m"}));
    ASSERT_TRUE(cells(s, 6, 10, "2           Test  10/03/94  Num   No    100     1"));
    ASSERT_TRUE(keys(s, {"Ctrl-Enter"}));
    ASSERT_TRUE(gone(s, "[ Averaging Method ]"));
    EXPECT_TRUE(quits(s));
}

TEST(GradesMethod, TheColumnListMovesAndLeavesAsTheKeysSay) {
    ScratchClass c("grades_numeric.tly");
    TerminalSession s;
    ASSERT_TRUE(start(s, c));
    ASSERT_TRUE(keys(s, {"Alt-m"}));
    ASSERT_TRUE(shows(s, "[ Averaging Method ]"));
    // Up from the first row has no field to go to: the cursor stays in the
    // title cell, which still takes typing.
    ASSERT_TRUE(keys(s, {"Up", "X"}));
    ASSERT_TRUE(cells(s, 5, 14, "X       Quiz"));
    // Tab and Shift-Tab move by cell; Shift-Tab from the first cell leaves
    // the list for the field before it, which is Cancel.
    ASSERT_TRUE(keys(s, {"Tab", "Shift-Tab", "Shift-Tab"}));
    ASSERT_TRUE(gone(s, "Press ESC when done."));
    ASSERT_TRUE(keys(s, {"Enter"}));
    ASSERT_TRUE(gone(s, "[ Averaging Method ]"));
    ASSERT_TRUE(keys(s, {"Alt-m"}));
    ASSERT_TRUE(cells(s, 5, 10, "1           Quiz"));
    // PgDn pages through the 24 rows; Down from the last leaves the list.
    ASSERT_TRUE(keys(s, {"PgDn", "PgDn", "PgDn"}));
    ASSERT_TRUE(cells(s, 10, 9, "19"));
    ASSERT_TRUE(keys(s, {"Down", "Down", "Down", "Down", "Down"}));
    ASSERT_TRUE(cells(s, 5, 9, "19"));
    ASSERT_TRUE(cells(s, 10, 9, "24"));
    ASSERT_TRUE(keys(s, {"Down"}));
    ASSERT_TRUE(shows(s, "Space Bar for options"));
    // Up comes back to the list's last row; Enter walks its cells and, from
    // the last one, leaves for the method field.
    ASSERT_TRUE(keys(s, {"Up"}));
    ASSERT_TRUE(shows(s, "Press ESC when done."));
    ASSERT_TRUE(keys(s, {"Enter", "Enter", "Enter", "Enter", "Enter", "Ctrl-Backspace", "3"}));
    ASSERT_TRUE(cells(s, 10, 58, "3    "));
    ASSERT_TRUE(keys(s, {"Enter"}));
    ASSERT_TRUE(shows(s, "Space Bar for options"));
    // Esc on the method field goes to Accept.
    ASSERT_TRUE(keys(s, {"Esc", "Enter"}));
    ASSERT_TRUE(gone(s, "[ Averaging Method ]"));
    ASSERT_TRUE(keys(s, {"Alt-m", "PgDn", "PgDn", "PgDn", "PgDn"}));
    ASSERT_TRUE(cells(s, 10, 9, "24" + std::string(27, ' ') + "Num   Yes   100     3"));
    ASSERT_TRUE(keys(s, {"Ctrl-Enter"}));
    ASSERT_TRUE(gone(s, "[ Averaging Method ]"));
    EXPECT_TRUE(quits(s));
}

TEST(GradesMethod, LetterColumnsShowTheTopGradeValueAsPoints) {
    // The letter column is saved with 5 points; the dialog shows 4, the top
    // grade value, and keeps it even when cancelled.
    ScratchClass c("grades_letters.tly");
    TerminalSession s;
    ASSERT_TRUE(start(s, c));
    ASSERT_TRUE(keys(s, {"Alt-m"}));
    ASSERT_TRUE(shows(s, "[ Averaging Method ]"));
    ASSERT_TRUE(cells(s, 5, 10, "1          Essay  11/01/94  Let   No    4       1"));
    ASSERT_TRUE(shows(s, "Averaging Method:│ Gradepoint Average"));
    ASSERT_TRUE(keys(s, {"Esc", "Esc", "Tab", "Enter"}));
    ASSERT_TRUE(gone(s, "[ Averaging Method ]"));
    EXPECT_TRUE(quits(s));
    std::string saved;
    {
        std::FILE* f = std::fopen((c.dir + "/" + c.file).c_str(), "rb");
        ASSERT_NE(f, nullptr);
        char buf[4096];
        std::size_t n = std::fread(buf, 1, sizeof buf, f);
        std::fclose(f);
        saved.assign(buf, n);
    }
    EXPECT_NE(saved.find("       Essay 11/01/94 Let 0 1.000000 4.000000\r\n"), std::string::npos)
        << saved;
}

TEST(GradesAverageOf, OnlyTheTickedColumnsAreAveraged) {
    ScratchClass c("grades_numeric.tly");
    TerminalSession s;
    ASSERT_TRUE(start(s, c));
    ASSERT_TRUE(keys(s, {"Alt-t", "a"}));
    ASSERT_TRUE(shows(s, "[ Select Score Columns ]"));
    // Both columns with scores are listed, ticked.
    ASSERT_TRUE(cells(s, 6, 20, "√    1          Quiz   09/12/94"));
    ASSERT_TRUE(cells(s, 7, 20, "√    2          Test   10/03/94"));
    // Enter clears the first tick and moves on; Ctrl-Enter accepts.
    ASSERT_TRUE(keys(s, {"Enter"}));
    ASSERT_TRUE(cells(s, 6, 20, " "));
    ASSERT_TRUE(keys(s, {"Ctrl-Enter"}));
    ASSERT_TRUE(gone(s, "[ Select Score Columns ]"));
    EXPECT_TRUE(averages(s, {" 80.00", " 40.00", " 80.00"}));
    // The space bar ticks it again.
    ASSERT_TRUE(keys(s, {"Alt-t", "a"}));
    ASSERT_TRUE(shows(s, "[ Select Score Columns ]"));
    ASSERT_TRUE(keys(s, {"Down", "Space"}));
    ASSERT_TRUE(cells(s, 7, 20, " "));
    ASSERT_TRUE(keys(s, {"Ctrl-Enter"}));
    ASSERT_TRUE(gone(s, "[ Select Score Columns ]"));
    EXPECT_TRUE(averages(s, {" 80.00", " 90.00", "100.00"}));
    EXPECT_TRUE(quits(s));
}

TEST(GradesAverageOf, CancelOrNoTickComputesNothing) {
    ScratchClass c("grades_numeric.tly");
    TerminalSession s;
    ASSERT_TRUE(start(s, c));
    // Cancel: Esc leaves the list for Accept, Tab goes on to Cancel.
    ASSERT_TRUE(keys(s, {"Alt-t", "a"}));
    ASSERT_TRUE(shows(s, "[ Select Score Columns ]"));
    ASSERT_TRUE(keys(s, {"Enter", "Esc", "Tab", "Enter"}));
    ASSERT_TRUE(gone(s, "[ Select Score Columns ]"));
    EXPECT_TRUE(averages(s, kBlankAverages));
    // Every tick cleared and accepted: nothing to average.
    ASSERT_TRUE(keys(s, {"Alt-t", "a"}));
    ASSERT_TRUE(shows(s, "[ Select Score Columns ]"));
    ASSERT_TRUE(keys(s, {"Enter", "Enter", "Enter"}));
    ASSERT_TRUE(gone(s, "[ Select Score Columns ]"));
    EXPECT_TRUE(shows(s, "No Scores!"));
    EXPECT_TRUE(averages(s, kBlankAverages));
    EXPECT_TRUE(quits(s));
}

TEST(GradesDistribution, AveragePageThenEveryColumnWithScores) {
    ScratchClass c("grades_numeric.tly");
    TerminalSession s;
    ASSERT_TRUE(start(s, c));
    ASSERT_TRUE(keys(s, {"Alt-c"}));
    ASSERT_TRUE(averages(s, kWeighted));
    ASSERT_TRUE(keys(s, {"Alt-d"}));
    ASSERT_TRUE(shows(s, "[ Normalized Distributions ]"));
    // The window's inside starts at screen row 3, column 5.
    ASSERT_TRUE(cells(s, 4, 5, "     Normalized Average"));
    EXPECT_TRUE(cells(s, 7, 5, "     Average:  78.33          Shown:   3"));
    EXPECT_TRUE(cells(s, 8, 5, "     Std dev:  10.27          Error:   0"));
    EXPECT_TRUE(cells(s, 9, 5, "     Median:   80.00          Total:   3"));
    // One average each in the bars of 60-65, 75-80 and 85-90 percent.
    EXPECT_TRUE(cells(s, 17, 5, axis_line({12, 15, 17})));
    EXPECT_TRUE(
        cells(s, 18, 5, "   0     10    20    30    40    50    60    70    80    90   100"));
    EXPECT_TRUE(cells(s, 11, 5, "   ┌" + repeat("─", 59) + "┬ 12"));
    EXPECT_TRUE(cells(s, 16, 5, "   ├" + repeat("─", 59) + "┼  2"));
    // Next walks the two columns that hold scores and comes back.
    ASSERT_TRUE(keys(s, {"Enter"}));
    ASSERT_TRUE(cells(s, 5, 5, "     Column:  1"));
    EXPECT_TRUE(cells(s, 4, 5, "     Quiz        "));
    EXPECT_TRUE(cells(s, 7, 5, "     Average:  90.00          Shown:   3"));
    EXPECT_TRUE(cells(s, 17, 5, axis_line({15, 17, 19})));
    ASSERT_TRUE(keys(s, {"Enter"}));
    ASSERT_TRUE(cells(s, 5, 5, "     Column:  2"));
    EXPECT_TRUE(cells(s, 4, 5, "     Test        "));
    EXPECT_TRUE(cells(s, 9, 5, "     Median:   80.00          Total:   3"));
    ASSERT_TRUE(keys(s, {"Enter"}));
    ASSERT_TRUE(cells(s, 4, 5, "     Normalized Average"));
    // Prev from the average page goes to the last column with scores.
    ASSERT_TRUE(keys(s, {"Tab", "Enter"}));
    ASSERT_TRUE(cells(s, 5, 5, "     Column:  2"));
    ASSERT_TRUE(keys(s, {"Enter"}));
    ASSERT_TRUE(cells(s, 5, 5, "     Column:  1"));
    // Print asks where the page goes; cancelled, it keeps the page; Exit leaves.
    ASSERT_TRUE(keys(s, {"Tab", "Enter"}));
    ASSERT_TRUE(shows(s, "Send print output to:"));
    ASSERT_TRUE(keys(s, {"Tab", "Tab", "Tab", "Enter"}));
    ASSERT_TRUE(gone(s, "Send print output to:"));
    ASSERT_TRUE(cells(s, 5, 5, "     Column:  1"));
    ASSERT_TRUE(keys(s, {"Tab", "Enter"}));
    ASSERT_TRUE(gone(s, "[ Normalized Distributions ]"));
    ASSERT_TRUE(averages(s, kWeighted)); // nothing changed
    // Esc leaves as well.
    ASSERT_TRUE(keys(s, {"Alt-d"}));
    ASSERT_TRUE(shows(s, "[ Normalized Distributions ]"));
    ASSERT_TRUE(keys(s, {"Esc"}));
    ASSERT_TRUE(gone(s, "[ Normalized Distributions ]"));
    EXPECT_TRUE(quits(s));
}

TEST(GradesZScores, ReplaceTheAveragesByStandardScores) {
    ScratchClass c("grades_numeric.tly");
    TerminalSession s;
    ASSERT_TRUE(start(s, c));
    ASSERT_TRUE(keys(s, {"Alt-c"}));
    ASSERT_TRUE(averages(s, kWeighted));
    ASSERT_TRUE(keys(s, {"Alt-t", "z"}));
    EXPECT_TRUE(averages(s, {" 0.162", "-1.298", " 1.136"}));
    EXPECT_TRUE(quits(s));
}

TEST(GradesLetters, TheLetterGradesDialogChangesTheNextGradepointAverage) {
    struct Case {
        const char* name;
        std::vector<std::string> leave; // keys that leave the dialog
        std::vector<std::string> averages;
    } cases[] = {
        {"accepted", {"Ctrl-Enter"}, {" 3.500", " 4.000"}},
        {"accepted with the button", {"Esc", "Esc", "Enter"}, {" 3.500", " 4.000"}},
        {"cancelled", {"Esc", "Esc", "Down", "Enter"}, {" 3.250", " 4.000"}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        ScratchClass c("grades_letters.tly");
        TerminalSession s;
        ASSERT_TRUE(start(s, c));
        ASSERT_TRUE(keys(s, {"Alt-c"}));
        ASSERT_TRUE(averages(s, {" 3.250", " 4.000"}));
        ASSERT_TRUE(keys(s, {"Alt-t", "l"}));
        ASSERT_TRUE(shows(s, "[ Letter Grades ]"));
        ASSERT_TRUE(cells(s, 7, 30, "B+  3.25"));
        ASSERT_TRUE(cells(s, 14, 30, "based on: A "));
        // Down to B+, its value 3.25 becomes 3.5.
        ASSERT_TRUE(keys(s, {"Down", "Down", "Down", "Ctrl-Backspace", "3", ".", "5"}));
        ASSERT_TRUE(cells(s, 7, 30, "B+  3.5  "));
        ASSERT_TRUE(keys(s, t.leave));
        ASSERT_TRUE(gone(s, "[ Letter Grades ]"));
        ASSERT_TRUE(averages(s, {" 3.250", " 4.000"})); // not computed by the dialog
        ASSERT_TRUE(keys(s, {"Alt-c"}));
        EXPECT_TRUE(averages(s, t.averages));
        EXPECT_TRUE(quits(s));
    }
}

TEST(GradesLetters, TheTopGradeChoiceIsStored) {
    ScratchClass c("grades_letters.tly");
    TerminalSession s;
    ASSERT_TRUE(start(s, c));
    ASSERT_TRUE(keys(s, {"Alt-t", "l"}));
    ASSERT_TRUE(shows(s, "[ Letter Grades ]"));
    // Esc leaves the list for the top-grade choice; the second choice is "A+".
    ASSERT_TRUE(keys(s, {"Esc", "Space"}));
    ASSERT_TRUE(cells(s, 13, 44, " A  "));
    ASSERT_TRUE(cells(s, 14, 44, " A+ "));
    ASSERT_TRUE(keys(s, {"Down", "Enter"}));
    ASSERT_TRUE(cells(s, 14, 30, "based on: A+"));
    ASSERT_TRUE(keys(s, {"Ctrl-Enter"}));
    ASSERT_TRUE(gone(s, "[ Letter Grades ]"));
    ASSERT_TRUE(keys(s, {"Alt-t", "l"}));
    ASSERT_TRUE(shows(s, "[ Letter Grades ]"));
    EXPECT_TRUE(cells(s, 14, 30, "based on: A+"));
    ASSERT_TRUE(keys(s, {"Ctrl-Enter"}));
    ASSERT_TRUE(gone(s, "[ Letter Grades ]"));
    EXPECT_TRUE(quits(s));
}

TEST(GradesDrop, DropCommandsMarkTheRightCellsAndUndropRestoresThem) {
    const std::vector<std::vector<std::string>> original = {
        {"    80", "    40"}, {"    90", "    20"}, {"   100", "    40"}};
    struct Case {
        const char* name;
        std::vector<std::string> keys;
        std::vector<std::vector<std::string>> cells; // per student, columns 1 and 2
        std::vector<std::string> averages;           // Weighted, after Alt-C
    } cases[] = {
        // A tie (Adams: 0.8 and 0.8) drops the lower-numbered column.
        {"drop low scores",
         {"Alt-t", "r", "d"},
         {{"  L=80", "    40"}, {"    90", "  L=20"}, {"   100", "  L=40"}},
         {" 80.00", " 90.00", "100.00"}},
        {"drop high and low",
         {"Alt-t", "r", "h"},
         {{"  L=80", "  H=40"}, {"  H=90", "  L=20"}, {" H=100", "  L=40"}},
         {"   err", "   err", "   err"}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        ScratchClass c("grades_numeric.tly");
        TerminalSession s;
        ASSERT_TRUE(start(s, c));
        ASSERT_TRUE(keys(s, t.keys));
        for (int r = 0; r < 3; ++r)
            for (int j = 0; j < 2; ++j)
                EXPECT_TRUE(cells(s, student_row(r), score_col(j), t.cells[r][j]));
        ASSERT_TRUE(keys(s, {"Alt-c"}));
        EXPECT_TRUE(averages(s, t.averages));
        ASSERT_TRUE(keys(s, {"Alt-t", "r", "u"}));
        for (int r = 0; r < 3; ++r)
            for (int j = 0; j < 2; ++j)
                EXPECT_TRUE(cells(s, student_row(r), score_col(j), original[r][j]));
        ASSERT_TRUE(keys(s, {"Alt-c"}));
        EXPECT_TRUE(averages(s, kWeighted));
        EXPECT_TRUE(quits(s));
    }
}

TEST(GradesDrop, DropNextLowestDropsOneMoreEachTime) {
    ScratchClass c("grades_numeric.tly");
    TerminalSession s;
    ASSERT_TRUE(start(s, c));
    ASSERT_TRUE(keys(s, {"Alt-t", "r", "n"}));
    EXPECT_TRUE(cells(s, student_row(2), score_col(1), "  L=40"));
    EXPECT_TRUE(cells(s, student_row(2), score_col(0), "   100"));
    ASSERT_TRUE(keys(s, {"Alt-t", "r", "n"}));
    EXPECT_TRUE(cells(s, student_row(2), score_col(0), " L=100"));
    EXPECT_TRUE(cells(s, student_row(0), score_col(0), "  L=80"));
    EXPECT_TRUE(cells(s, student_row(0), score_col(1), "  L=40"));
    EXPECT_TRUE(quits(s));
}

// ---- Classes built for the cases below: 24 numeric columns "Test 1" to
// "Test 24" of 100 points, weight 1, drop allowed; Weighted Average; grade
// values 4.5 (A+, the top grade) down to 0.

std::string field(const std::string& text, std::size_t width) {
    std::string t = text.substr(0, width);
    t.resize(width, ' ');
    return t;
}

// A student line of the gradebook file: average, name and scores by column.
std::string student(int r, const std::vector<std::string>& scores,
                    const std::string& average = "") {
    static const char* kNames[] = {"Adams, Ann", "Baker, Bill", "Chen, Cora"};
    char name[32];
    if (r < 3)
        std::snprintf(name, sizeof name, "%s", kNames[r]);
    else
        std::snprintf(name, sizeof name, "Student %03d", r + 1);
    std::string line = field(average, 7) + field("", 3) + field(name, 26) +
                       field("100-" + std::to_string(200 + r), 26) + field("01", 3) + field("0", 5);
    for (int k = 0; k < 24; ++k)
        line += field(k < static_cast<int>(scores.size()) ? scores[k] : "", 7);
    return line;
}

std::string column_line(int k, const char* type, double weight, double points) {
    char line[96];
    std::snprintf(line, sizeof line, "%12.12s %8.8s %3.3s %d %f %f",
                  ("Test " + std::to_string(k + 1)).c_str(), "", type, 1, weight, points);
    return line;
}

struct ColumnChange {
    int k;
    const char* type;
    double weight;
    double points;
};

// The class text with the method line ("0  100.000000") and columns changed.
std::string built_class(const std::vector<std::string>& students, const std::string& method,
                        const std::vector<ColumnChange>& columns = {}) {
    std::string text = gradebook_text(students);
    const std::string old_method = "#Average type and total points\r\n0  100.000000\r\n";
    text.replace(text.find(old_method), old_method.size(),
                 "#Average type and total points\r\n" + method + "\r\n");
    for (const ColumnChange& c : columns) {
        const std::string old_line = column_line(c.k, "Num", 1.0, 100.0) + "\r\n";
        text.replace(text.find(old_line), old_line.size(),
                     column_line(c.k, c.type, c.weight, c.points) + "\r\n");
    }
    return text;
}

std::vector<std::string> saved_students(const std::string& bytes) {
    std::vector<std::string> out;
    std::size_t at = bytes.find("#Student records\r\n");
    if (at == std::string::npos) return out;
    at += 18;
    while (at < bytes.size()) {
        std::size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) end = bytes.size();
        out.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

std::string saved_average(const std::string& line) {
    return line.substr(0, 6);
}
std::string saved_score(const std::string& line, int k) {
    std::size_t at = static_cast<std::size_t>(70 + 7 * k);
    return line.size() >= at + 6 ? line.substr(at, 6) : "(short line)";
}

::testing::AssertionResult saves(TerminalSession& s) {
    if (send_key(s, "Alt-s") != 1) return ::testing::AssertionFailure() << "cannot send Alt-s";
    return shows(s, "File Saved.");
}

TEST(GradesResults, DropHighAndLowDropsTheChosenScoresOrNone) {
    // Adams's lowest is typed at the left: it is right-aligned and dropped.
    // Baker's highest uses all six characters: Baker keeps every score.
    ScratchClass c("drops.tly", built_class({student(0, {"85    ", "    90", "    95"}),
                                             student(1, {"100.00", "    70", "    95"})},
                                            "0  100.000000"));
    TerminalSession s;
    ASSERT_TRUE(start(s, c));
    ASSERT_TRUE(keys(s, {"Alt-t", "r", "h"}));
    ASSERT_TRUE(cells(s, student_row(0), score_col(0), "  L=85     90   H=95"));
    ASSERT_TRUE(cells(s, student_row(1), score_col(0), "100.00     70     95"));
    ASSERT_TRUE(shows(s, "1 student could not be marked."));
    ASSERT_TRUE(keys(s, {"Alt-c"}));
    ASSERT_TRUE(averages(s, {" 90.00", " 88.33"}));
    ASSERT_TRUE(saves(s));
    std::vector<std::string> lines = saved_students(c.bytes());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(saved_average(lines[0]), " 90.00");
    EXPECT_EQ(saved_score(lines[0], 0), "  L=85");
    EXPECT_EQ(saved_score(lines[0], 1), "    90");
    EXPECT_EQ(saved_score(lines[0], 2), "  H=95");
    EXPECT_EQ(saved_average(lines[1]), " 88.33");
    EXPECT_EQ(saved_score(lines[1], 0), "100.00");
    EXPECT_EQ(saved_score(lines[1], 1), "    70");
    EXPECT_EQ(saved_score(lines[1], 2), "    95");
    // Un-Drop all gives back the right-aligned score.
    ASSERT_TRUE(keys(s, {"Alt-t", "r", "u"}));
    ASSERT_TRUE(cells(s, student_row(0), score_col(0), "    85     90     95"));
    ASSERT_TRUE(quits(s));
    lines = saved_students(c.bytes());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(saved_score(lines[0], 0), "    85");
    EXPECT_EQ(saved_score(lines[0], 2), "    95");
    EXPECT_EQ(saved_score(lines[1], 0), "100.00");
}

TEST(GradesResults, DistributionTotalCountsEachStudentOnce) {
    // Averages -50, 50 and 0; column 1 the same scores; column 2 a letter
    // column in which A (5.0) is above the top grade value 4.5.
    std::string text = built_class({student(0, {"   -50", "     A"}, "-50.00"),
                                    student(1, {"    50", "     B"}, " 50.00"),
                                    student(2, {"     0", "     C"}, "  0.00")},
                                   "0  100.000000", {{1, "Let", 1.0, 4.5}});
    const std::string values = "4.500000  \t4.000000";
    text.replace(text.find(values), values.size(), "4.500000  \t5.000000");
    ScratchClass c("totals.tly", text);
    TerminalSession s;
    ASSERT_TRUE(start(s, c));
    ASSERT_TRUE(keys(s, {"Alt-d"}));
    ASSERT_TRUE(shows(s, "[ Normalized Distributions ]"));
    ASSERT_TRUE(cells(s, 4, 5, "     Normalized Average"));
    EXPECT_TRUE(cells(s, 7, 5, "     Average:   0.00          Shown:   3"));
    EXPECT_TRUE(cells(s, 8, 5, "     Std dev:  40.82          Error:   2"));
    EXPECT_TRUE(cells(s, 9, 5, "     Median:    0.00          Total:   3"));
    ASSERT_TRUE(keys(s, {"Enter"}));
    ASSERT_TRUE(cells(s, 5, 5, "     Column:  1"));
    EXPECT_TRUE(cells(s, 9, 5, "     Median:    0.00          Total:   3"));
    ASSERT_TRUE(keys(s, {"Enter"}));
    ASSERT_TRUE(cells(s, 5, 5, "     Column:  2"));
    // B (3.0) and C (2.0) of 4.5 are used, the A above full marks is not.
    EXPECT_TRUE(cells(s, 7, 5, "     Average:  55.56          Shown:   2"));
    EXPECT_TRUE(cells(s, 8, 5, "     Std dev:  11.11          Error:   1"));
    EXPECT_TRUE(cells(s, 9, 5, "     Median:   55.56          Total:   3"));
    ASSERT_TRUE(keys(s, {"Esc"}));
    ASSERT_TRUE(gone(s, "[ Normalized Distributions ]"));
    ASSERT_TRUE(quits(s));
    // The screen changes nothing.
    std::vector<std::string> lines = saved_students(c.bytes());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(saved_average(lines[0]), "-50.00");
    EXPECT_EQ(saved_average(lines[1]), " 50.00");
    EXPECT_EQ(saved_average(lines[2]), "  0.00");
    EXPECT_EQ(saved_score(lines[2], 1), "     C");
}

TEST(GradesResults, DistributionFiguresAreOverTheSameValues) {
    ScratchClass c("same.tly", built_class({student(0, {"   -50"}), student(1, {"    50"}),
                                            student(2, {"     0"})},
                                           "0  100.000000"));
    TerminalSession s;
    ASSERT_TRUE(start(s, c));
    ASSERT_TRUE(keys(s, {"Alt-c"}));
    ASSERT_TRUE(averages(s, {"-50.00", " 50.00", "  0.00"}));
    ASSERT_TRUE(keys(s, {"Alt-d"}));
    ASSERT_TRUE(shows(s, "[ Normalized Distributions ]"));
    // The average of -50, 50 and 0 is 0, like their median.
    EXPECT_TRUE(cells(s, 7, 5, "     Average:   0.00          Shown:   3"));
    EXPECT_TRUE(cells(s, 9, 5, "     Median:    0.00          Total:   3"));
    ASSERT_TRUE(keys(s, {"Enter"}));
    ASSERT_TRUE(cells(s, 5, 5, "     Column:  1"));
    EXPECT_TRUE(cells(s, 7, 5, "     Average:   0.00          Shown:   3"));
    EXPECT_TRUE(cells(s, 8, 5, "     Std dev:  40.82          Error:   2"));
    EXPECT_TRUE(cells(s, 9, 5, "     Median:    0.00          Total:   3"));
    ASSERT_TRUE(keys(s, {"Esc"}));
    ASSERT_TRUE(gone(s, "[ Normalized Distributions ]"));
    ASSERT_TRUE(quits(s));
    std::vector<std::string> lines = saved_students(c.bytes());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(saved_average(lines[0]), "-50.00");
    EXPECT_EQ(saved_average(lines[1]), " 50.00");
    EXPECT_EQ(saved_average(lines[2]), "  0.00");
}

TEST(GradesResults, EqualScoresHaveNoDeviation) {
    std::vector<std::string> students;
    for (int r = 0; r < 30; ++r)
        students.push_back(student(r, {"  99.9"}));
    ScratchClass c("equal.tly", built_class(students, "0  100.000000"));
    TerminalSession s;
    ASSERT_TRUE(start(s, c));
    ASSERT_TRUE(keys(s, {"Alt-c"}));
    ASSERT_TRUE(averages(s, {" 99.90", " 99.90", " 99.90"}));
    ASSERT_TRUE(keys(s, {"Alt-d"}));
    ASSERT_TRUE(shows(s, "[ Normalized Distributions ]"));
    EXPECT_TRUE(cells(s, 7, 5, "     Average:  99.90          Shown:  30"));
    EXPECT_TRUE(cells(s, 8, 5, "     Std dev:   0.00          Error:   0"));
    EXPECT_TRUE(cells(s, 9, 5, "     Median:   99.90          Total:  30"));
    ASSERT_TRUE(keys(s, {"Enter"}));
    ASSERT_TRUE(cells(s, 5, 5, "     Column:  1"));
    EXPECT_TRUE(cells(s, 8, 5, "     Std dev:   0.00          Error:   0"));
    ASSERT_TRUE(keys(s, {"Esc"}));
    ASSERT_TRUE(gone(s, "[ Normalized Distributions ]"));
    ASSERT_TRUE(quits(s));
    std::vector<std::string> lines = saved_students(c.bytes());
    ASSERT_EQ(lines.size(), 30u);
    for (const std::string& line : lines)
        EXPECT_EQ(saved_average(line), " 99.90");
}

TEST(GradesResults, AveragesThatDoNotFitAreCappedNotCut) {
    struct Case {
        const char* name;
        const char* method; // the method line of the file
        std::vector<ColumnChange> columns;
        std::vector<std::string> scores;
        const char* average;
        const char* total_line; // the saved method line
    } cases[] = {
        {"Total Points of 1999998",
         "1  200.000000",
         {},
         {"999999", "999999"},
         "9999.9",
         "1  200.000000"},
        {"Normalized Total Points of ten million",
         "2  100.000000",
         {{0, "Num", 1.0, 1.0}},
         {"100000"},
         "9999.9",
         "2  100.000000"},
        {"Weighted Average of -999990000",
         "0  100.000000",
         {{0, "Num", 0.01, 0.01}},
         {"-99999"},
         "-99.99",
         "0  100.000000"},
        {"Gradepoint Average of -45",
         "3  4.500000",
         {{0, "Num", 1.0, 10.0}},
         {"  -100"},
         "-9.999",
         "3  4.500000"},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        ScratchClass c("caps.tly", built_class({student(0, t.scores)}, t.method, t.columns));
        TerminalSession s;
        ASSERT_TRUE(start(s, c));
        ASSERT_TRUE(keys(s, {"Alt-c"}));
        ASSERT_TRUE(averages(s, {t.average}));
        ASSERT_TRUE(quits(s));
        const std::string bytes = c.bytes();
        std::vector<std::string> lines = saved_students(bytes);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(saved_average(lines[0]), t.average);
        EXPECT_NE(
            bytes.find(std::string("#Average type and total points\r\n") + t.total_line + "\r\n"),
            std::string::npos);
    }
}

TEST(GradesResults, OnlyLetterTypesTakeTheTopGradeValueAsPoints) {
    // Column 1 of a hand-edited type "Xyz" keeps its 9 points; column 2 "Let"
    // takes the top grade value 4.5, even on Cancel.
    ScratchClass c("types.tly", built_class({student(0, {"     B", "     B"})}, "3  4.500000",
                                            {{0, "Xyz", 1.0, 9.0}, {1, "Let", 1.0, 9.0}}));
    TerminalSession s;
    ASSERT_TRUE(start(s, c));
    ASSERT_TRUE(keys(s, {"Alt-m"}));
    ASSERT_TRUE(shows(s, "[ Averaging Method ]"));
    ASSERT_TRUE(cells(s, 5, 10, "1         Test 1            Xyz   Yes   9       1"));
    ASSERT_TRUE(cells(s, 6, 10, "2         Test 2            Let   Yes   4.5     1"));
    ASSERT_TRUE(keys(s, {"Esc", "Esc", "Tab", "Enter"}));
    ASSERT_TRUE(gone(s, "[ Averaging Method ]"));
    ASSERT_TRUE(quits(s));
    const std::string bytes = c.bytes();
    EXPECT_NE(bytes.find("      Test 1          Xyz 1 1.000000 9.000000\r\n"), std::string::npos)
        << bytes;
    EXPECT_NE(bytes.find("      Test 2          Let 1 1.000000 4.500000\r\n"), std::string::npos)
        << bytes;
}

} // namespace

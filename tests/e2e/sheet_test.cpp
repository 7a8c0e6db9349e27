// The spreadsheet view, field locking, the menu bar and the command keys,
// driven through the real program in a pseudo-terminal. Every test works on
// its own copy of a gradebook in a scratch directory, looks at the cells the
// program drew and, where a command writes the gradebook, at the bytes it
// wrote.
//
// Screen geometry of the spreadsheet layout (0-based): the menu bar on row
// 0, the view's top border with the column header on row 1, the students
// from row 2, the bottom border on row 23 and the status line on row 24. In
// a student row the row number starts in column 1, the average in column 6,
// the grade in 13, the row marker in 15, the note flag in 16, the name in 17,
// the section in 34 and the six score cells in 37, 44, 51, 58, 65 and 72.
#include "e2e/harness/gradebook_text.h"
#include "e2e/harness/terminal_session.h"
#include "support/fixture_files.h"

#include <gtest/gtest.h>

#include <ostream>

#include <stdlib.h>
#include <time.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kFirstRow = 2; // screen row of the first visible student
constexpr int kLastRow = 22; // screen row of the 21st visible student
constexpr int kGradeCol = 13;
constexpr int kMarkerCol = 15;
constexpr int kNoteCol = 16;
constexpr int kNameCol = 17;
constexpr int kSectionCol = 34;
constexpr int kHeaderNumbersCol = 40; // the first column number in the header
int score_col(int field) {
    return 37 + 7 * field;
}

const char* const kMarker = "\u25BA"; // the row marker as the terminal shows it

long long now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The student lines of a gradebook file: the lines after "#Student records",
// without their CR LF.
std::vector<std::string> student_lines(const std::string& bytes) {
    std::vector<std::string> out;
    bool in_students = false;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find("\r\n", pos);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(pos, end - pos);
        pos = end + 2;
        if (line == "#Student records")
            in_students = true;
        else if (in_students && !line.empty() && line[0] != '#')
            out.push_back(line);
    }
    return out;
}

// The value line of a gradebook file that follows the comment line.
std::string line_after(const std::string& bytes, const std::string& comment) {
    std::size_t at = bytes.find("#" + comment + "\r\n");
    if (at == std::string::npos) return "(no " + comment + ")";
    at += comment.size() + 3;
    return bytes.substr(at, bytes.find("\r\n", at) - at);
}

// Score cell k of a student line.
std::string score_in_line(const std::string& line, int k) {
    std::size_t at = static_cast<std::size_t>(70 + 7 * k);
    return line.size() >= at + 6 ? line.substr(at, 6) : "(short line)";
}

std::string pad(const std::string& s, std::size_t width) {
    std::string t = s.substr(0, width);
    t.resize(width, ' ');
    return t;
}

// A student line of the gradebook file, scores by column.
std::string student_line(const std::string& average, const std::string& grade,
                         const std::string& name, const std::string& id, const std::string& section,
                         const std::string& note, const std::map<int, std::string>& scores) {
    std::string line = pad(average, 7) + pad(grade, 3) + pad(name, 26) + pad(id, 26) +
                       pad(section, 3) + pad(note, 5);
    for (int k = 0; k < 24; ++k) {
        auto it = scores.find(k);
        line += pad(it == scores.end() ? "" : it->second, 7);
    }
    return line;
}

// A version-200 gradebook in the spreadsheet layout, all fields unlocked.
std::string gradebook(const std::vector<std::string>& students) {
    return gradebook_text(students);
}

// A class of n students "Student 001" ... with a score in column 0.
std::string big_class(int n) {
    std::vector<std::string> students;
    for (int i = 1; i <= n; ++i) {
        char name[32], id[32], score[16];
        std::snprintf(name, sizeof name, "Student %03d", i);
        std::snprintf(id, sizeof id, "ID-%04d", i);
        std::snprintf(score, sizeof score, "%6d", 50 + i % 50);
        students.push_back(student_line("", "", name, id, "01", "0", {{0, score}}));
    }
    return gradebook(students);
}

class SheetTest : public ::testing::Test {
  protected:
    std::string dir;
    std::string file; // the gradebook the program works on
    std::string original;
    TerminalSession s;

    void SetUp() override {
        char tmpl[] = "/tmp/sheet_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        file = dir + "/class.tly";
    }

    void TearDown() override {
        close_session(s);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Starts the program on the bytes as class.tly and waits for the sheet
    // to show the first student.
    void start(const std::string& bytes, const std::string& first_name) {
        write_file_bytes(file, bytes);
        original = bytes;
        SessionOptions o;
        o.argv = {TALLY_BINARY, "class.tly"};
        o.working_dir = dir;
        ASSERT_EQ(start_session(s, o), 1);
        ASSERT_TRUE(wait_for_text(s, kFirstRow, kNameCol, first_name, 10000)) << dump_screen(s);
        ASSERT_TRUE(wait_quiet(s, 100));
    }

    void start_small() {
        start(read_file_bytes(std::string(TALLY_FIXTURES) + "/sheet_class.tly"), "Adams");
    }

    // Sends a key and waits until the program has read it and drawn what it does.
    void press(const std::string& key) {
        ASSERT_EQ(send_key(s, key), 1) << key;
        settle();
    }

    void press_all(const std::vector<std::string>& keys) {
        for (const std::string& k : keys)
            press(k);
    }

    void type(const std::string& text) {
        for (char c : text)
            press(std::string(1, c));
    }

    void settle() {
        long long deadline = now_ms() + 5000;
        while (pending_input(s) > 0 && now_ms() < deadline)
            pump(s, 5);
        wait_quiet(s, 60, 5000);
    }

    // Keeps reading the screen for ms milliseconds (a status-line message
    // stays up for a second before the next one may replace it).
    void pause(int ms) {
        long long end = now_ms() + ms;
        while (now_ms() < end)
            pump(s, static_cast<int>(end - now_ms()));
    }

    int cursor_row() {
        int r, c;
        cursor_position(s, &r, &c);
        return r;
    }
    int cursor_col() {
        int r, c;
        cursor_position(s, &r, &c);
        return c;
    }
    // The cursor's column once it is at want, or where it is after 3 s: a
    // slow machine may draw the move after the keys were read.
    int cursor_col_at(int want) {
        wait_until(
            s,
            [want](const TerminalSession& t) {
                int r, c;
                cursor_position(t, &r, &c);
                return c == want;
            },
            3000);
        return cursor_col();
    }

    // Tab or Shift-Tab until the cursor is in the field that starts at col
    // and is width wide.
    void go_to_field(int col, int width) {
        for (int i = 0; i < 16; ++i) {
            int c = cursor_col();
            if (c >= col && c <= col + width) return;
            press(c < col ? "Tab" : "Shift-Tab");
        }
        FAIL() << "cannot reach the field at column " << col << "\n" << dump_screen(s);
    }

    std::string status() { return row_text(s, 24); }

    bool wait_status(const std::string& text, int ms = 5000) {
        return wait_for_text(s, 24, -1, text, ms);
    }

    std::string saved() { return read_file_bytes(file); }

    // Alt-S and the file as it was written.
    std::string save() {
        press("Alt-s");
        EXPECT_TRUE(wait_status("File Saved.")) << dump_screen(s);
        pause(1100); // the message's second, so that the next one is not held back
        return saved();
    }
};

// ---------------------------------------------------------------- the view

TEST_F(SheetTest, LoadedClassShowsEveryValueInItsColumn) {
    start_small();
    // The header is the title of the top border (its last blank gives way to the corner).
    EXPECT_EQ(text_at(s, 1, 1, 78),
              "       Ave  Gr *Name/ID          Sn     1      2      3      4      5      6  ");
    struct Row {
        const char* number;
        const char* average;
        const char* grade;
        const char* note;
        const char* name;
        const char* section;
        const char* scores[6];
    };
    const Row rows[] = {
        {"  1)",
         "  87.5",
         "B+",
         " ",
         "Adams, Ann      ",
         "01",
         {"    90", "    78", "  65.5", "      ", "      ", "    88"}},
        {"  2)",
         "  91.0",
         "A-",
         "*",
         "Baker, Bill     ",
         "02",
         {"    95", "      ", "      ", "     X", "      ", "      "}},
        {"  3)",
         "   err",
         "  ",
         "*",
         "Chen, Cora      ",
         "01",
         {"      ", "    70", "      ", "      ", "      ", "      "}},
        {"  4)",
         "  72.0",
         "C ",
         " ",
         "Diaz, Dan       ",
         "03",
         {"    60", "      ", "      ", "      ", "    84", "      "}},
        {"  5)",
         "      ",
         "  ",
         "*",
         "Evans, Eve      ",
         "03",
         {"      ", "      ", "      ", "      ", "      ", "    55"}},
    };
    for (int i = 0; i < 5; ++i) {
        const Row& r = rows[i];
        int row = kFirstRow + i;
        SCOPED_TRACE(r.name);
        EXPECT_EQ(text_at(s, row, 1, 4), r.number);
        EXPECT_EQ(text_at(s, row, 6, 6), r.average);
        EXPECT_EQ(text_at(s, row, kGradeCol, 2), r.grade);
        EXPECT_EQ(text_at(s, row, kNoteCol, 1), r.note);
        EXPECT_EQ(text_at(s, row, kNameCol, 16), r.name);
        EXPECT_EQ(text_at(s, row, kSectionCol, 2), r.section);
        for (int j = 0; j < 6; ++j)
            EXPECT_EQ(text_at(s, row, score_col(j), 6), r.scores[j]) << j;
        EXPECT_EQ(text_at(s, row, kMarkerCol, 1), i == 0 ? kMarker : " ");
    }
    // No sixth row, and the status line's lock flag is blank (all unlocked).
    EXPECT_EQ(text_at(s, kFirstRow + 5, 1, 4), "    ");
    EXPECT_EQ(text_at(s, 24, 1, 1), " ");
    EXPECT_EQ(cursor_row(), kFirstRow);
}

TEST_F(SheetTest, RowMarkerFollowsTheCursorRow) {
    start_small();
    press("Down");
    press("Down");
    EXPECT_EQ(cursor_row(), kFirstRow + 2);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(text_at(s, kFirstRow + i, kMarkerCol, 1), i == 2 ? kMarker : " ") << i;
    press("Up");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(text_at(s, kFirstRow + i, kMarkerCol, 1), i == 1 ? kMarker : " ") << i;
    // Rows never go past the first or the last student.
    press_all({"Up", "Up", "Up"});
    EXPECT_EQ(cursor_row(), kFirstRow);
    press_all({"Down", "Down", "Down", "Down", "Down", "Down"});
    EXPECT_EQ(cursor_row(), kFirstRow + 4);
    EXPECT_EQ(text_at(s, kFirstRow + 4, kMarkerCol, 1), kMarker);
}

TEST_F(SheetTest, TabAndShiftTabVisitTheEditableFieldsInOrder) {
    start_small();
    go_to_field(kGradeCol, 2);
    // Grade, name, section, then the six score cells (a full cell's cursor on
    // its last place: column 42 for the cell at 37 to 42).
    const int stops[] = {kGradeCol,        kNameCol,         kSectionCol,
                         score_col(0) + 5, score_col(1) + 5, score_col(2) + 5,
                         score_col(3) + 5, score_col(4) + 5, score_col(5) + 5};
    for (int i = 1; i < 9; ++i) {
        press(i % 2 ? "Tab" : "Ctrl-Right");
        EXPECT_EQ(cursor_col(), stops[i]) << i;
        EXPECT_EQ(cursor_row(), kFirstRow);
    }
    press("Tab"); // no field further right
    EXPECT_EQ(cursor_col_at(stops[8]), stops[8]);
    for (int i = 7; i >= 0; --i) {
        press(i % 2 ? "Shift-Tab" : "Ctrl-Left");
        EXPECT_EQ(cursor_col(), stops[i]) << i;
    }
    press("Shift-Tab");
    EXPECT_EQ(cursor_col_at(kGradeCol), kGradeCol);
    EXPECT_EQ(cursor_row(), kFirstRow);
}

// The scroll keys, from the first score column, and the header and cells they give.
struct ScrollCase {
    const char* name;
    std::vector<std::string> keys;
    const char* header; // the six column numbers as the header shows them, from column 40
    int first_column;   // 0-based column in the left-most score field
};

// How a case is named in the test output.
void PrintTo(const ScrollCase& c, std::ostream* os) {
    *os << c.name;
}

class ScrollTest : public SheetTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(ScrollTest, HeaderAndCellsShowTheVisibleColumns) {
    const ScrollCase& c = GetParam();
    // Each student holds the column number in every one of its 24 cells,
    // so that every field shows which column it is.
    std::map<int, std::string> scores;
    for (int k = 0; k < 24; ++k) {
        char t[16];
        std::snprintf(t, sizeof t, "%6d", k + 1);
        scores[k] = t;
    }
    start(gradebook({student_line("", "", "Adams, Ann", "1", "01", "0", scores)}), "Adams");
    press_all(c.keys);
    EXPECT_EQ(text_at(s, 1, kHeaderNumbersCol, 37), c.header) << dump_screen(s);
    for (int j = 0; j < 6; ++j) {
        char t[16];
        std::snprintf(t, sizeof t, "%6d", (c.first_column + j) % 24 + 1);
        EXPECT_EQ(text_at(s, kFirstRow, score_col(j), 6), t) << "field " << j;
    }
}

std::vector<std::string> times(int n, const std::string& key) {
    return std::vector<std::string>(n, key);
}

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ScrollTest,
    ::testing::Values(
        ScrollCase{"none", {}, " 1      2      3      4      5      6", 0},
        ScrollCase{"right_twenty", times(20, ">"), "21     22     23     24      1      2", 20},
        ScrollCase{"left_four", times(4, "<"), "21     22     23     24      1      2", 20},
        ScrollCase{"left_four_then_six_four_times", joined(times(4, "<"), times(4, "Ctrl-PgDn")),
                   "21     22     23     24      1      2", 20},
        ScrollCase{"left_once", {"<"}, "24      1      2      3      4      5", 23},
        ScrollCase{"six_back", {"Ctrl-PgUp"}, "19     20     21     22     23     24", 18},
        ScrollCase{"six_on", {"Ctrl-PgDn"}, " 7      8      9     10     11     12", 6},
        ScrollCase{"right_then_left", {">", ">", "<"}, " 2      3      4      5      6      7", 1}),
    [](const ::testing::TestParamInfo<ScrollCase>& i) { return std::string(i.param.name); });

TEST_F(SheetTest, ScrollingKeepsTheCursorOnItsColumn) {
    start_small();
    go_to_field(score_col(2), 6); // column 3
    ASSERT_EQ(cursor_col(), score_col(2) + 5);
    press(">"); // column 3 moved one field to the left, the cursor with it
    EXPECT_EQ(cursor_col_at(score_col(1) + 5), score_col(1) + 5);
    press("<");
    EXPECT_EQ(cursor_col_at(score_col(2) + 5), score_col(2) + 5);
    press("Ctrl-PgDn"); // six columns on: the cursor goes to the left-most field
    EXPECT_EQ(cursor_col_at(score_col(0) + 5), score_col(0) + 5);
    EXPECT_EQ(text_at(s, 1, kHeaderNumbersCol, 2), " 7");
    // In the name cell, ">" scrolls instead of being typed.
    go_to_field(kNameCol, 16);
    press(">");
    EXPECT_EQ(text_at(s, 1, kHeaderNumbersCol, 2), " 8");
    EXPECT_EQ(text_at(s, kFirstRow, kNameCol, 16), "Adams, Ann      ");
}

// Blanks are drawn with the fewest colour changes, but each keeps the
// background it has on the screen.
TEST_F(SheetTest, BlankCellsKeepTheirBackgrounds) {
    start_small();
    go_to_field(score_col(3), 6); // Adams, column 4: six blanks, current
    struct Blank {
        int row, col, bg;
    };
    const Blank blanks[] = {
        {kFirstRow, 36, 4},               // gap before the first score cell: view window
        {kFirstRow, score_col(3), 7},     // the current cell
        {kFirstRow, score_col(3) + 5, 7}, // its last position
        {kFirstRow, score_col(3) + 6, 4}, // the gap after it
        {kFirstRow, score_col(4), 4},     // the next, empty cell
        {kFirstRow + 1, score_col(3), 4}, // the empty cell below
        {kFirstRow + 10, 40, 4},          // an empty row of the view
        {24, 2, 6},                       // the status line
        {0, 8, 6},                        // the menu bar between two items
    };
    for (const Blank& b : blanks) {
        ScreenCell c = screen_cell(s, b.row, b.col);
        EXPECT_EQ(c.ch, U' ') << b.row << "," << b.col;
        EXPECT_EQ(c.bg_index, b.bg) << b.row << "," << b.col;
        EXPECT_FALSE(c.reverse) << b.row << "," << b.col;
    }
    // Typing into the cell and leaving it brings the view colours back.
    type("5");
    press("Down");
    EXPECT_EQ(screen_cell(s, kFirstRow, score_col(3)).bg_index, 4);
    EXPECT_EQ(screen_cell(s, kFirstRow, score_col(3) + 5).bg_index, 4);
    EXPECT_EQ(screen_cell(s, kFirstRow + 1, score_col(3)).bg_index, 7);
}

TEST_F(SheetTest, BlankCellsKeepTheirReverseOnAMonochromeTerminal) {
    write_file_bytes(file, read_file_bytes(std::string(TALLY_FIXTURES) + "/sheet_class.tly"));
    original = read_file_bytes(file);
    SessionOptions o;
    o.argv = {TALLY_BINARY, "class.tly"};
    o.working_dir = dir;
    o.env = {"TERM=xterm-mono"}; // no colours: light backgrounds are shown reversed
    ASSERT_EQ(start_session(s, o), 1);
    ASSERT_TRUE(wait_for_text(s, kFirstRow, kNameCol, "Adams", 10000)) << dump_screen(s);
    settle();
    go_to_field(score_col(3), 6);
    // The current cell is shown reversed, blanks included; the gap beside it is not.
    for (int c = score_col(3); c < score_col(3) + 6; ++c)
        EXPECT_TRUE(screen_cell(s, kFirstRow, c).reverse) << c;
    EXPECT_FALSE(screen_cell(s, kFirstRow, score_col(3) - 1).reverse);
    EXPECT_FALSE(screen_cell(s, kFirstRow, score_col(3) + 6).reverse);
    EXPECT_FALSE(screen_cell(s, kFirstRow + 1, score_col(3)).reverse);
    press("Down");
    EXPECT_FALSE(screen_cell(s, kFirstRow, score_col(3)).reverse);
    EXPECT_TRUE(screen_cell(s, kFirstRow + 1, score_col(3)).reverse);
}

// ---------------------------------------------------------------- score cells

struct ScoreCase {
    const char* name;
    const char* typed;
    const char* shown_while_editing;
    const char* kept; // once the cell is left
    bool beeps_on_leaving;
};

// How a case is named in the test output.
void PrintTo(const ScoreCase& c, std::ostream* os) {
    *os << c.name << ": \"" << c.typed << "\"";
}

class ScoreEntryTest : public SheetTest, public ::testing::WithParamInterface<ScoreCase> {};

TEST_P(ScoreEntryTest, CalculatorEntryAndTheFirstPositionRule) {
    const ScoreCase& c = GetParam();
    start_small();
    go_to_field(score_col(3), 6); // Adams, column 4: empty
    type(c.typed);
    EXPECT_EQ(text_at(s, kFirstRow, score_col(3), 6), c.shown_while_editing);
    EXPECT_EQ(text_at(s, 24, 0, 1), "*") << "scores changed mark";
    int bells = bell_count(s);
    press("Down");
    EXPECT_EQ(cursor_row(), kFirstRow + 1);
    EXPECT_EQ(text_at(s, kFirstRow, score_col(3), 6), c.kept);
    EXPECT_EQ(bell_count(s) > bells, c.beeps_on_leaving);
    std::vector<std::string> lines = student_lines(save());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(score_in_line(lines[0], 3), c.kept);
    EXPECT_EQ(lines[0].substr(10, 25), pad("Adams, Ann", 25));
    EXPECT_EQ(score_in_line(lines[0], 0), "    90");
}

INSTANTIATE_TEST_SUITE_P(
    Typed, ScoreEntryTest,
    ::testing::Values(ScoreCase{"two_digits", "85", "    85", "    85", false},
                      ScoreCase{"decimal", "92.5", "  92.5", "  92.5", false},
                      ScoreCase{"six_characters", "123456", "123456", "E23456", true},
                      ScoreCase{"seventh_refused", "1234567", "123456", "E23456", true},
                      ScoreCase{"excused_mark_first", "X12345", "X12345", "X12345", false},
                      ScoreCase{"star", "*", "     *", "     *", false},
                      ScoreCase{"hundred_point_two", "100.00", "100.00", "E00.00", true}),
    [](const ::testing::TestParamInfo<ScoreCase>& i) { return std::string(i.param.name); });

TEST_F(SheetTest, SeventhCharacterBeepsAndIsRefused) {
    start_small();
    go_to_field(score_col(3), 6);
    type("123456");
    int bells = bell_count(s);
    press("7");
    EXPECT_GT(bell_count(s), bells);
    EXPECT_EQ(text_at(s, kFirstRow, score_col(3), 6), "123456");
}

TEST_F(SheetTest, CtrlBackspaceBlanksAndBackspaceRemovesTheLastCharacter) {
    start_small();
    go_to_field(score_col(0), 6); // Adams, column 1: "    90"
    press("Backspace");
    EXPECT_EQ(text_at(s, kFirstRow, score_col(0), 6), "     9");
    press("Tab"); // column 2: "    78"
    press("Ctrl-Backspace");
    EXPECT_EQ(text_at(s, kFirstRow, score_col(1), 6), "      ");
    press("Down");
    std::vector<std::string> lines = student_lines(save());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(score_in_line(lines[0], 0), "     9");
    EXPECT_EQ(score_in_line(lines[0], 1), "      ");
    EXPECT_EQ(score_in_line(lines[0], 2), "  65.5");
}

TEST_F(SheetTest, UnchangedCellKeepsItsText) {
    // A cell whose first position is not a mark is left alone when it was not edited.
    std::map<int, std::string> scores = {{0, "100.00"}};
    start(gradebook({student_line("", "", "Adams, Ann", "1", "01", "0", scores),
                     student_line("", "", "Baker, Bill", "2", "01", "0", {})}),
          "Adams");
    go_to_field(score_col(0), 6);
    int bells = bell_count(s);
    press("Down");
    press("Up");
    EXPECT_EQ(text_at(s, kFirstRow, score_col(0), 6), "100.00");
    EXPECT_EQ(bell_count(s), bells);
}

// ---------------------------------------------------------------- grade cells

TEST_F(SheetTest, EnterMovesDownAndCarriesTheLastGradeIntoBlankCells) {
    start_small();
    go_to_field(kGradeCol, 2);
    press("Enter"); // Adams B+ -> Baker, whose A- stays
    EXPECT_EQ(cursor_row(), kFirstRow + 1);
    EXPECT_EQ(text_at(s, kFirstRow + 1, kGradeCol, 2), "A-");
    press("Enter"); // Baker A- -> Chen's blank grade takes A-
    EXPECT_EQ(cursor_row(), kFirstRow + 2);
    EXPECT_EQ(text_at(s, kFirstRow + 2, kGradeCol, 2), "A-");
    press("Enter"); // Chen -> Diaz keeps C
    EXPECT_EQ(text_at(s, kFirstRow + 3, kGradeCol, 2), "C ");
    press("Ctrl-Backspace");
    type("B");
    press("Enter"); // Diaz now B -> Evans's blank grade takes B
    EXPECT_EQ(cursor_row(), kFirstRow + 4);
    EXPECT_EQ(text_at(s, kFirstRow + 4, kGradeCol, 2), "B ");
    std::vector<std::string> lines = student_lines(save());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[2].substr(7, 2), "A-");
    EXPECT_EQ(lines[3].substr(7, 2), "B ");
    EXPECT_EQ(lines[4].substr(7, 2), "B ");
}

TEST_F(SheetTest, DownArrowDoesNotCarryTheGrade) {
    start_small();
    go_to_field(kGradeCol, 2);
    press("Down"); // Adams -> Baker
    press("Down"); // Baker (A-) -> Chen, blank: Down is not Enter
    EXPECT_EQ(cursor_row(), kFirstRow + 2);
    EXPECT_EQ(text_at(s, kFirstRow + 2, kGradeCol, 2), "  ");
}

TEST_F(SheetTest, EnterInANameCellMovesDownInTheSameColumn) {
    start_small();
    go_to_field(kNameCol, 16);
    press("Enter");
    EXPECT_EQ(cursor_row(), kFirstRow + 1);
    EXPECT_EQ(cursor_col_at(kNameCol), kNameCol);
}

// ---------------------------------------------------------------- locking

TEST_F(SheetTest, LockKeysRefuseTypingWithTheirMessages) {
    start_small();
    go_to_field(kNameCol, 16);

    press("F6");
    EXPECT_TRUE(wait_status("All fields are now LOCKED")) << dump_screen(s);
    EXPECT_EQ(text_at(s, 24, 1, 1), "L");
    int bells = bell_count(s);
    type("Z");
    EXPECT_TRUE(wait_status("All fields are LOCKED")) << dump_screen(s);
    EXPECT_GT(bell_count(s), bells);
    EXPECT_EQ(text_at(s, kFirstRow, kNameCol, 10), "Adams, Ann");
    pause(1100);
    // Left and Right still move between fields.
    press("Right");
    EXPECT_EQ(cursor_col_at(kSectionCol), kSectionCol);
    press("Left");
    EXPECT_EQ(cursor_col_at(kNameCol), kNameCol);

    press("Ctrl-F6");
    EXPECT_TRUE(wait_status("Score columns are now LOCKED")) << dump_screen(s);
    EXPECT_EQ(text_at(s, 24, 1, 1), "S");
    type("Z");
    EXPECT_EQ(text_at(s, kFirstRow, kNameCol, 10), "Zdams, Ann");
    go_to_field(score_col(0), 6);
    bells = bell_count(s);
    type("7");
    EXPECT_TRUE(wait_status("Score columns are LOCKED")) << dump_screen(s);
    EXPECT_GT(bell_count(s), bells);
    EXPECT_EQ(text_at(s, kFirstRow, score_col(0), 6), "    90");
    pause(1100);

    press("F5");
    EXPECT_TRUE(wait_status("All fields are now UNLOCKED")) << dump_screen(s);
    EXPECT_EQ(text_at(s, 24, 1, 1), " ");
    type("7");
    EXPECT_EQ(text_at(s, kFirstRow, score_col(0), 6), "   907");
}

TEST_F(SheetTest, LockLevelIsSavedWithTheClass) {
    start_small();
    press("Ctrl-F6");
    EXPECT_TRUE(wait_status("Score columns are now LOCKED")) << dump_screen(s);
    EXPECT_EQ(line_after(save(), "Default mode and field access level"), "1  1");
    press("F6");
    EXPECT_TRUE(wait_status("All fields are now LOCKED")) << dump_screen(s);
    EXPECT_EQ(line_after(save(), "Default mode and field access level"), "1  0");
}

TEST_F(SheetTest, ClassSavedLockedStartsLocked) {
    std::string bytes = read_file_bytes(std::string(TALLY_FIXTURES) + "/sheet_class.tly");
    std::size_t at = bytes.find("#Default mode and field access level\r\n1  2");
    ASSERT_NE(at, std::string::npos);
    bytes[at + 41] = '0';
    start(bytes, "Adams");
    EXPECT_EQ(text_at(s, 24, 1, 1), "L");
    go_to_field(kNameCol, 16);
    type("Z");
    EXPECT_TRUE(wait_status("All fields are LOCKED")) << dump_screen(s);
    EXPECT_EQ(text_at(s, kFirstRow, kNameCol, 10), "Adams, Ann");
}

TEST_F(SheetTest, LockDialogSetsTheLevelItsRadioShows) {
    start_small();
    press_all({"Alt-l", "l"});
    ASSERT_TRUE(wait_for_text(s, 5, -1, "[ Lock Fields ]", 3000)) << dump_screen(s);
    EXPECT_EQ(text_at(s, 5, 23, 1), "\u250C");
    EXPECT_EQ(text_at(s, 13, 60, 1), "\u2518");
    const int mark_col = 27;
    EXPECT_EQ(text_at(s, 7, mark_col, 26), "  Lock all fields        (");
    EXPECT_EQ(text_at(s, 8, mark_col + 2, 17), "Lock score colums");
    // Level 2 on opening: the unlock field is the selected one.
    EXPECT_EQ(text_at(s, 9, mark_col, 1), "\u2022");
    EXPECT_EQ(text_at(s, 7, mark_col, 1), " ");
    // Enter on a radio field selects it; Esc goes to OK; Enter there accepts.
    press_all({"Down", "Enter"});
    EXPECT_EQ(text_at(s, 8, mark_col, 1), "\u2022");
    EXPECT_EQ(text_at(s, 9, mark_col, 1), " ");
    press("Esc");
    EXPECT_TRUE(wait_for_text(s, 5, -1, "[ Lock Fields ]", 1000)) << "Esc does not leave";
    press("Enter");
    EXPECT_TRUE(wait_status("Score columns are now LOCKED")) << dump_screen(s);
    EXPECT_EQ(text_at(s, 24, 1, 1), "S");
    EXPECT_EQ(screen_text(s).find("Lock Fields"), std::string::npos);
    // Opened again it shows level 1; Ctrl-Enter accepts at once.
    press_all({"Alt-l", "l"});
    ASSERT_TRUE(wait_for_text(s, 5, -1, "[ Lock Fields ]", 3000)) << dump_screen(s);
    EXPECT_EQ(text_at(s, 8, mark_col, 1), "\u2022");
    press_all({"Up", "Up", "Enter", "Ctrl-Enter"});
    EXPECT_TRUE(wait_status("All fields are now LOCKED")) << dump_screen(s);
    EXPECT_EQ(text_at(s, 24, 1, 1), "L");
    EXPECT_EQ(line_after(save(), "Default mode and field access level"), "1  0");
}

TEST_F(SheetTest, SaveAsDefaultLayoutIsWrittenWithTheClass) {
    start_small();
    press("F3");
    ASSERT_TRUE(wait_for_text(s, 3, 8, "Adams, Ann", 3000)) << dump_screen(s);
    EXPECT_EQ(line_after(save(), "Default mode and field access level"), "1  2");
    press_all({"Alt-l", "d"});
    EXPECT_EQ(line_after(save(), "Default mode and field access level"), "0  2");
}

// ---------------------------------------------------------------- menu bar

TEST_F(SheetTest, EscOpensTheBarAndEscLeavesItWithNothingChanged) {
    start_small();
    std::string before = screen_text(s);
    ScreenCell idle = screen_cell(s, 0, 1);
    press("Esc");
    // The bar is active: its first item is the current one.
    EXPECT_TRUE(wait_until(
        s, [&](const TerminalSession& t) { return screen_cell(t, 0, 1).bg_rgb != idle.bg_rgb; },
        3000))
        << dump_screen(s);
    EXPECT_FALSE(is_cursor_visible(s));
    press("Esc");
    EXPECT_TRUE(wait_until(
        s, [&](const TerminalSession& t) { return screen_cell(t, 0, 1).bg_rgb == idle.bg_rgb; },
        3000));
    EXPECT_EQ(screen_text(s), before);
    // Back in the view: typing goes into the cell.
    go_to_field(score_col(3), 6);
    type("5");
    EXPECT_EQ(text_at(s, kFirstRow, score_col(3), 6), "     5");
    EXPECT_EQ(saved(), original);
}

// Where a pull-down stands and what it holds: frame corner, inside width,
// one line per row ("-" for a separator).
struct PullDownCase {
    const char* name;
    std::vector<std::string> keys;
    int row, col, height, width;
    std::vector<std::string> lines;
};

// How a case is named in the test output.
void PrintTo(const PullDownCase& c, std::ostream* os) {
    *os << c.name;
}

class PullDownTest : public SheetTest, public ::testing::WithParamInterface<PullDownCase> {};

TEST_P(PullDownTest, OpensWhereAndAsTheMenuTreeSays) {
    const PullDownCase& c = GetParam();
    start_small();
    press_all(c.keys);
    ASSERT_TRUE(wait_for_text(s, c.row, c.col, "\u250C", 3000)) << dump_screen(s);
    EXPECT_EQ(text_at(s, c.row + c.height + 1, c.col + c.width + 1, 1), "\u2518") << dump_screen(s);
    ASSERT_EQ(static_cast<int>(c.lines.size()), c.height);
    for (int i = 0; i < c.height; ++i) {
        std::string want = c.lines[i];
        if (want == "-") {
            want.clear();
            for (int k = 0; k < c.width - 2; ++k)
                want += "\u2500";
        }
        int len = c.lines[i] == "-" ? c.width - 2 : static_cast<int>(want.size());
        EXPECT_EQ(text_at(s, c.row + 1 + i, c.col + 2, len), want) << "line " << i;
    }
    press("Esc");
    EXPECT_TRUE(wait_until(
        s, [&](const TerminalSession& t) { return text_at(t, c.row, c.col, 1) != "\u250C"; },
        3000));
    EXPECT_EQ(saved(), original);
}

INSTANTIATE_TEST_SUITE_P(
    Menus, PullDownTest,
    ::testing::Values(
        PullDownCase{"file",
                     {"Alt-f"},
                     2,
                     0,
                     9,
                     25,
                     {"  Save file    (alt-s) ", "  Load file            ",
                      "  New file             ", "  Import scores        ", "-",
                      "  Save & Quit  (alt-q) ",
                      "  Exit                 ", "-", "  Key reference  (F1)  "}},
        PullDownCase{"layout",
                     {"Alt-l"},
                     2,
                     9,
                     6,
                     27,
                     {"  Change layout  (F3,F4) ", "  Save as Default layout ", "-",
                      "  Student data      (F2) ", "-", "  Lock fields    (F5,F6) "}},
        PullDownCase{"roster",
                     {"Alt-o"},
                     2,
                     18,
                     11,
                     29,
                     {"  Add New students         ", "  Insert one student       ",
                      "  Delete student           ", "-", "  Alphabetize      (alt-a) ",
                      "  Rank by average  (alt-r) ", "  Sort by score            ",
                      "  Group by section (alt-g) ", "  Exchange name    (alt-x) ", "-",
                      "  Find student    (ctrl-f) "}},
        PullDownCase{"stats",
                     {"Alt-t"},
                     2,
                     27,
                     11,
                     29,
                     {"  Enter scores             ", "-", "  Averaging Method (alt-m) ",
                      "  Letter grades            ", "-", "  Compute average  (alt-c) ",
                      "  Average of...            ", "  Distributions    (alt-d) ",
                      "  Z scores                 ", "-", "  Drop scores              "}},
        PullDownCase{"print",
                     {"Alt-p"},
                     2,
                     36,
                     8,
                     22,
                     {"  Print Tallyslate  ", "  Print Student     ", "  Print Roster grid ",
                      "  Print Notes       ", "-", "  Custom print      ", "-",
                      "  Printer Options   "}},
        PullDownCase{"edit",
                     {"Alt-e"},
                     2,
                     45,
                     8,
                     30,
                     {"  Student Note      (alt-n) ", "  Class note  (shift-alt-n) ", "-",
                      "  View student      (alt-v) ", "  View class  (shift-alt-v) ", "-",
                      "  Undo      (alt-backspace) ", "  Redo             (ctrl-y) "}},
        PullDownCase{"enter_scores", {"Alt-t", "e"}, 2, 54, 2, 13, {" Numerical ", " Letter    "}},
        PullDownCase{"drop_scores",
                     {"Alt-t", "r"},
                     10,
                     54,
                     4,
                     21,
                     {"  Drop low scores    ", "  Drop next lowest   ", "  Drop high and low  ",
                      "  Un-Drop all        "}},
        // The bar itself opens a pull-down with Enter or a hot letter.
        PullDownCase{"bar_enter",
                     {"Esc", "Right", "Enter"},
                     2,
                     9,
                     6,
                     27,
                     {"  Change layout  (F3,F4) ", "  Save as Default layout ", "-",
                      "  Student data      (F2) ", "-", "  Lock fields    (F5,F6) "}},
        PullDownCase{"bar_hot_letter",
                     {"F10", "o"},
                     2,
                     18,
                     11,
                     29,
                     {"  Add New students         ", "  Insert one student       ",
                      "  Delete student           ", "-", "  Alphabetize      (alt-a) ",
                      "  Rank by average  (alt-r) ", "  Sort by score            ",
                      "  Group by section (alt-g) ", "  Exchange name    (alt-x) ", "-",
                      "  Find student    (ctrl-f) "}}),
    [](const ::testing::TestParamInfo<PullDownCase>& i) { return std::string(i.param.name); });

TEST_F(SheetTest, MenuBarShowsItsItemsAndButtonsInItsColours) {
    start_small();
    EXPECT_EQ(row_text(s, 0),
              "  File    Layout   Roster   Stats    Print     Edit       <<     <    >     >>  ");
    // Idle: blue on cyan, the hot letters bright yellow (palette 4, 6, 11).
    EXPECT_EQ(screen_cell(s, 0, 1).bg_index, 6);
    EXPECT_EQ(screen_cell(s, 0, 1).fg_index, 4);
    const int hot_cols[] = {2, 10, 20, 29, 37, 47};
    for (int c : hot_cols)
        EXPECT_EQ(screen_cell(s, 0, c).fg_index, 11) << c;
    EXPECT_EQ(screen_cell(s, 0, 3).fg_index, 4);
    // Active: the current item bright white on white, its hot letter yellow;
    // the other items bright white on cyan.
    press("Esc");
    ASSERT_TRUE(wait_until(
        s, [](const TerminalSession& t) { return screen_cell(t, 0, 1).bg_index == 7; }, 3000))
        << dump_screen(s);
    EXPECT_EQ(screen_cell(s, 0, 1).fg_index, 15);
    EXPECT_EQ(screen_cell(s, 0, 2).fg_index, 11);
    EXPECT_EQ(screen_cell(s, 0, 2).bg_index, 7);
    EXPECT_EQ(screen_cell(s, 0, 12).bg_index, 6);
    EXPECT_EQ(screen_cell(s, 0, 12).fg_index, 15);
    press("Right");
    // The bar is drawn again once the key is read: wait for it, however
    // slowly the machine answers.
    wait_until(
        s, [](const TerminalSession& t) { return screen_cell(t, 0, 1).bg_index == 6; }, 3000);
    EXPECT_EQ(screen_cell(s, 0, 12).bg_index, 7);
    EXPECT_EQ(screen_cell(s, 0, 1).bg_index, 6);
    press("Esc");
    EXPECT_TRUE(wait_until(
        s, [](const TerminalSession& t) { return screen_cell(t, 0, 12).bg_index == 6; }, 3000));
    EXPECT_EQ(screen_cell(s, 0, 12).fg_index, 4);
}

// A hot letter in a pull-down runs its command at once.
TEST_F(SheetTest, HotLetterRunsExchangeName) {
    start_small();
    press_all({"Alt-o", "x"});
    EXPECT_TRUE(wait_for_text(s, kFirstRow, kNameCol, "100-200", 3000)) << dump_screen(s);
    EXPECT_EQ(text_at(s, kFirstRow + 1, kNameCol, 7), "100-201");
}

TEST_F(SheetTest, HotLetterOpensTheLockDialog) {
    start_small();
    press_all({"Alt-l", "l"});
    EXPECT_TRUE(wait_for_text(s, "[ Lock Fields ]", 3000)) << dump_screen(s);
    EXPECT_TRUE(wait_for_text(s, "Unlock all fields", 3000));
}

TEST_F(SheetTest, HotLetterChangesTheLayout) {
    start_small();
    press_all({"Alt-l", "c"});
    EXPECT_TRUE(wait_for_text(s, 3, 8, "Adams, Ann", 3000)) << dump_screen(s);
    EXPECT_EQ(text_at(s, 2, 5, 1), "\u250C");
}

// The four scroll buttons of the bar: Esc, Right to the button, Enter.
struct ButtonCase {
    int rights;
    const char* first_header_number;
};

// How a case is named in the test output.
void PrintTo(const ButtonCase& c, std::ostream* os) {
    static const char* const kButtons[] = {"<<", "<", ">", ">>"};
    *os << "Right " << c.rights << " times (" << kButtons[(c.rights - 6) & 3] << "), header from \""
        << c.first_header_number << "\"";
}

std::string ButtonName(const ::testing::TestParamInfo<ButtonCase>& i) {
    static const char* const kNames[] = {"six_back", "one_back", "one_on", "six_on"};
    return kNames[(i.param.rights - 6) & 3];
}

class BarButtonTest : public SheetTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(BarButtonTest, ScrollsTheScoreColumns) {
    start_small();
    press("Esc");
    press_all(times(GetParam().rights, "Right"));
    press("Enter");
    EXPECT_TRUE(wait_for_text(s, 1, kHeaderNumbersCol, GetParam().first_header_number, 3000))
        << dump_screen(s);
    EXPECT_TRUE(is_cursor_visible(s)) << "back in the view";
}

INSTANTIATE_TEST_SUITE_P(Buttons, BarButtonTest,
                         ::testing::Values(ButtonCase{6, "19"}, ButtonCase{7, "24"},
                                           ButtonCase{8, " 2"}, ButtonCase{9, " 7"}),
                         ButtonName);

TEST_F(SheetTest, ExitAnsweredNoReturnsAndYesEndsWithoutWriting) {
    start_small();
    go_to_field(score_col(3), 6);
    type("85");
    press("Down");
    press_all({"Alt-f", "x"});
    ASSERT_TRUE(wait_for_text(s, "Quit WITHOUT Saving?", 3000)) << dump_screen(s);
    press_all({"Right", "Enter"}); // NO
    EXPECT_TRUE(wait_until(
        s,
        [](const TerminalSession& t) {
            return screen_text(t).find("Quit WITHOUT") == std::string::npos;
        },
        3000));
    EXPECT_TRUE(s.running);
    EXPECT_EQ(text_at(s, kFirstRow, score_col(3), 6), "    85");
    press_all({"Alt-f", "x"});
    ASSERT_TRUE(wait_for_text(s, "Quit WITHOUT Saving?", 3000)) << dump_screen(s);
    press("Enter"); // YES
    int status = -1;
    ASSERT_TRUE(wait_for_exit(s, 10000, &status)) << dump_screen(s);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(saved(), original);
}

class SaveAndQuitTest : public SheetTest,
                        public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(SaveAndQuitTest, WritesTheFileAndEnds) {
    start_small();
    go_to_field(score_col(3), 6);
    type("85");
    press_all(GetParam());
    int status = -1;
    ASSERT_TRUE(wait_for_exit(s, 10000, &status)) << dump_screen(s);
    EXPECT_EQ(status, 0);
    std::vector<std::string> lines = student_lines(saved());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(score_in_line(lines[0], 3), "    85");
    EXPECT_EQ(lines[1].substr(10, 11), "Baker, Bill");
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SaveAndQuitTest,
    ::testing::Values(std::vector<std::string>{"Alt-q"}, std::vector<std::string>{"Alt-f", "q"},
                      std::vector<std::string>{"Esc", "Enter", "Down", "Down", "Down", "Down",
                                               "Enter"}));

// ---------------------------------------------------------------- layouts

TEST_F(SheetTest, F3AndF4SwitchLayoutsAndTheNameGoesAcross) {
    start_small();
    press("F4"); // the spreadsheet layout ignores F4
    EXPECT_EQ(text_at(s, 1, 1, 10), "       Ave");
    press("F3");
    ASSERT_TRUE(wait_for_text(s, 3, 8, "Adams, Ann", 3000)) << dump_screen(s);
    EXPECT_EQ(text_at(s, 2, 5, 1), "\u250C");
    EXPECT_EQ(text_at(s, 3, 29, 2), "01");
    EXPECT_EQ(text_at(s, 7, 8, 10), "Evans, Eve");
    press("F3"); // the roster layout ignores F3
    EXPECT_EQ(text_at(s, 2, 5, 1), "\u250C");
    ASSERT_EQ(cursor_row(), 3);
    press("Ctrl-Backspace");
    type("Zed, Zoe");
    press("F4");
    ASSERT_TRUE(wait_for_text(s, 1, 8, "Ave", 3000)) << dump_screen(s);
    EXPECT_EQ(text_at(s, kFirstRow, kNameCol, 16), "Zed, Zoe        ");
    // And back: a name typed in the spreadsheet layout is in the roster layout.
    go_to_field(kNameCol, 16);
    press("Down");
    press("Ctrl-Backspace");
    type("Young, Yan");
    press("F3");
    ASSERT_TRUE(wait_for_text(s, 4, 8, "Young, Yan", 3000)) << dump_screen(s);
    EXPECT_EQ(text_at(s, 3, 8, 8), "Zed, Zoe");
    std::vector<std::string> lines = student_lines(save());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].substr(10, 25), pad("Zed, Zoe", 25));
    EXPECT_EQ(lines[1].substr(10, 25), pad("Young, Yan", 25));
}

TEST_F(SheetTest, ScrollKeysDoNothingInTheRosterLayout) {
    start_small();
    press("F3");
    ASSERT_TRUE(wait_for_text(s, 3, 8, "Adams, Ann", 3000)) << dump_screen(s);
    press_all({">", "Ctrl-PgDn", "F4"});
    ASSERT_TRUE(wait_for_text(s, 1, 8, "Ave", 3000)) << dump_screen(s);
    EXPECT_EQ(text_at(s, 1, kHeaderNumbersCol, 2), " 1");
}

TEST_F(SheetTest, AltXShowsIdsAndTypingThereChangesTheId) {
    start_small();
    press("Alt-x");
    ASSERT_TRUE(wait_for_text(s, kFirstRow, kNameCol, "100-200", 3000)) << dump_screen(s);
    go_to_field(kNameCol, 16);
    press("Ctrl-Backspace");
    type("999-1");
    press("Down");
    std::vector<std::string> lines = student_lines(save());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].substr(36, 25), pad("999-1", 25));
    EXPECT_EQ(lines[0].substr(10, 25), pad("Adams, Ann", 25));
    press("Alt-z");
    ASSERT_TRUE(wait_for_text(s, kFirstRow, kNameCol, "Adams, Ann", 3000)) << dump_screen(s);
}

// ---------------------------------------------------------------- a long class

TEST_F(SheetTest, HeldDownMovesFiveRowsAndStopsAtTheEnds) {
    start(big_class(300), "Student 001");
    const std::string down = key_bytes("Down", application_cursor_keys(s));
    const std::string up = key_bytes("Up", application_cursor_keys(s));
    std::string held_down, held_up;
    for (int i = 0; i < 40; ++i)
        held_down += down, held_up += up;

    // Within the window each key moves one row; on the bottom row a held key
    // moves five rows and the keys that piled up are dropped.
    ASSERT_EQ(send_bytes(s, held_down), 1);
    settle();
    EXPECT_EQ(cursor_row(), kLastRow) << dump_screen(s);
    EXPECT_EQ(text_at(s, kLastRow, 1, 4), " 26)") << dump_screen(s);
    EXPECT_EQ(text_at(s, kLastRow, kMarkerCol, 1), kMarker);
    ASSERT_EQ(send_bytes(s, held_down), 1);
    settle();
    EXPECT_EQ(text_at(s, kLastRow, 1, 4), " 31)") << dump_screen(s);
    EXPECT_EQ(cursor_row(), kLastRow);
    // One key alone moves one row.
    press("Down");
    EXPECT_EQ(text_at(s, kLastRow, 1, 4), " 32)");
    EXPECT_EQ(text_at(s, kLastRow, kNameCol, 11), "Student 032");

    // PgDn to the end: the last student on the bottom row, and no further.
    for (int i = 0; i < 16; ++i)
        press("PgDn");
    EXPECT_EQ(text_at(s, kLastRow, 1, 4), "300)") << dump_screen(s);
    EXPECT_EQ(cursor_row(), kLastRow);
    ASSERT_EQ(send_bytes(s, held_down), 1);
    settle();
    EXPECT_EQ(text_at(s, kLastRow, 1, 4), "300)") << dump_screen(s);
    EXPECT_EQ(text_at(s, kLastRow, kNameCol, 11), "Student 300");
    EXPECT_EQ(cursor_row(), kLastRow);
    EXPECT_EQ(text_at(s, kLastRow + 1, 0, 1), "\u2514") << "the bottom border stays";

    // And back to the top.
    for (int i = 0; i < 16; ++i)
        press("PgUp");
    EXPECT_EQ(text_at(s, kFirstRow, 1, 4), "  1)") << dump_screen(s);
    EXPECT_EQ(cursor_row(), kFirstRow);
    ASSERT_EQ(send_bytes(s, held_up), 1);
    settle();
    EXPECT_EQ(text_at(s, kFirstRow, 1, 4), "  1)");
    EXPECT_EQ(cursor_row(), kFirstRow);
    EXPECT_EQ(text_at(s, kFirstRow, kMarkerCol, 1), kMarker);
}

TEST_F(SheetTest, PageKeysMoveByTwentyRows) {
    start(big_class(300), "Student 001");
    press("PgDn"); // row 21, still in the window
    EXPECT_EQ(cursor_row(), kLastRow);
    EXPECT_EQ(text_at(s, kLastRow, 1, 4), " 21)");
    press("PgDn"); // row 41 on the bottom line
    EXPECT_EQ(cursor_row(), kLastRow);
    EXPECT_EQ(text_at(s, kLastRow, 1, 4), " 41)");
    press("PgUp"); // row 21, now the top line
    EXPECT_EQ(cursor_row(), kFirstRow);
    EXPECT_EQ(text_at(s, kFirstRow, 1, 4), " 21)");
    EXPECT_EQ(text_at(s, kFirstRow, kMarkerCol, 1), kMarker);
    press("Up"); // above the window: the view scrolls by one row
    EXPECT_EQ(cursor_row(), kFirstRow);
    EXPECT_EQ(text_at(s, kFirstRow, 1, 4), " 20)");
    EXPECT_EQ(text_at(s, kFirstRow + 1, kMarkerCol, 1), " ");
}

} // namespace

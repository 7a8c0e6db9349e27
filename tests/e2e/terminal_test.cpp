// The program as a Linux terminal program: its command line, a terminal of
// 80 by 24 and smaller ones, suspend and repaint, the terminal's own
// sequences (vt100, dumb, a locale without UTF-8, NO_COLOR), the keypad, the
// cursor, the mouse, file names, and terminals that report absurd sizes.
// Every test runs the real program in a pseudo-terminal.
#include "e2e/harness/gradebook_text.h"
#include "e2e/harness/terminal_session.h"
#include "support/fixture_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <time.h>
#include <vterm.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kWait = 10000;
constexpr int kFirstRow = 2; // the first student's screen row
constexpr int kNameCol = 17;
constexpr int kStatusRow = 24;

long long now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::string pad(const std::string& s, std::size_t width) {
    std::string t = s.substr(0, width);
    t.resize(width, ' ');
    return t;
}

// A class of n students "Student 001" ..., score 50 + i in column 0.
std::string class_of(int n) {
    std::vector<std::string> students;
    for (int i = 1; i <= n; ++i) {
        char name[32], score[16];
        std::snprintf(name, sizeof name, "Student %03d", i);
        std::snprintf(score, sizeof score, "%6d", 50 + i);
        std::string line = pad("", 7) + pad("", 3) + pad(name, 26) + pad("", 26) + pad("01", 3) +
                           pad("0", 5) + pad(score, 7);
        for (int k = 1; k < 24; ++k)
            line += pad("", 7);
        students.push_back(line);
    }
    return gradebook_text(students);
}

class TerminalTest : public ::testing::Test {
  protected:
    std::string dir;
    TerminalSession s;

    void SetUp() override {
        char tmpl[] = "/tmp/terminal_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = fs::canonical(tmpl).string();
    }
    void TearDown() override {
        close_session(s);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    std::string path(const std::string& name) const { return dir + "/" + name; }

    void put_class(const std::string& name) {
        write_file_bytes(path(name),
                         read_file_bytes(std::string(TALLY_FIXTURES) + "/sheet_class.tly"));
    }

    int start(std::vector<std::string> args, std::vector<std::string> env = {}, int rows = 25,
              int cols = 80) {
        SessionOptions o;
        o.argv = {TALLY_BINARY};
        o.argv.insert(o.argv.end(), args.begin(), args.end());
        o.working_dir = dir;
        o.env = env;
        o.rows = rows;
        o.cols = cols;
        return start_session(s, o);
    }

    // The small class, loaded: the sheet shows Adams on the first row.
    void start_sheet(std::vector<std::string> env = {}, int rows = 25, int cols = 80) {
        put_class("class.tly");
        ASSERT_EQ(start({"class.tly"}, env, rows, cols), 1);
        ASSERT_TRUE(wait_for_text(s, kFirstRow, kNameCol, "Adams, Ann", kWait)) << dump_screen(s);
        settle();
    }

    void settle() {
        long long deadline = now_ms() + 5000;
        while (pending_input(s) > 0 && now_ms() < deadline)
            pump(s, 5);
        wait_quiet(s, 80, 5000);
    }

    void press(const std::string& key) {
        ASSERT_EQ(send_key(s, key), 1) << key;
        settle();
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

    bool wait_exit(int* status) { return wait_for_exit(s, kWait, status); }
};

// ------------------------------------------------------- the command line

TEST_F(TerminalTest, AnAbsolutePathIsAGradebookWhateverItsFirstLetters) {
    // "/b" and "/l" at the start of a path are not the colour options.
    put_class("b.tly");
    ASSERT_EQ(start({path("b.tly")}), 1);
    ASSERT_TRUE(wait_for_text(s, kFirstRow, kNameCol, "Adams, Ann", kWait)) << dump_screen(s);
    ASSERT_TRUE(wait_for_text(s, kStatusRow, -1, "file: b.tly", kWait)) << dump_screen(s);
    // The colour scheme: the idle status line in its colours (cyan on blue).
    EXPECT_EQ(screen_cell(s, kStatusRow, 40).bg_index, 6) << dump_screen(s);
}

TEST_F(TerminalTest, HelpAndUnknownOptions) {
    struct Case {
        std::vector<std::string> args;
        const char* text;
        int status;
    };
    const Case cases[] = {
        {{"-h"}, "Usage: tallyslate", 0},
        {{"--help"}, "Usage: tallyslate", 0},
        {{"--frobnicate"}, "tallyslate: unknown option --frobnicate", 2},
        {{"class.tly", "--colour"}, "tallyslate: unknown option --colour", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        close_session(s);
        ASSERT_EQ(start(c.args), 1);
        EXPECT_TRUE(wait_for_text(s, c.text, kWait)) << dump_screen(s);
        if (c.status == 2) {
            EXPECT_TRUE(wait_for_text(s, "Usage: tallyslate", kWait));
        }
        int status = -1;
        ASSERT_TRUE(wait_exit(&status));
        EXPECT_EQ(status, c.status);
        EXPECT_FALSE(is_alt_screen(s)); // the display was never opened
    }
}

// ------------------------------------------------------------- 80 by 24

TEST_F(TerminalTest, TwentyFourRowsLeaveOutScreenRowTwentyThree) {
    start_sheet({}, 24, 80);
    // The students keep their rows; the status line is on the last row.
    EXPECT_EQ(text_at(s, 1, 8, 3), "Ave");
    ASSERT_TRUE(wait_for_text(s, 23, -1, "file: class.tly", kWait)) << dump_screen(s);
    EXPECT_EQ(screen_text(s).find("needs a terminal"), std::string::npos);
    // Row 22 is the view's 21st row: its side borders, not the bottom border.
    EXPECT_EQ(text_at(s, 22, 0, 1), "│") << dump_screen(s);
    EXPECT_EQ(text_at(s, 22, 79, 1), "│");
    // Typing reaches the cell, and the view works as on 25 rows.
    press("Down");
    EXPECT_EQ(cursor_row(), kFirstRow + 1);
    // One row less: the notice, and keys do nothing.
    ASSERT_EQ(resize_session(s, 23, 80), 1);
    ASSERT_TRUE(wait_for_text(s, "at least 80 columns by 24 rows", kWait)) << dump_screen(s);
    ASSERT_EQ(resize_session(s, 24, 80), 1);
    ASSERT_TRUE(wait_for_text(s, kFirstRow, kNameCol, "Adams, Ann", kWait)) << dump_screen(s);
    EXPECT_TRUE(wait_for_text(s, 23, -1, "file: class.tly", kWait));
}

// ----------------------------------------------------- a terminal too small

TEST_F(TerminalTest, KeysTypedWhileTooSmallAreThrownAwayWithTheBell) {
    start_sheet({}, 25, 80);
    const std::string before = read_file_bytes(path("class.tly"));
    ASSERT_EQ(resize_session(s, 20, 70), 1);
    ASSERT_TRUE(wait_for_text(s, "needs a terminal", kWait)) << dump_screen(s);
    const int bells = bell_count(s);
    // A grade typed, then Esc and q (which would be Alt-Q, Save & Quit).
    ASSERT_EQ(send_text(s, "Z"), 1);
    settle();
    ASSERT_EQ(send_key(s, "Esc"), 1);
    settle();
    ASSERT_EQ(send_text(s, "q"), 1);
    settle();
    EXPECT_GT(bell_count(s), bells);
    ASSERT_EQ(resize_session(s, 25, 80), 1);
    ASSERT_TRUE(wait_for_text(s, kFirstRow, kNameCol, "Adams, Ann", kWait)) << dump_screen(s);
    settle();
    int status = -1;
    EXPECT_FALSE(wait_for_exit(s, 500, &status)) << "the keys were replayed";
    EXPECT_EQ(text_at(s, kFirstRow, kNameCol, 10), "Adams, Ann");
    EXPECT_EQ(screen_text(s).find("Z"), std::string::npos) << dump_screen(s);
    EXPECT_EQ(read_file_bytes(path("class.tly")), before);
}

// ------------------------------------------------- suspend and repaint

TEST_F(TerminalTest, CtrlLRepaintsTheWholeScreen) {
    start_sheet();
    scribble_screen(s, "some other program was here");
    ASSERT_EQ(text_at(s, kFirstRow, kNameCol, 10), "          ");
    press("Ctrl-L");
    ASSERT_TRUE(wait_for_text(s, kFirstRow, kNameCol, "Adams, Ann", kWait)) << dump_screen(s);
    EXPECT_TRUE(wait_for_text(s, kStatusRow, -1, "file: class.tly", kWait));
    EXPECT_EQ(screen_text(s).find("other program"), std::string::npos);
    EXPECT_EQ(text_at(s, 0, 2, 4), "File");
}

TEST_F(TerminalTest, StopSignalRestoresTheTerminalAndContinueRepaints) {
    start_sheet();
    const int alt = mode_change_count(s, 1049);
    ASSERT_EQ(private_mode(s, 1049), 1);
    ASSERT_EQ(s.keypad_application, 1);
    // SIGTSTP from outside: the terminal is handed back first (the
    // alternate screen left, the keypad and the mouse reset).
    ASSERT_EQ(kill(s.pid, SIGTSTP), 0);
    ASSERT_TRUE(wait_until(
        s, [&](const TerminalSession& t) { return mode_change_count(t, 1049) >= alt + 1; }, kWait))
        << dump_screen(s);
    kill(s.pid, SIGCONT); // a shell's fg (the harness's process group is not stopped by it)
    scribble_screen(s, "$ fg");
    ASSERT_TRUE(wait_until(
        s,
        [&](const TerminalSession& t) {
            return mode_change_count(t, 1049) >= alt + 2 && private_mode(t, 1049) == 1;
        },
        kWait))
        << dump_screen(s);
    ASSERT_TRUE(wait_for_text(s, kFirstRow, kNameCol, "Adams, Ann", kWait)) << dump_screen(s);
    EXPECT_EQ(s.keypad_application, 1);
    // Ctrl-Z does the same.
    const int alt2 = mode_change_count(s, 1049);
    press("Ctrl-Z");
    kill(s.pid, SIGCONT);
    ASSERT_TRUE(wait_until(
        s, [&](const TerminalSession& t) { return mode_change_count(t, 1049) >= alt2 + 2; }, kWait))
        << dump_screen(s);
    ASSERT_TRUE(wait_for_text(s, kFirstRow, kNameCol, "Adams, Ann", kWait)) << dump_screen(s);
    // A stop that cannot be caught, then SIGCONT: the whole screen again.
    ASSERT_EQ(kill(s.pid, SIGSTOP), 0);
    scribble_screen(s, "$ ");
    ASSERT_EQ(kill(s.pid, SIGCONT), 0);
    ASSERT_TRUE(wait_for_text(s, kFirstRow, kNameCol, "Adams, Ann", kWait)) << dump_screen(s);
    EXPECT_TRUE(wait_for_text(s, kStatusRow, -1, "file: class.tly", kWait));
    EXPECT_TRUE(wait_for_text(s, 0, 2, "File", kWait));
}

// The terminal's file status flags as the program's output has them
// (/proc/PID/fdinfo/1).
int output_flags(pid_t pid) {
    std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/fdinfo/1").c_str(), "r");
    if (!f) return -1;
    char line[128];
    int flags = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "flags: %o", &flags) == 1) break;
    std::fclose(f);
    return flags;
}

// While the screen is up the output is written without blocking (a stalled
// terminal never holds the program), and so it is again after the program
// is suspended and continued, by Ctrl-Z or by a stop it cannot catch; keys
// and the screen go on as before. (The flags given back on leaving are
// checked by the screen's own tests, on a terminal of their own.)
TEST_F(TerminalTest, TheOutputIsNonBlockingWhileTheScreenIsUpAgainAfterAStop) {
    start_sheet();
    EXPECT_NE(output_flags(s.pid) & O_NONBLOCK, 0);
    const int alt = mode_change_count(s, 1049);
    press("Ctrl-Z");
    kill(s.pid, SIGCONT);
    ASSERT_TRUE(wait_until(
        s,
        [&](const TerminalSession& t) {
            return mode_change_count(t, 1049) >= alt + 2 && private_mode(t, 1049) == 1;
        },
        kWait))
        << dump_screen(s);
    ASSERT_TRUE(wait_for_text(s, kFirstRow, kNameCol, "Adams, Ann", kWait)) << dump_screen(s);
    EXPECT_NE(output_flags(s.pid) & O_NONBLOCK, 0);
    press("Down");
    EXPECT_EQ(cursor_row(), kFirstRow + 1);
    ASSERT_EQ(kill(s.pid, SIGSTOP), 0);
    scribble_screen(s, "$ ");
    ASSERT_EQ(kill(s.pid, SIGCONT), 0);
    ASSERT_TRUE(wait_for_text(s, kFirstRow, kNameCol, "Adams, Ann", kWait)) << dump_screen(s);
    EXPECT_NE(output_flags(s.pid) & O_NONBLOCK, 0);
    press("Up");
    EXPECT_EQ(cursor_row(), kFirstRow);
}

// ------------------------------------------- the terminal's own sequences

TEST_F(TerminalTest, Vt100InTheCLocaleGetsItsLineSetAndNoColours) {
    s.keep_output = true;
    start_sheet({"TERM=vt100", "LANG=C", "LC_ALL=C"});
    // The borders in the terminal's line-drawing set (shown by the emulator
    // as box characters), and not one byte of UTF-8.
    EXPECT_EQ(text_at(s, 1, 0, 1), "┌") << dump_screen(s);
    EXPECT_EQ(text_at(s, 3, 0, 1), "│");
    for (unsigned char c : s.output)
        ASSERT_LT(c, 0x80) << "a byte of UTF-8 was sent to a C-locale vt100";
    EXPECT_NE(s.output.find('\x0e'), std::string::npos); // the vt100's shift-out to its line set
    // No colour sequences: the entry has none (every SGR is 0, 1 or 7).
    for (std::size_t at = s.output.find("\033["); at != std::string::npos;
         at = s.output.find("\033[", at + 2)) {
        std::size_t end = s.output.find_first_not_of("0123456789;", at + 2);
        if (end == std::string::npos || s.output[end] != 'm') continue;
        const std::string params = s.output.substr(at + 2, end - at - 2) + ";";
        for (std::size_t p = 0; p < params.size();) {
            std::size_t q = params.find(';', p);
            const std::string one = params.substr(p, q - p);
            EXPECT_TRUE(one.empty() || one == "0" || one == "1" || one == "7") << one;
            p = q + 1;
        }
    }
    // No mouse reports asked for: the entry has none.
    EXPECT_EQ(private_mode(s, 1000), -1);
    // The row marker has an ASCII stand-in or the line set's arrow.
    EXPECT_NE(text_at(s, kFirstRow, 15, 1), " ");
}

TEST_F(TerminalTest, XtermInTheCLocaleDrawsLinesThroughItsLineSet) {
    s.keep_output = true;
    start_sheet({"LANG=C", "LC_ALL=C"});
    EXPECT_EQ(text_at(s, 1, 0, 1), "┌") << dump_screen(s);
    EXPECT_EQ(text_at(s, 3, 79, 1), "│");
    for (unsigned char c : s.output)
        ASSERT_LT(c, 0x80) << "a byte of UTF-8 was sent in the C locale";
    EXPECT_NE(s.output.find("\033(0"), std::string::npos);
}

TEST_F(TerminalTest, NoColorGivesTheBlackAndWhiteScheme) {
    ASSERT_EQ(start({}, {"NO_COLOR=1"}), 1);
    ASSERT_TRUE(wait_for_text(s, 14, 15, " Load File ", kWait)) << dump_screen(s);
    settle();
    // The title window in the B scheme: black on white (0x70).
    EXPECT_EQ(screen_cell(s, 6, 40).bg_index, 7) << dump_screen(s);
    close_session(s);
    ASSERT_EQ(start({}, {"NO_COLOR="}), 1); // set but empty: colours as ever
    ASSERT_TRUE(wait_for_text(s, 14, 15, " Load File ", kWait)) << dump_screen(s);
    settle();
    EXPECT_EQ(screen_cell(s, 6, 40).bg_index, 6);
}

// ------------------------------------------------------------ the keypad

TEST_F(TerminalTest, KeypadIsInTransmitModeAndItsPlusIsGreyPlus) {
    start_sheet();
    EXPECT_EQ(s.keypad_application, 1);
    // In the grade cell, the keypad's + is grey + (the adder's key), never
    // a "+" typed into the cell.
    press("Shift-Tab");
    ASSERT_EQ(cursor_col(), 13);
    const std::string grade = text_at(s, kFirstRow, 13, 2);
    press("Grey+");
    EXPECT_EQ(text_at(s, kFirstRow, 13, 2), grade) << dump_screen(s);
    press("Enter"); // whatever the command showed
    // Exit without saving.
    press("Alt-f");
    press("x");
    ASSERT_TRUE(wait_for_text(s, "Quit WITHOUT Saving?", kWait)) << dump_screen(s);
    press("Enter");
    int status = -1;
    ASSERT_TRUE(wait_exit(&status)) << dump_screen(s);
    EXPECT_EQ(s.keypad_application, 0);
    EXPECT_EQ(private_mode(s, 1), 0);
}

// ------------------------------------------------------------ the cursor

TEST_F(TerminalTest, CursorShowsTheInsertStateAndStaysInItsField) {
    start_sheet();
    // The sheet opens on the name column.
    EXPECT_EQ(cursor_row(), kFirstRow);
    EXPECT_EQ(cursor_col(), kNameCol);
    // Insert shows as a bar, overwrite as the terminal's usual block.
    press("Ins");
    EXPECT_EQ(s.cursor_shape, VTERM_PROP_CURSORSHAPE_BAR_LEFT);
    press("Ins");
    EXPECT_EQ(s.cursor_shape, VTERM_PROP_CURSORSHAPE_BLOCK);
    // A full score cell (37 to 42): the cursor on its last place.
    press("Tab");
    press("Tab");
    EXPECT_EQ(cursor_col(), 42);
    // F3 and back with F4: on the name column again.
    press("F3");
    ASSERT_TRUE(wait_for_text(s, 3, 8, "Adams, Ann", kWait)) << dump_screen(s);
    EXPECT_EQ(cursor_col(), 8);
    press("F4");
    ASSERT_TRUE(wait_for_text(s, kFirstRow, kNameCol, "Adams, Ann", kWait)) << dump_screen(s);
    EXPECT_EQ(cursor_col(), kNameCol);
    EXPECT_EQ(cursor_row(), kFirstRow);
}

TEST_F(TerminalTest, LoadingASmallerClassPutsTheCursorOnTheFirstRow) {
    write_file_bytes(path("big.tly"), class_of(40));
    put_class("small.tly");
    ASSERT_EQ(start({"big.tly"}), 1);
    ASSERT_TRUE(wait_for_text(s, kFirstRow, kNameCol, "Student 001", kWait)) << dump_screen(s);
    settle();
    for (int i = 0; i < 12; ++i)
        press("Down");
    ASSERT_EQ(cursor_row(), kFirstRow + 12);
    // File, Load file: the list shows big.tly and small.tly.
    press("Alt-f");
    press("l");
    ASSERT_TRUE(wait_for_text(s, "small", kWait)) << dump_screen(s);
    int row = -1;
    for (int r = 5; r < 12; ++r)
        if (row_text(s, r).find("small") != std::string::npos) row = r;
    ASSERT_GE(row, 0);
    ASSERT_EQ(send_click(s, row, 35), 1);
    ASSERT_TRUE(wait_for_text(s, kFirstRow, kNameCol, "Adams, Ann", kWait)) << dump_screen(s);
    settle();
    EXPECT_EQ(cursor_row(), kFirstRow) << dump_screen(s);
    EXPECT_EQ(text_at(s, 15, 1, 4), "    ");
}

// ------------------------------------------------------------- the mouse

TEST_F(TerminalTest, ClicksOnEachMenuTitleAndScrollButtonFromTheSheet) {
    start_sheet();
    struct Title {
        int col;
        const char* item; // a text of its pull-down
    };
    const Title titles[] = {{2, "Save file"},          {11, "Change layout"},
                            {20, "Add New students"},  {29, "Enter scores"},
                            {38, "Print Roster grid"}, {47, "Student Note"}};
    for (const Title& t : titles) {
        SCOPED_TRACE(t.item);
        ASSERT_EQ(send_click(s, 0, t.col), 1);
        ASSERT_TRUE(wait_for_text(s, t.item, kWait)) << dump_screen(s);
        press("Esc");
        ASSERT_TRUE(wait_until(
            s,
            [&](const TerminalSession& x) {
                return screen_text(x).find(t.item) == std::string::npos;
            },
            kWait))
            << dump_screen(s);
        settle();
    }
    // The scroll buttons: >> then > then < then <<.
    struct Button {
        int col;
        const char* header; // the column numbers the header shows then
    };
    const Button buttons[] = {{76, " 7      8      9"},
                              {70, " 8      9     10"},
                              {64, " 7      8      9"},
                              {58, " 1      2      3"}};
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.header);
        ASSERT_EQ(send_click(s, 0, b.col), 1);
        ASSERT_TRUE(wait_for_text(s, 1, 40, b.header, kWait)) << dump_screen(s);
        settle();
    }
    // A pull-down item is chosen by a click: File, Key reference.
    ASSERT_EQ(send_click(s, 0, 2), 1);
    ASSERT_TRUE(wait_for_text(s, "Key reference", kWait));
    settle();
    ASSERT_EQ(send_click(s, 11, 5), 1);
    ASSERT_TRUE(wait_for_text(s, "Press any key to continue", kWait)) << dump_screen(s);
    press("Space");
    // A dialog button is chosen by a click: Exit, then NO.
    press("Alt-f");
    press("x");
    ASSERT_TRUE(wait_for_text(s, "Quit WITHOUT Saving?", kWait)) << dump_screen(s);
    ASSERT_EQ(send_click(s, 11, 44), 1);
    ASSERT_TRUE(wait_until(
        s,
        [](const TerminalSession& x) {
            return screen_text(x).find("Quit WITHOUT") == std::string::npos;
        },
        kWait))
        << dump_screen(s);
    int status = -1;
    EXPECT_FALSE(wait_for_exit(s, 300, &status));
}

// ------------------------------------------------------------ file names

TEST_F(TerminalTest, FileListShowsEveryNameApartAndOpensTheRealFile) {
    const char* names[] = {"period1_algebra.tly", "period1_biology.tly", "Class1.tly",
                           "class1.TLY",          "caf\xC3\xA9.tly",     "\xE6\x97\xA5.tly",
                           "\xE6\x9C\x88.tly"};
    for (const char* n : names)
        put_class(n);
    ASSERT_EQ(start({}), 1);
    ASSERT_TRUE(wait_for_text(s, 14, 15, " Load File ", kWait)) << dump_screen(s);
    settle();
    press("Enter"); // Load File
    ASSERT_TRUE(wait_for_text(s, "period1_algebra.tly", kWait)) << dump_screen(s);
    const std::string shown = screen_text(s);
    EXPECT_NE(shown.find("period1_biology.tly"), std::string::npos);
    EXPECT_NE(shown.find("Class1  .tly"), std::string::npos) << dump_screen(s);
    EXPECT_NE(shown.find("class1  .TLY"), std::string::npos);
    EXPECT_NE(shown.find("caf\xC3\xA9    .tly"), std::string::npos); // é has a PC byte
    // Two names without PC characters: both "?", told apart by a number.
    EXPECT_NE(shown.find("?       .tly"), std::string::npos);
    EXPECT_NE(shown.find("?~2     .tly"), std::string::npos);
    // The list rows, all different.
    std::vector<std::string> rows;
    for (int r = 5; r < 5 + 7; ++r)
        rows.push_back(text_at(s, r, 33, 30));
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = i + 1; j < rows.size(); ++j)
            EXPECT_NE(rows[i], rows[j]);
    // The café class opens by its real name, shown on the status line.
    int row = -1;
    for (int r = 5; r < 12; ++r)
        if (row_text(s, r).find("caf\xC3\xA9") != std::string::npos) row = r;
    ASSERT_GE(row, 0);
    ASSERT_EQ(send_click(s, row, 35), 1);
    ASSERT_TRUE(wait_for_text(s, kFirstRow, kNameCol, "Adams, Ann", kWait)) << dump_screen(s);
    EXPECT_TRUE(wait_for_text(s, kStatusRow, -1, "file: caf\xC3\xA9.tly", kWait)) << dump_screen(s);
}

// ------------------------------------------------------- absurd sizes

TEST_F(TerminalTest, HugeAndZeroReportedSizesNeitherFreezeNorConfuse) {
    start_sheet();
    struct Size {
        int rows, cols;
        bool fits;
    };
    const Size sizes[] = {{32767, 80, true}, {300, 5000, true},    {10, 40, false},
                          {0, 0, false},     {65535, 65535, true}, {32768, 100, true},
                          {23, 80, false},   {24, 79, false},      {25, 80, true},
                          {1, 65535, false}};
    for (const Size& z : sizes) {
        SCOPED_TRACE(std::to_string(z.rows) + "x" + std::to_string(z.cols));
        const long long t0 = now_ms();
        ASSERT_EQ(report_size(s, z.rows, z.cols), 1);
        if (z.fits) {
            ASSERT_TRUE(wait_for_text(s, kFirstRow, kNameCol, "Adams, Ann", kWait))
                << dump_screen(s);
        } else {
            ASSERT_TRUE(wait_for_text(s, "needs a terminal", kWait)) << dump_screen(s);
        }
        settle();
        EXPECT_LT(now_ms() - t0, 3000);
        if (z.fits) {
            EXPECT_EQ(screen_text(s).find("needs a terminal"), std::string::npos);
        }
    }
}

} // namespace

namespace {

// The size from the start: the kernel's, whatever LINES and COLUMNS say, and
// an absurd one is drawn on like any other (at the top-left corner), without
// a refusal and without the library building a screen of that size.
TEST_F(TerminalTest, TheKernelsSizeAtStartWinsOverLinesAndColumnsAndIsClamped) {
    struct Case {
        std::vector<std::string> env;
        int reported_rows, reported_cols; // 0: the 25 by 80 of the screen kept here
        bool fits;
    };
    const Case cases[] = {
        {{"LINES=10000", "COLUMNS=10000"}, 0, 0, true},
        {{"LINES=10", "COLUMNS=40"}, 0, 0, true},
        {{}, 65535, 65535, true},
        {{"LINES=65535", "COLUMNS=65535"}, 10000, 10000, true},
        {{"LINES=25", "COLUMNS=80"}, 20, 70, false},
        {{"LINES=25", "COLUMNS=80"}, 1, 65535, false},
    };
    put_class("class.tly");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.reported_rows) + "x" + std::to_string(c.reported_cols) +
                     (c.env.empty() ? "" : " " + c.env[0]));
        SessionOptions o;
        o.argv = {TALLY_BINARY, "class.tly"};
        o.working_dir = dir;
        o.env = c.env;
        o.reported_rows = c.reported_rows;
        o.reported_cols = c.reported_cols;
        ASSERT_EQ(start_session(s, o), 1);
        if (c.fits) {
            ASSERT_TRUE(wait_for_text(s, kFirstRow, kNameCol, "Adams, Ann", kWait))
                << dump_screen(s);
            EXPECT_EQ(screen_text(s).find("needs a terminal"), std::string::npos);
        } else {
            ASSERT_TRUE(wait_for_text(s, "needs a terminal", kWait)) << dump_screen(s);
            // Grown to the screen's size, the program carries on.
            ASSERT_EQ(report_size(s, 25, 80), 1);
            ASSERT_TRUE(wait_for_text(s, kFirstRow, kNameCol, "Adams, Ann", kWait))
                << dump_screen(s);
        }
        close_session(s);
        // Closing the terminal left an emergency copy; the next run starts
        // as the first did.
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind("class.tly.emergency-", 0) == 0)
                fs::remove(e.path());
    }
}

} // namespace

namespace {

// A folder whose path is longer than any fixed buffer would hold: the list
// shows its files and opens the one chosen.
TEST_F(TerminalTest, TheFileListWorksInAFolderWithAPathOfThousandsOfBytes) {
    for (std::size_t length : {1100u, 3000u}) {
        SCOPED_TRACE(length);
        std::string deep = dir;
        while (deep.size() < length)
            deep += "/" + std::string(std::min<std::size_t>(200, length - deep.size() + 1), 'd');
        fs::create_directories(deep);
        ASSERT_GT(deep.size(), 1023u);
        write_file_bytes(deep + "/deep.tly",
                         read_file_bytes(std::string(TALLY_FIXTURES) + "/sheet_class.tly"));
        SessionOptions o;
        o.argv = {TALLY_BINARY};
        o.working_dir = deep;
        ASSERT_EQ(start_session(s, o), 1);
        ASSERT_TRUE(wait_for_text(s, 14, 15, " Load File ", kWait)) << dump_screen(s);
        settle();
        press("Enter"); // Load File
        ASSERT_TRUE(wait_for_text(s, "deep    .tly", kWait)) << dump_screen(s);
        int row = -1;
        for (int r = 5; r < 20 && row < 0; ++r)
            if (row_text(s, r).find("deep    .tly") != std::string::npos) row = r;
        ASSERT_GE(row, 0);
        ASSERT_EQ(send_click(s, row, 35), 1);
        ASSERT_TRUE(wait_for_text(s, kFirstRow, kNameCol, "Adams, Ann", kWait)) << dump_screen(s);
        EXPECT_TRUE(wait_for_text(s, kStatusRow, -1, "file: deep.tly", kWait)) << dump_screen(s);
        close_session(s);
    }
}

} // namespace

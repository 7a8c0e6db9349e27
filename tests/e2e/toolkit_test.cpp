// The screen toolkit through a real terminal: the toolkit driver runs in a
// pseudo-terminal of 80x25 and the cells it draws are read back. The
// driver's screens (tests/e2e/driver/toolkit_driver.cpp) give where every
// window and field stands; the expected cells below follow from its templates.
#include "e2e/harness/terminal_session.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kWait = 5000;
constexpr int kQuiet = 100; // a screen is complete once the program fell quiet this long

struct ScratchDir {
    std::string path;
    ScratchDir() {
        char tmpl[] = "/tmp/toolkit_e2e_XXXXXX";
        if (mkdtemp(tmpl)) path = tmpl;
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    std::string file(const char* name) const { return path + "/" + name; }
};

int start_driver(TerminalSession& s, const ScratchDir& dir, const char* mode,
                 const std::string& out = "") {
    SessionOptions o;
    o.argv = {TOOLKIT_DRIVER, mode};
    if (!out.empty()) o.argv.push_back(out);
    o.working_dir = dir.path;
    return start_session(s, o);
}

std::vector<std::string> read_lines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The terminal's palette index for a PC colour: the PC numbers blue 1 and
// red 4, the terminal the other way round; bright colours are 8-15.
int terminal_colour(int pc) {
    static const int kMap[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return kMap[pc & 7] + (pc & 8);
}

// The cell shows the PC attribute attr (foreground and background).
::testing::AssertionResult has_attr(const TerminalSession& s, int row, int col, int attr) {
    ScreenCell c = screen_cell(s, row, col);
    int fg = terminal_colour(attr & 0x0F), bg = terminal_colour((attr >> 4) & 0x07);
    // A blank shows only its background; the display may draw it with its
    // left neighbour's foreground to save colour changes.
    if (c.ch == U' ' && c.bg_index == bg) return ::testing::AssertionSuccess();
    if (c.fg_index == fg && c.bg_index == bg) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "cell " << row << "," << col << " has fg " << c.fg_index << " bg " << c.bg_index
           << ", expected fg " << fg << " bg " << bg << " (attr " << std::hex << attr << ")";
}

std::uint32_t code_point(const TerminalSession& s, int row, int col) {
    return static_cast<std::uint32_t>(screen_cell(s, row, col).ch);
}

// --- The form -------------------------------------------------------------

constexpr int kFrameTop = 4, kFrameLeft = 14, kFrameBottom = 13, kFrameRight = 61;
constexpr int kField = 0x3F, kWindow = 0x30, kCurrent = 0x7E, kBorder = 0x30, kHot = 0x31;
constexpr int kBackground = 0x17, kShadow = 0x08;

struct FieldSpot {
    const char* name;
    int row, col; // the picture's first cell
};
const FieldSpot kFormFields[] = {
    {"name", 6, 25},  {"count", 7, 25},   {"small", 9, 25},
    {"large", 9, 41}, {"accept", 11, 21}, {"cancel", 11, 41},
};

// The field drawn in the current-field colour, or -1 when none or several.
int current_field(const TerminalSession& s) {
    int found = -1;
    for (int i = 0; i < 6; ++i) {
        ScreenCell c = screen_cell(s, kFormFields[i].row, kFormFields[i].col);
        if (c.bg_index == terminal_colour(kCurrent >> 4)) {
            if (found >= 0) return -1;
            found = i;
        }
    }
    return found;
}

bool start_form(TerminalSession& s, const ScratchDir& dir, const std::string& out = "") {
    if (start_driver(s, dir, "form", out) != 1) return false;
    return wait_for_text(s, kFrameTop, 30, "[ Driver Form ]", kWait) &&
           wait_until(
               s, [](const TerminalSession& t) { return current_field(t) == 0; }, kWait) &&
           wait_quiet(s, kQuiet, kWait);
}

TEST(ToolkitTerminal, FormPaintsBorderTitleColoursAndShadow) {
    ScratchDir dir;
    TerminalSession s;
    ASSERT_TRUE(start_form(s, dir)) << dump_screen(s);

    // Border: corners, edges and its colour.
    EXPECT_EQ(0x250Cu, code_point(s, kFrameTop, kFrameLeft));
    EXPECT_EQ(0x2510u, code_point(s, kFrameTop, kFrameRight));
    EXPECT_EQ(0x2514u, code_point(s, kFrameBottom, kFrameLeft));
    EXPECT_EQ(0x2518u, code_point(s, kFrameBottom, kFrameRight));
    for (int c : {kFrameLeft + 1, 29, 45, kFrameRight - 1}) {
        EXPECT_EQ(0x2500u, code_point(s, kFrameTop, c)) << c;
        EXPECT_EQ(0x2500u, code_point(s, kFrameBottom, c)) << c;
    }
    for (int r = kFrameTop + 1; r < kFrameBottom; ++r) {
        EXPECT_EQ(0x2502u, code_point(s, r, kFrameLeft)) << r;
        EXPECT_EQ(0x2502u, code_point(s, r, kFrameRight)) << r;
        EXPECT_TRUE(has_attr(s, r, kFrameRight, kBorder));
    }
    EXPECT_TRUE(has_attr(s, kFrameTop, kFrameLeft, kBorder));

    // The title is centred in the top border: 15 characters in 46 columns.
    EXPECT_EQ("─[ Driver Form ]─", text_at(s, kFrameTop, 29, 17));
    EXPECT_TRUE(has_attr(s, kFrameTop, 30, kBorder));

    // Literal text in the window colour, box and block characters included.
    EXPECT_EQ("Name", text_at(s, 6, 17, 4));
    EXPECT_TRUE(has_attr(s, 6, 17, kWindow));
    EXPECT_TRUE(has_attr(s, 5, 15, kWindow));
    const std::uint32_t top_art[] = {0x250C, 0x2500, 0x2500, 0x2510, ' ',
                                     0x2588, 0x2584, 0x2580, 0x2591};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(top_art[i], code_point(s, 5, 17 + i)) << i;
    EXPECT_EQ("└──┘", text_at(s, 8, 17, 4));
    EXPECT_EQ(0x2514u, code_point(s, 8, 17));
    EXPECT_EQ(0x2518u, code_point(s, 8, 20));

    // Fields: the first is current (bright yellow on white), the others bright
    // white on cyan; values loaded from their variables.
    EXPECT_EQ(" Ada        ", text_at(s, 6, 25, 12));
    EXPECT_EQ(" 42    ", text_at(s, 7, 25, 7));
    for (int c = 25; c < 37; ++c)
        EXPECT_TRUE(has_attr(s, 6, c, kCurrent));
    for (int c = 25; c < 32; ++c)
        EXPECT_TRUE(has_attr(s, 7, c, kField));
    EXPECT_EQ(11, screen_cell(s, 6, 26).fg_index);
    EXPECT_EQ(15, screen_cell(s, 7, 26).fg_index);
    EXPECT_TRUE(has_attr(s, 7, 32, kWindow)); // just past the field
    int row = -1, col = -1;
    cursor_position(s, &row, &col);
    EXPECT_EQ(6, row);
    EXPECT_EQ(26, col);
    EXPECT_TRUE(is_cursor_visible(s));

    // Radio marks and hot letters.
    EXPECT_EQ(" (•) Small ", text_at(s, 9, 25, 11));
    EXPECT_EQ(" ( ) Large ", text_at(s, 9, 41, 11));
    EXPECT_EQ("  Accept  ", text_at(s, 11, 21, 10));
    EXPECT_EQ("  Cancel  ", text_at(s, 11, 41, 10));
    for (auto [r, c] : {std::pair{9, 30}, std::pair{9, 46}, std::pair{11, 23}, std::pair{11, 43}})
        EXPECT_TRUE(has_attr(s, r, c, kHot));
    EXPECT_EQ(4, screen_cell(s, 11, 23).fg_index); // PC blue is the terminal's 4
    EXPECT_TRUE(has_attr(s, 11, 24, kField));

    // The shadow: two columns right of the frame from its second row, and the
    // row below it from its third column, keep the background's characters in
    // dark grey on black.
    for (int r = kFrameTop + 1; r <= kFrameBottom + 1; ++r)
        for (int c : {kFrameRight + 1, kFrameRight + 2}) {
            EXPECT_EQ(0x2591u, code_point(s, r, c)) << r << "," << c;
            EXPECT_TRUE(has_attr(s, r, c, kShadow));
        }
    for (int c = kFrameLeft + 2; c <= kFrameRight + 2; ++c) {
        EXPECT_EQ(0x2591u, code_point(s, kFrameBottom + 1, c)) << c;
        EXPECT_TRUE(has_attr(s, kFrameBottom + 1, c, kShadow));
    }
    EXPECT_EQ(8, screen_cell(s, kFrameBottom + 1, 30).fg_index);
    EXPECT_EQ(0, screen_cell(s, kFrameBottom + 1, 30).bg_index);
    // Just outside it the background stays white on blue.
    for (auto [r, c] :
         {std::pair{kFrameTop, kFrameRight + 1}, std::pair{kFrameTop, kFrameRight + 2},
          std::pair{kFrameBottom + 1, kFrameLeft}, std::pair{kFrameBottom + 1, kFrameLeft + 1},
          std::pair{kFrameBottom + 2, kFrameLeft + 2},
          std::pair{kFrameBottom + 1, kFrameRight + 3}}) {
        EXPECT_EQ(0x2591u, code_point(s, r, c)) << r << "," << c;
        EXPECT_TRUE(has_attr(s, r, c, kBackground));
    }

    ASSERT_EQ(1, send_key(s, "Esc"));
    int status = -1;
    ASSERT_TRUE(wait_for_exit(s, kWait, &status)) << dump_screen(s);
    EXPECT_EQ(0, status);
}

TEST(ToolkitTerminal, TabShiftTabArrowsAndHotLettersMoveBetweenFields) {
    struct Step {
        const char* key;
        int current; // field current afterwards
    };
    const Step steps[] = {
        {"Tab", 1},   {"Tab", 2},    {"Tab", 3},       {"Tab", 4},
        {"Tab", 5},   {"Tab", 0},    {"Shift-Tab", 5}, {"Shift-Tab", 4},
        {"Right", 5}, {"Left", 4}, // buttons on one row
        {"Up", 2},    {"Up", 1},     {"Up", 0},        {"Down", 1},
        {"Down", 2},  {"Down", 4}, // nearest below the Small radio is Accept
        {"c", 5},     {"a", 4},      {"L", 3},         {"s", 2},
        {"Right", 3}, {"Left", 2},   // radios on one row
        {"C", 5},     {"Enter", -2}, // Cancel ends the form
    };
    ScratchDir dir;
    TerminalSession s;
    ASSERT_TRUE(start_form(s, dir)) << dump_screen(s);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.key);
        ASSERT_EQ(1, send_key(s, step.key));
        if (step.current == -2) break;
        ASSERT_TRUE(wait_until(
            s, [&](const TerminalSession& t) { return current_field(t) == step.current; }, kWait))
            << "current " << current_field(s) << "\n"
            << dump_screen(s);
    }
    int status = -1;
    ASSERT_TRUE(wait_for_exit(s, kWait, &status)) << dump_screen(s);
    EXPECT_EQ(6, status);
}

TEST(ToolkitTerminal, ButtonsEndTheFormWithTheirCodesAndEscWithZero) {
    struct Case {
        const char* what;
        std::vector<std::string> keys;
        int status;
        std::vector<std::string> stored; // the variables written after the run
    };
    const std::vector<std::string> untouched = {"name=Ada", "count=42", "small=1", "large=0"};
    const Case cases[] = {
        {"Esc at once", {"Esc"}, 0, untouched},
        {"Esc after typing keeps the variables", {"B", "o", "b", "Tab", "9", "Esc"}, 0, untouched},
        {"Enter on Accept", {"Tab", "Tab", "Tab", "Tab", "Enter"}, 101, untouched},
        {"typed values stored by Accept",
         {"Z", "e", "d", "Tab", "Ctrl-Backspace", "3", "1", "5", "Tab", "Tab", "Space", "a",
          "Enter"},
         101,
         {"name=Zed", "count=315", "small=0", "large=1"}},
        {"Cancel by its hot letter", {"Tab", "Tab", "c", "Enter"}, 6, untouched},
        {"Space on Cancel", {"Shift-Tab", "Space"}, 6, untouched},
        {"a hot letter typed in a text field is text",
         {"c", "Tab", "Tab", "Tab", "Tab", "Enter"},
         101,
         {"name=cda", "count=42", "small=1", "large=0"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ScratchDir dir;
        TerminalSession s;
        const std::string out = dir.file("values.txt");
        ASSERT_TRUE(start_form(s, dir, out)) << dump_screen(s);
        for (const std::string& key : k.keys)
            ASSERT_EQ(1, send_key(s, key)) << key;
        int status = -1;
        ASSERT_TRUE(wait_for_exit(s, kWait, &status)) << dump_screen(s);
        EXPECT_EQ(k.status, status);
        EXPECT_EQ(k.stored, read_lines(out));
    }
}

// --- The menu bar ---------------------------------------------------------

constexpr int kMenuCurrentBg = 4; // PC blue behind the current item

struct MenuStep {
    const char* key;
    int row, col; // where expect must appear (row -1: nothing to wait for)
    const char* expect;
};

void run_menu_steps(TerminalSession& s, const std::vector<MenuStep>& steps) {
    for (const MenuStep& step : steps) {
        SCOPED_TRACE(step.key);
        ASSERT_EQ(1, send_key(s, step.key));
        if (step.row >= 0) {
            ASSERT_TRUE(wait_for_text(s, step.row, step.col, step.expect, kWait) &&
                        wait_quiet(s, kQuiet, kWait))
                << step.expect << "\n"
                << dump_screen(s);
        }
    }
}

bool start_menu(TerminalSession& s, const ScratchDir& dir) {
    return start_driver(s, dir, "menu") == 1 &&
           wait_for_text(s, 0, 0, "  File     Edit     Help", kWait) &&
           wait_quiet(s, kQuiet, kWait);
}

TEST(ToolkitTerminal, EnterOpensAPullDownAndEscLeavesIt) {
    ScratchDir dir;
    TerminalSession s;
    ASSERT_TRUE(start_menu(s, dir)) << dump_screen(s);
    // Nothing is open yet: the background shows under the bar.
    EXPECT_EQ(0x2591u, code_point(s, 2, 1));
    run_menu_steps(s, {{"Enter", 2, 1, "  Open        "}});
    EXPECT_EQ("  Save        ", text_at(s, 3, 1, 14));
    EXPECT_EQ("  Print     > ", text_at(s, 4, 1, 14));
    EXPECT_EQ("  Quit        ", text_at(s, 5, 1, 14));
    EXPECT_EQ(0x250Cu, code_point(s, 1, 0));
    EXPECT_EQ(0x2518u, code_point(s, 6, 15));
    EXPECT_EQ(kMenuCurrentBg, screen_cell(s, 2, 1).bg_index);
    EXPECT_EQ(7, screen_cell(s, 3, 1).bg_index);
    EXPECT_EQ(terminal_colour(0x4), screen_cell(s, 3, 3).fg_index); // hot S

    // Esc closes the pull-down and leaves the bar without a choice.
    run_menu_steps(s, {{"Esc", 21, 12, "No choice."}});
    EXPECT_EQ(0x2591u, code_point(s, 2, 1)) << dump_screen(s);
    EXPECT_EQ(0x2591u, code_point(s, 1, 0));
    EXPECT_EQ(std::string::npos, screen_text(s).find("Open"));

    // Again, then Down moves in the pull-down and Enter chooses.
    run_menu_steps(s, {{"Enter", -1, 0, ""}, {"Enter", 2, 1, "  Open"}, {"Down", -1, 0, ""}});
    ASSERT_TRUE(wait_until(
        s, [](const TerminalSession& t) { return screen_cell(t, 3, 1).bg_index == kMenuCurrentBg; },
        kWait))
        << dump_screen(s);
    EXPECT_EQ(7, screen_cell(s, 2, 1).bg_index);
    ASSERT_EQ(1, send_key(s, "Enter"));
    int status = -1;
    ASSERT_TRUE(wait_for_exit(s, kWait, &status)) << dump_screen(s);
    EXPECT_EQ(102, status);
}

TEST(ToolkitTerminal, HotLettersOpenPullDownsAndChooseItems) {
    struct Case {
        const char* what;
        std::vector<MenuStep> steps;
        int status;
    };
    const Case cases[] = {
        {"bar letter then item letter", {{"e", 2, 10, "  Copy   "}, {"P", -1, 0, ""}}, 202},
        {"capital bar letter", {{"H", 3, 19, "  About  "}, {"k", -1, 0, ""}}, 221},
        {"submenu by letters",
         {{"f", 2, 1, "  Open"}, {"p", 6, 18, "  Final  "}, {"f", -1, 0, ""}},
         112},
        {"submenu by Right, item by Enter",
         {{"F", 2, 1, "  Open"},
          {"Down", -1, 0, ""},
          {"Down", -1, 0, ""},
          {"Right", 5, 18, "  Draft  "},
          {"Enter", -1, 0, ""}},
         111},
        {"Right moves to the next pull-down",
         {{"Enter", 2, 1, "  Open"}, {"Right", 3, 10, "  Paste  "}, {"Enter", -1, 0, ""}},
         201},
        {"Left from the first wraps to the last",
         {{"Enter", 2, 1, "  Open"}, {"Left", 2, 19, "  Keys   "}, {"a", -1, 0, ""}},
         222},
        {"Esc on the bar, then another key ends",
         {{"Esc", 21, 12, "No choice."}, {"x", -1, 0, ""}},
         0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ScratchDir dir;
        TerminalSession s;
        ASSERT_TRUE(start_menu(s, dir)) << dump_screen(s);
        run_menu_steps(s, k.steps);
        int status = -1;
        ASSERT_TRUE(wait_for_exit(s, kWait, &status)) << dump_screen(s);
        EXPECT_EQ(k.status, status);
    }
}

TEST(ToolkitTerminal, SubmenuOpensBesideItsPullDownAndEscClosesOneLevel) {
    ScratchDir dir;
    TerminalSession s;
    ASSERT_TRUE(start_menu(s, dir)) << dump_screen(s);
    run_menu_steps(s, {{"f", 2, 1, "  Open"}, {"p", 5, 18, "  Draft  "}});
    // Both menus are up: the pull-down under the submenu's frame.
    EXPECT_EQ("  Quit        ", text_at(s, 5, 1, 14));
    EXPECT_EQ(0x250Cu, code_point(s, 4, 17));
    EXPECT_EQ("  Final  ", text_at(s, 6, 18, 9));
    EXPECT_EQ(kMenuCurrentBg, screen_cell(s, 5, 18).bg_index);
    // Esc closes the submenu only; a second Esc leaves the pull-down and the bar.
    ASSERT_EQ(1, send_key(s, "Esc"));
    ASSERT_TRUE(wait_until(
        s,
        [](const TerminalSession& t) { return screen_text(t).find("Draft") == std::string::npos; },
        kWait))
        << dump_screen(s);
    ASSERT_TRUE(wait_quiet(s, kQuiet, kWait));
    EXPECT_EQ("  Print     > ", text_at(s, 4, 1, 14));
    EXPECT_EQ(kMenuCurrentBg, screen_cell(s, 4, 1).bg_index);
    EXPECT_EQ(0x2591u, code_point(s, 5, 18)); // the submenu's cells show the background again
    run_menu_steps(s, {{"Esc", 21, 12, "No choice."}});
    EXPECT_EQ(std::string::npos, screen_text(s).find("Open"));
    ASSERT_EQ(1, send_key(s, "q"));
    int status = -1;
    ASSERT_TRUE(wait_for_exit(s, kWait, &status)) << dump_screen(s);
    EXPECT_EQ(0, status);
}

// --- The list -------------------------------------------------------------

constexpr int kListTop = 4; // screen row of the first visible list row

// The names shown on the six visible rows.
std::vector<std::string> visible_names(const TerminalSession& s) {
    std::vector<std::string> names;
    for (int r = 0; r < 6; ++r)
        names.push_back(text_at(s, kListTop + r, 12, 6));
    return names;
}

std::vector<std::string> names_from(int first, const char* zero = "Row 00") {
    std::vector<std::string> names;
    for (int r = first; r < first + 6; ++r) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "Row %02d", r);
        names.push_back(r == 0 ? zero : buf);
    }
    return names;
}

TEST(ToolkitTerminal, ListScrollsPastItsVisibleRowsAndKeepsItsCells) {
    ScratchDir dir;
    TerminalSession s;
    const std::string out = dir.file("cells.txt");
    ASSERT_EQ(1, start_driver(s, dir, "list", out));
    ASSERT_TRUE(wait_for_text(s, 2, 23, "[ Driver List ]", kWait)) << dump_screen(s);
    ASSERT_TRUE(wait_for_text(s, 3, 12, "Name      Score  Note", kWait)) << dump_screen(s);
    ASSERT_TRUE(wait_quiet(s, kQuiet, kWait));
    EXPECT_EQ(names_from(0), visible_names(s));
    EXPECT_EQ(" Row 00    0      N00    ", text_at(s, kListTop, 11, 25));
    EXPECT_EQ("  Done  ", text_at(s, 11, 13, 8));

    ASSERT_EQ(1, send_key(s, "Q"));
    ASSERT_TRUE(wait_for_text(s, kListTop, 12, "Qow 00", kWait)) << dump_screen(s);
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(1, send_key(s, "Down"));
    ASSERT_TRUE(wait_until(
        s, [](const TerminalSession& t) { return visible_names(t) == names_from(15); }, kWait))
        << dump_screen(s);
    // The current cell is drawn in the current colour on the last visible row.
    EXPECT_EQ(7, screen_cell(s, kListTop + 5, 13).bg_index);
    ASSERT_EQ(1, send_key(s, "Tab"));
    ASSERT_EQ(1, send_key(s, "9"));
    ASSERT_TRUE(wait_for_text(s, kListTop + 5, 22, "900", kWait)) << dump_screen(s);
    ASSERT_EQ(1, send_key(s, "Down"));
    ASSERT_TRUE(wait_until(
        s, [](const TerminalSession& t) { return visible_names(t) == names_from(16); }, kWait))
        << dump_screen(s);
    ASSERT_EQ(1, send_key(s, "7"));
    ASSERT_TRUE(wait_for_text(s, kListTop + 5, 22, "705", kWait)) << dump_screen(s);
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(1, send_key(s, "PgUp"));
    ASSERT_TRUE(wait_until(
        s, [](const TerminalSession& t) { return visible_names(t) == names_from(0, "Qow 00"); },
        kWait))
        << dump_screen(s);
    // Down again to the edited rows: the cells kept their edits while off screen.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(1, send_key(s, "PgDn"));
    ASSERT_TRUE(wait_until(
        s, [](const TerminalSession& t) { return visible_names(t) == names_from(19); }, kWait))
        << dump_screen(s);
    EXPECT_EQ("900  ", text_at(s, kListTop + 1, 22, 5));
    EXPECT_EQ("705  ", text_at(s, kListTop + 2, 22, 5));
    EXPECT_EQ("110  ", text_at(s, kListTop + 3, 22, 5));

    // Esc leaves the list for the Done button, Enter ends the form.
    ASSERT_EQ(1, send_key(s, "Esc"));
    ASSERT_TRUE(wait_until(
        s, [](const TerminalSession& t) { return screen_cell(t, 11, 13).bg_index == 7; }, kWait))
        << dump_screen(s);
    ASSERT_EQ(1, send_key(s, "Enter"));
    int status = -1;
    ASSERT_TRUE(wait_for_exit(s, kWait, &status)) << dump_screen(s);
    EXPECT_EQ(2, status);

    std::vector<std::string> lines = read_lines(out);
    ASSERT_EQ(40u, lines.size());
    for (int r = 0; r < 40; ++r) {
        char name[16], score[16], note[16];
        std::snprintf(name, sizeof name, "Row %02d", r);
        std::snprintf(score, sizeof score, "%d", r * 5);
        std::snprintf(note, sizeof note, "N%02d", r);
        std::string n = name, sc = score;
        if (r == 0) n = "Qow 00";
        if (r == 20) sc = "900";
        if (r == 21) sc = "705";
        n.resize(8, ' ');
        sc.resize(5, ' ');
        std::string no = note;
        no.resize(6, ' ');
        EXPECT_EQ(n + "|" + sc + "|" + no, lines[r]) << r;
    }
}

} // namespace

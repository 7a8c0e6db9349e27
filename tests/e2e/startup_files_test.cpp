// Start-up, the title screen, the file dialogs, the message box and the
// status line, seen from outside: the real program in a pseudo-terminal,
// each test in a fresh working directory of its own.
#include "e2e/harness/terminal_session.h"
#include "support/fixture_files.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The screen places of the windows, as the program draws them.
constexpr int kTitleTop = 5, kTitleLeft = 11; // frame of the 10 x 57 title window
constexpr int kTitleBottom = 16, kTitleRight = 69;
constexpr int kButtonRow = 14;
constexpr int kBoxTextRow = 8, kBoxTextCol = 21; // the message box's 36-character text
constexpr int kListTop = 5, kListCol = 33;       // first row and text column of the file list
constexpr int kListRows = 12;
constexpr int kPromptRow = 9, kPromptCol = 32; // the new-file name field
constexpr int kStatusRow = 24;

long long now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

struct WorkDir {
    std::string path;
    WorkDir() {
        char tmpl[] = "/tmp/tallyslate-e2e-XXXXXX";
        if (mkdtemp(tmpl)) path = fs::canonical(tmpl).string();
    }
    ~WorkDir() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return path + "/" + name; }
};

// Copies a committed fixture into the working directory under a name.
std::string copy_fixture(const WorkDir& dir, const std::string& fixture, const std::string& as) {
    fs::copy_file(std::string(TALLY_FIXTURES) + "/" + fixture, dir.file(as),
                  fs::copy_options::overwrite_existing);
    return dir.file(as);
}

int start(TerminalSession& s, const WorkDir& dir, std::vector<std::string> args = {},
          std::vector<std::string> env = {}) {
    SessionOptions o;
    o.argv = {TALLY_BINARY};
    o.argv.insert(o.argv.end(), args.begin(), args.end());
    o.working_dir = dir.path;
    o.env = env;
    return start_session(s, o);
}

// The files a directory holds (names only, sorted).
std::vector<std::string> listing(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// The xterm palette index a PC colour shows in (foreground 0-15, background 0-7).
int pc_colour(int pc) {
    static const int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return kAnsi[pc & 7] + ((pc & 8) ? 8 : 0);
}

// Does the cell show the PC attribute (background bits 4-6, foreground 0-3)?
::testing::AssertionResult cell_has_attr(const TerminalSession& s, int row, int col, int attr) {
    ScreenCell c = screen_cell(s, row, col);
    int fg = pc_colour(attr & 0x0F), bg = pc_colour((attr >> 4) & 0x07);
    if (c.fg_index == fg && c.bg_index == bg) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "cell (" << row << "," << col << ") has fg " << c.fg_index << " bg " << c.bg_index
           << ", attribute " << std::hex << attr << " would be fg " << std::dec << fg << " bg "
           << bg << "\n"
           << dump_screen(s);
}

bool is_box_drawing(const std::string& utf8_cell) {
    // U+2500..U+257F are E2 94 80 .. E2 95 BF in UTF-8.
    return utf8_cell.size() == 3 && static_cast<unsigned char>(utf8_cell[0]) == 0xE2 &&
           (static_cast<unsigned char>(utf8_cell[1]) == 0x94 ||
            static_cast<unsigned char>(utf8_cell[1]) == 0x95);
}

bool wait_title(TerminalSession& s, int timeout_ms = 8000) {
    return wait_for_text(s, kButtonRow, kTitleLeft + 4, " Load File ", timeout_ms);
}

bool wait_status(TerminalSession& s, const std::string& text, int timeout_ms = 8000) {
    return wait_for_text(s, kStatusRow, -1, text, timeout_ms);
}

// Presses Enter on every message box until pred holds; the box texts seen, in order.
std::vector<std::string> answer_boxes_until(TerminalSession& s, const std::function<bool()>& pred,
                                            int timeout_ms) {
    std::vector<std::string> seen;
    long long end = now_ms() + timeout_ms;
    while (now_ms() < end && !pred()) {
        if (text_at(s, 10, 34, 10) == "    OK    ") {
            std::string t = text_at(s, kBoxTextRow, kBoxTextCol, 36);
            t.erase(0, t.find_first_not_of(' '));
            t.erase(t.find_last_not_of(' ') + 1);
            seen.push_back(t);
            send_key(s, "Enter");
            wait_until(
                s, [&](const TerminalSession& x) { return text_at(x, 10, 34, 10) != "    OK    "; },
                3000);
        } else {
            pump(s, 50);
        }
    }
    return seen;
}

// Chooses New File on the title screen (the button chosen last stays current).
int choose_new_file(TerminalSession& s) {
    if (!wait_quiet(s, 150)) return -1;
    if (!cell_has_attr(s, kButtonRow, kTitleLeft + 25, 0x7E) && send_key(s, "Tab") != 1) return -1;
    if (!wait_until(
            s,
            [](const TerminalSession& x) {
                return cell_has_attr(x, kButtonRow, kTitleLeft + 25, 0x7E);
            },
            3000))
        return -1;
    return send_key(s, "Enter");
}

std::string process_cwd(pid_t pid) {
    std::error_code ec;
    return fs::read_symlink("/proc/" + std::to_string(pid) + "/cwd", ec).string();
}

// ---------------------------------------------------------------------------

TEST(TitleScreen, NoArgumentsShowsTitleAndEscEndsWithStatusZero) {
    WorkDir dir;
    TerminalSession s;
    ASSERT_EQ(start(s, dir), 1);
    ASSERT_TRUE(wait_title(s)) << dump_screen(s);
    ASSERT_TRUE(wait_quiet(s, 150));

    // The frame of a 10 x 57 window at row 5, column 11.
    EXPECT_EQ(text_at(s, kTitleTop, kTitleLeft, 1), "┌") << dump_screen(s);
    EXPECT_EQ(text_at(s, kTitleBottom, kTitleRight, 1), "┘");
    EXPECT_EQ(text_at(s, kButtonRow, kTitleLeft + 4, 11), " Load File ");
    EXPECT_EQ(text_at(s, kButtonRow, kTitleLeft + 23, 12), "  New File  ");

    // The version line stands beside a four-line logo of box-drawing characters.
    int version_row = -1;
    for (int r = kTitleTop + 1; r < kTitleBottom; ++r)
        if (row_text(s, r).find("TALLYSLATE version 2.23b") != std::string::npos) version_row = r;
    ASSERT_GE(version_row, 0) << dump_screen(s);
    auto logo_row = [&](int r) {
        for (int c = kTitleLeft + 1; c < kTitleLeft + 20; ++c)
            if (is_box_drawing(text_at(s, r, c, 1))) return true;
        return false;
    };
    int first = version_row, last = version_row;
    while (first > kTitleTop + 1 && logo_row(first - 1))
        --first;
    while (last < kTitleBottom - 1 && logo_row(last + 1))
        ++last;
    EXPECT_TRUE(logo_row(version_row));
    EXPECT_EQ(last - first + 1, 4) << dump_screen(s);
    EXPECT_LT(row_text(s, version_row).find("TALLYSLATE version"),
              row_text(s, kTitleTop).find("┐"));

    // Dialog colours, the shadow below the window, the blue background grid.
    EXPECT_TRUE(cell_has_attr(s, kTitleTop + 1, 40, 0x30));
    EXPECT_TRUE(cell_has_attr(s, kTitleBottom + 1, 40, 0x08));
    EXPECT_TRUE(cell_has_attr(s, 0, 0, 0x01));
    EXPECT_EQ(text_at(s, 0, 0, 2), "┌┬");

    ASSERT_EQ(send_key(s, "Esc"), 1);
    int status = -1;
    ASSERT_TRUE(wait_for_exit(s, 5000, &status)) << dump_screen(s);
    EXPECT_EQ(status, 0);
    // Nothing was written: no gradebook, no preferences.
    EXPECT_TRUE(listing(dir.path).empty());
}

struct RefusedName {
    const char* argument;
    const char* message; // as the box shows it, blanks trimmed
};

TEST(TitleScreen, RefusedGradebookNameIsToldInACentredBoxThenTitleShown) {
    const RefusedName cases[] = {
        {"nosuch", "Can't locate file."},
        {"nosuch.TLY", "Can't locate file."},
        {"foo.txt", "File extension must be .TLY!"},
        {"class.tl", "File extension must be .TLY!"},
    };
    for (const RefusedName& c : cases) {
        SCOPED_TRACE(c.argument);
        WorkDir dir;
        copy_fixture(dir, "class_v200.tly", "foo.txt"); // exists, but not a gradebook name
        TerminalSession s;
        ASSERT_EQ(start(s, dir, {c.argument}), 1);
        ASSERT_TRUE(wait_for_text(s, c.message, 8000)) << dump_screen(s);
        ASSERT_TRUE(wait_quiet(s, 150));
        // Centred in 36 characters: half the free room on the left, rounded down.
        const std::string text = c.message;
        const int left = (36 - static_cast<int>(text.size())) / 2;
        EXPECT_EQ(text_at(s, kBoxTextRow, kBoxTextCol, 36),
                  std::string(left, ' ') + text + std::string(36 - left - text.size(), ' '))
            << dump_screen(s);
        EXPECT_EQ(text_at(s, 6, 18, 1), "┌");
        EXPECT_EQ(text_at(s, 11, 59, 1), "┘");
        EXPECT_EQ(text_at(s, 10, 34, 10), "    OK    ");
        EXPECT_TRUE(cell_has_attr(s, kBoxTextRow, kBoxTextCol + left, 0x3F));
        // The title screen comes only after the box.
        EXPECT_EQ(screen_text(s).find("Load File"), std::string::npos);
        ASSERT_EQ(send_key(s, "Enter"), 1);
        ASSERT_TRUE(wait_title(s)) << dump_screen(s);
        ASSERT_EQ(send_key(s, "Esc"), 1);
        int status = -1;
        ASSERT_TRUE(wait_for_exit(s, 5000, &status));
        EXPECT_EQ(status, 0);
        EXPECT_EQ(listing(dir.path), std::vector<std::string>{"foo.txt"});
    }
}

TEST(NewFile, TitleNewFileNamesTheClassAndTheFirstSaveWritesIt) {
    WorkDir dir;
    TerminalSession s;
    ASSERT_EQ(start(s, dir), 1);
    ASSERT_TRUE(wait_title(s)) << dump_screen(s);
    ASSERT_EQ(choose_new_file(s), 1);
    ASSERT_TRUE(wait_for_text(s, 7, -1, "[ New File ]", 5000)) << dump_screen(s);
    ASSERT_TRUE(wait_quiet(s, 150));

    EXPECT_EQ(text_at(s, 7, 21, 1), "┌");
    EXPECT_EQ(text_at(s, kPromptRow, 22, 10), " Filename:");
    EXPECT_EQ(text_at(s, kPromptRow, kPromptCol, 25), ".tly" + std::string(21, ' '));
    int row = -1, col = -1;
    cursor_position(s, &row, &col);
    EXPECT_EQ(row, kPromptRow);
    EXPECT_EQ(col, kPromptCol); // in front of ".tly"
    EXPECT_EQ(private_mode(s, 25), 1) << "the cursor is shown";

    // Insert state: what is typed goes in front of the extension.
    ASSERT_EQ(send_text(s, "CLASS1"), 1);
    ASSERT_TRUE(wait_for_text(s, kPromptRow, kPromptCol, "CLASS1.tly ", 5000)) << dump_screen(s);
    ASSERT_TRUE(wait_quiet(s, 100));
    cursor_position(s, &row, &col);
    EXPECT_EQ(col, kPromptCol + 6);

    ASSERT_EQ(send_key(s, "Enter"), 1);
    ASSERT_TRUE(wait_status(s, "file: CLASS1.tly")) << dump_screen(s);
    // The name is taken and the note file made; the gradebook waits for a save.
    EXPECT_EQ(listing(dir.path), std::vector<std::string>{"CLASS1.TLN"});
    EXPECT_EQ(fs::file_size(dir.file("CLASS1.TLN")), 0u);

    ASSERT_EQ(send_key(s, "Alt-s"), 1);
    ASSERT_TRUE(wait_status(s, "Saving file...", 5000)) << dump_screen(s);
    long long saving_seen = now_ms();
    ASSERT_TRUE(wait_status(s, "File Saved.", 5000)) << dump_screen(s);
    long long saved_seen = now_ms();
    // "Saving file..." stays up for its second before the next message.
    EXPECT_GE(saved_seen - saving_seen, 900);
    EXPECT_EQ(text_at(s, kStatusRow, 13, 11), "File Saved.");
    EXPECT_TRUE(cell_has_attr(s, kStatusRow, 13, 0x31));

    ASSERT_TRUE(fs::exists(dir.file("CLASS1.tly")));
    const std::string bytes = read_file_bytes(dir.file("CLASS1.tly"));
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.rfind("#TLY data file: DO NOT EDIT\r\n#Version number\r\n200\r\n", 0), 0u);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    int lines = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n') {
            ++lines;
            EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at byte " << i;
        }
    EXPECT_EQ(lines, 43); // 42 lines of settings and columns, one blank student

    // The idle text comes back a little more than 4 seconds after the message.
    const std::regex idle(R"(^[ 0-9]{2}[0-9]k  file: CLASS1\.tly +$)");
    ASSERT_TRUE(wait_until(
        s,
        [&](const TerminalSession& x) {
            return std::regex_match(text_at(x, kStatusRow, 3, 71), idle);
        },
        9000))
        << dump_screen(s);
    long long idle_seen = now_ms();
    EXPECT_GE(idle_seen - saved_seen, 3800);
    EXPECT_LE(idle_seen - saved_seen, 6500);
    EXPECT_TRUE(cell_has_attr(s, kStatusRow, 3, 0x31));

    ASSERT_EQ(send_key(s, "Alt-q"), 1);
    int status = -1;
    ASSERT_TRUE(wait_for_exit(s, 8000, &status)) << dump_screen(s);
    EXPECT_EQ(status, 0);
}

// A name typed with the extension already at its end, in any case, is
// taken as it is: the extension is not added a second time.
TEST(NewFile, ANameTypedWithItsExtensionIsTakenAsItIs) {
    const struct {
        const char* typed;
        const char* name;
        const char* note;
    } cases[] = {
        {"algebra.tly", "algebra.tly", "algebra.TLN"},
        {"Geometry.TLY", "Geometry.TLY", "Geometry.TLN"},
        {"calc.Tly", "calc.Tly", "calc.TLN"},
        {"tly", "tly.tly", "tly.TLN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        WorkDir dir;
        TerminalSession s;
        ASSERT_EQ(start(s, dir), 1);
        ASSERT_TRUE(wait_title(s)) << dump_screen(s);
        ASSERT_EQ(choose_new_file(s), 1);
        ASSERT_TRUE(wait_for_text(s, "[ New File ]", 5000)) << dump_screen(s);
        ASSERT_EQ(send_text(s, c.typed), 1);
        ASSERT_TRUE(wait_for_text(s, kPromptRow, kPromptCol, std::string(c.typed) + ".tly", 5000))
            << dump_screen(s);
        ASSERT_EQ(send_key(s, "Enter"), 1);
        ASSERT_TRUE(wait_status(s, std::string("file: ") + c.name)) << dump_screen(s);
        EXPECT_EQ(listing(dir.path), std::vector<std::string>{c.note});
        ASSERT_EQ(send_key(s, "Alt-s"), 1);
        ASSERT_TRUE(wait_status(s, "File Saved.", 5000)) << dump_screen(s);
        EXPECT_EQ(listing(dir.path), (std::vector<std::string>{c.note, c.name}));
        ASSERT_EQ(send_key(s, "Alt-q"), 1);
        int status = -1;
        ASSERT_TRUE(wait_for_exit(s, 8000, &status)) << dump_screen(s);
    }
}

TEST(NewFile, BadNamesAreRefusedAndThePromptAsksAgain) {
    WorkDir dir;
    copy_fixture(dir, "class_v200.tly", "OLD.TLY");
    TerminalSession s;
    ASSERT_EQ(start(s, dir), 1);
    ASSERT_TRUE(wait_title(s)) << dump_screen(s);
    ASSERT_EQ(choose_new_file(s), 1);
    ASSERT_TRUE(wait_for_text(s, "[ New File ]", 5000)) << dump_screen(s);

    // A blank: the check's own message, then "Invalid Filename", then the prompt afresh.
    ASSERT_EQ(send_text(s, "A B"), 1);
    ASSERT_TRUE(wait_for_text(s, kPromptRow, kPromptCol, "A B.tly", 5000)) << dump_screen(s);
    ASSERT_EQ(send_key(s, "Enter"), 1);
    std::vector<std::string> boxes = answer_boxes_until(
        s, [&] { return text_at(s, kPromptRow, kPromptCol, 25) == ".tly" + std::string(21, ' '); },
        8000);
    EXPECT_EQ(boxes,
              (std::vector<std::string>{"Invalid characters in filename", "Invalid Filename"}))
        << dump_screen(s);
    EXPECT_EQ(text_at(s, 7, 21, 1), "┌") << "the prompt is still open\n" << dump_screen(s);

    // Esc leaves the prompt: back to the title screen, nothing made.
    ASSERT_EQ(send_key(s, "Esc"), 1);
    ASSERT_TRUE(wait_until(
        s,
        [](const TerminalSession& x) {
            return screen_text(x).find("New File ]") == std::string::npos;
        },
        5000));
    ASSERT_TRUE(wait_title(s)) << dump_screen(s);

    // A name that exists (in another case) is refused: title screen again.
    ASSERT_EQ(choose_new_file(s), 1);
    ASSERT_TRUE(wait_for_text(s, "[ New File ]", 5000)) << dump_screen(s);
    ASSERT_EQ(send_text(s, "old"), 1);
    ASSERT_TRUE(wait_for_text(s, kPromptRow, kPromptCol, "old.tly", 5000));
    ASSERT_EQ(send_key(s, "Enter"), 1);
    boxes = answer_boxes_until(
        s, [&] { return text_at(s, kButtonRow, kTitleLeft + 4, 11) == " Load File "; }, 8000);
    EXPECT_EQ(boxes, std::vector<std::string>{"File already exists!"});
    ASSERT_TRUE(wait_title(s)) << dump_screen(s);

    ASSERT_EQ(send_key(s, "Esc"), 1);
    int status = -1;
    ASSERT_TRUE(wait_for_exit(s, 5000, &status));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(listing(dir.path), std::vector<std::string>{"OLD.TLY"});
}

// A working directory with two gradebooks (one spelled in capitals), a note,
// a backup, two directories and a gradebook inside one of them.
void make_tree(const WorkDir& dir) {
    copy_fixture(dir, "class_v200.tly", "class_v200.tly");
    copy_fixture(dir, "class_v150.tly", "UPPER.TLY");
    copy_fixture(dir, "class_v200.tly", "class_v200.bkh");
    write_file_bytes(dir.file("notes.txt"), "not a gradebook\r\n");
    fs::create_directory(dir.file("adir"));
    fs::create_directory(dir.file("sub"));
    fs::copy_file(std::string(TALLY_FIXTURES) + "/class_v150.tly", dir.file("sub/inner.tly"));
}

std::string list_row(const TerminalSession& s, int i) {
    return text_at(s, kListTop + i, kListCol, 12);
}

TEST(LoadFile, ListsDirectoriesThenGradebooksAndLoadsFromASubdirectory) {
    WorkDir dir;
    make_tree(dir);
    TerminalSession s;
    ASSERT_EQ(start(s, dir), 1);
    ASSERT_TRUE(wait_title(s)) << dump_screen(s);
    ASSERT_EQ(send_key(s, "Enter"), 1);
    ASSERT_TRUE(wait_for_text(s, 4, -1, "[ Load File ]", 5000)) << dump_screen(s);
    ASSERT_TRUE(wait_quiet(s, 150));

    const char* expected[] = {"../         ", "adir/       ", "sub/        ", "upper   .tly",
                              "class_v200.t"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list_row(s, i), expected[i]) << dump_screen(s);
    for (int i = 5; i < kListRows; ++i)
        EXPECT_EQ(list_row(s, i), std::string(12, ' '));
    // Twelve rows between the borders of a window at row 4, column 28.
    EXPECT_EQ(text_at(s, 4, 28, 1), "┌");
    EXPECT_EQ(text_at(s, 4 + kListRows + 1, 28, 1), "└");
    // The highlight is on the first row.
    EXPECT_TRUE(cell_has_attr(s, kListTop, kListCol, 0x7E));
    EXPECT_TRUE(cell_has_attr(s, kListTop + 1, kListCol, 0x3F));
    EXPECT_FALSE(is_cursor_visible(s));

    // Keys other than the list's own are ignored.
    ASSERT_EQ(send_text(s, "xq"), 1);
    ASSERT_EQ(send_key(s, "Down"), 1);
    ASSERT_EQ(send_key(s, "Down"), 1);
    ASSERT_TRUE(wait_until(
        s, [](const TerminalSession& x) { return cell_has_attr(x, kListTop + 2, kListCol, 0x7E); },
        3000))
        << dump_screen(s);
    ASSERT_EQ(send_key(s, "Enter"), 1);
    ASSERT_TRUE(wait_for_text(s, kListTop + 1, kListCol, "inner   .tly", 5000)) << dump_screen(s);
    EXPECT_EQ(list_row(s, 0), "../         ");
    EXPECT_EQ(list_row(s, 2), std::string(12, ' '));
    ASSERT_EQ(send_key(s, "Down"), 1);
    ASSERT_EQ(send_key(s, "Enter"), 1);
    ASSERT_TRUE(wait_status(s, "file: inner.tly")) << dump_screen(s);
    ASSERT_TRUE(wait_for_text(s, "Evans, Eve", 5000)) << dump_screen(s);

    // The program's directory is where it was; the class is the one in sub/.
    EXPECT_EQ(process_cwd(s.pid), dir.path);
    EXPECT_TRUE(fs::exists(dir.file("sub/inner.bkh")));
    const std::string before = read_file_bytes(dir.file("sub/inner.tly"));
    ASSERT_EQ(send_key(s, "Alt-s"), 1);
    ASSERT_TRUE(wait_status(s, "File Saved.")) << dump_screen(s);
    EXPECT_FALSE(fs::exists(dir.file("inner.tly")));
    const std::string after = read_file_bytes(dir.file("sub/inner.tly"));
    EXPECT_EQ(after.rfind("#TLY data file: DO NOT EDIT\r\n", 0), 0u);
    EXPECT_NE(after, before) << "the old layout is written again as version 200";

    ASSERT_EQ(send_key(s, "Alt-q"), 1);
    int status = -1;
    ASSERT_TRUE(wait_for_exit(s, 8000, &status)) << dump_screen(s);
    EXPECT_EQ(status, 0);
}

// Folders are listed as they are spelled; gradebooks in lower case.
TEST(LoadFile, FoldersKeepTheirCase) {
    WorkDir dir;
    for (const char* d : {"Load_file", "UPPER", "lower"})
        fs::create_directory(dir.file(d));
    copy_fixture(dir, "class_v200.tly", "Mixed.TLY");
    TerminalSession s;
    ASSERT_EQ(start(s, dir), 1);
    ASSERT_TRUE(wait_title(s)) << dump_screen(s);
    ASSERT_EQ(send_key(s, "Enter"), 1);
    ASSERT_TRUE(wait_for_text(s, 4, -1, "[ Load File ]", 5000)) << dump_screen(s);
    ASSERT_TRUE(wait_quiet(s, 150));
    const char* expected[] = {"../         ", "Load_file/  ", "UPPER/      ", "lower/      ",
                              "mixed   .tly"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list_row(s, i), expected[i]) << dump_screen(s);
    ASSERT_EQ(send_key(s, "Esc"), 1);
}

TEST(LoadFile, ParentEntryAndCapitalExtensionAndMouse) {
    WorkDir dir;
    make_tree(dir);
    TerminalSession s;
    ASSERT_EQ(start(s, dir), 1);
    ASSERT_TRUE(wait_title(s)) << dump_screen(s);
    ASSERT_EQ(send_key(s, "Enter"), 1);
    ASSERT_TRUE(wait_for_text(s, kListTop + 2, kListCol, "sub/", 5000)) << dump_screen(s);
    ASSERT_EQ(send_key(s, "Down"), 1);
    ASSERT_EQ(send_key(s, "Down"), 1);
    ASSERT_EQ(send_key(s, "Enter"), 1);
    ASSERT_TRUE(wait_for_text(s, kListTop + 1, kListCol, "inner   .tly", 5000)) << dump_screen(s);
    ASSERT_EQ(send_key(s, "Enter"), 1); // "../"
    ASSERT_TRUE(wait_for_text(s, kListTop + 1, kListCol, "adir/", 5000)) << dump_screen(s);
    ASSERT_TRUE(wait_quiet(s, 100));
    EXPECT_EQ(list_row(s, 3), "upper   .tly");

    ASSERT_EQ(send_click(s, kListTop + 3, kListCol + 2), 1);
    ASSERT_TRUE(wait_status(s, "file: UPPER.TLY")) << dump_screen(s);
    ASSERT_TRUE(wait_for_text(s, "Diaz, Dan", 5000)) << dump_screen(s);
    EXPECT_EQ(process_cwd(s.pid), dir.path);
    EXPECT_TRUE(fs::exists(dir.file("UPPER.bkh")));

    ASSERT_EQ(send_key(s, "Alt-q"), 1);
    int status = -1;
    ASSERT_TRUE(wait_for_exit(s, 8000, &status)) << dump_screen(s);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file_bytes(dir.file("class_v200.tly")),
              read_file_bytes(std::string(TALLY_FIXTURES) + "/class_v200.tly"));
}

TEST(LoadFile, AtMostOneHundredEntriesTwelveAtATime) {
    WorkDir dir;
    for (const char* d : {"d1", "d2", "d3"})
        fs::create_directory(dir.file(d));
    for (int i = 0; i < 120; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%03d.tly", i);
        write_file_bytes(dir.file(name), "");
    }
    TerminalSession s;
    ASSERT_EQ(start(s, dir), 1);
    ASSERT_TRUE(wait_title(s)) << dump_screen(s);
    ASSERT_EQ(send_key(s, "Enter"), 1);
    ASSERT_TRUE(wait_for_text(s, 4, -1, "[ Load File ]", 5000)) << dump_screen(s);
    ASSERT_TRUE(wait_quiet(s, 150));
    EXPECT_EQ(list_row(s, 0), "../         ");
    EXPECT_EQ(list_row(s, 3), "d3/         ");
    EXPECT_EQ(list_row(s, 4), "f000    .tly");
    EXPECT_EQ(list_row(s, 11), "f007    .tly");
    EXPECT_EQ(text_at(s, 4 + kListRows + 1, 28, 1), "└");

    // Page to the end: 4 directories and the first 96 files.
    for (int i = 0; i < 12; ++i)
        ASSERT_EQ(send_key(s, "PgDn"), 1);
    ASSERT_TRUE(wait_until(
        s,
        [](const TerminalSession& x) {
            return screen_text(x).find("f095    .tly") != std::string::npos &&
                   cell_has_attr(x, kListTop + kListRows - 1, kListCol, 0x7E);
        },
        5000))
        << dump_screen(s);
    ASSERT_TRUE(wait_quiet(s, 150));
    EXPECT_EQ(list_row(s, kListRows - 1), "f095    .tly") << dump_screen(s);
    EXPECT_EQ(list_row(s, 0), "f084    .tly");
    ASSERT_EQ(send_key(s, "Down"), 1);
    ASSERT_TRUE(wait_quiet(s, 200));
    EXPECT_EQ(list_row(s, kListRows - 1), "f095    .tly");
    EXPECT_EQ(screen_text(s).find("f096"), std::string::npos);

    // Esc leaves without a choice: the title screen again.
    ASSERT_EQ(send_key(s, "Esc"), 1);
    ASSERT_TRUE(wait_until(
        s,
        [](const TerminalSession& x) { return screen_text(x).find("f095") == std::string::npos; },
        5000));
    ASSERT_TRUE(wait_title(s)) << dump_screen(s);
    ASSERT_EQ(send_key(s, "Esc"), 1);
    int status = -1;
    ASSERT_TRUE(wait_for_exit(s, 5000, &status));
    EXPECT_EQ(status, 0);
}

TEST(LoadFile, FullPathTooLongIsGivenRelativeToTheProgramsDirectory) {
    WorkDir dir;
    const std::string deep = std::string(60, 'd');
    fs::create_directory(dir.file(deep));
    fs::copy_file(std::string(TALLY_FIXTURES) + "/class_v150.tly", dir.file(deep + "/deep.tly"));
    ASSERT_GT(dir.file(deep + "/deep.tly").size(), 79u);
    TerminalSession s;
    ASSERT_EQ(start(s, dir), 1);
    ASSERT_TRUE(wait_title(s)) << dump_screen(s);
    ASSERT_EQ(send_key(s, "Enter"), 1);
    ASSERT_TRUE(wait_for_text(s, kListTop + 1, kListCol, "dddddddddddd", 5000)) << dump_screen(s);
    ASSERT_EQ(send_key(s, "Down"), 1);
    ASSERT_EQ(send_key(s, "Enter"), 1);
    ASSERT_TRUE(wait_for_text(s, kListTop + 1, kListCol, "deep    .tly", 5000)) << dump_screen(s);
    ASSERT_EQ(send_key(s, "Down"), 1);
    ASSERT_EQ(send_key(s, "Enter"), 1);
    ASSERT_TRUE(wait_status(s, "file: deep.tly")) << dump_screen(s);
    ASSERT_EQ(send_key(s, "Alt-q"), 1);
    int status = -1;
    ASSERT_TRUE(wait_for_exit(s, 8000, &status)) << dump_screen(s);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file_bytes(dir.file(deep + "/deep.tly")).rfind("#TLY data file", 0), 0u);
    EXPECT_FALSE(fs::exists(dir.file("deep.tly")));
}

TEST(FileMenu, LoadAndNewSaveTheOpenClassFirstWithoutAsking) {
    WorkDir dir;
    copy_fixture(dir, "class_v200.tly", "class_v200.tly");
    TerminalSession s;
    ASSERT_EQ(start(s, dir, {"class_v200"}), 1);
    ASSERT_TRUE(wait_status(s, "file: class_v200.t")) << dump_screen(s);
    ASSERT_TRUE(wait_for_text(s, "Adams, Ann", 5000)) << dump_screen(s);

    struct Step {
        const char* typed; // over the first letters of the first name
        const char* item;  // hot letter in the File menu
        const char* dialog;
        const char* saved_name;
    };
    const Step steps[] = {
        {"Z", "l", "[ Load File ]", "Zdams, Ann"},
        {"Yo", "n", "[ New File ]", "Yoams, Ann"},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.dialog);
        ASSERT_EQ(send_text(s, st.typed), 1);
        ASSERT_TRUE(wait_for_text(s, st.saved_name, 5000)) << dump_screen(s);
        ASSERT_EQ(send_key(s, "Esc"), 1);
        ASSERT_EQ(send_key(s, "f"), 1);
        ASSERT_TRUE(wait_for_text(s, "Load file", 5000)) << dump_screen(s);
        ASSERT_EQ(send_key(s, st.item), 1);
        ASSERT_TRUE(wait_for_text(s, st.dialog, 5000)) << dump_screen(s);
        // Saved already, without a question and without the Save file messages.
        EXPECT_NE(read_file_bytes(dir.file("class_v200.tly")).find(st.saved_name),
                  std::string::npos);
        EXPECT_EQ(row_text(s, kStatusRow).find("Sav"), std::string::npos) << dump_screen(s);
        ASSERT_EQ(send_key(s, "Esc"), 1);
        ASSERT_TRUE(wait_until(
            s,
            [&](const TerminalSession& x) {
                return screen_text(x).find(st.dialog) == std::string::npos;
            },
            5000));
        ASSERT_TRUE(wait_quiet(s, 150));
        // The class stays open.
        EXPECT_NE(row_text(s, kStatusRow).find("file: class_v200.t"), std::string::npos);
        EXPECT_NE(screen_text(s).find(st.saved_name), std::string::npos) << dump_screen(s);
        ASSERT_EQ(send_key(s, "Home"), 1);
    }
    EXPECT_EQ(listing(dir.path), (std::vector<std::string>{"class_v200.bkh", "class_v200.tly"}));

    ASSERT_EQ(send_key(s, "Alt-q"), 1);
    int status = -1;
    ASSERT_TRUE(wait_for_exit(s, 8000, &status)) << dump_screen(s);
    EXPECT_EQ(status, 0);
}

TEST(SaveFile, AFailedSaveIsAnAlertAndLeavesTheFile) {
    WorkDir dir;
    fs::create_directory(dir.file("sub"));
    copy_fixture(dir, "class_v200.tly", "sub/x.tly");
    TerminalSession s;
    ASSERT_EQ(start(s, dir, {"sub/x.tly"}), 1);
    ASSERT_TRUE(wait_status(s, "file: x.tly")) << dump_screen(s);
    // The directory goes away under the program; a file takes its name.
    fs::rename(dir.file("sub"), dir.file("moved"));
    write_file_bytes(dir.file("sub"), "");
    const std::string before = read_file_bytes(dir.file("moved/x.tly"));

    const int bells = bell_count(s);
    ASSERT_EQ(send_key(s, "Alt-s"), 1);
    ASSERT_TRUE(wait_status(s, "Saving file...", 5000)) << dump_screen(s);
    std::vector<std::string> boxes = answer_boxes_until(
        s, [&] { return row_text(s, kStatusRow).find("FILE ERROR!") != std::string::npos; }, 10000);
    ASSERT_NE(row_text(s, kStatusRow).find("FILE ERROR!"), std::string::npos) << dump_screen(s);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Disk error: file NOT saved");
    EXPECT_EQ(text_at(s, kStatusRow, 13, 11), "FILE ERROR!");
    EXPECT_TRUE(cell_has_attr(s, kStatusRow, 13, 0x3E));
    ASSERT_TRUE(wait_until(
        s, [&](const TerminalSession& x) { return bell_count(x) > bells; }, 3000));
    EXPECT_EQ(read_file_bytes(dir.file("moved/x.tly")), before);

    // Exit without saving.
    ASSERT_EQ(send_key(s, "Esc"), 1);
    ASSERT_EQ(send_key(s, "f"), 1);
    ASSERT_TRUE(wait_for_text(s, "Load file", 5000)) << dump_screen(s);
    ASSERT_EQ(send_key(s, "x"), 1);
    ASSERT_TRUE(wait_for_text(s, "Quit WITHOUT Saving?", 5000)) << dump_screen(s);
    ASSERT_EQ(send_key(s, "Enter"), 1);
    int status = -1;
    ASSERT_TRUE(wait_for_exit(s, 8000, &status)) << dump_screen(s);
    EXPECT_EQ(status, 0);
}

struct ConsoleCase {
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string text; // the console output, blank lines dropped
};

TEST(Console, HelpVersionAndTooLittleMemoryNeverOpenTheDisplay) {
    const ConsoleCase cases[] = {
        {{"--version"}, {}, "TALLYSLATE version 2.23b"},
        {{"-B", "class", "--version"}, {}, "TALLYSLATE version 2.23b"},
        {{}, {"TALLYSLATE_MEMORY_KB=119"}, "Not enough memory to run program.\nTry TLYLITE."},
        {{"class_v200"},
         {"TALLYSLATE_MEMORY_KB=100"},
         "Not enough memory to run program.\nTry TLYLITE."},
    };
    for (const ConsoleCase& c : cases) {
        SCOPED_TRACE(c.text);
        WorkDir dir;
        copy_fixture(dir, "class_v200.tly", "class_v200.tly");
        TerminalSession s;
        ASSERT_EQ(start(s, dir, c.args, c.env), 1);
        int status = -1;
        ASSERT_TRUE(wait_for_exit(s, 8000, &status)) << dump_screen(s);
        EXPECT_EQ(status, 0);
        std::string shown;
        for (int r = 0; r < 25; ++r) {
            std::string line = row_text(s, r, true);
            if (!line.empty()) shown += (shown.empty() ? "" : "\n") + line;
        }
        EXPECT_EQ(shown, c.text);
        EXPECT_EQ(private_mode(s, 1049), -1) << "the alternate screen was never asked for";
        EXPECT_EQ(private_mode(s, 1000), -1) << "no mouse reports were asked for";
        EXPECT_EQ(listing(dir.path), std::vector<std::string>{"class_v200.tly"});
    }

    WorkDir dir;
    TerminalSession s;
    ASSERT_EQ(start(s, dir, {"--help"}), 1);
    int status = -1;
    ASSERT_TRUE(wait_for_exit(s, 8000, &status));
    EXPECT_EQ(status, 0);
    const std::string help = screen_text(s);
    EXPECT_EQ(help.rfind("Usage: tallyslate", 0), 0u) << help;
    for (const char* word : {"-B", "-L", "TALLYSLATE_MEMORY_KB"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
    EXPECT_EQ(private_mode(s, 1049), -1);
}

TEST(Console, ExactlyOneHundredTwentyKilobytesStart) {
    WorkDir dir;
    TerminalSession s;
    ASSERT_EQ(start(s, dir, {}, {"TALLYSLATE_MEMORY_KB=120"}), 1);
    ASSERT_TRUE(wait_title(s)) << dump_screen(s);
    ASSERT_EQ(send_key(s, "Esc"), 1);
    int status = -1;
    ASSERT_TRUE(wait_for_exit(s, 5000, &status));
    EXPECT_EQ(status, 0);
}

struct SchemeCase {
    std::vector<std::string> args;
    int dialog;                // the title window's colour
    int background;            // the background grid
    int shadow;                // the title screen's shadow
    const char* box = nullptr; // a message shown first (the word was a path)
};

TEST(ColourSchemes, OptionsChooseTheScheme) {
    const SchemeCase cases[] = {
        // Only the exact words are options: "/x" and "/bio" are paths.
        {{}, 0x30, 0x01, 0x08},
        {{"/x"}, 0x30, 0x01, 0x08, "Can't locate file."},
        {{"/bio"}, 0x30, 0x01, 0x08, "Can't locate file."},
        {{"/lab", "-L"}, 0x0F, 0x00, 0x07, "Can't locate file."},
        {{"-B"}, 0x70, 0x00, 0x07},
        {{"/b"}, 0x70, 0x00, 0x07},
        {{"-L"}, 0x0F, 0x00, 0x07},
        {{"/L"}, 0x0F, 0x00, 0x07},
        {{"-b", "/l"}, 0x0F, 0x00, 0x07},
        {{"/L", "-B"}, 0x0F, 0x00, 0x07},
    };
    for (const SchemeCase& c : cases) {
        std::string shown;
        for (const std::string& a : c.args)
            shown += a + " ";
        SCOPED_TRACE("arguments: " + shown);
        WorkDir dir;
        TerminalSession s;
        ASSERT_EQ(start(s, dir, c.args), 1);
        if (c.box) {
            ASSERT_TRUE(wait_for_text(s, c.box, 8000)) << dump_screen(s);
            ASSERT_TRUE(wait_quiet(s, 150));
            ASSERT_EQ(send_key(s, "Enter"), 1);
        }
        ASSERT_TRUE(wait_title(s)) << dump_screen(s);
        ASSERT_TRUE(wait_quiet(s, 150));
        EXPECT_TRUE(cell_has_attr(s, kTitleTop + 1, 40, c.dialog));
        EXPECT_TRUE(cell_has_attr(s, 0, 0, c.background));
        EXPECT_TRUE(cell_has_attr(s, kTitleBottom + 1, 40, c.shadow));
        ASSERT_EQ(send_key(s, "Esc"), 1);
        int status = -1;
        ASSERT_TRUE(wait_for_exit(s, 5000, &status));
        EXPECT_EQ(status, 0);
    }
}

struct SchemeWithClass {
    std::vector<std::string> args;
    int status_line; // the idle status line's colour
};

TEST(ColourSchemes, GradebookNameFirstOrSecondWithAScheme) {
    const SchemeWithClass cases[] = {
        {{"class_v200"}, 0x31},
        {{"/b", "class_v200.tly"}, 0x70},
        {{"class_v200.TLY", "-L"}, 0x07},
    };
    for (const SchemeWithClass& c : cases) {
        SCOPED_TRACE(c.args.front());
        WorkDir dir;
        copy_fixture(dir, "class_v200.tly", "class_v200.tly");
        TerminalSession s;
        ASSERT_EQ(start(s, dir, c.args), 1);
        ASSERT_TRUE(wait_status(s, "file: class_v200.t")) << dump_screen(s);
        ASSERT_TRUE(wait_quiet(s, 150));
        EXPECT_TRUE(cell_has_attr(s, kStatusRow, 10, c.status_line));
        EXPECT_NE(screen_text(s).find("Baker, Bill"), std::string::npos);
        ASSERT_EQ(send_key(s, "Alt-q"), 1);
        int status = -1;
        ASSERT_TRUE(wait_for_exit(s, 8000, &status)) << dump_screen(s);
        EXPECT_EQ(status, 0);
    }
}

struct SignalCase {
    int sig;
    const char* name;
};

// The emergency copy of gradebook in dir, "<gradebook>.emergency-<time>":
// the newest, or a name where none is.
std::string emergency_copy(const WorkDir& dir, const std::string& gradebook) {
    std::string newest;
    for (const std::string& f : listing(dir.path))
        if (f.rfind(gradebook + ".emergency-", 0) == 0 && f > newest) newest = f;
    return dir.file(newest.empty() ? "no emergency copy" : newest);
}

TEST(Emergency, HangUpTerminationOrAnAbortWritesACopyBesideTheGradebook) {
    // An abort is what a failed allocation or any other fault that stops the
    // program ends in.
    const SignalCase cases[] = {{SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGABRT, "SIGABRT"}};
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(c.name);
        WorkDir dir;
        copy_fixture(dir, "class_v200.tly", "class_v200.tly");
        TerminalSession s;
        ASSERT_EQ(start(s, dir, {"class_v200"}), 1);
        ASSERT_TRUE(wait_for_text(s, "Adams, Ann", 8000)) << dump_screen(s);
        const std::string gradebook = read_file_bytes(dir.file("class_v200.tly"));
        const std::string backup = read_file_bytes(dir.file("class_v200.bkh"));
        ASSERT_EQ(backup, gradebook);
        // Typed but never stored by a command.
        ASSERT_EQ(send_text(s, "Q"), 1);
        ASSERT_TRUE(wait_for_text(s, "Qdams, Ann", 5000)) << dump_screen(s);
        ASSERT_TRUE(wait_quiet(s, 100));

        ASSERT_EQ(kill(s.pid, c.sig), 0);
        int status = -1;
        ASSERT_TRUE(wait_for_exit(s, 8000, &status)) << dump_screen(s);
        EXPECT_EQ(status, 5);
        EXPECT_EQ(private_mode(s, 1049), 0) << "the terminal was given back";

        const std::string copy_name = emergency_copy(dir, "class_v200.tly");
        const std::string copy = read_file_bytes(copy_name);
        EXPECT_EQ(copy.rfind("#TLY data file: DO NOT EDIT\r\n", 0), 0u);
        EXPECT_NE(copy.find("Qdams, Ann"), std::string::npos);
        EXPECT_NE(copy.find("Chen, Cora"), std::string::npos);
        EXPECT_EQ(read_file_bytes(dir.file("class_v200.tly")), gradebook);
        EXPECT_EQ(read_file_bytes(dir.file("class_v200.bkh")), backup);
        EXPECT_EQ(listing(dir.path),
                  (std::vector<std::string>{"class_v200.bkh", "class_v200.tly",
                                            copy_name.substr(dir.path.size() + 1)}));
        EXPECT_NE(screen_text(s).find("The class was saved to class_v200.tly.emergency-"),
                  std::string::npos)
            << dump_screen(s);
    }
}

TEST(Emergency, CopyGoesBesideTheGradebookWhileTheFileListIsElsewhere) {
    WorkDir dir;
    copy_fixture(dir, "class_v200.tly", "class_v200.tly");
    fs::create_directory(dir.file("sub"));
    TerminalSession s;
    ASSERT_EQ(start(s, dir, {"class_v200.tly"}), 1);
    ASSERT_TRUE(wait_for_text(s, "Adams, Ann", 8000)) << dump_screen(s);
    ASSERT_EQ(send_key(s, "Esc"), 1);
    ASSERT_EQ(send_key(s, "f"), 1);
    ASSERT_TRUE(wait_for_text(s, "Load file", 5000)) << dump_screen(s);
    ASSERT_EQ(send_key(s, "l"), 1);
    ASSERT_TRUE(wait_for_text(s, kListTop + 1, kListCol, "sub/", 5000)) << dump_screen(s);
    ASSERT_EQ(send_key(s, "Down"), 1);
    ASSERT_EQ(send_key(s, "Enter"), 1);
    ASSERT_TRUE(wait_until(
        s, [](const TerminalSession& x) { return text_at(x, kListTop + 1, kListCol, 4) == "    "; },
        5000))
        << dump_screen(s);
    EXPECT_EQ(process_cwd(s.pid), dir.file("sub"));

    ASSERT_EQ(kill(s.pid, SIGTERM), 0);
    int status = -1;
    ASSERT_TRUE(wait_for_exit(s, 8000, &status)) << dump_screen(s);
    EXPECT_EQ(status, 5);
    EXPECT_TRUE(fs::exists(emergency_copy(dir, "class_v200.tly")));
    EXPECT_TRUE(listing(dir.file("sub")).empty());
}

TEST(Emergency, WithoutAClassNothingIsWritten) {
    WorkDir dir;
    TerminalSession s;
    ASSERT_EQ(start(s, dir), 1);
    ASSERT_TRUE(wait_title(s)) << dump_screen(s);
    ASSERT_EQ(kill(s.pid, SIGTERM), 0);
    int status = -1;
    ASSERT_TRUE(wait_for_exit(s, 8000, &status));
    EXPECT_EQ(status, 5);
    EXPECT_TRUE(listing(dir.path).empty());
}

} // namespace

// The shorter forms of terminal output, each on the terminals that offer it
// and on those that do not: a band of rows scrolled by deleting a line at one
// edge and inserting one at the other (xterm, the Linux console: il1, dl1) or
// in a scroll region by an index at the band's edge (vt100); the highlight
// moved a row up or down drawn run by run, a row up by the reverse index; and
// a character inserted or deleted in the middle of a line by the terminal's
// insert and delete character (xterm, the Linux console) or by drawing the
// rest of the line again (vt100); moves over cells that stay by tabs (all
// three). Right after each, the screen must be the one a full redraw
// (Ctrl-L) then shows, cell for cell with its colours.
#include "e2e/harness/gradebook_text.h"
#include "e2e/harness/terminal_session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kWait = 10000;

struct Term {
    const char* name;
    bool lines;         // il1 and dl1
    const char* insert; // the insert-character sequence, "" for none
    bool delete_char;
};

const Term kTerms[] = {
    {"xterm-256color", true, "\033[1@", true},
    {"linux", true, "\033[@", true},
    {"vt100", false, "", false},
};

void PrintTo(const Term& t, std::ostream* os) {
    *os << t.name;
}

std::string pad(const std::string& s, std::size_t width) {
    std::string t = s.substr(0, width);
    t.resize(width, ' ');
    return t;
}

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

void write_file(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Every cell's character and colours (a blank's background only), but the
// clock's (the last six columns of the status line), which may turn over
// between two readings.
std::vector<std::string> cells(const TerminalSession& s) {
    std::vector<std::string> out;
    for (int r = 0; r < s.rows; ++r) {
        std::string row;
        for (int c = 0; c < s.cols; ++c) {
            if (r == s.rows - 1 && c >= s.cols - 6) continue;
            ScreenCell cell = screen_cell(s, r, c);
            // A blank shows only its background.
            if (cell.ch == 0 || cell.ch == U' ') {
                cell.fg_default = true;
                cell.bold = false;
            }
            char buf[64];
            std::snprintf(buf, sizeof buf, "%x/%d%d/%d%d/%d|",
                          static_cast<unsigned>(cell.ch == 0 ? U' ' : cell.ch),
                          cell.fg_default ? -1 : cell.fg_index, cell.bold,
                          cell.bg_default ? -1 : cell.bg_index, cell.reverse, cell.width);
            row += buf;
        }
        out.push_back(row);
    }
    return out;
}

// The screen's text but the clock's (see cells).
std::string text_without_clock(const TerminalSession& s) {
    std::string out;
    for (int r = 0; r < s.rows; ++r)
        out += text_at(s, r, 0, r == s.rows - 1 ? s.cols - 6 : s.cols) + "\n";
    return out;
}

// What the key sent since mark wrote, and the screen right after it
// compared with the same screen drawn whole (Ctrl-L).
void expect_same_as_redrawn(TerminalSession& s, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(wait_quiet(s, 150, kWait));
    const std::vector<std::string> shown = cells(s);
    const std::string text = text_without_clock(s);
    const std::uint64_t before = total_bytes(s);
    ASSERT_EQ(send_key(s, "Ctrl-L"), 1);
    ASSERT_TRUE(wait_until(s, [&](const TerminalSession& t) { return total_bytes(t) > before; },
                           kWait));
    ASSERT_TRUE(wait_quiet(s, 150, kWait));
    EXPECT_EQ(text_without_clock(s), text) << screen_text(s);
    const std::vector<std::string> redrawn = cells(s);
    ASSERT_EQ(shown.size(), redrawn.size());
    for (std::size_t r = 0; r < shown.size(); ++r)
        EXPECT_EQ(shown[r], redrawn[r]) << "row " << r << " differs from the redrawn screen\n"
                                        << text;
}

class ScreenFormsTest : public ::testing::TestWithParam<Term> {
  protected:
    std::string dir;
    TerminalSession s;

    void SetUp() override {
        char tmpl[] = "/tmp/screen_forms_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = fs::canonical(tmpl).string();
    }
    void TearDown() override {
        close_session(s);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void start(const std::vector<std::string>& argv) {
        s.keep_output = true;
        SessionOptions o;
        o.argv = argv;
        o.working_dir = dir;
        o.env = {std::string("TERM=") + GetParam().name};
        ASSERT_EQ(start_session(s, o), 1);
    }
    // The bytes written since mark.
    std::string since(std::size_t mark) const { return s.output.substr(mark); }
    void page_down_and_up(bool tabs);
};

TEST_P(ScreenFormsTest, TheListScrolledByOneRowShowsWhatARedrawShows) {
    write_file(dir + "/class.tly", class_of(60));
    start({TALLY_BINARY, "class.tly"});
    ASSERT_TRUE(wait_for_text(s, 2, 17, "Student 001", kWait)) << dump_screen(s);
    // Down to the last row of the list, then once more: the list scrolls up.
    std::string last;
    for (int i = 0; i < 40 && last.empty(); ++i) {
        ASSERT_EQ(send_key(s, "Down"), 1);
        ASSERT_TRUE(wait_quiet(s, 60, kWait));
        if (text_at(s, 2, 17, 11) != "Student 001") last = "scrolled";
    }
    ASSERT_EQ(last, "scrolled") << dump_screen(s);
    for (const char* key : {"Down", "Up"}) {
        // Up on the list's first row scrolls it back down.
        if (std::string(key) == "Up")
            for (int i = 0; i < 30 && text_at(s, 2, 15, 1) == " "; ++i) {
                ASSERT_EQ(send_key(s, "Up"), 1);
                ASSERT_TRUE(wait_quiet(s, 60, kWait));
            }
        const std::string top = text_at(s, 2, 17, 11);
        const std::size_t mark = s.output.size();
        ASSERT_EQ(send_key(s, key), 1);
        ASSERT_TRUE(wait_until(
            s, [&](const TerminalSession& t) { return text_at(t, 2, 17, 11) != top; }, kWait))
            << key << "\n" << dump_screen(s);
        ASSERT_TRUE(wait_quiet(s, 150, kWait));
        const std::string out = since(mark);
        // A scroll region is set by "ESC [ top ; bottom r".
        const bool region = out.find("r\033[") != std::string::npos;
        if (GetParam().lines) {
            EXPECT_NE(out.find("\033[M"), std::string::npos) << key;
            EXPECT_NE(out.find("\033[L"), std::string::npos) << key;
            EXPECT_FALSE(region) << key;
        } else {
            EXPECT_EQ(out.find("\033[M"), std::string::npos) << key;
            EXPECT_EQ(out.find("\033[L"), std::string::npos) << key;
            EXPECT_TRUE(region) << key;
        }
        expect_same_as_redrawn(s, key);
    }
}

TEST_P(ScreenFormsTest, TheHighlightMovedARowShowsWhatARedrawShows) {
    write_file(dir + "/class.tly", class_of(60));
    start({TALLY_BINARY, "class.tly"});
    ASSERT_TRUE(wait_for_text(s, 2, 17, "Student 001", kWait)) << dump_screen(s);
    ASSERT_TRUE(wait_quiet(s, 150, kWait));
    // Down four rows and up again within the list: each move's marker (the
    // pointer before the name) is where the key put it, and a move up
    // reaches the row above by the reverse index at least once.
    int reverse_index = 0;
    const char* keys[] = {"Down", "Down", "Down", "Down", "Up", "Up", "Up", "Up"};
    int row = 2;
    for (const char* key : keys) {
        row += std::string(key) == "Down" ? 1 : -1;
        const std::size_t mark = s.output.size();
        ASSERT_EQ(send_key(s, key), 1);
        ASSERT_TRUE(wait_until(
            s, [&](const TerminalSession& t) { return text_at(t, row, 15, 1) != " "; }, kWait))
            << key << "\n" << dump_screen(s);
        ASSERT_TRUE(wait_quiet(s, 150, kWait));
        if (std::string(key) == "Up" && since(mark).find("\033M") != std::string::npos)
            ++reverse_index;
        expect_same_as_redrawn(s, key);
    }
    EXPECT_GT(reverse_index, 0);
}

TEST_P(ScreenFormsTest, ACharacterTypedOrDeletedMidLineShowsWhatARedrawShows) {
    std::string text;
    for (int i = 0; i < 10; ++i)
        text += "Line " + std::to_string(i) + " of a printed report, with some words on it.\n";
    write_file(dir + "/report.txt", text);
    start({EDITOR_DRIVER, dir + "/report.txt"});
    ASSERT_TRUE(wait_for_text(s, "Line 0 of a printed", kWait)) << dump_screen(s);
    ASSERT_TRUE(wait_quiet(s, 150, kWait));
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(send_key(s, "Right"), 1);
    ASSERT_TRUE(wait_quiet(s, 150, kWait));
    struct Edit {
        const char* key;
        const char* shows;
    };
    const Edit edits[] = {{"q", "Line 0 of qa printed"},
                          {"z", "Line 0 of qza printed"},
                          {"Backspace", "Line 0 of qa printed"},
                          {"Del", "Line 0 of q printed"}};
    for (const Edit& e : edits) {
        const std::size_t mark = s.output.size();
        ASSERT_EQ(send_key(s, e.key), 1);
        ASSERT_TRUE(wait_for_text(s, e.shows, kWait)) << e.key << "\n" << dump_screen(s);
        ASSERT_TRUE(wait_quiet(s, 150, kWait));
        const std::string out = since(mark);
        const bool typed = std::string(e.key).size() == 1;
        if (typed && *GetParam().insert) {
            EXPECT_NE(out.find(GetParam().insert), std::string::npos) << e.key;
        } else if (!typed && GetParam().delete_char) {
            EXPECT_NE(out.find("\033[P"), std::string::npos) << e.key;
        } else {
            EXPECT_EQ(out.find("\033[P"), std::string::npos) << e.key;
            EXPECT_EQ(out.find("@"), std::string::npos) << e.key;
        }
        expect_same_as_redrawn(s, e.key);
    }
}

// Every entry here has tabs with stops every 8 columns (ht, it#8): a page's
// new rows are drawn with tabs over the cells that stay (where tabs go to
// the terminal as they are, as the bytes read from it show).
void ScreenFormsTest::page_down_and_up(bool tabs) {
    ASSERT_TRUE(wait_for_text(s, 2, 17, "Student 001", kWait)) << dump_screen(s);
    ASSERT_TRUE(wait_quiet(s, 150, kWait));
    // The first PgDn goes to the page's last row, the others turn the page.
    int pages = 0;
    for (const char* key : {"PgDn", "PgDn", "PgDn", "PgUp"}) {
        const std::string top = text_at(s, 2, 17, 11), shown = text_without_clock(s);
        const std::size_t mark = s.output.size();
        ASSERT_EQ(send_key(s, key), 1);
        ASSERT_TRUE(wait_until(
            s, [&](const TerminalSession& t) { return text_without_clock(t) != shown; }, kWait))
            << key << "\n" << dump_screen(s);
        ASSERT_TRUE(wait_quiet(s, 150, kWait));
        if (text_at(s, 2, 17, 11) != top) {
            ++pages;
            EXPECT_EQ(since(mark).find('\t') != std::string::npos, tabs) << key;
        }
        expect_same_as_redrawn(s, key);
    }
    EXPECT_GE(pages, 2);
}

TEST_P(ScreenFormsTest, APageDownMovesByTabsAndShowsWhatARedrawShows) {
    write_file(dir + "/class.tly", class_of(60));
    start({TALLY_BINARY, "class.tly"});
    page_down_and_up(true);
}

TEST_P(ScreenFormsTest, NoTabsGoOutWhereTheLineDisciplineWouldTurnThemIntoSpaces) {
    // The terminal's line discipline set to turn tabs into spaces (stty
    // tab3), which would write over the cells a tab passes: the pages are
    // drawn without tabs, and right.
    write_file(dir + "/class.tly", class_of(60));
    start({"/bin/sh", "-c", std::string("stty tab3 && exec ") + TALLY_BINARY + " class.tly"});
    page_down_and_up(false);
}

INSTANTIATE_TEST_SUITE_P(Terminals, ScreenFormsTest, ::testing::ValuesIn(kTerms),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

} // namespace

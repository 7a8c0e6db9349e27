// The toolkit's text editor field through a real terminal: the toolkit
// driver's editor dialog (see tests/e2e/driver/toolkit_driver.cpp for where
// things stand). Keys are sent as an xterm sends them; every step waits for
// the screen it expects.
#include "e2e/harness/terminal_session.h"
#include "support/fixture_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kTextRow = 7; // the text area's first row of text
constexpr int kTextCol = 16;

class TextAreaTest : public ::testing::Test {
  protected:
    TempDir dir;
    TerminalSession s;
    std::string out;

    void start(int width, int limit) {
        out = dir.file("out.txt");
        SessionOptions o;
        o.argv = {TOOLKIT_DRIVER, "editor", out, std::to_string(width), std::to_string(limit)};
        ASSERT_EQ(start_session(s, o), 1);
        ASSERT_TRUE(wait_for_text(s, "Driver Editor", 10000)) << dump_screen(s);
        ASSERT_TRUE(wait_quiet(s, 100));
    }
    void press(const std::string& key) {
        ASSERT_EQ(send_key(s, key), 1) << key;
        wait_quiet(s, 40, 5000);
    }
    void type(const std::string& text) {
        ASSERT_EQ(send_text(s, text), 1);
        wait_quiet(s, 40, 5000);
    }
    // Accepts with Ctrl-J and gives the text written and its rows.
    std::string accept(std::vector<std::string>* rows = nullptr) {
        press("Ctrl-J");
        int status = -1;
        EXPECT_TRUE(wait_for_exit(s, 5000, &status)) << dump_screen(s);
        EXPECT_EQ(status, 2);
        std::string all = read_file_bytes(out);
        std::size_t cut = all.find("\n--\n");
        std::string text = all.substr(0, cut);
        if (rows) {
            rows->clear();
            while (cut != std::string::npos) {
                std::size_t next = all.find("\n--\n", cut + 4);
                rows->push_back(
                    all.substr(cut + 4, next == std::string::npos ? next : next - cut - 4));
                cut = next;
            }
        }
        return text;
    }
    std::string shown(int row) { return text_at(s, kTextRow + row, kTextCol, 48); }
};

std::string trim(std::string t) {
    return t.substr(0, t.find_last_not_of(' ') + 1);
}

TEST_F(TextAreaTest, InsertAndOverwrite) {
    start(46, 8172);
    type("Hello world");
    ASSERT_TRUE(wait_for_text(s, kTextRow, kTextCol, "Hello world", 3000)) << dump_screen(s);
    press("Home");
    press("Insert");
    type("J");
    press("End");
    press("Insert");
    type("!");
    ASSERT_TRUE(wait_for_text(s, kTextRow, kTextCol, "Jello world!", 3000)) << dump_screen(s);
    EXPECT_EQ(accept(), "Jello world!");
}

TEST_F(TextAreaTest, WrapsAtTheGivenWidths) {
    for (int width : {46, 20}) {
        start(width, 8172);
        std::string words;
        for (int i = 0; i < 12; ++i)
            words += "word" + std::to_string(i) + " ";
        type(words);
        std::vector<std::string> rows;
        std::string text = accept(&rows);
        EXPECT_EQ(text, words);
        ASSERT_GE(rows.size(), 2u);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_LE(static_cast<int>(rows[i].size()), width) << width << ": " << rows[i];
            if (i + 1 < rows.size()) {
                EXPECT_EQ(rows[i].back(), ' ');
            }
        }
        close_session(s);
    }
}

TEST_F(TextAreaTest, TheScreenShowsTheWrappedRows) {
    start(20, 8172);
    type("alpha beta gamma delta epsilon");
    ASSERT_TRUE(wait_for_text(s, kTextRow + 1, kTextCol, "delta epsilon", 3000)) << dump_screen(s);
    EXPECT_EQ(trim(shown(0)), "alpha beta gamma");
    int r, c;
    cursor_position(s, &r, &c);
    EXPECT_EQ(r, kTextRow + 1);
    EXPECT_EQ(c, kTextCol + 13);
}

TEST_F(TextAreaTest, BlockCutAndPaste) {
    start(46, 8172);
    type("one two three");
    press("Home");
    for (int i = 0; i < 4; ++i)
        press("Shift-Right");
    press("Ctrl-x");
    ASSERT_TRUE(wait_for_text(s, kTextRow, kTextCol, "two three ", 3000)) << dump_screen(s);
    press("End");
    type(" ");
    press("Ctrl-v");
    ASSERT_TRUE(wait_for_text(s, kTextRow, kTextCol, "two three one ", 3000)) << dump_screen(s);
    EXPECT_EQ(accept(), "two three one ");
}

TEST_F(TextAreaTest, TheTextLimitBeeps) {
    start(46, 5);
    type("abc");
    int before = bell_count(s);
    type("defg");
    ASSERT_TRUE(wait_until(
        s, [&](const TerminalSession& t) { return bell_count(t) >= before + 2; }, 3000));
    EXPECT_EQ(accept(), "abcde");
}

TEST_F(TextAreaTest, TheClipboardLastsOneOpening) {
    start(46, 8172);
    type("keep");
    press("Home");
    for (int i = 0; i < 4; ++i)
        press("Shift-Right");
    press("Ctrl-c");
    press("End");
    press("Ctrl-v");
    ASSERT_TRUE(wait_for_text(s, kTextRow, kTextCol, "keepkeep", 3000)) << dump_screen(s);
    // Again: the dialog opens anew on the text, with an empty clipboard.
    press("Esc");
    press("Tab");
    press("Tab");
    press("Enter");
    ASSERT_TRUE(wait_for_text(s, kTextRow, kTextCol, "keepkeep", 3000)) << dump_screen(s);
    int before = bell_count(s);
    press("Ctrl-v");
    ASSERT_TRUE(wait_until(
        s, [&](const TerminalSession& t) { return bell_count(t) > before; }, 3000));
    EXPECT_EQ(accept(), "keepkeep");
}

TEST_F(TextAreaTest, EscLeavesTheTextForAcceptAndTheDialogOnlyBeeps) {
    start(46, 8172);
    type("x");
    press("Esc");
    int before = bell_count(s);
    press("Esc");
    ASSERT_TRUE(wait_until(
        s, [&](const TerminalSession& t) { return bell_count(t) > before; }, 3000));
    press("Enter"); // Accept is current
    int status = -1;
    ASSERT_TRUE(wait_for_exit(s, 5000, &status)) << dump_screen(s);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(read_file_bytes(out).substr(0, 1), "x");
}

TEST_F(TextAreaTest, AClickOnAButtonFromTheTextActsThere) {
    start(46, 8172);
    type("clicked");
    ASSERT_EQ(send_click(s, 17, 22), 1); // Accept
    int status = -1;
    ASSERT_TRUE(wait_for_exit(s, 5000, &status)) << dump_screen(s);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(read_file_bytes(out).substr(0, 7), "clicked");
}

// Keys typed ahead reach a dialog before it was ever drawn: a click among them
// places the cursor where the text area will stand, even on rows and columns
// the area does not take at the top left of the screen.
TEST_F(TextAreaTest, AClickTypedAheadIntoANewDialogPlacesTheCursor) {
    start(46, 8172);
    const char* const lines[] = {"one", "two", "three", "four", "five", "six", "seven"};
    for (const char* line : lines) {
        if (line != lines[0]) press("Enter");
        type(line);
    }
    ASSERT_TRUE(wait_for_text(s, kTextRow + 6, kTextCol, "seven", 3000)) << dump_screen(s);
    press("Esc");
    press("Tab");
    press("Tab"); // Again
    // Enter opens the dialog anew; the click on the "i" of "six" (text row 5,
    // screen row 12) and the letter come in the same write.
    char click[32];
    std::snprintf(click, sizeof click, "\x1b[<0;%d;%dM\x1b[<0;%d;%dm", kTextCol + 2, kTextRow + 6,
                  kTextCol + 2, kTextRow + 6);
    ASSERT_EQ(send_bytes(s, key_bytes("Enter", false) + click + "Z"), 1);
    ASSERT_TRUE(wait_for_text(s, kTextRow + 5, kTextCol, "sZix", 5000)) << dump_screen(s);
    EXPECT_EQ(accept(), "one\ntwo\nthree\nfour\nfive\nsZix\nseven");
}

} // namespace

// The text file editor through a real terminal (the editor driver runs it on
// one file with the program's status line). Its text starts at row 2,
// column 1; the status line is row 24.
#include "e2e/harness/terminal_session.h"
#include "support/fixture_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class EditorTest : public ::testing::Test {
  protected:
    TempDir dir;
    TerminalSession s;
    std::string file;

    // The editor on a file of these bytes; its printer LPT1 is the file
    // "lpt1" in the scratch directory (there is none unless a test makes it).
    void start(const std::string& bytes, const std::vector<std::string>& options = {}) {
        file = dir.file("report.txt");
        write_file_bytes(file, bytes);
        SessionOptions o;
        o.argv = {EDITOR_DRIVER, file};
        o.argv.insert(o.argv.end(), options.begin(), options.end());
        o.env = {"TALLYSLATE_LPT1=" + dir.file("lpt1"), "TALLYSLATE_LPT2=" + dir.file("lpt2")};
        ASSERT_EQ(start_session(s, o), 1);
        ASSERT_TRUE(wait_for_text(s, 0, -1, "Search", 10000)) << dump_screen(s);
        ASSERT_TRUE(wait_for_text(s, 24, -1, "report.txt", 5000)) << dump_screen(s);
        ASSERT_TRUE(wait_quiet(s, 100));
    }
    void press(const std::string& key) {
        ASSERT_EQ(send_key(s, key), 1) << key;
        wait_quiet(s, 50, 5000);
    }
    void type(const std::string& text) {
        ASSERT_EQ(send_text(s, text), 1);
        wait_quiet(s, 50, 5000);
    }
    // The replace is over: its question and messages have left the status
    // line ("Done." stays up only until the editor's next idle moment).
    bool replace_over() {
        return wait_until(
                   s,
                   [](const TerminalSession& t) {
                       return row_text(t, 24).find("Replac") == std::string::npos;
                   },
                   5000) &&
               wait_quiet(s, 100);
    }
    bool status_shows(const std::string& text, int ms = 5000) {
        return wait_for_text(s, 24, -1, text, ms);
    }
    // Save & quit, and the file's bytes.
    std::string save_and_quit() {
        press("Alt-q");
        int status = -1;
        EXPECT_TRUE(wait_for_exit(s, 5000, &status)) << dump_screen(s);
        EXPECT_EQ(status, 0);
        return read_file_bytes(file);
    }
    int cursor_col() {
        int r, c;
        cursor_position(s, &r, &c);
        return c;
    }
    // The cursor's column once it has reached col (the editor puts it back
    // in its text after the status line was drawn), or where it is.
    int cursor_col_reaching(int col) {
        wait_until(
            s,
            [col](const TerminalSession& t) {
                int r, c;
                cursor_position(t, &r, &c);
                return c == col;
            },
            3000);
        return cursor_col();
    }
    // F4, the text, Enter.
    void search_for(const std::string& text) {
        press("F4");
        ASSERT_TRUE(wait_for_text(s, "Search  :", 5000)) << dump_screen(s);
        type(text);
        press("Enter");
    }
    void replace(const std::string& what, const std::string& with) {
        press("Ctrl-F4");
        ASSERT_TRUE(wait_for_text(s, "Replace :", 5000)) << dump_screen(s);
        type(what);
        press("Enter");
        type(with);
        press("Enter");
    }
};

TEST_F(EditorTest, SearchDoesNotWrapRoundAndIsCaseSensitive) {
    start("abc xyz abc\n");
    search_for("xyz");
    ASSERT_TRUE(status_shows("F3 to search again.")) << dump_screen(s);
    // The message is shown before the cursor is put after the match.
    wait_until(
        s,
        [](const TerminalSession& t) {
            int r, c;
            cursor_position(t, &r, &c);
            return c == 1 + 7;
        },
        3000);
    EXPECT_EQ(cursor_col(), 1 + 7);
    ASSERT_EQ(send_key(s, "F3"), 1);
    ASSERT_TRUE(status_shows("Pattern not found.")) << dump_screen(s);
    close_session(s);
    start("abc\n");
    search_for("Abc");
    ASSERT_TRUE(status_shows("Pattern not found.")) << dump_screen(s);
}

TEST_F(EditorTest, AnEmptySearchTextFindsNothing) {
    start("abc\n");
    search_for("");
    ASSERT_TRUE(status_shows("Pattern not found.")) << dump_screen(s);
    EXPECT_EQ(save_and_quit(), "abc\n");
}

TEST_F(EditorTest, ReplaceYesNoGlobalOverFiveMatches) {
    start("x a1 a2 a3 a4 a5\n");
    press("Right");
    replace("a", "bb");
    for (const char* answer : {"y", "n", "g"}) {
        ASSERT_TRUE(status_shows("Replace? Yes, No, Global :")) << dump_screen(s);
        press(answer);
    }
    ASSERT_TRUE(replace_over()) << dump_screen(s);
    EXPECT_EQ(cursor_col_reaching(1 + 1), 1 + 1); // back where the replace started
    EXPECT_EQ(save_and_quit(), "x bb1 a2 bb3 bb4 bb5\n");
}

// The question stays on the status line while it waits for its answer: the
// editor's idle moments never put the idle text over it.
TEST_F(EditorTest, TheReplaceQuestionStaysUntilItIsAnswered) {
    start("a a a\n");
    replace("a", "b");
    for (const char* answer : {"n", "y"}) {
        ASSERT_TRUE(status_shows("Replace? Yes, No, Global :")) << dump_screen(s);
        ASSERT_TRUE(wait_quiet(s, 400)) << dump_screen(s);
        EXPECT_NE(row_text(s, 24).find("Replace? Yes, No, Global :"), std::string::npos)
            << dump_screen(s);
        press(answer);
    }
    ASSERT_TRUE(status_shows("Replace? Yes, No, Global :")) << dump_screen(s);
    press("Esc");
    ASSERT_TRUE(replace_over()) << dump_screen(s);
    EXPECT_EQ(save_and_quit(), "a b a\n");
}

TEST_F(EditorTest, EscAtTheFirstQuestionLeavesTheText) {
    start("one two two\n");
    replace("two", "2");
    ASSERT_TRUE(status_shows("Replace? Yes, No, Global :")) << dump_screen(s);
    press("Esc");
    ASSERT_TRUE(replace_over()) << dump_screen(s);
    EXPECT_EQ(cursor_col_reaching(1 + 4), 1 + 4); // at the match
    EXPECT_EQ(save_and_quit(), "one two two\n");
}

TEST_F(EditorTest, AReplacementHoldingTheSearchTextIsNotSearchedAgain) {
    start("a b a\n");
    replace("a", "aa");
    ASSERT_TRUE(status_shows("Replace? Yes, No, Global :")) << dump_screen(s);
    press("g");
    ASSERT_TRUE(replace_over()) << dump_screen(s);
    EXPECT_EQ(save_and_quit(), "aa b aa\n");
}

TEST_F(EditorTest, PageBreakInsertsFormFeedAndLineFeed) {
    start("top\n");
    press("Ctrl-End");
    press("Ctrl-p");
    type("next");
    EXPECT_EQ(save_and_quit(), "top\n\x0c\nnext");
}

TEST_F(EditorTest, ExitAnsweredNoKeepsTheEditorOpen) {
    start("keep me\n");
    type("X");
    press("Esc");
    press("f");
    press("x");
    ASSERT_TRUE(wait_for_text(s, "Exit WITHOUT Saving?", 5000)) << dump_screen(s);
    press("Tab");
    press("Enter");
    ASSERT_TRUE(wait_for_text(s, 2, 1, "Xkeep me", 5000)) << dump_screen(s);
    EXPECT_EQ(read_file_bytes(file), "keep me\n");
    EXPECT_EQ(save_and_quit(), "Xkeep me\n");
}

TEST_F(EditorTest, AShorterTextIsSavedWithoutTheOldTail) {
    start("a long first line\nsecond line\n");
    press("Shift-Down");
    press("Shift-Down");
    press("Ctrl-x");
    type("short");
    EXPECT_EQ(save_and_quit(), "short");
}

TEST_F(EditorTest, AUtf8FileComesBackByteIdentical) {
    const std::string text = "Caf\u00e9 cr\u00e8me, na\u00efve \u00fcber \u00a3 \u00bd\n\ttab\n";
    start(text);
    ASSERT_TRUE(wait_for_text(s, 2, 1, "Caf\u00e9 cr\u00e8me", 5000)) << dump_screen(s);
    press("Alt-s");
    press("Esc");
    press("f");
    press("x");
    ASSERT_TRUE(wait_for_text(s, "Exit WITHOUT Saving?", 5000)) << dump_screen(s);
    press("Enter");
    int status = -1;
    ASSERT_TRUE(wait_for_exit(s, 5000, &status));
    EXPECT_EQ(read_file_bytes(file), text);
}

TEST_F(EditorTest, PrintWithoutARegisteredPrinterAnswersAsAnUnknownCommand) {
    start("x\n", {"--no-printer"});
    press("Alt-p");
    ASSERT_TRUE(wait_for_text(s, "Internal Error", 5000)) << dump_screen(s);
    press("Enter");
    EXPECT_EQ(save_and_quit(), "x\n");
}

std::string letters(int n, char first) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += static_cast<char>(first + i % 26);
    return out;
}

// What the printer on LPT1 gets from Print: a carriage return (and SI for
// compressed print, as the program's print job has it), each line of the
// text preceded by CR LF, lines of 180 characters at most, the text in the
// PC character set, DC2 at the end. The text stays as it was.
TEST_F(EditorTest, PrintSendsTheTextToLpt1LineByLine) {
    const std::string l200 = letters(200, 'a'), l180 = letters(180, 'A');
    const std::string text = l200 + "\n" + l180 + "\nCaf\u00e9\t\u00bd\n\n\x0c\nlast";
    const std::string lines = "\r\n" + l200.substr(0, 180) + "\r\n" + l200.substr(180) + "\r\n" +
                              l180 + "\r\nCaf\x82\t\xab" + "\r\n" + "\r\n\x0c" + "\r\nlast";
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "normal");
        write_file_bytes(dir.file("lpt1"), "");
        write_file_bytes(dir.file("lpt2"), "");
        std::vector<std::string> options;
        if (compressed) options.push_back("--compressed");
        start(text, options);
        press("Alt-p");
        const std::string want = (compressed ? "\r\x0f" : "\r") + lines + "\x12";
        ASSERT_TRUE(wait_until(
            s, [&](const TerminalSession&) { return read_file_bytes(dir.file("lpt1")) == want; },
            8000))
            << "got " << read_file_bytes(dir.file("lpt1")).size() << " bytes, want " << want.size()
            << "\n"
            << dump_screen(s);
        ASSERT_TRUE(wait_until(
            s,
            [](const TerminalSession& t) {
                return screen_text(t).find("Printing") == std::string::npos;
            },
            5000))
            << dump_screen(s);
        EXPECT_EQ(read_file_bytes(dir.file("lpt2")), "");
        ASSERT_TRUE(wait_for_text(s, 2, 1, "abcdef", 5000)) << dump_screen(s);
        EXPECT_EQ(save_and_quit(), text);
        close_session(s);
    }
}

// No printer on LPT1: "Printer Not Ready!"; Cancel ends the print and the
// editor goes on with its text.
TEST_F(EditorTest, CancelWhenThePrinterIsNotReadyKeepsTheEditorAndItsText) {
    start("first line\nsecond line\n");
    press("Alt-p");
    ASSERT_TRUE(wait_for_text(s, "Printer Not Ready!", 8000)) << dump_screen(s);
    press("Tab");
    press("Enter"); // Cancel
    ASSERT_TRUE(wait_until(
        s,
        [](const TerminalSession& t) {
            return screen_text(t).find("Printer Not Ready!") == std::string::npos;
        },
        5000))
        << dump_screen(s);
    EXPECT_FALSE(wait_for_text(s, "Printer Not Ready!", 1500)) << dump_screen(s);
    EXPECT_FALSE(file_exists(dir.file("lpt1")));
    type("X");
    ASSERT_TRUE(wait_for_text(s, 2, 1, "Xfirst line", 5000)) << dump_screen(s);
    EXPECT_EQ(read_file_bytes(file), "first line\nsecond line\n");
    EXPECT_EQ(save_and_quit(), "Xfirst line\nsecond line\n");
}

TEST_F(EditorTest, TooBigAndMissingFilesAreRefused) {
    SessionOptions o;
    o.argv = {EDITOR_DRIVER, dir.file("missing.txt")};
    ASSERT_EQ(start_session(s, o), 1);
    ASSERT_TRUE(wait_for_text(s, "Can't open file.", 10000)) << dump_screen(s);
    press("Enter");
    int status = -1;
    ASSERT_TRUE(wait_for_exit(s, 5000, &status));
    close_session(s);
    write_file_bytes(dir.file("big.txt"), std::string(40960, 'x'));
    o.argv = {EDITOR_DRIVER, dir.file("big.txt")};
    ASSERT_EQ(start_session(s, o), 1);
    ASSERT_TRUE(wait_for_text(s, "File is too big.", 10000)) << dump_screen(s);
}

TEST_F(EditorTest, InsertAndWrapFlagsOnTheStatusLine) {
    start("x\n");
    EXPECT_EQ(text_at(s, 24, 0, 2), "I ");
    press("Ctrl-w");
    ASSERT_TRUE(wait_for_text(s, 24, 0, "IW", 3000)) << dump_screen(s);
    press("Esc");
    press("u");
    press("i"); // Toggle insert
    ASSERT_TRUE(wait_for_text(s, 24, 0, "OW", 3000)) << dump_screen(s);
    type("Z");
    EXPECT_EQ(save_and_quit(), "Z\n");
}

// Enter and Tab type, as a terminal sends them (CR and HT): a line break and
// a tab in insert mode; in overwrite mode Enter goes to the start of the
// next line.
TEST_F(EditorTest, EnterAndTabTypeALineBreakAndATab) {
    start("one\ntwo\nthree\n");
    type("A");
    press("Enter");
    type("B");
    press("Tab");
    type("C");
    ASSERT_TRUE(wait_for_text(s, 3, 1, "B       Cone", 5000)) << dump_screen(s);
    EXPECT_EQ(text_at(s, 24, 0, 2), "I ");
    press("Ins");
    ASSERT_TRUE(wait_for_text(s, 24, 0, "O ", 3000)) << dump_screen(s);
    press("Enter");
    type("X");
    ASSERT_TRUE(wait_for_text(s, 4, 1, "Xwo", 5000)) << dump_screen(s);
    EXPECT_EQ(save_and_quit(), "A\nB\tCone\nXwo\nthree\n");
}

// Ctrl-M marks and Ctrl-I switches insert mode where the terminal reports
// them apart from Enter and Tab (CSI u and modifyOtherKeys).
TEST_F(EditorTest, CtrlMAndCtrlIRunTheirCommandsWhenReportedAsModifiedKeys) {
    start("one\ntwo\nthree\n");
    ASSERT_EQ(send_bytes(s, "\x1b[109;5u"), 1); // Ctrl-M: mark
    press("Down");
    press("Del"); // cuts the marked line
    ASSERT_TRUE(wait_for_text(s, 2, 1, "two  ", 5000)) << dump_screen(s);
    ASSERT_EQ(send_bytes(s, "\x1b[27;5;105~"), 1); // Ctrl-I: overwrite
    ASSERT_TRUE(wait_for_text(s, 24, 0, "O ", 3000)) << dump_screen(s);
    type("T");
    EXPECT_EQ(save_and_quit(), "Two\nthree\n");
}

// Ins switches overwrite and the flag with it, as Ctrl-I and the menu do.
TEST_F(EditorTest, InsSwitchesOverwriteAndTheFlagShown) {
    start("abc\n");
    for (const char* flag : {"O ", "I ", "O "}) {
        press("Ins");
        ASSERT_TRUE(wait_for_text(s, 24, 0, flag, 3000)) << dump_screen(s);
    }
    type("XY");
    EXPECT_EQ(save_and_quit(), "XYc\n");
}

// A CR LF line end is one line end: End stops before it, and the file keeps
// its CR LF line ends, a new line too.
TEST_F(EditorTest, CrLfLineEndsAreOneLineEndAndStayCrLf) {
    start("line one\r\nline two\r\n");
    press("End");
    EXPECT_EQ(cursor_col_reaching(1 + 8), 1 + 8);
    type("X");
    press("Enter");
    type("new");
    ASSERT_TRUE(wait_for_text(s, 3, 1, "new", 5000)) << dump_screen(s);
    EXPECT_EQ(save_and_quit(), "line oneX\r\nnew\r\nline two\r\n");
}

// Characters the PC set lacks stand as the shaded cell, with a word when the
// file opens; the PC glyphs show as themselves. The lines left alone keep
// their bytes, and a file saved without an edit is the file as it was.
TEST_F(EditorTest, CharactersThePcSetLacksAreShownMarkedAndKept) {
    const std::string text = "\xEF\xBB\xBFhi \xF0\x9F\x98\x80 \xE6\xBC\xA2 \xE2\x98\xBA\xE2\x99\x80"
                             "\xE2\x98\xBC Cafe\xCC\x81 \xFF!\r\nsecond\r\n";
    for (bool edit : {false, true}) {
        SCOPED_TRACE(edit ? "edited" : "not edited");
        file = dir.file("report.txt");
        write_file_bytes(file, text);
        SessionOptions o;
        o.argv = {EDITOR_DRIVER, file};
        ASSERT_EQ(start_session(s, o), 1);
        ASSERT_TRUE(wait_for_text(s, "Characters the PC set lacks show as", 10000))
            << dump_screen(s);
        press("Enter");
        ASSERT_TRUE(wait_for_text(s, 2, 1, "\u2592hi \u2592 \u2592 \u263a\u2640\u263c Cafe\u2592 \u2592!",
                                  5000))
            << dump_screen(s);
        if (edit) {
            press("Down");
            type("Z");
            EXPECT_EQ(save_and_quit(), text.substr(0, text.size() - 8) + "Zsecond\r\n");
        } else {
            press("Alt-s");
            ASSERT_TRUE(wait_quiet(s, 200));
            EXPECT_EQ(read_file_bytes(file), text);
            EXPECT_EQ(save_and_quit(), text);
        }
        close_session(s);
    }
}

// A global replace that the text limit cuts short says how many it replaced
// and that the limit stopped it; a text too big for the editor to open again
// is not saved.
TEST_F(EditorTest, AReplaceCutShortByTheTextLimitSaysSoAndTheTextIsNotSaved) {
    const int kLimit = 48896; // the editor's text limit
    std::string text;
    while (text.size() + 61 < 40960)
        text += "a" + std::string(59, 'x') + "\n";
    const std::string with(50, 'b');
    const int room = kLimit - static_cast<int>(text.size());
    const int fit = room / (static_cast<int>(with.size()) - 1);
    start(text);
    replace("a", with);
    ASSERT_TRUE(status_shows("Replace? Yes, No, Global :")) << dump_screen(s);
    press("g");
    ASSERT_TRUE(status_shows(std::to_string(fit) + " replaced; the text limit stopped the replace.",
                             30000))
        << dump_screen(s);
    press("Alt-s");
    ASSERT_TRUE(wait_for_text(s, "The text is too big to open again.", 5000)) << dump_screen(s);
    press("Enter");
    EXPECT_EQ(read_file_bytes(file), text);
    press("Esc");
    press("f");
    press("x");
    ASSERT_TRUE(wait_for_text(s, "Exit WITHOUT Saving?", 5000)) << dump_screen(s);
    press("Enter");
    int status = -1;
    ASSERT_TRUE(wait_for_exit(s, 5000, &status));
    EXPECT_EQ(read_file_bytes(file), text);
}

} // namespace

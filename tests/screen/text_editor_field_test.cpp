// The text editor field on its own: a form holding one editor, keys fed as
// terminal bytes (once they run out key_read answers Esc, which the tests'
// special-key function turns into the end of the run).
#include "screen/field_type.h"
#include "screen/inspection.h"
#include "screen/keyboard.h"
#include "screen/screen_image.h"
#include "screen/screen_table.h"
#include "screen/text_editor_field.h"
#include "screen/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Drives a text editor field through key bytes and direct text_ calls, then checks its text,
// cursor, row breaks, clipboard and composed screen. An Editor builds the form and a clipboard of
// its own; type() feeds bytes and runs the form until Esc ends it, and the text, cursor and
// clipboard carry over to the next run. The later tests swap the special-key function for one that
// inspects the field or screen before each key and collects its counts in file-level or static
// variables, which a test resets before it measures.
struct Editor {
    Window* w = nullptr;
    Field* f = nullptr;
    TextClipboard* clip = clipboard_create();
    int cols = 0;
    Editor(int rows, int view_cols, int width, int limit, const std::string& text) {
        cols = view_cols;
        const ScreenLine lines[] = {{"@p[0,0]@fd2[]", nullptr, &ftype_text_editor}};
        WindowLook look;
        // The frame's corner is at (2,3) and its border takes one cell, so the text starts at
        // screen cell (3,4), the origin shown() reads from.
        look.row = 2;
        look.col = 3;
        look.height = rows;
        look.width = view_cols;
        look.shadow = false;
        w = form_from_lines(lines, 1, look);
        f = form_get_field(w, 0);
        text_set_limit(f, limit);
        // With 1 the rows wrap at width and the cursor may step from a line's end to the next
        // line; tests that need rows to equal lines set 32000 and 0 instead.
        text_set_line_width(f, width, 1);
        text_set_clipboard(f, clip);
        text_load(f, text.data(), static_cast<int>(text.size()));
        // Keys other than Esc get 0 and go on to the editor. Esc, which also stands for exhausted
        // input, ends the run, so type() returns once its bytes are used up.
        window_set_special(w, [](Window* win, KeyCode k) {
            if (k != KEY_ESC) return 0;
            form_exit(win, 1);
            return 1;
        });
    }
    // The window goes first, because its field was given the clipboard and must not outlive it.
    ~Editor() {
        window_close(w);
        clipboard_release(clip);
    }
    // Types the bytes into the running form.
    void type(const std::string& bytes) {
        key_feed_bytes("", 0);
        key_flush();
        key_feed_bytes(bytes.data(), static_cast<int>(bytes.size()));
        window_paint(w);
        form_run(w);
    }
    std::string text() const { return text_save(f); }
    std::vector<std::string> rows() const {
        std::vector<std::string> r;
        for (int i = 0; i < text_row_count(f); ++i)
            r.push_back(text_row(f, i));
        return r;
    }
    // What the screen shows on the editor's row.
    std::string shown(int row) const {
        const ScreenImage& img = screen_compose();
        std::string s;
        for (int c = 0; c < cols && 4 + c < kScreenCols; ++c)
            s.push_back(static_cast<char>(img.cells[3 + row][4 + c].ch));
        // Trailing blanks are dropped. On a blank row find_last_not_of gives npos, and npos + 1
        // wraps to 0, so the result is empty.
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
};

const std::string kLeft = "\x1b[D", kRight = "\x1b[C", kUp = "\x1b[A", kDown = "\x1b[B";
const std::string kShiftRight = "\x1b[1;2C", kShiftDown = "\x1b[1;2B", kHome = "\x1b[H",
                  kEnd = "\x1b[F", kIns = "\x1b[2~", kDel = "\x1b[3~", kCtrlHome = "\x1b[1;5H",
                  kCtrlEnd = "\x1b[1;5F";

// Cursor values are byte offsets in which a line feed counts as one. In the column case Down
// passes through the short row "x" and returns to column 3 of the third: 5 + 2 + 3 = 10, then 11
// after the typed "!".
TEST(TextEditorField, InsertOverwriteAndEditingKeys) {
    struct Case {
        const char* name;
        const char* text;
        std::string keys;
        const char* result;
        int cursor;
    };
    // Rows that need overwriting send Ins themselves, as a fresh editor starts in insert mode.
    // Overwriting ends at the line feed, so the Z of "XYZ" is inserted before it. The two UTF-8
    // bytes of an accented letter become one CP437 byte, hence cursor 3 after five bytes fed.
    const Case cases[] = {
        {"insert at the start", "world", "hello ", "hello world", 6},
        {"insert in the middle", "ac", kRight + "b", "abc", 2},
        {"overwrite", "abcd", kIns + "XY", "XYcd", 2},
        {"overwrite stops at the line end", "ab\ncd", kIns + "XYZ", "XYZ\ncd", 3},
        {"line break", "abcd", kRight + kRight + "\r", "ab\ncd", 3},
        {"enter in overwrite moves on", "ab\ncd", kIns + "\r", "ab\ncd", 3},
        {"tab", "ab", kRight + "\t", "a\tb", 2},
        {"backspace", "abc", kCtrlEnd + "\x7f", "ab", 2},
        {"backspace joins lines", "ab\ncd", kDown + kHome + "\x7f", "abcd", 2},
        {"delete", "abc", kDel, "bc", 0},
        {"end of text", "abc\ndef", kCtrlEnd + "!", "abc\ndef!", 8},
        {"start of text", "abc\ndef", kCtrlEnd + kCtrlHome + "!", "!abc\ndef", 1},
        {"down keeps the column", "abcd\nx\nwxyz", kRight + kRight + kRight + kDown + kDown + "!",
         "abcd\nx\nwxy!z", 11},
        {"accented letter", "", "\xc3\xa9t\xc3\xa9", "\x82t\x82", 3},
    };
    for (const Case& k : cases) {
        Editor e(5, 20, 18, 100, k.text);
        e.type(k.keys);
        EXPECT_EQ(e.text(), k.result) << k.name;
        EXPECT_EQ(text_cursor(e.f), k.cursor) << k.name;
    }
}

TEST(TextEditorField, WrapsAtTheLineWidth) {
    struct Case {
        int width;
        std::string text;
        std::vector<std::string> rows;
    };
    // A row may fill the width exactly: "three four" is 10 wide and fits. "one two three" would
    // need 13, so the break falls after the blank. A word longer than the width is cut at it, 25
    // letters giving 10, 10 and 5. The tab after "a" runs to column 8 and fills that row, and a
    // final line feed leaves an empty last row.
    const Case cases[] = {
        {10, "one two three four", {"one two ", "three four"}},
        {10, "abcdefghijklmnopqrstuvwxy", {"abcdefghij", "klmnopqrst", "uvwxy"}},
        {46, std::string(46, 'a'), {std::string(46, 'a')}},
        {46, std::string(40, 'a') + " bbbbbbbbbb", {std::string(40, 'a') + " ", "bbbbbbbbbb"}},
        {8, "a\tb", {"a\t", "b"}},
        {20, "line\n\nend\n", {"line", "", "end", ""}},
    };
    for (const Case& k : cases) {
        Editor e(10, 50, k.width, 1000, k.text);
        EXPECT_EQ(e.rows(), k.rows) << k.width << " " << k.text;
    }
}

TEST(TextEditorField, TypingRewrapsAndShowsOnlyTheView) {
    Editor e(3, 12, 10, 1000, "");
    e.type("aaaa bbbb cccc dddd eeee");
    EXPECT_EQ(e.rows(), (std::vector<std::string>{"aaaa bbbb ", "cccc dddd ", "eeee"}));
    EXPECT_EQ(e.shown(0), "aaaa bbbb");
    EXPECT_EQ(e.shown(2), "eeee");
    // Typing resumes at the end of the text and makes a fourth row, "gggg". With three rows in
    // view the top must move from 0 to 1 to show it.
    e.type(" ffff gggg");
    EXPECT_EQ(text_top_row(e.f), 1); // the cursor's row came into view
    EXPECT_EQ(e.shown(0), "cccc dddd");
}

TEST(TextEditorField, TheTextLimitRefusesGrowth) {
    Editor e(3, 20, 18, 5, "abc");
    e.type(std::string(kCtrlEnd) + "xyz");
    EXPECT_EQ(e.text(), "abcxy");
    e.type(kIns + std::string(kCtrlHome) + "Q");
    EXPECT_EQ(e.text(), "Qbcxy"); // overwriting does not grow it
    EXPECT_EQ(text_insert(e.f, "!", 1), 0);
    EXPECT_EQ(text_paste(e.f), 0); // an empty clipboard
}

TEST(TextEditorField, BlockCutAndPaste) {
    Editor e(5, 30, 28, 100, "hello brave world");
    // Shift-Right marks "hello " from the start; Ctrl-X cuts it.
    e.type(kShiftRight + kShiftRight + kShiftRight + kShiftRight + kShiftRight + kShiftRight +
           "\x18");
    EXPECT_EQ(e.text(), "brave world");
    EXPECT_EQ(clipboard_text(e.clip), "hello ");
    EXPECT_EQ(text_marking(e.f), BLOCK_NONE);
    e.type(kCtrlEnd + " " + "\x16");
    EXPECT_EQ(e.text(), "brave world hello ");
    // Copy keeps the text and ends the marking.
    e.type(kCtrlHome + kShiftRight + kShiftRight + "\x03" + kCtrlEnd + "\x16");
    EXPECT_EQ(e.text(), "brave world hello br");
    EXPECT_EQ(text_marking(e.f), BLOCK_NONE);
    // Del with a block marked cuts it.
    e.type(kCtrlHome + kShiftRight + kDel);
    EXPECT_EQ(e.text(), "rave world hello br");
}

TEST(TextEditorField, ColumnBlocks) {
    Editor e(6, 30, 32000, 200, "abcdef\nghijkl\nmnopqr");
    // Without wrapping a row is a whole line of 7 bytes, line feed included, which the offsets
    // below rely on.
    text_set_line_width(e.f, 32000, 0);
    text_set_cursor(e.f, 1);
    text_mark(e.f, BLOCK_COLUMN);
    // The block spans rows 0 to 2 and columns 1 up to but not including 4, whatever lies between
    // the two offsets in the text.
    text_set_cursor(e.f, 7 + 7 + 4); // row 2, column 4
    ASSERT_EQ(text_cut(e.f), 1);
    EXPECT_EQ(clipboard_text(e.clip), "bcd\nhij\nnop");
    EXPECT_TRUE(clipboard_is_column(e.clip));
    EXPECT_EQ(e.text(), "aef\ngkl\nmqr");
    text_set_cursor(e.f, 7); // row 1, column 3... the end of "gkl"
    // A column block goes in row by row from the cursor. "nop" finds no fourth line, so one is
    // added and padded with three blanks to reach column 3.
    ASSERT_EQ(text_paste(e.f), 1);
    EXPECT_EQ(e.text(), "aef\ngklbcd\nmqrhij\n   nop");
}

TEST(TextEditorField, FreeMovementStaysOnTheLine) {
    Editor e(5, 30, 32000, 100, "ab\ncd");
    text_set_line_width(e.f, 32000, 0);
    // Offset 2 is the end of "ab". Without wrapping a move right is refused there; with it the
    // cursor crosses the line feed to offset 3.
    text_set_cursor(e.f, 2);
    EXPECT_EQ(text_move(e.f, TEXT_RIGHT), 0);
    text_set_line_width(e.f, 32000, 1);
    EXPECT_EQ(text_move(e.f, TEXT_RIGHT), 1);
    EXPECT_EQ(text_cursor(e.f), 3);
}

TEST(TextEditorField, ForwardSearchIsExactAndNeverLoops) {
    Editor e(5, 30, 28, 100, "abc Abc abc");
    EXPECT_EQ(text_find(e.f, "Abc", 0), 4);
    EXPECT_EQ(text_find(e.f, "Abc", 5), -1); // no wrap-round
    EXPECT_EQ(text_find(e.f, "abc", 1), 8);
    EXPECT_EQ(text_find(e.f, "", 0), -1);
    EXPECT_EQ(text_find(e.f, "abcd", 0), -1);
}

TEST(TextEditorField, TheClipboardIsSharedByItsFieldsOnly) {
    Editor a(3, 20, 18, 100, "one");
    Editor b(3, 20, 18, 100, "two");
    text_mark(a.f, BLOCK_NORMAL);
    text_set_cursor(a.f, 3);
    ASSERT_EQ(text_copy(a.f), 1);
    EXPECT_EQ(text_paste(b.f), 0); // b has a clipboard of its own, still empty
    // Locals are destroyed in reverse order, so b's field is gone before a releases the clipboard
    // that both now use.
    text_set_clipboard(b.f, a.clip);
    EXPECT_EQ(text_paste(b.f), 1);
    EXPECT_EQ(b.text(), "onetwo");
}

TEST(TextEditorField, AMarkedBlockShowsInTheSelectedColour) {
    Editor e(3, 20, 18, 100, "abcdef");
    form_set_colours(e.w, 0x07, 0x17, 0x70);
    text_mark(e.f, BLOCK_NORMAL);
    // The block covers offsets 0 to 2, screen columns 4 to 6; the cell under the cursor, "d" in
    // column 7, keeps the field colour.
    text_set_cursor(e.f, 3);
    window_paint(e.w);
    const ScreenImage& img2 = screen_compose();
    EXPECT_EQ(img2.cells[3][4].attr, 0x70);
    EXPECT_EQ(img2.cells[3][6].attr, 0x70);
    EXPECT_EQ(img2.cells[3][7].attr, 0x17);
    EXPECT_EQ(img2.cells[3][7].ch, 'd');
}

// ------------------------------------------------- rows kept between screens

struct EditorCheck {
    int checks = 0;
    int differences = 0;
    std::vector<unsigned long> rows; // editor rows each screen drew
};
// The special-key function is passed a window and a key and nothing more, so its results go
// through this global.
EditorCheck g_check;

// Before each key: the screen drawn from the rows kept against the screen
// drawn in full, and how many editor rows it drew; Esc ends the run.
int check_editor_key(Window* win, KeyCode k) {
    static ScreenImage kept;
    const unsigned long before = screen_editor_rows_drawn();
    // The copy and the row count are both taken before the full drawing, so that screen_drawn_anew
    // can change neither.
    kept = screen_compose();
    g_check.rows.push_back(screen_editor_rows_drawn() - before);
    const ScreenImage& fresh = screen_drawn_anew();
    ++g_check.checks;
    if (std::memcmp(kept.cells, fresh.cells, sizeof kept.cells) != 0 ||
        kept.cursor_on != fresh.cursor_on || kept.cursor_row != fresh.cursor_row ||
        kept.cursor_col != fresh.cursor_col)
        ++g_check.differences;
    if (k != KEY_ESC) return 0;
    form_exit(win, 1);
    return 1;
}

TEST(TextEditorField, TheRowsKeptGiveTheScreenDrawnAnew) {
    struct Case {
        const char* what;
        int rows, cols, width;
        bool wrap;
    };
    const Case cases[] = {
        {"wrapped at the line width", 6, 30, 28, true},
        {"long lines scrolled sideways", 5, 20, 32000, false},
        {"a view wider than the screen's right edge", 4, 90, 32000, false},
    };
    std::string text;
    for (int i = 0; i < 14; ++i)
        text += "Line " + std::to_string(i) + "\tof a text,\twith tabs and some words on it.\n";
    const std::string keys[] = {"a",   "b",   " ",     "\t",   "\r",        "\x7f",    kDel,
                                kLeft, kRight, kUp,    kDown,  kHome,       kEnd,      kShiftRight,
                                kShiftDown, "\x18", "\x16", "\x03", kIns, kCtrlHome, kCtrlEnd,
                                "\x1b[6~", "\x1b[5~", "z"};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Editor e(k.rows, k.cols, k.width, 4000, text);
        text_set_line_width(e.f, k.width, k.wrap ? 1 : 0);
        // This replaces the function set by Editor's constructor, so it has to end the run on Esc
        // itself.
        window_set_special(e.w, check_editor_key);
        g_check = EditorCheck{};
        std::mt19937 rng(2412);
        for (int round = 0; round < 30; ++round) {
            // Between runs: a column block marked from outside, or the
            // window's colours changed.
            if (round % 5 == 1) {
                text_set_cursor(e.f, static_cast<int>(rng() % 200));
                text_mark(e.f, BLOCK_COLUMN);
                text_set_cursor(e.f, static_cast<int>(rng() % 400));
            } else if (round % 5 == 3) {
                text_mark(e.f, BLOCK_NONE);
                form_set_colours(e.w, 0x07, 0x17 + static_cast<int>(rng() % 2), 0x70);
            }
            std::string fed;
            for (int i = 0; i < 40; ++i)
                fed += keys[rng() % (sizeof keys / sizeof keys[0])];
            e.type(fed);
        }
        // 30 rounds of 40 keys and a closing Esc come to 1230 checks; the bound catches a run that
        // ended early and compared little.
        EXPECT_GT(g_check.checks, 1000);
        EXPECT_EQ(0, g_check.differences);
    }
}

TEST(TextEditorField, TypingMidLineDrawsOnlyItsRow) {
    Editor e(5, 30, 32000, 1000, "first line\nsecond line\nthird line\nfourth\nfifth");
    text_set_line_width(e.f, 32000, 0);
    window_set_special(e.w, check_editor_key);
    // Down and three times Right put the cursor at offset 11 + 3 = 14, between "sec" and "ond".
    // The counts of this run are then thrown away.
    e.type(kDown + kRight + kRight + kRight);
    g_check = EditorCheck{};
    e.type("abcd" + kRight + kLeft + "\x7f" + "q");
    // Before each key, and before the Esc that ends the run: the first screen
    // of the run draws every row (the field became current again).
    ASSERT_EQ(9u, g_check.rows.size());
    // From the screen after "a" on: four letters redraw one row apiece, Right and Left redraw
    // none, Backspace and "q" one apiece.
    const std::vector<unsigned long> expected = {1, 1, 1, 1, 0, 0, 1, 1};
    EXPECT_EQ(expected, std::vector<unsigned long>(g_check.rows.begin() + 1, g_check.rows.end()));
    EXPECT_EQ(0, g_check.differences);
    EXPECT_EQ("secabcqond lin", e.text().substr(11, 14));
}

// The rows rebuilt from an edit on are the rows broken anew from the whole
// text, after every key of random runs of typing, deleting, overwriting,
// cutting and pasting, in texts of words, tabs and line feeds.
TEST(TextEditorField, RowsRebuiltFromAnEditAreTheRowsBrokenAnew) {
    struct Case {
        const char* what;
        int width;
    };
    const Case cases[] = {{"narrow rows", 12}, {"tab stops near the width", 17}, {"wide rows", 40}};
    static const Field* field = nullptr;
    static int mismatches = 0, checked = 0;
    const std::string keys[] = {"a",    "bb ", " ",    "\t",   "\r",       "\x7f", kDel,   kLeft,
                                kRight, kUp,   kDown,  kHome,  kEnd,       kIns,   "word ", kShiftRight,
                                "\x18", "\x16", kShiftDown, "\x03", kCtrlHome, kCtrlEnd, "x\ty"};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::string text;
        // Every fourth line ends in a blank instead of a line feed and runs into the next, and
        // every third has no tab, so line lengths vary.
        for (int i = 0; i < 12; ++i)
            text += "Row " + std::to_string(i) + (i % 3 ? " with\tsome words on it and more" : "") +
                    (i % 4 ? "\n" : " ");
        Editor e(8, 50, k.width, 3000, text);
        field = e.f;
        mismatches = checked = 0;
        window_set_special(e.w, [](Window* win, KeyCode key) {
            ++checked;
            if (text_row_starts(field, false) != text_row_starts(field, true)) ++mismatches;
            if (key != KEY_ESC) return 0;
            form_exit(win, 1);
            return 1;
        });
        std::mt19937 rng(99);
        for (int round = 0; round < 40; ++round) {
            std::string fed;
            for (int i = 0; i < 30; ++i)
                fed += keys[rng() % (sizeof keys / sizeof keys[0])];
            e.type(fed);
        }
        EXPECT_GT(checked, 1000);
        EXPECT_EQ(0, mismatches);
    }
}

// A tab at the last column of the view is cut there: its blanks draw
// nothing over the window's border or the screen beside the window.
TEST(TextEditorField, ATabAtTheLastColumnStaysInsideTheView) {
    const ScreenLine lines[] = {{"@p[0,0]@fd2[]", nullptr, &ftype_text_editor}};
    WindowLook look;
    look.row = 2;
    look.col = 3;
    look.height = 3;
    look.width = 12;
    look.shadow = false;
    // Window, border and bare screen have different colours, so a blank drawn too far shows up in
    // the attribute even where the character agrees.
    look.window = 0x17;
    look.border_colour = 0x1E;
    Window* w = form_from_lines(lines, 1, look);
    ASSERT_NE(nullptr, w);
    Field* f = form_get_field(w, 0);
    text_set_line_width(f, 32000, 0);
    // The tab stands in the view's last column (11), the one after it past
    // the view.
    for (const std::string text : {"abcdefghijk\tX", "abcdefghij\tX", "\t\tX"}) {
        SCOPED_TRACE(text);
        // In the 12 columns, 0 to 11, the first text's tab starts at 11, the second text's at 10,
        // and the last text's second tab at 8; their blanks would run past the edge.
        text_load(f, text.data(), static_cast<int>(text.size()));
        window_paint(w);
        const ScreenImage& img = screen_compose();
        // Screen row 3 is the view's first row: border at 3 and 16.
        EXPECT_EQ(179, img.cells[3][16].ch);
        EXPECT_EQ(0x1E, img.cells[3][16].attr);
        for (int c = 17; c < 24; ++c) {
            EXPECT_EQ(' ', img.cells[3][c].ch) << "column " << c;
            EXPECT_EQ(0x07, img.cells[3][c].attr) << "column " << c;
        }
        EXPECT_EQ(0x17, img.cells[3][15].attr);
        const ScreenImage& anew = screen_drawn_anew();
        EXPECT_EQ(0, std::memcmp(img.cells, anew.cells, sizeof img.cells));
    }
    window_close(w);
}

} // namespace

// The toolkit's windows without a terminal: keys are fed as terminal bytes
// (key_feed_bytes; once they run out key_read answers Esc) and the screen is
// read from the composed image.
#include "screen/field_type.h"
#include "screen/inspection.h"
#include "screen/keyboard.h"
#include "screen/list.h"
#include "screen/menu.h"
#include "screen/screen_image.h"
#include "screen/screen_table.h"
#include "screen/text_editor_field.h"
#include "screen/window.h"
#include "system/inspection.h"
#include "system/tagged_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Checks the window toolkit end to end: fed key bytes go through form_run or menu_run, and the
// results are read from exit codes, bound variables, list cells and the composed screen image.
// open_form installs trace_keys and clears g_trace, feed() then queues the input, and the run
// fills the trace. That order matters, as the trace must be empty when the run begins and the
// input is consumed by it. Windows are mostly owned by a pointer that closes them, except where
// form_holding_list takes a window over or BoundArea closes its own two.
struct WindowCloser {
    void operator()(Window* w) const { window_close(w); }
};
using WindowPtr = std::unique_ptr<Window, WindowCloser>;

// Byte forms of the keys the tests type (what an xterm sends).
const char* const kTab = "\t";
const char* const kShiftTab = "\x1b[Z";
const char* const kUp = "\x1b[A";
const char* const kDown = "\x1b[B";
const char* const kRight = "\x1b[C";
const char* const kLeft = "\x1b[D";
const char* const kEnter = "\r";
const char* const kPgUp = "\x1b[5~";
const char* const kPgDn = "\x1b[6~";
const char* const kSnap = "\x1bOQ"; // F2: the tests' own key, see trace_keys

// Starts a test's input: nothing left over from an earlier test, overwrite
// mode. Feed mode comes first, so that the flush never reads the terminal.
void clear_keys() {
    key_feed_bytes("", 0);
    key_flush();
}

// The mode is set after the old input is dropped and before the new bytes are queued, so that
// typed letters replace text in fields unless a test asks for insert mode itself.
void feed(const std::string& keys) {
    clear_keys();
    key_set_insert(false);
    key_feed_bytes(keys.data(), static_cast<int>(keys.size()));
}

std::string join(std::initializer_list<const char*> keys) {
    std::string s;
    for (const char* k : keys)
        s += k;
    return s;
}

// What a run saw: the current field before every key, and the composed
// screen each time F2 came.
struct Trace {
    std::vector<int> current;
    std::vector<ScreenImage> snaps;
};
// open_form empties this, but feed() does not; a test that builds its window another way has to
// reset it.
Trace g_trace;

// F2 is answered with 1 after the snapshot, so no field sees it. The 0 for other keys leaves them
// to the form, Esc included, which ends the run with code 0.
int trace_keys(Window* w, KeyCode key) {
    g_trace.current.push_back(form_current_field(w));
    if (key == KEY_F2) {
        g_trace.snaps.push_back(screen_compose());
        return 1;
    }
    return 0;
}

// The border stays at its default, so with the default position (2,4) the inside of the window
// starts at (3,5).
WindowLook plain_look(int row = 2, int col = 4) {
    WindowLook k;
    k.row = row;
    k.col = col;
    k.shadow = false;
    return k;
}

WindowPtr open_form(const ScreenLine* lines, int count, const WindowLook& look) {
    WindowPtr w(form_from_lines(lines, count, look));
    if (w) window_set_special(w.get(), trace_keys);
    g_trace = Trace{};
    return w;
}

// Reads len cells of one row as characters, without regard to colour. Box characters above 127
// come out as the char of the same byte, so they compare equal to literals such as "\xB3".
std::string row_text(const ScreenImage& img, int row, int col, int len) {
    std::string s;
    for (int c = col; c < col + len; ++c)
        s += static_cast<char>(img.cells[row][c].ch);
    return s;
}

// ------------------------------------------------------------- navigation

// A..F by screen position; E is protected.
//   A (0,0)           B (0,20)
//     C (2,2)                   D (2,30)
//   E (4,0)
//                   F (5,18)
const ScreenLine kGrid[] = {
    {"@p[0,0]@f{A}[ ### ]", nullptr, &ftype_string},
    {"@p[0,20]@f{B}[ ### ]", nullptr, &ftype_string},
    {"@p[2,2]@f{C}[ ### ]", nullptr, &ftype_string},
    {"@p[2,30]@f{D}[ ### ]", nullptr, &ftype_string},
    {"@p[4,0]@f{E}p[ ### ]", nullptr, &ftype_string},
    {"@p[5,18]@f{F}[ ### ]", nullptr, &ftype_string},
};
// The values are the field numbers, so the order must follow the lines of kGrid.
enum { A, B, C, D, E, F };

TEST(ToolkitForm, MoveDirGoesToTheNearestFieldInThatDirection) {
    struct Case {
        int from, dir, result, to;
    };
    // Row distance counts before column distance: from F, B is only 2 columns off but five rows
    // up, while C and D are three rows up. D wins with 12 columns against 16 for C. With no
    // candidate the call gives 0 and the current field stays.
    const Case cases[] = {
        {A, DIR_DOWN, 1, C},  {A, DIR_RIGHT, 1, B}, {A, DIR_LEFT, 0, A},
        {A, DIR_UP, 0, A},    {B, DIR_DOWN, 1, D},  {B, DIR_LEFT, 1, A},
        {B, DIR_RIGHT, 0, B}, {C, DIR_UP, 1, A},    {C, DIR_RIGHT, 1, D},
        {C, DIR_LEFT, 0, C},  {C, DIR_DOWN, 1, F}, // E below is protected
        {D, DIR_UP, 1, B},    {D, DIR_LEFT, 1, C},  {D, DIR_DOWN, 1, F},
        {F, DIR_UP, 1, D}, // three rows up either way; D is nearer by column
        {F, DIR_DOWN, 0, F},  {F, DIR_LEFT, 0, F},  {F, DIR_RIGHT, 0, F},
    };
    WindowPtr w = open_form(kGrid, count_of(kGrid), plain_look());
    ASSERT_TRUE(w);
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "from " << k.from << " dir " << k.dir);
        ASSERT_EQ(1, form_goto_field(w.get(), k.from));
        EXPECT_EQ(k.result, form_move_dir(w.get(), k.dir));
        EXPECT_EQ(k.to, form_current_field(w.get()));
    }
    // A protected field cannot be made current; F, where the last case ended, is still the current
    // one afterwards.
    EXPECT_EQ(0, form_goto_field(w.get(), E));
    EXPECT_EQ(F, form_current_field(w.get()));
    EXPECT_EQ(1, form_goto_named(w.get(), "B"));
    EXPECT_EQ(B, form_current_field(w.get()));
    EXPECT_EQ(0, form_goto_named(w.get(), "nothing"));
}

TEST(ToolkitForm, KeysMoveBetweenFieldsAsFed) {
    struct Case {
        const char* what;
        std::string keys;
        std::vector<int> seen; // current field before each key, the closing Esc included
    };
    // The trace is one longer than the keys. For the arrows, Down from A gives C, then F; Up gives
    // D, then B; Down gives D again, which the closing Esc sees.
    const Case cases[] = {
        {"Tab passes over the protected field and wraps",
         join({kTab, kTab, kTab, kTab, kTab, kTab}),
         {A, B, C, D, F, A, B}},
        {"Shift-Tab goes back and wraps", join({kShiftTab, kShiftTab, kShiftTab}), {A, F, D, C}},
        {"Enter in a text field goes to the next", join({kEnter, kEnter}), {A, B, C}},
        {"arrows by screen position", join({kDown, kDown, kUp, kUp, kDown}), {A, C, F, D, B, D}},
        {"Left and Right stay in a text field", join({kRight, kLeft}), {A, A, A}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        WindowPtr w = open_form(kGrid, count_of(kGrid), plain_look());
        ASSERT_TRUE(w);
        feed(k.keys);
        EXPECT_EQ(0, form_run(w.get()));
        EXPECT_EQ(k.seen, g_trace.current);
    }
}

TEST(ToolkitForm, CurrentFieldIsDrawnInTheCurrentColourWithTheCursorInIt) {
    WindowLook look = plain_look(3, 10);
    look.border = true;
    look.field = 0x1F;
    look.window = 0x17;
    look.current = 0x70;
    WindowPtr w = open_form(kGrid, count_of(kGrid), look);
    ASSERT_TRUE(w);
    field_set_colours(w.get(), D, 0x2E, 0x4E);
    feed(join({kSnap, kTab, kTab, kTab, kSnap}));
    form_run(w.get());
    ASSERT_EQ(2u, g_trace.snaps.size());
    // Inside starts at (4,11). First A is current, then D.
    const ScreenImage& first = g_trace.snaps[0];
    // The field [ ### ] is 5 cells wide, blanks included, so A covers columns 11 to 15 and column
    // 16 is already the window's. Its first writeable position is one cell in, which puts the
    // cursor in column 12.
    for (int c = 11; c < 16; ++c)
        EXPECT_EQ(0x70, first.cells[4][c].attr) << c;
    EXPECT_EQ(0x1F, first.cells[4][31].attr); // B
    EXPECT_EQ(0x2E, first.cells[6][41].attr); // D in its own colours
    EXPECT_EQ(0x17, first.cells[4][16].attr); // the window between fields
    EXPECT_TRUE(first.cursor_on);
    EXPECT_EQ(4, first.cursor_row);
    EXPECT_EQ(12, first.cursor_col);
    const ScreenImage& second = g_trace.snaps[1];
    // Three Tabs lead from A over B and C to D. A has gone back to the field colour, and D at (4 +
    // 2, 11 + 30) has its own current colour with the cursor one cell in.
    EXPECT_EQ(0x1F, second.cells[4][11].attr);
    EXPECT_EQ(0x4E, second.cells[6][41].attr);
    EXPECT_EQ(6, second.cursor_row);
    EXPECT_EQ(42, second.cursor_col);
    // Not running: nothing is drawn as current, the cursor is off.
    const ScreenImage& after = screen_compose();
    EXPECT_EQ(0x2E, after.cells[6][41].attr);
    EXPECT_FALSE(after.cursor_on);
}

// ------------------------------------------------------------------ radio

int g_size[3];
int g_kind[2];
// The name in braces ties radios into a group, so fields 0 to 2 and 3 to 4 exclude one another
// separately. h5 counts from 0 after the bracket and hits the first letter of the label, such as
// the S in " (#) Small ".
const ScreenLine kRadios[] = {
    {"@p[0,0]@f{size}h5[ (#) Small ]", &g_size[0], &ftype_radio},
    {"@p[0,14]@f{size}h5[ (#) Medium ]", &g_size[1], &ftype_radio},
    {"@p[0,28]@f{size}h5[ (#) Large ]", &g_size[2], &ftype_radio},
    {"@p[1,0]@f{kind}h5[ (#) Tea ]", &g_kind[0], &ftype_radio},
    {"@p[1,14]@f{kind}h5[ (#) Coffee ]", &g_kind[1], &ftype_radio},
    {"@p[3,0]@f[  OK  ]", nullptr, &ftype_button},
};

std::vector<int> selection(Window* w) {
    std::vector<int> s;
    for (int i = 0; i < 5; ++i)
        s.push_back(field_is_selected(w, i));
    return s;
}

TEST(ToolkitRadio, OneSelectedPerGroup) {
    struct Case {
        const char* what;
        std::string keys;
        std::vector<int> selected; // fields 0..4 when the form ends
        int code;
    };
    // Shift-Tab from the first field wraps to OK, number 5, and choosing it gives 5 + 1 = 6. In
    // the last case "l", "t" and "c" only move; the two Spaces select Large and Tea, and the code
    // is 0 as Esc ends the run.
    const Case cases[] = {
        {"loaded as the variables say", join({kShiftTab, kEnter}), {1, 0, 0, 0, 1}, 6},
        {"Space selects and clears the rest of its group only",
         join({kTab, kTab, " ", kTab, " ", kTab, kTab, kEnter}),
         {0, 0, 1, 1, 0},
         6},
        {"selecting twice keeps it selected",
         join({kTab, " ", " ", kShiftTab, kShiftTab, kEnter}),
         {0, 1, 0, 0, 1},
         6},
        {"hot letters move, Space selects, Esc stores nothing",
         join({"l", " ", "t", " ", "c"}),
         {0, 0, 1, 1, 0},
         0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The form loads its radios from these variables when it is opened, so they are set back
        // first; an earlier case has stored into them.
        g_size[0] = 1, g_size[1] = 0, g_size[2] = 0;
        g_kind[0] = 0, g_kind[1] = 1;
        WindowPtr w = open_form(kRadios, count_of(kRadios), plain_look());
        ASSERT_TRUE(w);
        EXPECT_EQ((std::vector<int>{1, 0, 0, 0, 1}), selection(w.get()));
        feed(k.keys);
        EXPECT_EQ(k.code, form_run(w.get()));
        EXPECT_EQ(k.selected, selection(w.get()));
        // The variables follow when the form ends by a button, not by Esc.
        const std::vector<int> stored = {g_size[0], g_size[1], g_size[2], g_kind[0], g_kind[1]};
        const std::vector<int> loaded = {1, 0, 0, 0, 1};
        EXPECT_EQ(k.code ? k.selected : loaded, stored);
    }
}

TEST(ToolkitRadio, SelectedMarkIsDrawnInTheWritablePosition) {
    g_size[0] = 0, g_size[1] = 1, g_size[2] = 0;
    g_kind[0] = 0, g_kind[1] = 0;
    WindowLook look = plain_look(0, 0);
    look.border = false;
    WindowPtr w = open_form(kRadios, count_of(kRadios), look);
    ASSERT_TRUE(w);
    window_paint(w.get());
    const ScreenImage& img = screen_compose();
    EXPECT_EQ(" ( ) Small ", row_text(img, 0, 0, 11));
    EXPECT_EQ(" (\x07) Medium ", row_text(img, 0, 14, 12));
    // Selecting Tea changes its own group and leaves Medium marked in the other. The new mark
    // shows in the next composed screen without another window_paint.
    field_select(w.get(), 3);
    const ScreenImage& again = screen_compose();
    EXPECT_EQ(" (\x07) Tea ", row_text(again, 1, 0, 9));
    EXPECT_EQ(" (\x07) Medium ", row_text(again, 0, 14, 12));
}

TEST(ToolkitRadio, LeftAndRightMoveAlongARowOfRadios) {
    g_size[0] = 1, g_size[1] = 0, g_size[2] = 0;
    WindowPtr w = open_form(kRadios, count_of(kRadios), plain_look());
    ASSERT_TRUE(w);
    // The third Right finds no radio further along the row and leaves the current field at 2; Left
    // then goes to 1.
    feed(join({kRight, kRight, kRight, kLeft}));
    form_run(w.get());
    EXPECT_EQ((std::vector<int>{0, 1, 2, 2, 1}), g_trace.current);
}

// ------------------------------------------------------------- exit codes

TEST(ToolkitForm, ExitCodeIsTheItemsNumberTextOrFieldNumberPlusOne) {
    static char name[11] = "";
    // The digit after d says how many data pointers follow the type. The code is taken from the
    // second, so "101" and "250" are read as numbers, while the "7" standing alone is passed over
    // and field 2 gives 3.
    const ScreenLine lines[] = {
        {"@p[0,0]@f[ ########## ]", name, &ftype_string},
        {"@p[1,0]@fd2[ Printer ]", nullptr, &ftype_menu_item, nullptr, "101"},
        {"@p[2,0]@fd1[ One pointer ]", nullptr, &ftype_menu_item, "7"},
        {"@p[3,0]@f[  Plain  ]", nullptr, &ftype_button},
        {"@p[4,0]@fd2[  Numbered  ]", nullptr, &ftype_button, nullptr, "250"},
    };
    struct Case {
        const char* what;
        std::string keys;
        int code;
        bool stored; // the text field's variable took the typed text
    };
    // Shift-Tab from the text field goes to the last field, 4, and once more to 3, whose code is 3
    // + 1 = 4. In the last case the first Enter leaves the text field and the second chooses the
    // item.
    const Case cases[] = {
        {"data pointer 1 read as a number", join({kTab, kEnter}), 101, true},
        {"one data pointer only: the field's number + 1", join({kTab, kTab, kEnter}), 3, true},
        {"a plain button: its number + 1", join({kShiftTab, kShiftTab, kEnter}), 4, true},
        {"Space chooses a button", join({kShiftTab, " "}), 250, true},
        {"Esc (the fed keys ran out)", join({kTab}), 0, false},
        {"Enter in the text field moves on", join({kEnter, kEnter}), 101, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::strcpy(name, "old");
        WindowPtr w = open_form(lines, count_of(lines), plain_look());
        ASSERT_TRUE(w);
        feed("new" + k.keys);
        EXPECT_EQ(k.code, form_run(w.get()));
        EXPECT_STREQ(k.stored ? "new" : "old", name);
        EXPECT_EQ(k.stored, !form_was_abandoned(w.get()));
    }
}

// ------------------------------------------------------------ hot letters

const ScreenLine kHotButtons[] = {
    {"@p[0,0]@fh2[  Alpha  ]", nullptr, &ftype_button},
    {"@p[0,10]@fh2[  beta  ]", nullptr, &ftype_button},
    {"@p[0,20]@fph2[  Blocked  ]", nullptr, &ftype_button},
    {"@p[0,32]@fh2[  again  ]", nullptr, &ftype_button},
    {"@p[1,0]@f[ ### ]", nullptr, &ftype_string},
};

TEST(ToolkitHotLetters, ALetterMovesToTheNextFieldWithItIgnoringCase) {
    struct Case {
        const char* what;
        std::string keys;
        std::vector<int> seen;
    };
    // The search starts behind the current field and wraps round, so "a" on Alpha goes to field 3
    // and from there back to 0. With "b" on beta it passes the protected Blocked and comes back to
    // beta itself.
    const Case cases[] = {
        {"capital letter, small hot letter", "B", {0, 1}},
        {"the next one with the letter, past a protected field", join({kTab, "A"}), {0, 1, 3}},
        {"a and A cycle between the two", "aAa", {0, 3, 0, 3}},
        {"a protected field is passed over", join({"b", "b"}), {0, 1, 1}},
        {"a letter no field has leaves the field", "z", {0, 0}},
        {"in a text field a letter is typed", join({kShiftTab, "b"}), {0, 4, 4}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        WindowPtr w = open_form(kHotButtons, count_of(kHotButtons), plain_look());
        ASSERT_TRUE(w);
        feed(k.keys);
        EXPECT_EQ(0, form_run(w.get()));
        EXPECT_EQ(k.seen, g_trace.current);
    }
}

TEST(ToolkitHotLetters, HotLetterIsDrawnInTheHotColours) {
    WindowLook look = plain_look(0, 0);
    look.border = false;
    look.field = 0x30;
    look.current = 0x1F;
    look.hot = 0x34;
    look.hot_current = 0x1E;
    WindowPtr w = open_form(kHotButtons, count_of(kHotButtons), look);
    ASSERT_TRUE(w);
    feed(kSnap);
    form_run(w.get());
    ASSERT_EQ(1u, g_trace.snaps.size());
    // The window has no border and stands at (0,0), so screen columns are template columns. h2
    // marks the third cell of a field: column 2 for Alpha, 10 + 2 = 12 for beta, 32 + 2 = 34 for
    // again.
    const ScreenImage& img = g_trace.snaps[0];
    EXPECT_EQ(0x1F, img.cells[0][1].attr);
    EXPECT_EQ(0x1E, img.cells[0][2].attr); // 'A' of the current field
    EXPECT_EQ(0x1F, img.cells[0][3].attr);
    EXPECT_EQ(0x34, img.cells[0][12].attr); // 'b'
    EXPECT_EQ(0x30, img.cells[0][13].attr);
    EXPECT_EQ(0x34, img.cells[0][34].attr); // 'a' of "again"
    EXPECT_EQ('a', img.cells[0][34].ch);
}

// Menus choose the item of a hot letter at once.
TEST(ToolkitHotLetters, MenuChoosesTheItemOfAHotLetter) {
    int actions = 0;
    // The action is a lambda without captures, so it reaches the local count through a static
    // pointer set afresh on each run of the test.
    static int* counter = nullptr;
    counter = &actions;
    ActionObject* action = action_object_open([](int) { ++*counter; }, 42);
    ASSERT_NE(nullptr, action);
    Layout* l = layout_new();
    ASSERT_NE(nullptr, l);
    layout_add(l, "@p[0,0]@fh2d2[  Open  ]", nullptr, &ftype_menu_item, nullptr, "11");
    layout_add(l, "@p[1,0]@fh2d2[  Save  ]", nullptr, &ftype_menu_item, nullptr, "12");
    layout_add(l, "@p[2,0]@fh2b[  Print ]", nullptr, &ftype_menu_item, static_cast<Bound*>(action));
    layout_add(l, "@p[3,0]@fh2[  Quit  ]", nullptr, &ftype_menu_item);
    layout_finish(l);
    WindowPtr m(menu_open(l, 0));
    ASSERT_TRUE(m);
    struct Case {
        std::string keys;
        int code;
        int actions;
    };
    // Up from the first item wraps to Quit. "x" belongs to no item, so the menu waits on until the
    // input runs out and gives 0.
    const Case cases[] = {
        {"s", 12, 0},
        {"S", 12, 0},
        {"q", 4, 0},
        {"p", 42, 1},
        {"x", 0, 0},
        {join({kDown, kEnter}), 12, 0},
        {join({kUp, kEnter}), 4, 0},
        {join({kDown, kDown, " "}), 42, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.keys);
        actions = 0;
        // The menu is run again and again, and -1 makes the next run start from its first item:
        // Down and Enter then choose Save, code 12.
        menu_set_current(m.get(), -1);
        feed(k.keys);
        EXPECT_EQ(k.code, menu_run(m.get()));
        EXPECT_EQ(k.actions, actions);
        EXPECT_FALSE(window_is_shown(m.get())); // the pull-down is taken off the screen
    }
    // The menu is closed before the action object, which its Print item refers to.
    m.reset();
    action_object_close(action);
}

// ------------------------------------------------------------------ lists

struct ListFixture : testing::Test {
    // The fixture's list has three cells to a row and shows four rows; the third cell is
    // protected. The smart pointer closes it after each test.
    WindowPtr list;
    void SetUp() override {
        Layout* rl = layout_new();
        ASSERT_NE(nullptr, rl);
        layout_add(rl, "@f[ ###### ]@f[ #### ]@fp[ ## ]", nullptr, &ftype_string, nullptr,
                   &ftype_string, nullptr, &ftype_string);
        layout_finish(rl);
        list.reset(list_open(rl, 4, nullptr));
        ASSERT_TRUE(list);
        window_set_position(list.get(), 5, 2);
    }
    void fill(int rows) {
        for (int r = 0; r < rows; ++r) {
            list_set_cell(list.get(), r, 0, ("n" + std::to_string(r)).c_str());
            list_set_cell(list.get(), r, 1, std::to_string(r * 10).c_str());
            list_set_cell(list.get(), r, 2, "p");
        }
    }
    // A failed read turns into "(bad)", a text fill() never writes, so that bad positions can be
    // compared like cells.
    std::string cell(int row, int field) {
        char buf[16];
        if (list_get_cell(list.get(), row, field, buf, sizeof buf) != 1) return "(bad)";
        return buf;
    }
    std::vector<std::string> column(int field) {
        std::vector<std::string> v;
        for (int r = 0; r < list_row_count(list.get()); ++r)
            v.push_back(cell(r, field));
        return v;
    }
};

TEST_F(ListFixture, CellsAreSetAndReadPaddedToTheirLength) {
    EXPECT_EQ(0, list_row_count(list.get()));
    EXPECT_EQ(3, list_field_count(list.get()));
    EXPECT_EQ(1, list_set_cell(list.get(), 2, 1, "77"));
    // Rows up to the one set are added, blank.
    EXPECT_EQ(3, list_row_count(list.get()));
    EXPECT_EQ("      ", cell(0, 0));
    EXPECT_EQ("77  ", cell(2, 1));
    EXPECT_EQ(1, list_set_cell(list.get(), 1, 0, "longer than six"));
    EXPECT_EQ("longer", cell(1, 0));
    // Four bytes take three characters and the terminating zero; the cut text still counts as a
    // successful read.
    char small[4];
    EXPECT_EQ(1, list_get_cell(list.get(), 1, 0, small, sizeof small));
    EXPECT_STREQ("lon", small);
    // A field past the last one and a negative row are refused with -1, and the row count checked
    // at the end shows that neither these calls nor the failed reads added rows.
    EXPECT_EQ(-1, list_set_cell(list.get(), 0, 3, "x"));
    EXPECT_EQ(-1, list_set_cell(list.get(), -1, 0, "x"));
    EXPECT_EQ("(bad)", cell(3, 0));
    EXPECT_EQ("(bad)", cell(0, -1));
    EXPECT_EQ("(bad)", cell(0, 3));
    EXPECT_EQ(3, list_row_count(list.get()));
}

TEST_F(ListFixture, MovingScrollsTheVisibleRows) {
    fill(10);
    struct Case {
        int delta, result, row, top;
    };
    // The moves build on one another. With four rows in view, row 4 makes the top 4 - 3 = 1, and
    // going up the top moves only when the current row would leave the view, as from 6 to 5. A
    // move past either end is refused whole: -10 from row 9 gives 0 and stays.
    const Case cases[] = {
        {1, 1, 1, 0},  {2, 1, 3, 0},  {1, 1, 4, 1},  {4, 1, 8, 5},  {1, 1, 9, 6}, {1, 0, 9, 6},
        {-3, 1, 6, 6}, {-1, 1, 5, 5}, {-5, 1, 0, 0}, {-1, 0, 0, 0}, {9, 1, 9, 6}, {-10, 0, 9, 6},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "delta " << k.delta);
        EXPECT_EQ(k.result, list_move(list.get(), k.delta));
        EXPECT_EQ(k.row, list_current_row(list.get()));
        EXPECT_EQ(k.top, list_top_row(list.get()));
    }
}

TEST_F(ListFixture, InsertAndDeleteShiftTheCellsAndKeepTheCurrentRow) {
    fill(6);
    ASSERT_EQ(1, list_move(list.get(), 4));
    EXPECT_EQ(1, list_insert_rows(list.get(), 1, 2));
    EXPECT_EQ((std::vector<std::string>{"n0    ", "      ", "      ", "n1    ", "n2    ", "n3    ",
                                        "n4    ", "n5    "}),
              column(0));
    EXPECT_EQ("    ", cell(1, 1));
    EXPECT_EQ("  ", cell(2, 2));
    EXPECT_EQ(6, list_current_row(list.get()));       // still on "n4"
    EXPECT_EQ(1, list_insert_rows(list.get(), 8, 1)); // at the end
    EXPECT_EQ(9, list_row_count(list.get()));
    EXPECT_EQ(6, list_current_row(list.get()));
    EXPECT_EQ(0, list_insert_rows(list.get(), 10, 1));
    EXPECT_EQ(0, list_insert_rows(list.get(), 0, 0));

    EXPECT_EQ(1, list_delete_rows(list.get(), 1, 2));
    EXPECT_EQ((std::vector<std::string>{"n0    ", "n1    ", "n2    ", "n3    ", "n4    ", "n5    ",
                                        "      "}),
              column(0));
    EXPECT_EQ(4, list_current_row(list.get()));
    // Deleting the current row leaves the cursor on the row that took its place.
    EXPECT_EQ(1, list_delete_rows(list.get(), 3, 2));
    EXPECT_EQ((std::vector<std::string>{"n0    ", "n1    ", "n2    ", "n5    ", "      "}),
              column(0));
    EXPECT_EQ(3, list_current_row(list.get()));
    EXPECT_EQ("50  ", cell(3, 1));
    // Past the end: what is there goes.
    EXPECT_EQ(1, list_delete_rows(list.get(), 3, 10));
    EXPECT_EQ(3, list_row_count(list.get()));
    EXPECT_EQ(2, list_current_row(list.get()));
    EXPECT_EQ(0, list_delete_rows(list.get(), 3, 1));
    EXPECT_EQ(0, list_delete_rows(list.get(), 0, 0));
}

TEST_F(ListFixture, ComposedListShowsTheRowsFromTheTop) {
    fill(10);
    window_paint(list.get());
    // Row 7 must be the last of four in view, so the top becomes 4. The move alone, made after
    // window_paint, has to reach the next composed screen.
    list_move(list.get(), 7);
    const ScreenImage& img = screen_compose();
    // Rows 4..7 on screen rows 5..8; columns 2 (8 wide), 10 (6 wide), 16.
    for (int v = 0; v < 4; ++v) {
        std::string r = std::to_string(4 + v);
        EXPECT_EQ(" n" + r + "     ", row_text(img, 5 + v, 2, 8));
        std::string score = std::to_string((4 + v) * 10);
        score.resize(4, ' ');
        EXPECT_EQ(" " + score + " ", row_text(img, 5 + v, 10, 6));
        EXPECT_EQ(" p  ", row_text(img, 5 + v, 16, 4));
    }
    EXPECT_EQ(std::string(20, ' '), row_text(img, 9, 0, 20));
    EXPECT_EQ(std::string(20, ' '), row_text(img, 4, 0, 20));
}

TEST_F(ListFixture, TypedCellsAreKeptWhileScrolling) {
    fill(10);
    window_set_special(list.get(), trace_keys);
    g_trace = Trace{};
    // Two PgUp lead from row 6 back to row 0, and three PgDn go on to the last row, 9, which puts
    // row 6 at the top of the view.
    feed(join({"A", kDown, kDown, kDown, kDown, kDown, kDown, kTab, "9", kTab, kPgUp, kPgUp, "B",
               kPgDn, kPgDn, kPgDn, kSnap}));
    // Esc ends the run, yet the typed cells are kept: unlike a form's variables, list cells do not
    // wait for a button to be stored.
    EXPECT_EQ(0, form_run(list.get()));
    EXPECT_EQ("A0    ", cell(0, 0));
    EXPECT_EQ("90  ", cell(6, 1)); // overwrote the 6 of "60"
    EXPECT_EQ("B   ", cell(0, 1)); // Tab stayed on the score: the last cell is protected
    EXPECT_EQ("n1    ", cell(1, 0));
    EXPECT_EQ(9, list_current_row(list.get()));
    ASSERT_EQ(1u, g_trace.snaps.size());
    const ScreenImage& img = g_trace.snaps[0];
    EXPECT_EQ(" n6    ", row_text(img, 5, 2, 7));
    EXPECT_EQ(" 90  ", row_text(img, 5, 10, 5));
    EXPECT_EQ(" n9    ", row_text(img, 8, 2, 7));
}

// ------------------------------------------------------------ field types

TEST(ToolkitFieldTypes, LoadAndStoreTheirVariables) {
    static char text[9];
    static char letter;
    static int number;
    static double real;
    const ScreenLine lines[] = {
        {"@p[0,0]@f[ ######## ]", text, &ftype_string}, {"@p[1,0]@f[ # ]", &letter, &ftype_char},
        {"@p[2,0]@f[ ###### ]", &number, &ftype_int},   {"@p[3,0]@f[ ##### ]", &real, &ftype_real},
        {"@p[5,0]@f[  OK  ]", nullptr, &ftype_button},
    };
    struct Case {
        const char* what;
        std::string keys; // typed from the first field, ending on OK
        const char* text;
        char letter;
        int number;
        double real;
    };
    // The fields are walked with Tab and the last Tab lands on OK, field 4, hence code 5.
    // Overwriting one character keeps the rest: "7" over "-12" gives 712 and "2" over "3.142"
    // gives 2.142.
    const Case cases[] = {
        // The real takes the text shown, as many decimals as fit.
        {"nothing typed", join({kShiftTab, kEnter}), "start", 'q', -12, 3.142},
        {"overwrite from the first column",
         join({"xy", kTab, "z", kTab, "7", kTab, "2", kTab, kEnter}), "xyart", 'z', 712, 2.142},
        {"cleared and retyped",
         join({"\x1b[3;5~", kTab, kTab, "\x1b[3;5~", "4096", kTab, "\x1b[3;5~", "-0.5", kTab,
               kEnter}),
         "", 'q', 4096, -0.5},
        {"text that is no number leaves the variable",
         join({kTab, kTab, "\x1b[3;5~", "abc", kTab, "\x1b[3;5~", "x", kTab, kEnter}), "start", 'q',
         -12, 3.14159},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::strcpy(text, "start");
        letter = 'q';
        number = -12;
        real = 3.14159;
        WindowPtr w = open_form(lines, count_of(lines), plain_look());
        ASSERT_TRUE(w);
        // Loaded: texts padded to the record length; a real as fits.
        EXPECT_EQ("start   ", field_get_text(w.get(), 0));
        EXPECT_EQ("q", field_get_text(w.get(), 1));
        EXPECT_EQ("-12   ", field_get_text(w.get(), 2));
        // Five positions hold 3.142 of 3.14159. Storing reads this text back, so the variable
        // loses the other decimals even when nothing was typed; a text that is no number leaves it
        // alone at full precision.
        EXPECT_EQ("3.142", field_get_text(w.get(), 3));
        feed(k.keys);
        EXPECT_EQ(5, form_run(w.get()));
        EXPECT_STREQ(k.text, text);
        EXPECT_EQ(k.letter, letter);
        EXPECT_EQ(k.number, number);
        EXPECT_DOUBLE_EQ(k.real, real);
    }
}

TEST(ToolkitFieldTypes, InsertStateShiftsTheTextRight) {
    static char text[7];
    const ScreenLine lines[] = {{"@p[0,0]@f[ ###### ]", text, &ftype_string},
                                {"@p[1,0]@f[  OK  ]", nullptr, &ftype_button}};
    std::strcpy(text, "abcdef");
    WindowPtr w = open_form(lines, count_of(lines), plain_look());
    ASSERT_TRUE(w);
    clear_keys();
    // feed() is not used because it would switch to overwriting; the input is cleared and queued
    // by hand with insert mode set between.
    key_set_insert(true);
    const std::string keys = join({kRight, "XY", "\x7f", "\x1b[F", "Z", kTab, kEnter});
    key_feed_bytes(keys.data(), static_cast<int>(keys.size()));
    EXPECT_EQ(2, form_run(w.get()));
    key_set_insert(false);
    // "XY" after 'a' pushes "ef" out, Backspace takes the Y back and leaves a
    // blank at the end, where End puts the cursor for the Z.
    EXPECT_STREQ("aXbcdZ", text);
}

TEST(ToolkitFieldTypes, LongTextScrollsInsideItsWidth) {
    static char text[26];
    // w8 gives the field a width of 8 on the screen, while its 25 writeable positions take the 25
    // letters of text; the array's last byte is the terminating zero.
    const ScreenLine lines[] = {{"@p[0,0]@fw8[@[25,#]]", text, &ftype_string}};
    std::strcpy(text, "abcdefghijklmnopqrstuvwxy");
    WindowPtr w = open_form(lines, count_of(lines), plain_look(0, 0));
    ASSERT_TRUE(w);
    // End goes to position 24. The eight cells shown then start at 24 - 7 = 17, the "r", and the
    // border follows directly behind in both pictures.
    feed(join({kSnap, "\x1b[F", kSnap}));
    form_run(w.get());
    ASSERT_EQ(2u, g_trace.snaps.size());
    // Inside starts at (1,1): the first eight, then the last eight with the
    // cursor on the last.
    EXPECT_EQ("abcdefgh\xB3", row_text(g_trace.snaps[0], 1, 1, 9));
    EXPECT_EQ("rstuvwxy\xB3", row_text(g_trace.snaps[1], 1, 1, 9));
    EXPECT_EQ(8, g_trace.snaps[1].cursor_col);
}

// A type of the program's own gets the toolkit's radio and button handling
// by naming it in its flags.
TEST(ToolkitFieldTypes, AProgramTypeTakesRadioAndButtonHandlingFromItsFlags) {
    // The functions are those of the toolkit's radio, but the type is a different object, so the
    // group handling has to go by FT_RADIO and not by comparing with ftype_radio.
    const FieldType own_radio = {"own radio",     sizeof(int),      ftype_radio.enter, nullptr,
                                 ftype_radio.key, ftype_radio.load, ftype_radio.store, FT_RADIO};
    const FieldType own_button = {
        "own button", 0,       ftype_button.enter, nullptr, ftype_button.key,
        nullptr,      nullptr, FT_BUTTON};
    static int first, second;
    const ScreenLine lines[] = {
        {"@p[0,0]@f{pick}[ (#) One ]", &first, &own_radio},
        {"@p[0,12]@f{pick}[ (#) Two ]", &second, &own_radio},
        {"@p[2,0]@f[  OK  ]", nullptr, &own_button},
    };
    first = 1;
    second = 0;
    WindowPtr w = open_form(lines, count_of(lines), plain_look());
    ASSERT_TRUE(w);
    // Space selects Two (and clears One), then Space chooses the button.
    feed(join({kTab, " ", kSnap, kTab, " "}));
    EXPECT_EQ(3, form_run(w.get()));
    EXPECT_EQ(0, first);
    EXPECT_EQ(1, second);
    ASSERT_EQ(1u, g_trace.snaps.size());
    const ScreenImage& img = g_trace.snaps[0];
    // The marks in the writeable positions (inside starts at row 3, col 5);
    // a radio field shows no cursor.
    EXPECT_EQ(' ', img.cells[3][7].ch);
    EXPECT_EQ(7, img.cells[3][19].ch);
    EXPECT_FALSE(img.cursor_on);
}

// A type of the program's own names the types its fields take when they have
// no writeable positions and when they stand in a menu.
TEST(ToolkitFieldTypes, AProgramTypeNamesItsTypesWhenEmptyAndInAMenu) {
    // The last two pointers name the types to change to: a button for a field without writeable
    // positions, a menu item for a field in a menu.
    const FieldType own_text = {"own text",         0,
                                ftype_string.enter, nullptr,
                                ftype_string.key,   ftype_string.load,
                                ftype_string.store, 0,
                                &ftype_button,      &ftype_menu_item};
    const ScreenLine lines[] = {
        {"@p[0,0]@f[ ## ]", nullptr, &own_text},
        {"@p[1,0]@f[  Done  ]", nullptr, &own_text},
    };
    WindowPtr w = open_form(lines, count_of(lines), plain_look());
    ASSERT_TRUE(w);
    // Enter in the text field moves on; on the empty one it is a button.
    feed(join({kEnter, kEnter}));
    // Done has no # and so acts as a button: field 1 gives code 2. Had it stayed a text field,
    // Enter would have moved on and the run would have ended by Esc with 0.
    EXPECT_EQ(2, form_run(w.get()));

    Layout* l = layout_new();
    ASSERT_NE(nullptr, l);
    layout_add(l, "@p[0,0]@f[ Item ## ]", nullptr, &own_text);
    layout_add(l, "@p[1,0]@f[ Other ## ]", nullptr, &own_text);
    layout_finish(l);
    WindowPtr m(menu_open(l, 0));
    ASSERT_TRUE(m);
    // In the menu the fields are menu items: Enter chooses the current one.
    feed(join({kDown, kEnter}));
    EXPECT_EQ(2, form_run(m.get()));
}

// ------------------------------------------------ frame, title and shadow

// A screen of 'x' in white on blue under the windows of a test.
WindowPtr open_backdrop() {
    Layout* l = layout_new();
    if (!l) return nullptr;
    for (int r = 0; r < kScreenRows; ++r)
        layout_add(l, "@p[%d,0]@[80,x]", r);
    layout_finish(l);
    WindowPtr w(form_open(l));
    if (!w) return w;
    WindowLook look;
    look.border = false;
    look.shadow = false;
    look.field = look.window = look.current = 0x17;
    window_apply_look(w.get(), look);
    window_paint(w.get());
    return w;
}

// Height and width are those of the inside; the frame adds one cell on each side. The box is
// painted at once and so lies over the windows painted before it.
WindowPtr open_box(int row, int col, int height, int width, const char* title, bool shadow,
                   int shadow_attr = 0x08) {
    const ScreenLine lines[] = {{"@p[0,0]in"}};
    WindowLook look;
    look.row = row;
    look.col = col;
    look.height = height;
    look.width = width;
    look.title = title;
    look.shadow = shadow;
    look.shadow_attr = shadow_attr;
    look.window = 0x30;
    look.border_colour = 0x3F;
    WindowPtr w(form_from_lines(lines, 1, look));
    if (w) window_paint(w.get());
    return w;
}

TEST(ToolkitFrame, ShadowDarkensTheCellsRightOfAndBelowTheWindow) {
    WindowPtr back = open_backdrop();
    ASSERT_TRUE(back);
    // Frame rows 5..9, columns 10..31.
    WindowPtr box = open_box(5, 10, 3, 20, nullptr, true);
    ASSERT_TRUE(box);
    const ScreenImage& img = screen_compose();
    // The shadow is two columns wide and one row high, and it is set off from the frame: the right
    // part begins one row below the top, the lower part two columns in.
    auto shadowed = [](int r, int c) {
        bool right = (c == 32 || c == 33) && r >= 6 && r <= 10;
        bool below = r == 10 && c >= 12 && c <= 33;
        return right || below;
    };
    for (int r = 3; r <= 12; ++r)
        for (int c = 8; c <= 36; ++c) {
            bool inside = r >= 5 && r <= 9 && c >= 10 && c <= 31;
            if (inside) continue;
            SCOPED_TRACE(testing::Message() << r << "," << c);
            EXPECT_EQ('x', img.cells[r][c].ch); // the characters stay
            EXPECT_EQ(shadowed(r, c) ? 0x08 : 0x17, img.cells[r][c].attr);
        }
    EXPECT_EQ(218, img.cells[5][10].ch);
    EXPECT_EQ(217, img.cells[9][31].ch);
    EXPECT_EQ(0x3F, img.cells[9][31].attr);
    EXPECT_EQ('i', img.cells[6][11].ch);
    EXPECT_EQ(0x30, img.cells[6][11].attr);

    // The shadow follows at the next composed screen without a repaint. (10,20) lies in the lower
    // part and (7,32) in the right part; both get their own colour back when it is switched off.
    window_set_shadow(box.get(), 1, 0x01);
    EXPECT_EQ(0x01, screen_compose().cells[10][20].attr);
    window_set_shadow(box.get(), 0, 0x08);
    EXPECT_EQ(0x17, screen_compose().cells[10][20].attr);
    EXPECT_EQ(0x17, screen_compose().cells[7][32].attr);
}

TEST(ToolkitFrame, ShadowAtTheScreenEdgeIsCut) {
    WindowPtr back = open_backdrop();
    ASSERT_TRUE(back);
    // The frame ends in the last row and column, so the whole shadow, columns 80 and 81 and row
    // 25, lies off the screen. Written without a cut, those columns would land in columns 0 and 1
    // of the next row.
    WindowPtr box = open_box(20, 60, 3, 18, nullptr, true); // frame to row 24, column 79
    ASSERT_TRUE(box);
    const ScreenImage& img = screen_compose();
    EXPECT_EQ(217, img.cells[24][79].ch);
    EXPECT_EQ(0x17, img.cells[19][79].attr);
    EXPECT_EQ(0x17, img.cells[24][59].attr);
    // Nothing spills over into the next row's first columns.
    for (int r = 20; r < kScreenRows; ++r)
        for (int c : {0, 1})
            EXPECT_EQ(0x17, img.cells[r][c].attr) << r << "," << c;
}

TEST(ToolkitFrame, TitleAndPromptAreCentredInTheBorder) {
    struct Case {
        int width;
        const char* title;
        int first_col; // where the title starts
    };
    // The start is 10 + 1 for the corner plus half the space left over, rounded down: (20 - 6) / 2
    // = 7, (21 - 6) / 2 = 7, (22 - 6) / 2 = 8. A title as long as the border starts right behind
    // the corner.
    const Case cases[] = {
        {20, "[ Ab ]", 10 + 1 + 7},
        {21, "[ Ab ]", 10 + 1 + 7},
        {22, "[ Ab ]", 10 + 1 + 8},
        {20, "12345678901234567890", 11},
        {9, "T", 15},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.width << " " << k.title);
        WindowPtr box = open_box(3, 10, 2, k.width, k.title, false);
        ASSERT_TRUE(box);
        border_message(box.get(), BORDER_PROMPT, k.title);
        const ScreenImage& img = screen_compose();
        const int len = static_cast<int>(std::strlen(k.title));
        for (int row : {3, 6}) {
            EXPECT_EQ(k.title, row_text(img, row, k.first_col, len)) << row;
            if (k.first_col > 11) {
                EXPECT_EQ(196, img.cells[row][k.first_col - 1].ch);
            }
            if (k.first_col + len < 10 + k.width + 1) {
                EXPECT_EQ(196, img.cells[row][k.first_col + len].ch);
            }
            EXPECT_EQ(0x3F, img.cells[row][k.first_col].attr);
        }
        EXPECT_EQ(218, img.cells[3][10].ch);
        EXPECT_EQ(191, img.cells[3][10 + k.width + 1].ch);
        EXPECT_EQ(192, img.cells[6][10].ch);
        EXPECT_EQ(217, img.cells[6][10 + k.width + 1].ch);
    }
}

TEST(ToolkitFrame, TitleLongerThanTheBorderLeavesTheCorners) {
    WindowPtr box = open_box(3, 10, 2, 10, "[ A much longer title ]", false);
    ASSERT_TRUE(box);
    // The inside is 10 wide, so ten characters fit between the corners in columns 10 and 21;
    // column 22 shows that nothing runs on past the frame.
    const ScreenImage& img = screen_compose();
    EXPECT_EQ(218, img.cells[3][10].ch);
    EXPECT_EQ(191, img.cells[3][21].ch);
    EXPECT_EQ("[ A much l", row_text(img, 3, 11, 10));
    EXPECT_EQ(' ', img.cells[3][22].ch);
}

TEST(ToolkitFrame, BoxAndBlockCharactersOfATemplateAreCp437) {
    // The templates are UTF-8, where a box character takes several bytes; it must still fill one
    // cell and count once in the repeat @[2,─].
    const ScreenLine lines[] = {{"@p[0,0]┌──┐█▄▀░"}, {"@p[1,0]└@[2,─]┘"}};
    WindowLook look = plain_look(0, 0);
    look.border = false;
    WindowPtr w(form_from_lines(lines, count_of(lines), look));
    ASSERT_TRUE(w);
    window_paint(w.get());
    const ScreenImage& img = screen_compose();
    const unsigned char top[] = {218, 196, 196, 191, 219, 220, 223, 176};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(top[i], img.cells[0][i].ch) << i;
    const unsigned char bottom[] = {192, 196, 196, 217};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bottom[i], img.cells[1][i].ch) << i;
}

TEST(ToolkitFrame, WindowsStackInPaintOrderAndHideRestoresWhatWasUnder) {
    WindowPtr back = open_backdrop();
    ASSERT_TRUE(back);
    // The frames overlap: the first covers rows 2 to 6 and columns 2 to 13, the second rows 3 to 7
    // and columns 6 to 17. Cell (3,6) is the second's corner and lies inside the first.
    WindowPtr first = open_box(2, 2, 3, 10, nullptr, false);
    WindowPtr second = open_box(3, 6, 3, 10, nullptr, false);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(218, screen_compose().cells[3][6].ch); // the second is on top
    EXPECT_EQ(second.get(), window_at(3, 6));
    window_raise(first.get());
    EXPECT_EQ(179, screen_compose().cells[3][2].ch);
    EXPECT_EQ(' ', screen_compose().cells[3][6].ch); // inside the first
    EXPECT_EQ(first.get(), window_at(3, 6));
    window_hide(first.get());
    window_hide(second.get());
    EXPECT_EQ('x', screen_compose().cells[3][6].ch);
    EXPECT_EQ(0x17, screen_compose().cells[3][6].attr);
    EXPECT_EQ(back.get(), window_at(3, 6));
}

// ---------------------------------------------------------- bound windows

// A dialog at (4,14), inside from (5,15), holding a text area (a form of one
// editor field, 6 rows by 30 columns inside its frame) at its (1,0): the
// area's frame at (6,15), its text from (7,16). The area passes a click
// outside itself back to the dialog and leaves, as the program's text areas
// do; a click that bounces between the two more than a few times ends the
// run with code 99 instead of spinning.
struct BoundArea {
    Window* area = nullptr;
    Window* dialog = nullptr;
    Field* editor = nullptr;
    static int bounces;

    // Runs before the editor gets a key. Esc ends the dialog with code 1, not just the area, so 1
    // tells that the input ran out while the area was current. Clicks inside the area are left to
    // the editor.
    static int area_keys(Window* w, KeyCode key) {
        if (key == KEY_ESC) {
            form_exit(window_parent(w), 1);
            return 1;
        }
        if (!key_is_mouse(key)) return 0;
        int r, c;
        mouse_last_event(&r, &c);
        if (window_contains(w, r, c)) return 0;
        if (++bounces > 5) {
            form_exit(window_parent(w), 99);
            return 1;
        }
        // The click is pushed back before the area is left, so the dialog reads it next. Other
        // mouse events are dropped and the area is left all the same.
        if (key == KEY_MOUSE_LEFT) key_push(key);
        form_leave(w, KEY_MOVE_NEXT);
        return 1;
    }

    // The area is built first, since the dialog's line needs it for window_bound. Neither is
    // painted here.
    BoundArea(const std::string& text, int dialog_row = 4, int dialog_col = 14) {
        bounces = 0;
        const ScreenLine area_lines[] = {{"@p[0,0]@fd2[]", nullptr, &ftype_text_editor}};
        WindowLook area_look;
        area_look.height = 6;
        area_look.width = 30;
        area_look.shadow = false;
        area = form_from_lines(area_lines, 1, area_look);
        editor = form_get_field(area, 0);
        text_load(editor, text.data(), static_cast<int>(text.size()));
        window_set_special(area, area_keys);
        const ScreenLine lines[] = {
            {"@p[0,0] Text:"},
            {"@p[1,0]@fb[]", nullptr, nullptr, nullptr, nullptr, window_bound(area)},
            {"@p[9,2]@f[ Accept ]", nullptr, &ftype_button},
        };
        WindowLook look = plain_look(dialog_row, dialog_col);
        look.height = 10;
        look.width = 40;
        dialog = form_from_lines(lines, count_of(lines), look);
    }
    // The dialog refers to the area, so it is closed first. It does not close the area with it, as
    // a form made by form_holding_list does with its list.
    ~BoundArea() {
        window_close(dialog);
        window_close(area);
    }
};
int BoundArea::bounces = 0;

// Makes an xterm SGR press of the left button, with the column before the row and both counted
// from 1: (14,18) becomes "\x1b[<0;19;15M".
std::string click_at(int row, int col) {
    return "\x1b[<0;" + std::to_string(col + 1) + ";" + std::to_string(row + 1) + "M";
}

TEST(ToolkitBound, ABoundFormStandsAtItsBoxBeforeTheScreenIsDrawn) {
    BoundArea b("text");
    ASSERT_TRUE(b.area && b.dialog);
    struct Case {
        int row, col;
        bool inside;
    };
    // The frame covers rows 6..13 and columns 15..46.
    const Case cases[] = {
        {6, 15, true},   {13, 46, true}, {10, 30, true}, {5, 15, false},
        {14, 15, false}, {6, 14, false}, {6, 47, false}, {0, 0, false},
    };
    auto check = [&](int dr, int dc) {
        EXPECT_EQ(7 + dr, window_inner_row(b.area));
        EXPECT_EQ(16 + dc, window_inner_col(b.area));
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << k.row + dr << "," << k.col + dc);
            EXPECT_EQ(k.inside, window_contains(b.area, k.row + dr, k.col + dc));
        }
    };
    check(0, 0);
    // Moving the dialog takes the area along, still without drawing.
    window_set_position(b.dialog, 7, 20);
    check(3, 6);
}

TEST(ToolkitBound, AClickTypedAheadIntoABoundTextAreaPlacesItsCursor) {
    // The lines start at offsets 0, 10, 19, 28, 39 and 49. A click at (9,20) is row 2, column 4,
    // thus 19 + 4 = 23; at (10,44) it is past the end of "line three" and gives 28 + 10 = 38.
    const std::string text = "line zero\nline one\nline two\nline three\nline four\nline five";
    struct Case {
        int row, col, cursor;
    };
    // Clicks read before the dialog was ever drawn: on the text of a row, past
    // a row's end, on the last row, and in the last column of the area.
    const Case cases[] = {
        {7, 16, 0},   {9, 20, 23}, {10, 44, 38}, {12, 40, static_cast<int>(text.size())},
        {11, 45, 48},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "click " << k.row << "," << k.col);
        BoundArea b(text);
        ASSERT_TRUE(b.area && b.dialog);
        // Starting at 5, a value none of the cases expects, shows that the click itself has moved
        // the cursor.
        text_set_cursor(b.editor, 5);
        feed(click_at(k.row, k.col));
        window_paint(b.dialog);
        // Code 1 comes from the Esc in area_keys, so the area was still current after the click.
        EXPECT_EQ(1, form_run(b.dialog));
        EXPECT_EQ(0, BoundArea::bounces);
        EXPECT_EQ(k.cursor, text_cursor(b.editor));
    }
}

TEST(ToolkitBound, AClickTypedAheadOutsideATextAreaActsInTheDialogOnce) {
    BoundArea b("abc");
    ASSERT_TRUE(b.area && b.dialog);
    // The Accept button at dialog (9,2), screen (14,17), and a cell of the
    // dialog right of the area.
    feed(click_at(14, 18));
    window_paint(b.dialog);
    // The area is current at first, passes the click back once, and the dialog then finds Accept
    // under it: field 1, code 2.
    EXPECT_EQ(2, form_run(b.dialog)); // the button, field 1, chosen
    EXPECT_EQ(1, BoundArea::bounces);
    BoundArea other("abc");
    feed(click_at(8, 50));
    window_paint(other.dialog);
    // The area has left to the next field, Accept, so Esc now reaches the dialog itself and gives
    // 0 rather than the 1 of area_keys.
    EXPECT_EQ(0, form_run(other.dialog)); // nothing there: Esc ends it
    EXPECT_EQ(1, form_current_field(other.dialog));
    EXPECT_EQ(1, BoundArea::bounces);
}

TEST(ToolkitBound, AClickTypedAheadIntoABoundListPicksTheRow) {
    Layout* rl = layout_new();
    ASSERT_NE(nullptr, rl);
    layout_add(rl, "@f[ ###### ]@f[ #### ]", nullptr, &ftype_string, nullptr, &ftype_string);
    layout_finish(rl);
    WindowPtr list(list_open(rl, 4, nullptr));
    ASSERT_TRUE(list);
    for (int r = 0; r < 10; ++r)
        list_set_cell(list.get(), r, 0, ("n" + std::to_string(r)).c_str());
    // The dialog at (3,10), inside from (4,11); the list at its (2,3): rows
    // 6..9 from column 14, the second cell from column 22.
    const ScreenLine lines[] = {
        {"@p[0,0] Rows:"},
        {"@p[2,3]@fb[]", nullptr, nullptr, nullptr, nullptr, window_bound(list.get())},
        {"@p[7,2]@f[ Done ]", nullptr, &ftype_button},
    };
    WindowLook look = plain_look(3, 10);
    look.height = 8;
    look.width = 30;
    // Declared after the list, so it is closed before the list it shows.
    WindowPtr dialog(form_from_lines(lines, count_of(lines), look));
    ASSERT_TRUE(dialog);
    // Row 8 is the list's third row, 8 - 6 = 2, and column 23 is past 22, so in the second cell.
    feed(click_at(8, 23));
    window_paint(dialog.get());
    form_run(dialog.get());
    EXPECT_EQ(2, list_current_row(list.get()));
    EXPECT_EQ(1, form_current_field(list.get()));
}

} // namespace

// ------------------------------------------------------- a form holding a list

namespace {

const ScreenLine kSmallRow[] = {{"@f[ #### ]", nullptr, &ftype_string}};

} // namespace

TEST(ToolkitFormHoldingList, ClosingTheFormClosesTheListItHolds) {
    const std::size_t before = memory_in_use(TAG_SCREEN);
    // A plain pointer, because form_holding_list takes the list over; a WindowPtr would close it a
    // second time.
    Window* list = list_from_lines(kSmallRow, count_of(kSmallRow), 3, nullptr);
    ASSERT_NE(list, nullptr);
    list_set_cell(list, 0, 0, "12");
    const ScreenLine lines[] = {
        {"@p[0,0]@fb[]", nullptr, nullptr, nullptr, nullptr, window_bound(list)},
        {"@p[5,0]@f[ Done ]", nullptr, &ftype_button},
    };
    WindowLook look;
    Window* form = form_holding_list(lines, count_of(lines), list, look);
    ASSERT_NE(form, nullptr);
    EXPECT_GT(memory_in_use(TAG_SCREEN), before);
    EXPECT_EQ(list_cell(list, 0, 0), "12  "); // the list stays the caller's to use
    window_close(form); // and the list with it: nothing of either is left
    EXPECT_EQ(memory_in_use(TAG_SCREEN), before);
}

TEST(ToolkitFormHoldingList, WhenTheFormCannotBeBuiltTheListIsClosedToo) {
    const std::size_t before = memory_in_use(TAG_SCREEN);
    Window* list = list_from_lines(kSmallRow, count_of(kSmallRow), 3, nullptr);
    ASSERT_NE(list, nullptr);
    const ScreenLine lines[] = {
        {"@p[0,0]@fb[]", nullptr, nullptr, nullptr, nullptr, window_bound(list)},
    };
    const std::size_t budget = memory_budget_bytes();
    // The new budget equals what is in use already, so a further allocation fails; the failing
    // list_from_lines proves it.
    memory_set_budget(budget - memory_free_bytes()); // nothing left
    // An EXPECT goes on after a failure, so the budget is put back in either case; an ASSERT would
    // return and leave later tests without memory.
    EXPECT_EQ(list_from_lines(kSmallRow, count_of(kSmallRow), 3, nullptr), nullptr);
    Window* form = form_holding_list(lines, count_of(lines), list, WindowLook{});
    memory_set_budget(budget);
    EXPECT_EQ(form, nullptr);
    EXPECT_EQ(memory_in_use(TAG_SCREEN), before); // nothing left behind by either
}

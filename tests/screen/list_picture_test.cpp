// A list keeps the picture of its rows from one screen to the next and draws
// again only the cell being edited, the rows whose cells changed and the
// rows a scroll brought into view, or every row once the rows, the list's
// place or its colours changed; every window keeps its frame and its
// layout's text the same way, and a form its fields, drawing again only a
// field whose text, scroll, colours or selection changed. Checked against
// the screen drawn with the kept pictures forgotten, before every key of
// long random runs of editing, moving and scrolling, and after changes made
// from outside between the runs (cells, rows, places, colours, borders,
// titles); and by the count of rows and fields each screen drew.
#include "screen/field_type.h"
#include "screen/inspection.h"
#include "screen/keyboard.h"
#include "screen/layout.h"
#include "screen/list.h"
#include "screen/screen_table.h"
#include "screen/screen_image.h"
#include "screen/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

struct WindowCloser {
    void operator()(Window* w) const { window_close(w); }
};
using WindowPtr = std::unique_ptr<Window, WindowCloser>;

struct Comparison {
    int checks = 0;
    int differences = 0;
    std::string first;
    bool forget = false; // forget the kept pictures after every other check
};
Comparison g_seen;

// What one screen drew rather than copied from the pictures kept.
struct Drawn {
    unsigned long rows = 0;
    unsigned long fields = 0;
};

// The screen as drawn now, against the screen drawn in full from what every
// window shows; what the screen drawn now drew. Where asked, the kept
// pictures are forgotten after every other check, so that the next screen
// draws them anew.
Drawn compare_with_a_fresh_drawing() {
    static ScreenImage kept;
    const unsigned long rows = screen_list_rows_drawn(), fields = screen_fields_drawn();
    kept = screen_compose();
    const Drawn drawn{screen_list_rows_drawn() - rows, screen_fields_drawn() - fields};
    const ScreenImage& fresh = screen_drawn_anew();
    if (g_seen.forget && g_seen.checks % 2 == 1) screen_forget_kept_pictures();
    ++g_seen.checks;
    for (int r = 0; r < kScreenRows; ++r)
        for (int c = 0; c < kScreenCols; ++c)
            if (kept.cells[r][c].ch != fresh.cells[r][c].ch ||
                kept.cells[r][c].attr != fresh.cells[r][c].attr) {
                if (g_seen.differences++ == 0)
                    g_seen.first = "row " + std::to_string(r) + " column " + std::to_string(c) +
                                   ": '" + static_cast<char>(kept.cells[r][c].ch) + "' instead of '" +
                                   static_cast<char>(fresh.cells[r][c].ch) + "'";
                return drawn;
            }
    if (kept.cursor_on != fresh.cursor_on || kept.cursor_row != fresh.cursor_row ||
        kept.cursor_col != fresh.cursor_col) {
        if (g_seen.differences++ == 0) g_seen.first = "the cursor";
    }
    return drawn;
}

int check_before_each_key(Window*, KeyCode) {
    compare_with_a_fresh_drawing();
    return 0; // the list handles the key
}

TEST(ListPicture, TheScreenDrawnFromTheKeptPictureIsTheScreenDrawnAnew) {
    Layout* rl = layout_new();
    ASSERT_NE(nullptr, rl);
    layout_add(rl, "@f[ ###### ] @f[ #### ]:@fp[ ## ] @f[ ### ]", nullptr, &ftype_string, nullptr,
               &ftype_string, nullptr, &ftype_string, nullptr, &ftype_string);
    layout_finish(rl);
    WindowPtr list(list_open(rl, 6, check_before_each_key));
    ASSERT_TRUE(list);
    window_set_position(list.get(), 4, 3);
    window_set_border(list.get(), 1);
    for (int r = 0; r < 40; ++r) {
        list_set_cell(list.get(), r, 0, ("n" + std::to_string(r)).c_str());
        list_set_cell(list.get(), r, 1, std::to_string(r * 10).c_str());
        list_set_cell(list.get(), r, 2, "p");
        list_set_cell(list.get(), r, 3, std::to_string(r % 7).c_str());
    }
    // A framed form beneath the list and one above part of it, with text.
    const ScreenLine below_lines[] = {{"@p[0,1]Name    Score  Total"}, {"@p[1,1]@f[ #### ]", nullptr, &ftype_string}};
    WindowLook below_look;
    below_look.row = 1;
    below_look.col = 0;
    below_look.height = 18;
    below_look.width = 60;
    WindowPtr below(form_from_lines(below_lines, 2, below_look));
    ASSERT_TRUE(below);
    const ScreenLine above_lines[] = {{"@p[0,0]Over it"}, {"@p[1,0]@f[ ## ]", nullptr, &ftype_string}};
    WindowLook above_look;
    above_look.row = 9;
    above_look.col = 30;
    above_look.height = 3;
    above_look.width = 12;
    WindowPtr above(form_from_lines(above_lines, 2, above_look));
    ASSERT_TRUE(above);
    window_paint(below.get());
    window_paint(list.get());
    window_paint(above.get());
    g_seen = Comparison{};
    g_seen.forget = true;
    std::mt19937 rng(20261221);
    int above_row = above_look.row, above_col = above_look.col;
    const char* const keys[] = {"\x1b[B", "\x1b[A", "\x1b[6~", "\x1b[5~", "\t", "\x1b[Z", "\x1b[C",
                                "\x1b[D", "7",      "x",      "Q",      "\x7f", "\r",   "\x1b[3~",
                                "\x1b[H", "\x1b[F", "\x1b[B", "\x1b[B", "4",    "\x1b[A"};
    for (int round = 0; round < 88; ++round) {
        // A change from outside the list between runs.
        switch (round % 11) {
        case 0:
            list_set_cell(list.get(), static_cast<int>(rng() % 40), static_cast<int>(rng() % 4),
                          std::to_string(rng() % 1000).c_str());
            break;
        case 1:
            list_set_cell(list.get(), list_current_row(list.get()), list_current_field(list.get()),
                          "set");
            break;
        case 2:
            if (list_row_count(list.get()) > 20) list_delete_rows(list.get(), 2, 3);
            break;
        case 3:
            list_insert_rows(list.get(), static_cast<int>(rng() % 10), 2);
            break;
        case 4:
            window_set_position(list.get(), 2 + static_cast<int>(rng() % 6),
                                static_cast<int>(rng() % 20));
            break;
        case 5:
            form_set_colours(list.get(), 0x1E + static_cast<int>(rng() % 3), 0x17, 0x4F);
            break;
        case 6:
            border_message_cp437(below.get(), BORDER_TITLE,
                                 rng() % 2 ? "A title" : "Another, longer title");
            break;
        case 7:
            // Along its row, or up and down its column.
            if (round % 2)
                above_col = static_cast<int>(rng() % 60);
            else
                above_row = 5 + static_cast<int>(rng() % 10);
            window_set_position(above.get(), above_row, above_col);
            break;
        case 8:
            form_set_colours(below.get(), 0x1F, 0x10 + static_cast<int>(rng() % 4), 0x70);
            break;
        case 9:
            window_set_border(above.get(), static_cast<int>(rng() % 2));
            break;
        default:
            break;
        }
        compare_with_a_fresh_drawing();
        std::string fed;
        for (int i = 0; i < 30; ++i)
            fed += keys[rng() % (sizeof keys / sizeof keys[0])];
        fed += "\x1b";
        key_feed_bytes("", 0);
        key_flush();
        key_set_insert(false);
        key_feed_bytes(fed.data(), static_cast<int>(fed.size()));
        form_run(list.get());
        compare_with_a_fresh_drawing();
    }
    EXPECT_GT(g_seen.checks, 1000);
    EXPECT_EQ(g_seen.differences, 0) << "first: " << g_seen.first;
    // The runs edited cells (the kept picture was drawn again for them).
    int edited = 0;
    char buf[16];
    for (int r = 0; r < list_row_count(list.get()); ++r)
        for (int f = 0; f < 4; ++f)
            if (list_get_cell(list.get(), r, f, buf, sizeof buf) == 1 &&
                (std::strchr(buf, 'x') || std::strchr(buf, 'Q')))
                ++edited;
    EXPECT_GT(edited, 5);
}

// ------------------------------------------------------------ scrolling

struct RowTrace {
    int top = 0;
    Drawn drawn;
};
std::vector<RowTrace> g_trace;
Window* g_traced = nullptr;

// Before each key: the screen as the last key left it, what it drew, and
// where the list's rows stood.
int trace_before_each_key(Window*, KeyCode) {
    const Drawn d = compare_with_a_fresh_drawing();
    g_trace.push_back({list_top_row(g_traced), d});
    return 0;
}

TEST(ListPicture, AListScrolledDrawsOnlyTheRowsThatCameIntoView) {
    struct Case {
        const char* what;
        const char* rows; // the row layout's template
        int row, col;
        bool border;
        bool whole; // every row of the list is on the screen
    };
    const Case cases[] = {
        {"rows of one line in a frame", "@f[ ###### ] @f[ #### ]:@fp[ ## ] @f[ ### ]", 4, 3, true,
         true},
        {"no frame, at the top left", "@f[ ###### ] @f[ #### ]", 0, 0, false, true},
        {"rows of two lines", "@f[ ###### ]@p[1,2]@f[ #### ] and @f[ ## ]", 3, 10, true, true},
        {"a cell wider than its field", "@f[ #### ] @fw6[@[12,#]] @f[ ## ]", 5, 20, true, true},
        {"past the right edge", "@f[ ###### ] @f[ #### ]:@fp[ ## ] @f[ ### ]", 4, 60, true, true},
        {"past the bottom of the screen", "@f[ ###### ] @f[ #### ]", 21, 3, true, false},
    };
    const char* const keys = "\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B"
                             "\t\x1b[A\x1b[A\x1b[A\x1b[A\x1b[A\x1b[A\x1b[A\x1b[A\x1b[A\x1b[A\x1b[A"
                             "\x1b[6~\x1b[B\x1b[B\x1b[5~\x1b[A\x1b";
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Layout* rl = layout_new();
        ASSERT_NE(nullptr, rl);
        layout_add(rl, k.rows, nullptr, &ftype_string, nullptr, &ftype_string, nullptr,
                   &ftype_string, nullptr, &ftype_string);
        layout_finish(rl);
        WindowPtr list(list_open(rl, 6, trace_before_each_key));
        ASSERT_TRUE(list);
        window_set_position(list.get(), k.row, k.col);
        window_set_border(list.get(), k.border ? 1 : 0);
        for (int r = 0; r < 40; ++r) {
            list_set_cell(list.get(), r, 0, ("n" + std::to_string(r)).c_str());
            list_set_cell(list.get(), r, 1, std::to_string(r * 1357).c_str());
        }
        window_paint(list.get());
        g_seen = Comparison{};
        compare_with_a_fresh_drawing();
        // Moved from outside, by fewer rows than the list shows and by more.
        const int targets[] = {9, 10, 12, 7, 3, 30, 29, 33, 0, 5, 39, 38};
        for (int target : targets) {
            const int top = list_top_row(list.get());
            ASSERT_EQ(1, list_goto(list.get(), target, 0));
            const int moved = std::abs(list_top_row(list.get()) - top);
            const Drawn d = compare_with_a_fresh_drawing();
            if (k.whole) {
                EXPECT_EQ(static_cast<unsigned long>(std::min(moved, 6)), d.rows)
                    << "to row " << target;
            }
        }
        // The rows' count changed: every row is drawn again.
        list_delete_rows(list.get(), 35, 2);
        EXPECT_EQ(6u, compare_with_a_fresh_drawing().rows);
        // Moved by keys while the list runs: the cell being edited is drawn
        // on its own, a one-row scroll draws the row that came into view.
        ASSERT_EQ(1, list_goto(list.get(), 0, 0));
        g_trace.clear();
        g_traced = list.get();
        key_feed_bytes("", 0);
        key_flush();
        key_feed_bytes(keys, static_cast<int>(std::strlen(keys)));
        form_run(list.get());
        ASSERT_GT(g_trace.size(), 20u);
        int scrolls = 0;
        for (std::size_t i = 1; i < g_trace.size(); ++i) {
            const int moved = std::abs(g_trace[i].top - g_trace[i - 1].top);
            if (moved == 1) ++scrolls;
            if (k.whole && moved <= 1) {
                EXPECT_EQ(static_cast<unsigned long>(moved), g_trace[i].drawn.rows) << "key " << i;
            }
        }
        EXPECT_GE(scrolls, 8);
        EXPECT_EQ(0, g_seen.differences) << "first: " << g_seen.first;
    }
}

// The list's key function: "z" scrolls the cell being edited past its last
// column (as a field type may), the rest go to the list.
int scroll_far_on_z(Window* w, KeyCode k) {
    compare_with_a_fresh_drawing();
    if (key_char(k) != 'z') return 0;
    if (Field* f = form_get_field(w, list_current_field(w))) field_set_scroll(f, 10);
    return 1;
}

// Cells wider than their fields, scrolled inside them by typing or past
// their last column, and fields of a row that share places: the kept
// picture still gives the screen drawn anew.
TEST(ListPicture, CellsThatScrollOrShareTheirPlacesAreDrawnRight) {
    const char* const rows[] = {
        "@f[ #### ] @fw6[@[12,#]] @f[ ## ]",
        "@f[ ###### ]@p[0,3]@f[##] @f[ ### ]",
    };
    for (const char* row : rows) {
        SCOPED_TRACE(row);
        Layout* rl = layout_new();
        ASSERT_NE(nullptr, rl);
        layout_add(rl, row, nullptr, &ftype_string, nullptr, &ftype_string, nullptr,
                   &ftype_string);
        layout_finish(rl);
        WindowPtr list(list_open(rl, 5, scroll_far_on_z));
        ASSERT_TRUE(list);
        window_set_position(list.get(), 6, 8);
        window_set_border(list.get(), 1);
        for (int r = 0; r < 20; ++r) {
            list_set_cell(list.get(), r, 0, ("cell " + std::to_string(r)).c_str());
            list_set_cell(list.get(), r, 1, std::to_string(r * 37).c_str());
        }
        window_paint(list.get());
        g_seen = Comparison{};
        g_seen.forget = true;
        std::mt19937 rng(1221);
        const char* const keys[] = {"\x1b[B", "\x1b[A", "\t", "\x1b[Z", "\x1b[C", "\x1b[D", "a", "b",
                                    "c",      "d",      "z",  "\x7f",   "\x1b[H", "\x1b[F", "\r"};
        for (int round = 0; round < 20; ++round) {
            std::string fed;
            for (int i = 0; i < 40; ++i)
                fed += keys[rng() % (sizeof keys / sizeof keys[0])];
            fed += "\x1b";
            key_feed_bytes("", 0);
            key_flush();
            key_set_insert(round % 2 == 0);
            key_feed_bytes(fed.data(), static_cast<int>(fed.size()));
            form_run(list.get());
            compare_with_a_fresh_drawing();
        }
        EXPECT_GT(g_seen.checks, 700);
        EXPECT_EQ(0, g_seen.differences) << "first: " << g_seen.first;
    }
}

// ---------------------------------------------------------------- forms

int g_pick[2];
const ScreenLine kFaceLines[] = {
    {"@p[0,1]Name:"},
    {"@p[0,7]@f{name}[##########]", nullptr, &ftype_string},
    {"@p[1,1]Long:"},
    {"@p[1,7]@f{long}w8[@[20,#]]", nullptr, &ftype_string},
    {"@p[2,1]@f{pick}h5[ (#) Small ]", &g_pick[0], &ftype_radio},
    {"@p[2,16]@f{pick}h5[ (#) Large ]", &g_pick[1], &ftype_radio},
    {"@p[3,1]@fh2[  OK  ]", nullptr, &ftype_button},
};
constexpr int kFaceFields = 5;

WindowPtr open_face_form() {
    g_pick[0] = 1;
    g_pick[1] = 0;
    WindowLook look;
    look.row = 3;
    look.col = 10;
    look.title = "Fields";
    return WindowPtr(form_from_lines(kFaceLines, count_of(kFaceLines), look));
}

TEST(FormFace, AFieldIsDrawnAgainOnlyWhenWhatItShowsChanged) {
    WindowPtr form = open_face_form();
    ASSERT_TRUE(form);
    Window* w = form.get();
    // A list bound to nothing beneath, a form above part of this one.
    const ScreenLine over_lines[] = {{"@p[0,0]Over"}, {"@p[1,0]@f[ ## ]", nullptr, &ftype_string}};
    WindowLook over_look;
    over_look.row = 5;
    over_look.col = 30;
    WindowPtr over(form_from_lines(over_lines, 2, over_look));
    ASSERT_TRUE(over);
    window_paint(w);
    window_paint(over.get());
    g_seen = Comparison{};
    EXPECT_EQ(static_cast<unsigned long>(kFaceFields + 1), compare_with_a_fresh_drawing().fields);
    struct Step {
        const char* what;
        void (*change)(Window*);
        unsigned long drawn; // fields drawn by the next screen
    };
    const Step steps[] = {
        {"nothing changed", [](Window*) {}, 0},
        {"a text set", [](Window* f) { field_set_text(f, 0, "Ann"); }, 1},
        {"the same text set again", [](Window* f) { field_set_text(f, 0, "Ann"); }, 0},
        {"a text longer than its field", [](Window* f) { field_set_text(f, 1, "abcdefghijklmnopqrst"); },
         1},
        {"scrolled inside its field",
         [](Window* f) { field_set_scroll(form_get_field(f, 1), 9); }, 1},
        {"scrolled past its last column",
         [](Window* f) { field_set_scroll(form_get_field(f, 1), 16); }, 1},
        {"scrolled back", [](Window* f) { field_set_scroll(form_get_field(f, 1), 0); }, 1},
        {"a shorter text", [](Window* f) { field_set_text(f, 1, "xy"); }, 1},
        {"a field's colours", [](Window* f) { field_set_colours(f, 1, 0x1E, 0x4F); }, 1},
        {"the same colours again", [](Window* f) { field_set_colours(f, 1, 0x1E, 0x4F); }, 0},
        {"the other choice selected", [](Window* f) { field_select(f, 3); }, 2},
        {"the same choice again", [](Window* f) { field_select(f, 3); }, 0},
        {"hot letters' colours (three fields have one)",
         [](Window* f) { form_set_hot_colours(f, 0x0E, 0x71); }, 3},
        {"the window's colours", [](Window* f) { form_set_colours(f, 0x1F, 0x17, 0x70); },
         kFaceFields},
        {"moved", [](Window* f) { window_set_position(f, 4, 12); }, kFaceFields},
        {"moved partly off the screen", [](Window* f) { window_set_position(f, 21, 70); },
         kFaceFields},
        {"a text set while partly off the screen", [](Window* f) { field_set_text(f, 0, "Bo"); }, 1},
        {"moved back", [](Window* f) { window_set_position(f, 4, 12); }, kFaceFields},
        {"a new title", [](Window* f) { border_message_cp437(f, BORDER_TITLE, "Other"); },
         kFaceFields},
        {"no border", [](Window* f) { window_set_border(f, 0); }, kFaceFields},
        {"a text set without a border", [](Window* f) { field_set_text(f, 0, "Cy"); }, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(w);
        EXPECT_EQ(step.drawn, compare_with_a_fresh_drawing().fields);
    }
    EXPECT_EQ(0, g_seen.differences) << "first: " << g_seen.first;
}

std::vector<Drawn> g_form_trace;

int trace_form_key(Window*, KeyCode) {
    g_form_trace.push_back(compare_with_a_fresh_drawing());
    return 0;
}

TEST(FormFace, TypingAndMovingDrawOnlyTheFieldsTheyChange) {
    WindowPtr form = open_face_form();
    ASSERT_TRUE(form);
    Window* w = form.get();
    window_set_special(w, trace_form_key);
    window_paint(w);
    g_seen = Comparison{};
    compare_with_a_fresh_drawing();
    struct Case {
        const char* what;
        int field; // the field the keys start in
        const char* keys;
        unsigned long drawn; // fields each key leaves to draw, at most
    };
    const Case cases[] = {
        {"typing into a field", 0, "abcdefg", 1},
        {"typing past a field's width scrolls it", 1, "abcdefghijklmnop\x1b[H\x1b[F", 1},
        {"deleting", 1, "\x7f\x7f\x1b[D\x1b[3~", 1},
        {"moving between fields", 0, "\t\t\t\x1b[Z\x1b[Z\t", 2},
        {"choosing", 3, "\x1b[Z \t \x1b[Z ", 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_EQ(1, form_goto_field(w, k.field));
        compare_with_a_fresh_drawing();
        g_form_trace.clear();
        std::string fed = std::string(k.keys) + "\x1b";
        key_feed_bytes("", 0);
        key_flush();
        key_set_insert(true);
        key_feed_bytes(fed.data(), static_cast<int>(fed.size()));
        form_run(w);
        ASSERT_GT(g_form_trace.size(), 2u);
        for (std::size_t i = 1; i < g_form_trace.size(); ++i)
            EXPECT_LE(g_form_trace[i].fields, k.drawn) << "key " << i;
        compare_with_a_fresh_drawing();
    }
    EXPECT_EQ(0, g_seen.differences) << "first: " << g_seen.first;
}

} // namespace

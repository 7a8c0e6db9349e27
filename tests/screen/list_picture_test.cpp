// A list keeps the picture of its rows from one screen to the next and draws
// again only the row of the cell being edited, or every row once a cell, the
// rows shown, the list's place or its colours changed; every window keeps
// its frame and its layout's text the same way. Checked against the screen
// drawn with the kept pictures forgotten, before every key of long random
// runs of editing, moving and scrolling, and after changes made from outside
// between the runs (cells, rows, places, colours, borders, titles).
#include "screen/field_type.h"
#include "screen/inspection.h"
#include "screen/keyboard.h"
#include "screen/layout.h"
#include "screen/list.h"
#include "screen/screen_table.h"
#include "screen/screen_image.h"
#include "screen/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

namespace {

struct WindowCloser {
    void operator()(Window* w) const { window_close(w); }
};
using WindowPtr = std::unique_ptr<Window, WindowCloser>;

struct Comparison {
    int checks = 0;
    int differences = 0;
    std::string first;
};
Comparison g_seen;

// The screen as drawn now, against the screen drawn with every row anew.
void compare_with_a_fresh_drawing() {
    static ScreenImage kept;
    kept = screen_compose();
    screen_forget_kept_pictures();
    const ScreenImage& fresh = screen_compose();
    ++g_seen.checks;
    for (int r = 0; r < kScreenRows; ++r)
        for (int c = 0; c < kScreenCols; ++c)
            if (kept.cells[r][c].ch != fresh.cells[r][c].ch ||
                kept.cells[r][c].attr != fresh.cells[r][c].attr) {
                if (g_seen.differences++ == 0)
                    g_seen.first = "row " + std::to_string(r) + " column " + std::to_string(c) +
                                   ": '" + static_cast<char>(kept.cells[r][c].ch) + "' instead of '" +
                                   static_cast<char>(fresh.cells[r][c].ch) + "'";
                return;
            }
    if (kept.cursor_on != fresh.cursor_on || kept.cursor_row != fresh.cursor_row ||
        kept.cursor_col != fresh.cursor_col) {
        if (g_seen.differences++ == 0) g_seen.first = "the cursor";
    }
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

} // namespace

// The terminal output is played into a terminal emulator, and the emulator's
// screen must show every image exactly: characters, colours, cursor.
#include "core/cp437.h"
#include "screen/terminal_output.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vterm.h>

#include <random>
#include <string>

namespace {

const int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct Emulator {
    VTerm* vt;
    VTermScreen* screen;
    Emulator() {
        vt = vterm_new(kScreenRows, kScreenCols);
        vterm_set_utf8(vt, 1);
        screen = vterm_obtain_screen(vt);
        vterm_screen_reset(screen, 1);
    }
    ~Emulator() { vterm_free(vt); }
    void play(const std::string& bytes) { vterm_input_write(vt, bytes.data(), bytes.size()); }
};

// The PC colour an emulator cell's colour stands for, -1 for the default.
int pc_colour(const VTermColor& c) {
    if (!VTERM_COLOR_IS_INDEXED(&c)) return -1;
    int idx = c.indexed.idx;
    return (idx & 8) | kAnsiToPc[idx & 7];
}

// Checks the emulator against the image, cell by cell. A blank's foreground
// shows nothing, so only its background is compared.
void expect_shows(const Emulator& e, const ScreenImage& img, int colours) {
    for (int r = 0; r < kScreenRows; ++r)
        for (int c = 0; c < kScreenCols; ++c) {
            VTermScreenCell cell;
            vterm_screen_get_cell(e.screen, VTermPos{r, c}, &cell);
            const ScreenCell& want = img.cells[r][c];
            char32_t ch = cell.chars[0] ? cell.chars[0] : U' ';
            char32_t want_ch = want.ch == 0 ? U' ' : cp437_to_unicode(want.ch);
            ASSERT_EQ(ch, want_ch) << "cell " << r << "," << c;
            int bg = pc_colour(cell.bg);
            ASSERT_EQ(bg, (want.attr >> 4) & 7) << "background of " << r << "," << c;
            if (want_ch == U' ' || want_ch == 0xA0) continue;
            int fg = pc_colour(cell.fg);
            if (colours == COLOURS_8 && cell.attrs.bold) fg |= 8;
            ASSERT_EQ(fg, want.attr & 0x0F) << "foreground of " << r << "," << c;
        }
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(e.vt), &pos);
    if (img.cursor_on) {
        EXPECT_EQ(pos.row, img.cursor_row);
        EXPECT_EQ(pos.col, img.cursor_col);
    }
}

ScreenImage filled(unsigned char attr) {
    ScreenImage img;
    for (auto& row : img.cells)
        for (auto& c : row)
            c = ScreenCell{' ', attr};
    return img;
}

void write_text(ScreenImage& img, int r, int c, const char* text, unsigned char attr) {
    for (const char* p = text; *p && c < kScreenCols; ++p, ++c)
        img.cells[r][c] = ScreenCell{static_cast<unsigned char>(*p), attr};
}

// A sheet-like screen: a border, rows of fields in two colours, a marker.
ScreenImage sheet(int top, int current_row) {
    ScreenImage img = filled(0x17);
    for (int c = 0; c < kScreenCols; ++c) {
        img.cells[1][c] = ScreenCell{196, 0x17};
        img.cells[23][c] = ScreenCell{196, 0x17};
    }
    for (int r = 2; r < 23; ++r) {
        int student = top + r - 2;
        char buf[80];
        std::snprintf(buf, sizeof buf, "%3d)", student + 1);
        write_text(img, r, 1, buf, 0x1F);
        std::snprintf(buf, sizeof buf, "Student %-8d", student);
        write_text(img, r, 17, buf, r == current_row ? 0x7E : 0x1F);
        std::snprintf(buf, sizeof buf, "%6d", student * 7 % 100);
        write_text(img, r, 37, buf, 0x1F);
        img.cells[r][15] =
            ScreenCell{static_cast<unsigned char>(r == current_row ? 16 : ' '), 0x1F};
    }
    img.cursor_on = true;
    img.cursor_row = current_row;
    img.cursor_col = 17;
    return img;
}

struct Case {
    const char* name;
    int colours;
};

// How a case is named in the test output.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class TerminalOutputTest : public ::testing::TestWithParam<Case> {};

TEST_P(TerminalOutputTest, EveryUpdateShowsTheImageExactly) {
    const int colours = GetParam().colours;
    Emulator e;
    TerminalState state;
    state.colours = colours;
    terminal_invalidate(state);
    std::mt19937 rng(7);
    ScreenImage img = sheet(0, 2);
    std::string out;
    terminal_update(state, img, out);
    e.play(out);
    expect_shows(e, img, colours);
    // Moves down the rows and past the bottom (scrolling), back up past the
    // top, and random cells in random colours and characters in between.
    int top = 0, row = 2;
    const int moves[] = {1, 1, 1, 25, -3, -25, 4, 1, -1};
    for (int step = 0; step < 60; ++step) {
        int d = moves[step % 9] > 0 ? 1 : -1;
        for (int k = 0; k < std::abs(moves[step % 9]) % 5 + 1; ++k) {
            row += d;
            if (row > 22) row = 22, ++top;
            if (row < 2) row = 2, top = top > 0 ? top - 1 : 0;
        }
        img = sheet(top, row);
        for (int k = 0; k < static_cast<int>(rng() % 6); ++k) {
            int r = static_cast<int>(rng() % kScreenRows),
                c = static_cast<int>(rng() % kScreenCols);
            img.cells[r][c] = ScreenCell{static_cast<unsigned char>(32 + rng() % 223),
                                         static_cast<unsigned char>(rng() % 128)};
        }
        out.clear();
        terminal_update(state, img, out);
        e.play(out);
        SCOPED_TRACE("step " + std::to_string(step));
        expect_shows(e, img, colours);
    }
}

INSTANTIATE_TEST_SUITE_P(Colours, TerminalOutputTest,
                         ::testing::Values(Case{"sixteen", COLOURS_16}, Case{"eight", COLOURS_8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TerminalOutput, OneChangedCharacterCostsItsMoveAndItsByte) {
    TerminalState state;
    terminal_invalidate(state);
    ScreenImage img = filled(0x1F);
    img.cursor_on = true;
    img.cursor_row = 5;
    img.cursor_col = 10;
    std::string out;
    terminal_update(state, img, out);
    // Typing at the cursor: the character, and the cursor is where it must be.
    img.cells[5][10] = ScreenCell{'8', 0x1F};
    img.cursor_col = 11;
    out.clear();
    terminal_update(state, img, out);
    EXPECT_EQ(out, "8");
    // Nothing changed: nothing sent.
    out.clear();
    terminal_update(state, img, out);
    EXPECT_EQ(out, "");
}

TEST(TerminalOutput, ABlankOnTheSameBackgroundKeepsThePen) {
    TerminalState state;
    terminal_invalidate(state);
    ScreenImage img = filled(0x1F);
    std::string out;
    terminal_update(state, img, out);
    img.cells[3][3] = ScreenCell{'x', 0x1E};
    img.cells[3][4] = ScreenCell{' ', 0x17};
    out.clear();
    terminal_update(state, img, out);
    // One colour change for the x; the blank after it needs none, and is not
    // even written: on the same background it looks as it did.
    EXPECT_EQ(out, "\033[4;4H\033[93mx");
}

TEST(TerminalOutput, LeavingBrightOnEightColoursResetsThePen) {
    TerminalState state;
    state.colours = COLOURS_8;
    terminal_invalidate(state);
    ScreenImage img = filled(0x1F);
    std::string out;
    terminal_update(state, img, out);
    img.cells[0][0] = ScreenCell{'a', 0x17};
    out.clear();
    terminal_update(state, img, out);
    // The first screen was cleared, so the cursor is known to be at home.
    EXPECT_EQ(out, "\033[0;37;44ma");
}

TEST(TerminalOutput, AScrolledListIsScrolledByTheTerminal) {
    TerminalState state;
    terminal_invalidate(state);
    ScreenImage img = sheet(0, 22);
    std::string out;
    terminal_update(state, img, out);
    const std::size_t full = out.size();
    out.clear();
    terminal_update(state, sheet(1, 22), out);
    // A scroll region over the list rows, scrolled up by one index (the
    // entry's scroll region and index capabilities).
    EXPECT_EQ(out.rfind("\033[3;", 0), 0u) << out.substr(0, 40);
    EXPECT_NE(out.find(";1H" + terminal_cap(state.caps.ind) + terminal_cap(state.caps.csr, 0, 24)),
              std::string::npos);
    EXPECT_LT(out.size(), full / 5);
}

} // namespace

// The terminal output is played into a terminal emulator, and the emulator's
// screen must show every image exactly: characters, colours, cursor.
#include "core/cp437.h"
#include "screen/terminal_output.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vterm.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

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

// Moves down the rows and past the bottom (scrolling), back up past the
// top, and random cells, runs of blanks and runs of one character in random
// colours in between: every update played into the emulator.
void replay_random_updates(const TerminalCaps& caps, int colours) {
    Emulator e;
    TerminalState state;
    state.caps = caps;
    state.colours = colours;
    terminal_invalidate(state);
    std::mt19937 rng(7);
    ScreenImage img = sheet(0, 2);
    std::string out;
    terminal_update(state, img, out);
    e.play(out);
    expect_shows(e, img, colours);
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
        if (rng() % 2) {
            // A run of blanks or of one character, in one colour.
            const int r = static_cast<int>(rng() % kScreenRows),
                      c = static_cast<int>(rng() % (kScreenCols - 12)),
                      n = 2 + static_cast<int>(rng() % 11);
            const unsigned char ch = rng() % 2 ? ' ' : static_cast<unsigned char>('a' + rng() % 26);
            const unsigned char attr = static_cast<unsigned char>(rng() % 128);
            for (int i = 0; i < n; ++i)
                img.cells[r][c + i] = ScreenCell{ch, attr};
        }
        out.clear();
        terminal_update(state, img, out);
        e.play(out);
        SCOPED_TRACE("step " + std::to_string(step));
        expect_shows(e, img, colours);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST_P(TerminalOutputTest, EveryUpdateShowsTheImageExactly) {
    replay_random_updates(TerminalCaps{}, GetParam().colours);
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
    // The list rows scrolled up by the terminal: the line at the list's
    // top deleted, one inserted at its bottom (fewer bytes than a scroll
    // region set, scrolled and reset), the rows below the list left alone.
    const std::size_t deleted = out.find("\033[3d" + state.caps.dl1);
    ASSERT_NE(deleted, std::string::npos) << out.substr(0, 40);
    EXPECT_NE(out.find(state.caps.il1, deleted), std::string::npos) << out.substr(0, 40);
    EXPECT_EQ(out.find("\033[3;"), std::string::npos); // no scroll region
    EXPECT_LT(out.size(), full / 5);
}

// Capabilities of three kinds of terminal: the default (xterm-256color),
// one with insert and delete character but no scroll by n (the Linux
// console), and one with neither (vt100).
// As their terminfo entries have them: insert and delete line (il1, dl1),
// the repeat (rep, xterm's only), erase characters and the moves to a column
// or a row (ech, hpa, vpa), which vt100 lacks, and the back tab (cbt,
// xterm's only; all three have the tab, ht, with stops every 8 columns).
struct Caps {
    const char* name;
    bool scroll_n, insert_delete, lines = true, rep = true, ech_hpa_vpa = true,
                                  back_tab = true;
};

TerminalCaps caps_of(const Caps& c) {
    TerminalCaps caps;
    if (!c.scroll_n) caps.indn = caps.rin = "";
    if (!c.lines) caps.il1 = caps.dl1 = "";
    if (!c.rep) caps.rep = "";
    if (!c.ech_hpa_vpa) caps.ech = caps.hpa = caps.vpa = "";
    if (!c.back_tab) caps.cbt = "";
    if (!c.insert_delete) {
        caps.ich = caps.ich1 = caps.dch = caps.dch1 = "";
    } else if (!c.scroll_n) {
        caps.ich1 = "\033[@";
    }
    return caps;
}

const Caps kCaps[] = {{"xterm", true, true},
                      {"linux", false, true, true, false, true, false},
                      {"vt100", false, false, false, false, false, false}};

// A terminal of one kind with the program's updates played into it.
struct PlayedTerminal {
    Emulator e;
    TerminalState state;
    explicit PlayedTerminal(const TerminalCaps& caps) {
        state.caps = caps;
        terminal_invalidate(state);
    }
    // One update to img, played; its bytes.
    std::string update(const ScreenImage& img) {
        std::string out;
        terminal_update(state, img, out);
        e.play(out);
        return out;
    }
};

TEST(TerminalOutput, ScrollsUseTheRegionScrollOnlyWhereTheEntryHasIt) {
    // Without the line operations (which are shorter where an entry has
    // them, see below) the band is scrolled in a scroll region.
    for (Caps c : kCaps) {
        c.lines = false;
        SCOPED_TRACE(c.name);
        for (int dir : {1, -1}) {
            Emulator e;
            TerminalState state;
            state.caps = caps_of(c);
            terminal_invalidate(state);
            ScreenImage img = sheet(5, dir > 0 ? 22 : 2);
            std::string out;
            terminal_update(state, img, out);
            e.play(out);
            out.clear();
            ScreenImage next = sheet(5 + dir, dir > 0 ? 22 : 2);
            terminal_update(state, next, out);
            e.play(out);
            expect_shows(e, next, state.colours);
            const std::string region = dir > 0 ? "\033[1S" : "\033[1T";
            // The index at the band's edge: a move to its first column, then
            // a newline at the bottom or a reverse index at the top.
            const std::string edge = dir > 0 ? ";1H\n" : ";1H\033M";
            if (c.scroll_n) {
                EXPECT_NE(out.find(region), std::string::npos) << out.substr(0, 40);
                EXPECT_EQ(out.find(edge), std::string::npos);
            } else {
                EXPECT_EQ(out.find(region), std::string::npos);
                EXPECT_NE(out.find(edge), std::string::npos) << out.substr(0, 40);
            }
        }
    }
}

// A line of text in a bordered window, as the text editor shows it.
ScreenImage text_line(const std::string& text, int cursor) {
    ScreenImage img = filled(0x17);
    for (int r = 1; r < 24; ++r) {
        img.cells[r][0] = ScreenCell{179, 0x17};
        img.cells[r][79] = ScreenCell{179, 0x17};
    }
    write_text(img, 5, 1, text.c_str(), 0x1E);
    img.cursor_on = true;
    img.cursor_row = 5;
    img.cursor_col = cursor;
    return img;
}

TEST(TerminalOutput, ACharacterInsertedOrDeletedMidLineMovesTheRestInTheTerminal) {
    const std::string line = "Line 3 of a printed report, with some words on it.";
    struct Edit {
        const char* name;
        std::string after;
        int cursor_before, cursor_after;
    };
    const Edit edits[] = {
        {"insert", line.substr(0, 12) + "q" + line.substr(12), 13, 14},
        {"delete", line.substr(0, 12) + line.substr(13), 14, 13},
        {"insert at the start", "q" + line, 1, 2},
        {"delete the last", line.substr(0, line.size() - 1), static_cast<int>(line.size()) + 1,
         static_cast<int>(line.size())},
    };
    for (const Caps& c : kCaps)
        for (const Edit& ed : edits) {
            SCOPED_TRACE(std::string(c.name) + ", " + ed.name);
            Emulator e;
            TerminalState state;
            state.caps = caps_of(c);
            terminal_invalidate(state);
            std::string out;
            terminal_update(state, text_line(line, ed.cursor_before), out);
            e.play(out);
            out.clear();
            const ScreenImage next = text_line(ed.after, ed.cursor_after);
            terminal_update(state, next, out);
            e.play(out);
            expect_shows(e, next, state.colours);
            const bool inserted = ed.after.size() > line.size();
            const bool mid = ed.cursor_after < static_cast<int>(ed.after.size()) - 5;
            const std::string op = inserted ? (c.scroll_n ? "\033[1@" : "\033[@") : "\033[P";
            if (c.insert_delete && mid) {
                EXPECT_NE(out.find(op), std::string::npos) << out;
                EXPECT_LE(out.size(), 32u) << out;
            } else if (!c.insert_delete) {
                EXPECT_EQ(out.find("\033[@"), std::string::npos) << out;
                EXPECT_EQ(out.find("\033[1@"), std::string::npos) << out;
                EXPECT_EQ(out.find("\033[P"), std::string::npos) << out;
            }
        }
}

TEST(TerminalOutput, TypingAndDeletingAlongALineAlwaysShowsTheLine) {
    // Characters typed and deleted at random places of a line, each update
    // played into the emulator, on each kind of terminal.
    for (const Caps& c : kCaps) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(11);
        Emulator e;
        TerminalState state;
        state.caps = caps_of(c);
        terminal_invalidate(state);
        std::string line = "The quick brown fox jumps over the lazy dog";
        std::string out;
        terminal_update(state, text_line(line, 1), out);
        e.play(out);
        for (int step = 0; step < 200; ++step) {
            const std::size_t at = rng() % (line.size() + 1);
            if (rng() % 2 && line.size() < 77)
                line.insert(at, 1, static_cast<char>('a' + rng() % 26));
            else if (at < line.size())
                line.erase(at, 1);
            out.clear();
            const ScreenImage next = text_line(line, 1 + static_cast<int>(at));
            terminal_update(state, next, out);
            e.play(out);
            SCOPED_TRACE("step " + std::to_string(step));
            expect_shows(e, next, state.colours);
            if (HasFatalFailure()) return;
        }
    }
}

} // namespace

namespace {

TEST(TerminalOutput, AHighlightMovedBetweenRowsIsDrawnRightInTheOrderItChooses) {
    // The highlight and its marker walk up and down the rows, a cell now and
    // then changing elsewhere: every update played into the emulator, on
    // each kind of terminal.
    for (const Caps& c : kCaps) {
        for (int colours : {COLOURS_16, COLOURS_8}) {
            SCOPED_TRACE(std::string(c.name) + (colours == COLOURS_8 ? " eight" : " sixteen"));
            std::mt19937 rng(5);
            Emulator e;
            TerminalState state;
            state.caps = caps_of(c);
            state.colours = colours;
            terminal_invalidate(state);
            int row = 10;
            ScreenImage img = sheet(0, row);
            std::string out;
            terminal_update(state, img, out);
            e.play(out);
            for (int step = 0; step < 120; ++step) {
                row = std::clamp(row + (rng() % 2 ? 1 : -1), 2, 22);
                img = sheet(0, row);
                img.cursor_col = 17 + static_cast<int>(rng() % 3) * 5;
                if (rng() % 3 == 0) {
                    const int r = 2 + static_cast<int>(rng() % 21);
                    img.cells[r][40 + rng() % 30] =
                        ScreenCell{static_cast<unsigned char>('a' + rng() % 26),
                                   static_cast<unsigned char>(rng() % 128)};
                }
                out.clear();
                terminal_update(state, img, out);
                e.play(out);
                SCOPED_TRACE("step " + std::to_string(step));
                expect_shows(e, img, colours);
                if (HasFatalFailure()) return;
            }
        }
    }
}

TEST(TerminalOutput, AHighlightWalkingUpAndDownGoesUpARowByTheReverseIndex) {
    // The highlight and its marker move down six rows and back: the rows are
    // drawn in the order that costs least, a row up taken by the reverse
    // index (2 bytes) rather than the cursor-up sequence (3 bytes).
    for (const Caps& c : kCaps) {
        SCOPED_TRACE(c.name);
        Emulator e;
        TerminalState state;
        state.caps = caps_of(c);
        terminal_invalidate(state);
        std::string out;
        terminal_update(state, sheet(0, 5), out);
        e.play(out);
        int reverse_index = 0, cursor_up = 0;
        for (int step = 1; step <= 12; ++step) {
            const int row = step <= 6 ? 5 + step : 17 - step;
            out.clear();
            const ScreenImage next = sheet(0, row);
            terminal_update(state, next, out);
            e.play(out);
            SCOPED_TRACE("row " + std::to_string(row));
            expect_shows(e, next, state.colours);
            if (out.find("\033M") != std::string::npos) ++reverse_index;
            if (out.find("\033[A") != std::string::npos) ++cursor_up;
        }
        EXPECT_GT(reverse_index, 0);
        EXPECT_EQ(cursor_up, 0);
    }
}

TEST(TerminalOutput, ScrollsDeleteAndInsertLinesWhereTheEntryHasThem) {
    // The list band (rows 2-22, the border and rows below it fixed) and a
    // band that reaches the last row, scrolled up and down: by a deleted
    // line and an inserted one where the entry has both, else in a scroll
    // region; the emulator shows the image after each, on each kind of
    // terminal.
    for (const Caps& c : kCaps) {
        for (bool to_last_row : {false, true}) {
            for (int dir : {1, -1}) {
                SCOPED_TRACE(std::string(c.name) + (dir > 0 ? " up" : " down") +
                             (to_last_row ? " to the last row" : ""));
                const int last = to_last_row ? kScreenRows - 1 : 22;
                auto screen = [&](int top) {
                    ScreenImage img = filled(0x17);
                    write_text(img, 0, 1, "Class list", 0x1E);
                    for (int c = 0; c < kScreenCols; ++c) {
                        img.cells[1][c] = ScreenCell{196, 0x17};
                        if (!to_last_row) img.cells[23][c] = ScreenCell{196, 0x17};
                    }
                    if (!to_last_row) write_text(img, 24, 1, "Ready", 0x1E);
                    for (int r = 2; r <= last; ++r) {
                        char buf[60];
                        std::snprintf(buf, sizeof buf, "%3d) Student %-8d %6d", top + r - 1,
                                      top + r - 2, (top + r) * 7 % 100);
                        write_text(img, r, 1, buf, 0x1F);
                    }
                    img.cursor_on = true;
                    img.cursor_row = dir > 0 ? last : 2;
                    img.cursor_col = 5;
                    return img;
                };
                Emulator e;
                TerminalState state;
                state.caps = caps_of(c);
                terminal_invalidate(state);
                std::string out;
                terminal_update(state, screen(5), out);
                e.play(out);
                for (int step = 1; step <= 3; ++step) {
                    out.clear();
                    const ScreenImage next = screen(5 + dir * step);
                    terminal_update(state, next, out);
                    e.play(out);
                    expect_shows(e, next, state.colours);
                    if (HasFatalFailure()) return;
                    const bool deleted = out.find("\033[M") != std::string::npos;
                    const bool inserted = out.find("\033[L") != std::string::npos;
                    const bool region = out.find("r\033[") != std::string::npos;
                    if (c.lines) {
                        // One of each, or only the one at the band's top
                        // when the band ends at the last row.
                        EXPECT_EQ(deleted, dir > 0 || !to_last_row) << out.substr(0, 40);
                        EXPECT_EQ(inserted, dir < 0 || !to_last_row) << out.substr(0, 40);
                        EXPECT_FALSE(region) << out.substr(0, 40);
                    } else {
                        EXPECT_FALSE(deleted || inserted) << out.substr(0, 40);
                        EXPECT_TRUE(region) << out.substr(0, 40);
                    }
                }
            }
        }
    }
}

TEST(TerminalOutput, RandomUpdatesShowTheImageOnEveryKindOfTerminal) {
    // The forms each entry offers (or lacks): scrolls by lines or in a
    // region, erase and repeat, insert and delete character.
    for (const Caps& c : kCaps)
        for (int colours : {COLOURS_16, COLOURS_8}) {
            SCOPED_TRACE(std::string(c.name) + (colours == COLOURS_8 ? " eight" : " sixteen"));
            replay_random_updates(caps_of(c), colours);
            if (HasFatalFailure()) return;
        }
}

// The rows of a sheet-like screen with a few cells changed on each: the
// moves between them over unchanged cells.
ScreenImage with_changes(const ScreenImage& base, const std::vector<int>& cols, char ch) {
    ScreenImage img = base;
    for (int r = 3; r < 20; ++r)
        for (int c : cols)
            img.cells[r][c] = ScreenCell{static_cast<unsigned char>(ch), 0x1F};
    return img;
}

TEST(TerminalOutput, MovesOverUnchangedCellsGoByTabsWhereTheEntryHasThem) {
    // Cells changed at and just before tab stops, the rest of each row
    // unchanged: the moves between them are tabs (a byte each, backspaces
    // after them) where the entry has ht and its stops, else counted moves;
    // the emulator shows the image after each update, on each kind of
    // terminal, and with the tabs taken away.
    struct Changes {
        std::vector<int> cols;
    };
    const Changes table[] = {{{8, 16, 24, 40}}, {{7, 23, 47, 63}}, {{3, 14, 30, 46, 70}},
                             {{1, 15, 31}}};
    for (const Caps& c : kCaps)
        for (bool tabs : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (tabs ? "" : " without tabs"));
            TerminalCaps caps = caps_of(c);
            if (!tabs) caps.tabs = 0;
            PlayedTerminal t(caps);
            ScreenImage img = filled(0x17);
            img.cursor_on = true;
            img.cursor_row = 2;
            img.cursor_col = 0;
            t.update(img);
            char ch = 'a';
            for (const Changes& change : table) {
                const ScreenImage next = with_changes(img, change.cols, ch++);
                const std::string out = t.update(next);
                expect_shows(t.e, next, t.state.colours);
                if (HasFatalFailure()) return;
                EXPECT_EQ(out.find('\t') != std::string::npos, tabs) << ::testing::PrintToString(out);
                img = next;
            }
        }
}

TEST(TerminalOutput, TheCursorGoesToTabStopsByTabsAndBackTabsWhereTheEntryHasThem) {
    // The cursor back four columns to a tab stop: three bytes of a back tab
    // rather than four backspaces, on the entry that has it; the others
    // move back as before. A return and a tab, tabs forward, a tab and a
    // backspace on every entry.
    struct Move {
        int from, to;
        const char* xterm;
        const char* others;
    };
    const Move table[] = {{28, 24, "\033[Z", "\b\b\b\b"}, {52, 48, "\033[Z", "\b\b\b\b"},
                          {20, 8, "\r\t", "\r\t"},          {8, 16, "\t", "\t"},
                          {3, 16, "\t\t", "\t\t"},          {13, 23, "\t\t\b", "\t\t\b"}};
    for (const Caps& c : kCaps) {
        SCOPED_TRACE(c.name);
        PlayedTerminal t(caps_of(c));
        ScreenImage img = sheet(0, 5);
        t.update(img);
        for (const Move& m : table) {
            SCOPED_TRACE(std::to_string(m.from) + " to " + std::to_string(m.to));
            img.cursor_row = 5;
            img.cursor_col = m.from;
            t.update(img);
            img.cursor_col = m.to;
            const std::string out = t.update(img);
            expect_shows(t.e, img, t.state.colours);
            EXPECT_EQ(out, c.back_tab ? m.xterm : m.others) << ::testing::PrintToString(out);
        }
    }
}

TEST(TerminalOutput, FromTheEndOfARowTheCursorGoesToAColumnOutright) {
    // The last cell of a row written, the cursor waits to wrap: a move to a
    // column (hpa) puts it there whatever column the terminal takes it to
    // be at, after any move along the column; vt100, which has no such
    // move, starts with a return or moves to the cell outright.
    struct Case {
        int row, col;
        const char* with_hpa;
    };
    const Case table[] = {{5, 49, "\033[50G"}, {6, 30, "\n\033[31G"}, {5, 70, "\033[71G"}};
    for (const Caps& c : kCaps) {
        SCOPED_TRACE(c.name);
        PlayedTerminal played(caps_of(c));
        ScreenImage img = sheet(0, 5);
        played.update(img);
        char ch = 'a';
        for (const Case& t : table) {
            SCOPED_TRACE(std::to_string(t.row) + "," + std::to_string(t.col));
            img.cells[5][kScreenCols - 1] = ScreenCell{static_cast<unsigned char>(ch++), 0x1F};
            img.cursor_row = t.row;
            img.cursor_col = t.col;
            const std::string out = played.update(img);
            expect_shows(played.e, img, played.state.colours);
            const std::string tail = t.with_hpa;
            const bool ends_so =
                out.size() > tail.size() && out.compare(out.size() - tail.size(), tail.size(), tail) == 0;
            EXPECT_EQ(ends_so, c.ech_hpa_vpa) << ::testing::PrintToString(out);
            if (!c.ech_hpa_vpa) {
                EXPECT_EQ(out.find('G'), std::string::npos) << ::testing::PrintToString(out);
            }
        }
    }
}

} // namespace

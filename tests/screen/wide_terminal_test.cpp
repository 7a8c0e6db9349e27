// The screen drawn at the top-left corner of a terminal wider than it: a
// row written up to the screen's last column does not wrap there, so the
// next row is reached by a move, on the default capabilities and on those
// of installed entries (vt100, linux, xterm-256color).
#include "screen/terminal_caps.h"
#include "screen/terminal_output.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <vterm.h>

#include <memory>
#include <string>

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace {

// Every cell of the screen holds a letter (none blank), so that each row is
// written to its last column.
ScreenImage lettered(int shift) {
    ScreenImage img;
    for (int r = 0; r < kScreenRows; ++r)
        for (int c = 0; c < kScreenCols; ++c)
            img.cells[r][c] = ScreenCell{static_cast<unsigned char>('a' + (r + c + shift) % 26),
                                         static_cast<unsigned char>(0x17)};
    return img;
}

// Plays the updates of the images into an emulator of rows x cols and
// checks the screen's corner shows the last image and the rest stays blank.
void expect_drawn_on(const TerminalCaps& caps, int rows, int cols) {
    const std::unique_ptr<VTerm, void (*)(VTerm*)> owned(vterm_new(rows, cols), vterm_free);
    VTerm* vt = owned.get();
    vterm_set_utf8(vt, 1);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    TerminalState state;
    state.caps = caps;
    state.cols = cols;
    state.rows = rows < kScreenRows ? rows : kScreenRows;
    terminal_invalidate(state);
    ScreenImage img;
    for (int shift : {0, 1, 5}) {
        img = lettered(shift);
        std::string out;
        terminal_update(state, img, out);
        vterm_input_write(vt, out.data(), out.size());
    }
    for (int r = 0; r < state.rows; ++r)
        for (int c = 0; c < cols; ++c) {
            VTermScreenCell cell;
            vterm_screen_get_cell(screen, VTermPos{r, c}, &cell);
            const char32_t ch = cell.chars[0] ? cell.chars[0] : U' ';
            const char32_t want = c < kScreenCols ? img.cells[r][c].ch : U' ';
            ASSERT_EQ(ch, want) << "cell " << r << "," << c << " of " << rows << "x" << cols;
        }
}

TEST(WideTerminal, TheScreenIsDrawnInTheCornerOfAWiderTerminal) {
    for (int cols : {kScreenCols, kScreenCols + 1, 90, 132}) {
        SCOPED_TRACE("default capabilities");
        expect_drawn_on(TerminalCaps{}, kScreenRows, cols);
        expect_drawn_on(TerminalCaps{}, 30, cols);
    }
    int checked = 0;
    for (const char* entry : {"vt100", "linux", "xterm-256color"}) {
        SCOPED_TRACE(entry);
        const int fd = open("/dev/null", O_WRONLY);
        int found = 0;
        const bool loaded = setupterm(entry, fd, &found) == OK && found == 1;
        close(fd);
        if (!loaded) continue;
        ++checked;
        const TerminalCaps caps = terminal_caps_from_terminfo(true);
        del_curterm(cur_term);
        for (int cols : {kScreenCols, 90})
            expect_drawn_on(caps, 30, cols);
    }
    EXPECT_GE(checked, 2);
}

} // namespace

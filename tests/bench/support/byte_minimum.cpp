#include "bench/support/byte_minimum.h"

#include "core/cp437.h"
#include "screen/terminal_output.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {

// The terminal's colour numbers (red 1, blue 4) back to the PC's (blue 1).
int pc_colour(int index, int otherwise) {
    static const int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    if (index < 0 || index > 15) return otherwise;
    return (index & 8) | kAnsiToPc[index & 7];
}

ScreenImage image_of(const ShownScreen& s) {
    ScreenImage img;
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) {
            const ShownCell& cell = s.cells[r][c];
            int ch = cell.ch == U' ' || cell.ch == 0 ? ' ' : cp437_from_unicode(cell.ch);
            img.cells[r][c].ch = static_cast<unsigned char>(ch < 0 ? '?' : ch);
            int fg = pc_colour(cell.fg, 7), bg = pc_colour(cell.bg, 0) & 7;
            img.cells[r][c].attr = static_cast<unsigned char>((bg << 4) | fg);
        }
    img.cursor_on = s.cursor_visible;
    img.cursor_row = s.cursor_row;
    img.cursor_col = s.cursor_col;
    return img;
}

} // namespace

long long fewest_bytes(const ShownScreen& before, const ShownScreen& after, bool known) {
    TerminalState state;
    terminal_invalidate(state);
    const ScreenImage old_image = image_of(before);
    const ScreenImage new_image = image_of(after);
    if (!known) return terminal_minimum_bytes(state, new_image);
    for (int r = 0; r < kScreenRows; ++r) {
        for (int c = 0; c < kScreenCols; ++c)
            state.shown[r][c] = old_image.cells[r][c];
        state.row_valid[r] = true;
    }
    state.shown_valid = true;
    state.cursor_row = before.cursor_row;
    state.cursor_col = before.cursor_col;
    state.cursor_visible = before.cursor_visible;
    state.cursor_known = true;
    if (before.pen_known) {
        state.pen.fg = before.pen_fg;
        state.pen.bg = before.pen_bg;
        state.pen.bold = before.pen_bold;
        state.pen.reverse = before.pen_reverse;
        state.pen_valid = true;
        return terminal_minimum_bytes(state, new_image);
    }
    // Every pen the screen shows could be the terminal's.
    std::vector<unsigned char> attrs;
    for (int r = 0; r < kScreenRows; ++r)
        for (int c = 0; c < kScreenCols; ++c)
            if (std::find(attrs.begin(), attrs.end(), old_image.cells[r][c].attr) == attrs.end())
                attrs.push_back(old_image.cells[r][c].attr);
    long long best = LLONG_MAX;
    for (unsigned char a : attrs) {
        state.pen = pen_for_attr(a, state.colours);
        state.pen_valid = true;
        best = std::min(best, terminal_minimum_bytes(state, new_image));
    }
    return best;
}

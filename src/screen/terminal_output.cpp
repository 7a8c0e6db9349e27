#include "screen/terminal_output.h"

#include "screen/cp437.h"

#include <cstdio>

namespace {

// PC colour numbers (blue 1, red 4) to ANSI colour numbers (red 1, blue 4).
const int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

int utf8_length(char32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : 3; }

char32_t glyph(unsigned char ch) {
    char32_t cp = cp437_to_unicode(ch);
    return cp == 0 ? U' ' : cp;
}

bool same_pen(const TerminalPen& a, const TerminalPen& b) {
    return a.fg == b.fg && a.bg == b.bg && a.bold == b.bold && a.reverse == b.reverse;
}

bool is_blank(unsigned char ch) { return ch == ' ' || ch == 0 || ch == 255; }

// A cell can be drawn with the current pen when it looks the same with it:
// the same pen, or for a blank the same background (its foreground and
// brightness show nothing).
bool pen_fits(const TerminalState& s, const ScreenCell& cell) {
    if (!s.pen_valid) return false;
    TerminalPen want = pen_for_attr(cell.attr, s.colours);
    if (same_pen(want, s.pen)) return true;
    return is_blank(cell.ch) && !want.reverse && !s.pen.reverse && want.bg == s.pen.bg;
}

void append_number(std::string& out, int n) {
    char buf[12];
    std::snprintf(buf, sizeof buf, "%d", n);
    out += buf;
}

void set_pen(TerminalState& s, const TerminalPen& want, std::string& out) {
    if (s.pen_valid && same_pen(s.pen, want)) return;
    std::string parts;
    auto add = [&](int code) {
        if (!parts.empty()) parts.push_back(';');
        append_number(parts, code);
    };
    bool reset = !s.pen_valid || (s.pen.bold && !want.bold) || (s.pen.reverse && !want.reverse);
    if (reset) {
        add(0);
        if (want.bold) add(1);
        if (want.reverse) add(7);
        if (want.fg != 39) add(want.fg);
        if (want.bg != 49) add(want.bg);
    } else {
        if (want.bold && !s.pen.bold) add(1);
        if (want.reverse && !s.pen.reverse) add(7);
        if (want.fg != s.pen.fg) add(want.fg);
        if (want.bg != s.pen.bg) add(want.bg);
    }
    out += "\033[";
    out += parts;
    out.push_back('m');
    s.pen = want;
    s.pen_valid = true;
}

// Moves the cursor to (r, c), by the shortest of the forms that are safe:
// absolute, or along the row and column when the position is known.
void move_to(TerminalState& s, int r, int c, std::string& out) {
    if (s.cursor_row == r && s.cursor_col == c) return;
    std::string best = "\033[";
    if (r > 0 || c > 0) append_number(best, r + 1);
    if (c > 0) {
        best.push_back(';');
        append_number(best, c + 1);
    }
    best.push_back('H');
    if (s.cursor_row >= 0 && s.cursor_col >= 0) {
        std::string rel;
        int dr = r - s.cursor_row, dc = c - s.cursor_col;
        auto step = [&](int n, char fwd, char back) {
            if (n == 0) return;
            rel += "\033[";
            int m = n > 0 ? n : -n;
            if (m > 1) append_number(rel, m);
            rel.push_back(n > 0 ? fwd : back);
        };
        if (dr == 0 && dc < 0 && dc >= -3) rel.assign(static_cast<std::size_t>(-dc), '\b');
        else if (c == 0 && dr == 0) rel = "\r";
        else if (c == 0 && dr == 1) rel = "\r\n";
        else {
            step(dr, 'B', 'A');
            step(dc, 'C', 'D');
        }
        if (rel.size() < best.size()) best = rel;
    }
    out += best;
    s.cursor_row = r;
    s.cursor_col = c;
}

void put_cell(TerminalState& s, int r, int c, const ScreenCell& cell, std::string& out) {
    move_to(s, r, c, out);
    if (!pen_fits(s, cell)) set_pen(s, pen_for_attr(cell.attr, s.colours), out);
    append_utf8(out, glyph(cell.ch));
    s.shown[r][c] = cell;
    // At the last column the cursor waits to wrap: its place is not known.
    if (c + 1 >= kScreenCols) s.cursor_col = -1, s.cursor_row = -1;
    else s.cursor_col = c + 1;
}

bool cell_equal(const ScreenCell& a, const ScreenCell& b) { return a.ch == b.ch && a.attr == b.attr; }

// About the bytes it takes to turn row b into row a: the changed cells, and
// a cursor move for every run of them.
int row_difference(const ScreenCell* a, const ScreenCell* b) {
    int n = 0;
    bool in_run = false;
    for (int c = 0; c < kScreenCols; ++c) {
        bool differs = !cell_equal(a[c], b[c]);
        if (differs) n += in_run ? 1 : 7;
        in_run = differs;
    }
    return n;
}

// When a band of rows moved up or down by one (a list scrolled), the
// terminal is told to scroll that band (a scroll region and one index or
// reverse index), which is far cheaper than writing the rows again. The
// band is chosen where it saves the most cells; the row that scrolls in is
// then written whole.
void scroll_if_cheaper(TerminalState& s, const ScreenImage& img, std::string& out) {
    for (int r = 0; r < kScreenRows; ++r)
        if (!s.row_valid[r]) return;
    int same[kScreenRows], up[kScreenRows], down[kScreenRows];
    for (int r = 0; r < kScreenRows; ++r) {
        same[r] = row_difference(img.cells[r], s.shown[r]);
        up[r] = r + 1 < kScreenRows ? row_difference(img.cells[r], s.shown[r + 1]) : 4 * kScreenCols;
        down[r] = r > 0 ? row_difference(img.cells[r], s.shown[r - 1]) : 4 * kScreenCols;
    }
    constexpr int kScrollCost = 24;
    constexpr int kRowCost = kScreenCols + 20; // a row written whole
    int best = 40, best_a = -1, best_b = -1, best_dir = 0;
    for (int a = 0; a < kScreenRows; ++a) {
        int plain = same[a], moved_up = 0, moved_down = 0;
        for (int b = a + 1; b < kScreenRows; ++b) {
            plain += same[b];
            moved_up += up[b - 1];
            moved_down += down[b];
            int save_up = plain - (kScrollCost + moved_up + kRowCost);
            int save_down = plain - (kScrollCost + moved_down + kRowCost);
            if (save_up > best) best = save_up, best_a = a, best_b = b, best_dir = 1;
            if (save_down > best) best = save_down, best_a = a, best_b = b, best_dir = -1;
        }
    }
    if (best_dir == 0) return;
    out += "\033[";
    append_number(out, best_a + 1);
    out.push_back(';');
    append_number(out, best_b + 1);
    out.push_back('r');
    if (best_dir > 0) {
        out += "\033[";
        append_number(out, best_b + 1);
        out += "H\033D";
        for (int r = best_a; r < best_b; ++r)
            for (int c = 0; c < kScreenCols; ++c) s.shown[r][c] = s.shown[r + 1][c];
        s.row_valid[best_b] = false;
    } else {
        out += "\033[";
        append_number(out, best_a + 1);
        out += "H\033M";
        for (int r = best_b; r > best_a; --r)
            for (int c = 0; c < kScreenCols; ++c) s.shown[r][c] = s.shown[r - 1][c];
        s.row_valid[best_a] = false;
    }
    out += "\033[r";
    s.cursor_row = s.cursor_col = -1;
}

} // namespace

TerminalPen pen_for_attr(unsigned char attr, int colours) {
    TerminalPen p;
    int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
    if (colours == COLOURS_MONO) {
        p.reverse = bg >= 7 || (bg != 0 && fg == 0);
        p.bold = (fg & 8) != 0;
        return p;
    }
    p.bg = 40 + kPcToAnsi[bg];
    if (colours >= COLOURS_16 && (fg & 8)) {
        p.fg = 90 + kPcToAnsi[fg & 7];
    } else {
        p.fg = 30 + kPcToAnsi[fg & 7];
        p.bold = (fg & 8) != 0;
    }
    return p;
}

void terminal_invalidate(TerminalState& s) {
    s.shown_valid = false;
    for (bool& v : s.row_valid) v = false;
    s.pen_valid = false;
    s.cursor_row = s.cursor_col = -1;
    s.cursor_known = false;
}

void terminal_update(TerminalState& s, const ScreenImage& img, std::string& out) {
    if (s.shown_valid) scroll_if_cheaper(s, img, out);
    for (int r = 0; r < kScreenRows; ++r) {
        const bool all = !s.shown_valid || !s.row_valid[r];
        for (int c = 0; c < kScreenCols; ++c) {
            const ScreenCell& cell = img.cells[r][c];
            if (!all && cell_equal(s.shown[r][c], cell)) continue;
            // A short run of unchanged cells before this one is cheaper to
            // write again than to step over, when the pen draws them as they are.
            if (!all && s.cursor_row == r && s.cursor_col >= 0 && s.cursor_col < c &&
                c - s.cursor_col <= 4) {
                int cost = 0;
                bool fits = true;
                for (int k = s.cursor_col; k < c && fits; ++k) {
                    fits = pen_fits(s, img.cells[r][k]);
                    cost += utf8_length(glyph(img.cells[r][k].ch));
                }
                int step = c - s.cursor_col == 1 ? 3 : 4;
                if (fits && cost < step)
                    for (int k = s.cursor_col; k < c; ++k) put_cell(s, r, k, img.cells[r][k], out);
            }
            put_cell(s, r, c, cell, out);
        }
        s.row_valid[r] = true;
    }
    s.shown_valid = true;
    if (img.cursor_on) {
        move_to(s, img.cursor_row, img.cursor_col, out);
        if (!s.cursor_known || !s.cursor_visible) out += "\033[?25h";
        s.cursor_visible = true;
    } else if (!s.cursor_known || s.cursor_visible) {
        out += "\033[?25l";
        s.cursor_visible = false;
    }
    s.cursor_known = true;
}

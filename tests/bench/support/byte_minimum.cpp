// The byte floor, worked out apart from the program's encoder (nothing of
// src/screen is used): a plain search over the sequences an xterm-256color
// entry offers, written here from the entry itself.
//
// The model. Cursor moves: cup, home, cuf1/cuf, cub1 (backspace)/cub, hpa,
// cud1 (newline)/cud, cuu1/cuu, vpa, ri (reverse index), cr, ht and cbt (tab
// and back tab, the stops every 8 columns), and the wrap at the end of a row
// before a character. Colours: one SGR sequence with the
// parameters that differ, or a reset (0) and the parameters wanted; 30-37,
// 90-97, 38;5;n, 39 and the backgrounds likewise. Drawing: the characters
// (their UTF-8 bytes), el, ech, rep (a character and its repeat). A row may
// first be shifted by the terminal with ich and dch (one character each, up
// to two of them: a delete and an insert). The screen may first be cleared
// (in any background its blanks show) or, when its contents are known, a
// band of rows scrolled by one row with csr and indn or rin (or an index at
// the band's edge), the region reset after it, or by a line deleted at one
// edge of the band and one inserted at the other. Rows are drawn left to right;
// the order of the rows is searched when at most four rows change, else
// they are drawn top to bottom or bottom to top; when at most four
// stretches of cells change, the order of the stretches is searched too
// (each drawn left to right, or erased). Last the cursor is moved where the
// screen shows it and shown or hidden.
#include "bench/support/byte_minimum.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace {

constexpr int R = 25, C = 80;
constexpr long long kInf = LLONG_MAX / 4;

int digits(int n) {
    int d = 1;
    while (n >= 10)
        n /= 10, ++d;
    return d;
}

int utf8_len(char32_t ch) {
    return ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4;
}

bool is_blank(const ShownCell& c) {
    return c.ch == U' ' || c.ch == 0 || c.ch == 0xA0;
}

// What the eye sees: a blank shows only its background.
bool same_look(const ShownCell& a, const ShownCell& b) {
    if (is_blank(a) || is_blank(b)) return is_blank(a) && is_blank(b) && a.bg == b.bg;
    return a.ch == b.ch && a.fg == b.fg && a.bg == b.bg;
}

struct Pen {
    int fg = -1, bg = -1;
    bool bold = false, reverse = false;
    bool known = true;
    bool operator==(const Pen& o) const {
        return known == o.known && fg == o.fg && bg == o.bg && bold == o.bold &&
               reverse == o.reverse;
    }
};

int fg_len(int fg) {
    return fg < 0 ? 2 : fg < 16 ? 2 : 5 + digits(fg);  // 39, 3x or 9x, 38;5;n
}
int bg_len(int bg) {
    return bg < 0 ? 2 : bg < 8 ? 2 : bg < 16 ? 3 : 5 + digits(bg); // 49, 4x, 10x, 48;5;n
}

// The bytes of the shortest SGR sequence from a to b.
int sgr_cost(const Pen& a, const Pen& b) {
    if (a == b) return 0;
    // With a reset: 0, then what b has beyond the defaults.
    int reset = 1, count = 1;
    if (b.fg >= 0) reset += fg_len(b.fg), ++count;
    if (b.bg >= 0) reset += bg_len(b.bg), ++count;
    if (b.bold) reset += 1, ++count;
    if (b.reverse) reset += 1, ++count;
    long long best = 2 + reset + (count - 1);
    if (count == 1) best = 3; // ESC [ m
    if (a.known) {
        int plain = 0, n = 0;
        if (a.fg != b.fg) plain += fg_len(b.fg), ++n;
        if (a.bg != b.bg) plain += bg_len(b.bg), ++n;
        if (a.bold != b.bold) plain += b.bold ? 1 : 2, ++n;       // 1 or 22
        if (a.reverse != b.reverse) plain += b.reverse ? 1 : 2, ++n; // 7 or 27
        if (n > 0) best = std::min<long long>(best, 2 + plain + (n - 1) + 1);
    }
    return static_cast<int>(best);
}

// A pen that writes the cell as the screen shows it.
bool draws(const Pen& p, const ShownCell& want) {
    if (!p.known || p.bold || p.reverse) return false;
    if (is_blank(want)) return p.bg == want.bg;
    return p.fg == want.fg && p.bg == want.bg;
}

// Steps right or left by d columns without tabs: cuf1 (ESC [ C) or cuf,
// backspaces or cub.
int steps(int d) {
    if (d == 0) return 0;
    if (d > 0) return d == 1 ? 3 : 3 + digits(d);
    return std::min(-d, 3 + digits(-d));
}

// The entry's tab stops stand every 8 columns (it#8): a tab (ht, one byte)
// goes to the next, a back tab (cbt, ESC [ Z) to the one before, the first
// column the last of them. A stop at or past the last column is not taken.
// The shortest move from c0 to c made of tabs (after a return, or not), or
// back tabs, and then steps.
int tab_move(int c0, int c) {
    int best = INT_MAX;
    for (int from_cr = 0; from_cr < 2; ++from_cr) {
        int at = from_cr ? 0 : c0, bytes = from_cr;
        while ((at / 8 + 1) * 8 < C) {
            at = (at / 8 + 1) * 8;
            ++bytes;
            best = std::min(best, bytes + steps(c - at));
        }
    }
    for (int at = c0, bytes = 0; at > 0;) {
        at = (at - 1) / 8 * 8;
        bytes += 3;
        best = std::min(best, bytes + steps(c - at));
    }
    return best;
}

// A cursor move along a row, from c0 (80: waiting to wrap, at column 79) to c.
int hmove_search(int c0, int c) {
    if (c0 >= C) c0 = C - 1;
    if (c0 == c) return 0;
    int best = 3 + digits(c + 1); // hpa
    if (c > c0) {
        int d = c - c0;
        best = std::min(best, d == 1 ? 3 : 3 + digits(d));
    } else {
        int d = c0 - c;
        best = std::min({best, d, 3 + digits(d)});
    }
    best = std::min(best, 1 + (c == 0 ? 0 : (c == 1 ? 3 : 3 + digits(c)))); // cr, then right
    best = std::min(best, tab_move(c0, c));
    return best;
}

// The same, from a table filled on first use.
int hmove(int c0, int c) {
    static const auto table = [] {
        std::vector<int> t(static_cast<std::size_t>((C + 1) * C));
        for (int a = 0; a <= C; ++a)
            for (int b = 0; b < C; ++b)
                t[static_cast<std::size_t>(a * C + b)] = hmove_search(a, b);
        return t;
    }();
    if (c0 < 0) return hmove_search(c0, c);
    return table[static_cast<std::size_t>(std::min(c0, C) * C + c)];
}

int vmove(int r0, int r) {
    if (r0 == r) return 0;
    int best = 3 + digits(r + 1); // vpa
    if (r > r0) {
        int d = r - r0;
        best = std::min({best, d, 3 + digits(d)}); // newlines, cud
    } else {
        int d = r0 - r;
        best = std::min({best, 2 * d, d == 1 ? 3 : 3 + digits(d)}); // ri, cuu
    }
    return best;
}

// Any move; r0 -1: the cursor's place is not known.
int move(int r0, int c0, int r, int c) {
    int cup = (r == 0 && c == 0) ? 3 : 4 + digits(r + 1) + digits(c + 1);
    if (r0 < 0) return cup;
    if (r0 == r && c0 == c) return 0;
    return std::min(cup, vmove(r0, r) + hmove(c0, c));
}

struct Exit {
    int row, col;
    Pen pen;
    long long cost;
};

// The pens a row can be drawn with: the entry's and those of its cells.
void row_pens(const ShownCell* want, const std::vector<Exit>& entries, std::vector<Pen>& pens) {
    pens.clear();
    auto add = [&](const Pen& p) {
        if (std::find(pens.begin(), pens.end(), p) == pens.end()) pens.push_back(p);
    };
    for (const Exit& e : entries)
        add(e.pen);
    for (int c = 0; c < C; ++c) {
        Pen p;
        p.fg = is_blank(want[c]) ? -1 : want[c].fg;
        p.bg = want[c].bg;
        add(p);
    }
}

// Draws one row left to right from the given entries; returns where it can
// be left (column, pen) with the least cost to get there. shown: the row as
// the terminal shows it (nullptr: not known, every cell is drawn).
std::vector<Exit> draw_row(int r, const ShownCell* want, const ShownCell* shown,
                           const std::vector<Exit>& entries) {
    bool changed[C];
    int first = -1, last = -1;
    for (int c = 0; c < C; ++c) {
        changed[c] = !shown || !same_look(want[c], shown[c]);
        if (changed[c]) {
            if (first < 0) first = c;
            last = c;
        }
    }
    if (first < 0) return entries;
    std::vector<Pen> pens;
    row_pens(want, entries, pens);
    const int np = static_cast<int>(pens.size());
    std::vector<int> sgr(static_cast<std::size_t>(np * np));
    for (int a = 0; a < np; ++a)
        for (int b = 0; b < np; ++b)
            sgr[static_cast<std::size_t>(a * np + b)] =
                sgr_cost(pens[static_cast<std::size_t>(a)], pens[static_cast<std::size_t>(b)]);
    auto pid = [&](const Pen& p) {
        return static_cast<int>(std::find(pens.begin(), pens.end(), p) - pens.begin());
    };
    // g[c][p]: every changed cell left of c drawn, the cursor at c, pen p.
    std::vector<long long> g(static_cast<std::size_t>((C + 1) * np), kInf);
    auto at = [&](int c, int p) -> long long& { return g[static_cast<std::size_t>(c * np + p)]; };
    for (const Exit& e : entries) {
        const int p = pid(e.pen);
        const bool wrapping = e.row >= 0 && e.col >= C;
        // From the end of the row above, a character goes to this row's
        // start by itself.
        if (wrapping && e.row == r - 1 && draws(e.pen, want[0]))
            at(1, p) = std::min(at(1, p), e.cost + utf8_len(want[0].ch));
        for (int c = 0; c <= first; ++c)
            at(c, p) = std::min(at(c, p), e.cost + move(e.row, wrapping ? C - 1 : e.col, r, c));
    }
    std::vector<Exit> exits;
    for (int c = 0; c <= C; ++c) {
        // A change of pen where the cursor stands.
        for (int p = 0; p < np; ++p) {
            if (at(c, p) >= kInf) continue;
            for (int q = 0; q < np; ++q)
                at(c, q) = std::min(at(c, q), at(c, p) + sgr[static_cast<std::size_t>(p * np + q)]);
        }
        for (int p = 0; p < np; ++p) {
            const long long here = at(c, p);
            if (here >= kInf) continue;
            const Pen& pen = pens[static_cast<std::size_t>(p)];
            if (c > last) exits.push_back({r, c, pen, here});
            if (c >= C) continue;
            // The cell written.
            if (draws(pen, want[c]))
                at(c + 1, p) = std::min(at(c + 1, p), here + utf8_len(want[c].ch));
            // A character and its repeat.
            if (draws(pen, want[c]) && !is_blank(want[c]))
                for (int n = 1; c + n < C && want[c + n].ch == want[c].ch &&
                                draws(pen, want[c + n]);
                     ++n)
                    at(c + n + 1, p) =
                        std::min(at(c + n + 1, p), here + utf8_len(want[c].ch) + 3 + digits(n));
            // Over unchanged cells.
            for (int t = c + 1; t <= C - 1 && !changed[t - 1]; ++t)
                at(t, p) = std::min(at(t, p), here + hmove(c, t));
            // Blanks erased: to the end of the row, or n of them.
            if (pen.known && !pen.reverse) {
                int n = 0;
                while (c + n < C && is_blank(want[c + n]) && want[c + n].bg == pen.bg)
                    ++n;
                if (c + n == C) exits.push_back({r, c, pen, here + 3});
                for (int k = 2; k <= n; ++k) {
                    const long long erased = here + 3 + digits(k);
                    if (c + k > last) exits.push_back({r, c, pen, erased});
                    for (int t = c + k; t < C && (t == c + k || !changed[t - 1]); ++t)
                        at(t, p) = std::min(at(t, p), erased + hmove(c, t));
                }
            }
        }
    }
    // Keep the cheapest way to each exit.
    std::vector<Exit> kept;
    for (const Exit& e : exits) {
        bool merged = false;
        for (Exit& k : kept)
            if (k.col == e.col && k.pen == e.pen) {
                k.cost = std::min(k.cost, e.cost);
                merged = true;
            }
        if (!merged) kept.push_back(e);
    }
    return kept;
}

// The terminal's insert and delete of one character at column at.
void shift_in(ShownCell* row, int at, bool insert, int bg) {
    if (insert) {
        for (int c = C - 1; c > at; --c)
            row[c] = row[c - 1];
        row[at] = ShownCell{U' ', -1, bg};
    } else {
        for (int c = at; c + 1 < C; ++c)
            row[c] = row[c + 1];
        row[C - 1] = ShownCell{U' ', -1, bg};
    }
}

// One row with the shifts the terminal can make first: none, an insert or a
// delete at any column, or a delete and an insert.
std::vector<Exit> draw_row_shifted(int r, const ShownCell* want, const ShownCell* shown,
                                   const std::vector<Exit>& entries) {
    std::vector<Exit> best = draw_row(r, want, shown, entries);
    if (!shown) return best;
    int c0 = 0;
    while (c0 < C && same_look(want[c0], shown[c0]))
        ++c0;
    if (c0 + 1 >= C) return best;
    const bool moved_right = same_look(want[c0 + 1], shown[c0]);
    const bool moved_left = same_look(want[c0], shown[c0 + 1]);
    if (!moved_right && !moved_left) return best;
    struct Op {
        bool insert;
        int at;
    };
    // How far the cells moved one place right or left from c0.
    int right_end = c0, left_end = c0;
    while (right_end + 1 < C && same_look(want[right_end + 1], shown[right_end]))
        ++right_end;
    while (left_end + 1 < C && same_look(want[left_end], shown[left_end + 1]))
        ++left_end;
    std::vector<std::vector<Op>> plans;
    for (int e : {c0, right_end, left_end, right_end + 1, left_end + 1, C - 1}) {
        if (e < c0 || e >= C) continue;
        if (moved_right) {
            if (e == c0) plans.push_back({{true, c0}});
            else plans.push_back({{false, e}, {true, c0}});
        }
        if (moved_left) {
            if (e == c0) plans.push_back({{false, c0}});
            else plans.push_back({{false, c0}, {true, e}});
        }
    }
    auto merge = [&](const std::vector<Exit>& more) {
        for (const Exit& e : more) {
            bool merged = false;
            for (Exit& k : best)
                if (k.col == e.col && k.row == e.row && k.pen == e.pen) {
                    k.cost = std::min(k.cost, e.cost);
                    merged = true;
                }
            if (!merged) best.push_back(e);
        }
    };
    for (const std::vector<Op>& plan : plans) {
        // The first shift is reached from the cheapest entry of each pen.
        std::vector<Exit> starts;
        for (const Exit& in : entries) {
            const long long cost =
                in.cost + move(in.row, in.col >= C ? C - 1 : in.col, r, plan[0].at);
            bool merged = false;
            for (Exit& k : starts)
                if (k.pen == in.pen) {
                    k.cost = std::min(k.cost, cost);
                    merged = true;
                }
            if (!merged) starts.push_back({r, plan[0].at, in.pen, cost});
        }
        for (const Exit& in : starts) {
            ShownCell row[C];
            std::memcpy(row, shown, sizeof row);
            long long cost = in.cost;
            int cc = in.col;
            for (const Op& op : plan) {
                cost += move(r, cc, r, op.at) + (op.insert ? 4 : 3); // ESC [ 1 @, ESC [ P
                cc = op.at;
                shift_in(row, op.at, op.insert, in.pen.known ? in.pen.bg : -1);
            }
            merge(draw_row(r, want, row, {{r, cc, in.pen, cost}}));
        }
    }
    return best;
}

struct Screen {
    ShownCell cells[R][C];
};

// Draws the rows in the given order from the entries; the least total with
// the cursor put where after shows it.
long long draw_screen(const Screen& want, const Screen* shown, const std::vector<int>& order,
                      std::vector<Exit> states, const ShownScreen& after, bool visibility_known,
                      bool visible_before) {
    for (int r : order) {
        std::vector<Exit> next =
            draw_row_shifted(r, want.cells[r], shown ? shown->cells[r] : nullptr, states);
        states.swap(next);
    }
    long long best = kInf;
    for (const Exit& e : states) {
        long long tail = 0;
        if (after.cursor_visible) tail += move(e.row, e.col, after.cursor_row, after.cursor_col);
        if (!visibility_known || visible_before != after.cursor_visible)
            tail += after.cursor_visible ? 12 : 6; // cnorm, civis
        best = std::min(best, e.cost + tail);
    }
    return best;
}

std::vector<std::vector<int>> orders(const Screen& want, const Screen* shown) {
    std::vector<int> rows;
    for (int r = 0; r < R; ++r) {
        bool differs = !shown;
        for (int c = 0; c < C && !differs; ++c)
            differs = !same_look(want.cells[r][c], shown->cells[r][c]);
        if (differs) rows.push_back(r);
    }
    std::vector<std::vector<int>> out;
    if (rows.size() <= 4) {
        std::vector<int> p = rows;
        do
            out.push_back(p);
        while (std::next_permutation(p.begin(), p.end()));
    } else {
        out.push_back(rows);
        std::reverse(rows.begin(), rows.end());
        out.push_back(rows);
    }
    return out;
}

long long least(const Screen& want, const Screen* shown, const std::vector<Exit>& start,
                const ShownScreen& after, bool visibility_known, bool visible_before) {
    long long best = kInf;
    for (const std::vector<int>& order : orders(want, shown))
        best = std::min(best,
                        draw_screen(want, shown, order, start, after, visibility_known, visible_before));
    return best;
}

// A few changed stretches drawn one after the other in any order, each
// left to right (a change of pen wherever the pen in hand does not draw the
// next cell, or the stretch erased where it is all blanks of the pen's
// background), with the moves between them: the order of the runs is
// searched when there are at most four of them. A run is a stretch of
// changed cells of one row.
struct Stretch {
    int row, from, to; // [from, to)
};

long long stretch_orders(const Screen& want, const Screen& shown, const Exit& start,
                         const ShownScreen& after, bool visible_before) {
    std::vector<Stretch> runs;
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < C;) {
            if (same_look(want.cells[r][c], shown.cells[r][c])) {
                ++c;
                continue;
            }
            Stretch s{r, c, c};
            while (s.to < C && !same_look(want.cells[r][s.to], shown.cells[r][s.to]))
                ++s.to;
            if (runs.size() == 4) return kInf;
            runs.push_back(s);
            c = s.to;
        }
    if (runs.empty() || runs.size() > 4) return kInf;
    std::vector<int> order(runs.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    long long best = kInf;
    do {
        int row = start.row, col = start.col;
        Pen pen = start.pen;
        long long cost = start.cost;
        for (int i : order) {
            const Stretch& s = runs[static_cast<std::size_t>(i)];
            cost += move(row, col, s.row, s.from);
            row = s.row;
            col = s.from;
            const ShownCell* cells = want.cells[s.row];
            // Erased: every cell a blank of the pen's background.
            bool blanks = pen.known && !pen.reverse && !pen.bold;
            for (int c = s.from; blanks && c < s.to; ++c)
                blanks = is_blank(cells[c]) && cells[c].bg == pen.bg;
            const int n = s.to - s.from;
            long long written = 0;
            Pen p = pen;
            for (int c = s.from; c < s.to; ++c) {
                if (!draws(p, cells[c])) {
                    Pen q;
                    q.fg = is_blank(cells[c]) ? (p.known ? p.fg : -1) : cells[c].fg;
                    q.bg = cells[c].bg;
                    written += sgr_cost(p, q);
                    p = q;
                }
                written += utf8_len(cells[c].ch);
            }
            if (blanks && 3 + digits(n) < written) {
                cost += 3 + digits(n);
            } else {
                cost += written;
                pen = p;
                col = s.to;
            }
        }
        long long tail = 0;
        if (after.cursor_visible) tail += move(row, col, after.cursor_row, after.cursor_col);
        if (visible_before != after.cursor_visible) tail += after.cursor_visible ? 12 : 6;
        best = std::min(best, cost + tail);
    } while (std::next_permutation(order.begin(), order.end()));
    return best;
}

Screen screen_of(const ShownScreen& s) {
    Screen out;
    std::memcpy(out.cells, s.cells, sizeof out.cells);
    return out;
}

} // namespace

long long fewest_bytes(const ShownScreen& before, const ShownScreen& after, bool known) {
    const Screen want = screen_of(after);
    long long best = kInf;
    // The screen cleared in each background its blanks show (clear is
    // ESC [ H ESC [ 2 J; the cursor is then at home).
    std::vector<int> backgrounds;
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < C; ++c)
            if (is_blank(want.cells[r][c]) &&
                std::find(backgrounds.begin(), backgrounds.end(), want.cells[r][c].bg) ==
                    backgrounds.end())
                backgrounds.push_back(want.cells[r][c].bg);
    // The pens the terminal may have: the one its output left, else any pen
    // the screen before shows (or none known).
    std::vector<Pen> entry_pens;
    if (known && before.pen_known) {
        Pen p;
        p.fg = before.pen_fg;
        p.bg = before.pen_bg;
        p.bold = before.pen_bold;
        p.reverse = before.pen_reverse;
        entry_pens.push_back(p);
    } else if (known) {
        for (int r = 0; r < R; ++r)
            for (int c = 0; c < C; ++c) {
                Pen p;
                p.fg = before.cells[r][c].fg;
                p.bg = before.cells[r][c].bg;
                if (std::find(entry_pens.begin(), entry_pens.end(), p) == entry_pens.end())
                    entry_pens.push_back(p);
            }
    } else {
        Pen unknown;
        unknown.known = false;
        entry_pens.push_back(unknown);
    }
    for (const Pen& pen : entry_pens) {
        for (int bg : backgrounds) {
            Pen fill = pen;
            if (!fill.known || fill.bg != bg || fill.reverse) {
                Pen p;
                p.bg = bg;
                if (fill.known) p.fg = fill.fg;
                fill = p;
            }
            const long long pre = sgr_cost(pen, fill) + 7;
            Screen cleared;
            for (auto& row : cleared.cells)
                for (auto& cell : row)
                    cell = ShownCell{U' ', -1, bg};
            best = std::min(best, least(want, &cleared, {{0, 0, fill, pre}}, after, known,
                                        before.cursor_visible));
        }
        if (!known) {
            best = std::min(best, least(want, nullptr, {{-1, -1, pen, 0}}, after, false, false));
            continue;
        }
        const Screen shown = screen_of(before);
        const Exit here{before.cursor_row, before.cursor_col, pen, 0};
        best = std::min(best, least(want, &shown, {here}, after, true, before.cursor_visible));
        best = std::min(best, stretch_orders(want, shown, here, after, before.cursor_visible));
        // A band scrolled by one row: bands that start and end beside a run
        // of rows that the scroll would bring into place.
        for (int dir : {1, -1}) {
            std::vector<int> tops, bottoms;
            for (int r = 0; r < R; ++r) {
                const int from = r + dir;
                bool moved = from >= 0 && from < R;
                for (int c = 0; moved && c < C; ++c)
                    moved = same_look(want.cells[r][c], before.cells[from][c]);
                const bool prev = r > 0 && [&] {
                    const int f2 = r - 1 + dir;
                    if (f2 < 0 || f2 >= R) return false;
                    for (int c = 0; c < C; ++c)
                        if (!same_look(want.cells[r - 1][c], before.cells[f2][c])) return false;
                    return true;
                }();
                if (moved && !prev) tops.push_back(r);
                if (!moved && prev) bottoms.push_back(r - 1);
                if (moved && r == R - 1) bottoms.push_back(r);
            }
            for (int a0 : tops)
                for (int b0 : bottoms) {
                    if (b0 < a0) continue;
                    for (int a = std::max(0, a0 - 2); a <= a0; ++a)
                        for (int b = b0; b <= std::min(R - 1, b0 + 2); ++b) {
                            if (b <= a) continue;
                            // The band is [a, b]: the rows move up (dir 1) or
                            // down, and the row that comes in is blank in
                            // the pen's background.
                            for (int bg : backgrounds) {
                                Pen at_scroll = pen;
                                if (!at_scroll.known || at_scroll.bg != bg || at_scroll.reverse) {
                                    at_scroll = Pen{};
                                    at_scroll.bg = bg;
                                    if (pen.known) at_scroll.fg = pen.fg;
                                }
                                Screen moved = shown;
                                if (dir > 0) {
                                    for (int r = a; r < b; ++r)
                                        std::memcpy(moved.cells[r], shown.cells[r + 1],
                                                    sizeof moved.cells[r]);
                                } else {
                                    for (int r = b; r > a; --r)
                                        std::memcpy(moved.cells[r], shown.cells[r - 1],
                                                    sizeof moved.cells[r]);
                                }
                                const int in = dir > 0 ? b : a;
                                for (auto& cell : moved.cells[in])
                                    cell = ShownCell{U' ', -1, at_scroll.bg};
                                const int csr = 4 + digits(a + 1) + digits(b + 1);
                                const long long pre = sgr_cost(pen, at_scroll) + csr + 4 + 8;
                                best = std::min(best, least(want, &moved, {{0, 0, at_scroll, pre}},
                                                            after, true, before.cursor_visible));
                                // Or a line deleted at one edge of the band
                                // and one inserted at the other (il1 and
                                // dl1, ESC [ L and ESC [ M; one of them when
                                // the band ends at the last row), moving
                                // up or down the column, and a return.
                                int op_rows[2], ops = 0;
                                if (dir > 0) {
                                    op_rows[ops++] = a;
                                    if (b < R - 1) op_rows[ops++] = b;
                                } else {
                                    if (b < R - 1) op_rows[ops++] = b;
                                    op_rows[ops++] = a;
                                }
                                long long lines = sgr_cost(pen, at_scroll) + 1;
                                int row = before.cursor_row;
                                for (int i = 0; i < ops; ++i) {
                                    lines += (row < 0 ? move(-1, -1, op_rows[i], 0)
                                                      : vmove(row, op_rows[i])) +
                                             3;
                                    row = op_rows[i];
                                }
                                best = std::min(best,
                                                least(want, &moved, {{row, 0, at_scroll, lines}},
                                                      after, true, before.cursor_visible));
                            }
                        }
                }
        }
    }
    return best;
}

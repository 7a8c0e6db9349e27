// The row planner against a search over every column and every pen of the
// row (the planner as it was before it learnt to leave out the columns and
// pens that cannot matter, with its steps by tabs, kept here as it was): for
// random rows, shown rows, entry pens and cursors, on several kinds of
// terminal, with tab stops and without, both choose the same column to start
// at, the same total, and write the same bytes.
//
// The planner's own source is compiled into this test, so that the search
// below works on the very tables the program uses.
#include "screen/terminal_output.cpp"

#include <gtest/gtest.h>

#include <random>

namespace {

// ---------------------------------------------------------------- the full search


int full_pen_id(RowPlan& plan, const TerminalPen& pen) {
    for (std::size_t i = 1; i < plan.pens.size(); ++i)
        if (same_pen(plan.pens[i], pen)) return static_cast<int>(i);
    plan.pens.push_back(pen);
    return static_cast<int>(plan.pens.size() - 1);
}

void full_plan_row(const Costs& k, const RowCell* want, const RowCell* shown, bool shown_known,
              bool entry_valid, const TerminalPen& entry_pen, RowPlan& plan) {
    plan.pens.clear();
    plan.pens.push_back(entry_pen);
    plan.entry_valid = entry_valid;
    int own[kCols];
    bool changed[kCols];
    plan.first_change = -1;
    for (int c = 0; c < kCols; ++c) {
        own[c] = full_pen_id(plan, want[c].pen);
        changed[c] = !shown_known || !looks_same(want[c], shown[c]);
        if (changed[c] && plan.first_change < 0) plan.first_change = c;
    }
    const int np = static_cast<int>(plan.pens.size());
    std::vector<int>& change = plan.change;
    change.resize(static_cast<std::size_t>(np * np));
    for (int a = 0; a < np; ++a)
        for (int b = 0; b < np; ++b)
            change[static_cast<std::size_t>(a * np + b)] =
                pen_change_cost(k, a == 0 ? entry_valid : true,
                                plan.pens[static_cast<std::size_t>(a)],
                                plan.pens[static_cast<std::size_t>(b)]);
    auto fits = [&](int p, int c) {
        if (p == 0 && !entry_valid) return false;
        return pen_draws(plan.pens[static_cast<std::size_t>(p)], want[c]);
    };
    // Runs that the erase and repeat operations can draw.
    int blank_run[kCols + 1], same_run[kCols + 1], clean_to_end[kCols + 1];
    int next_change[kCols + 1]; // the first changed column from c on
    blank_run[kCols] = same_run[kCols] = 0;
    clean_to_end[kCols] = 1;
    next_change[kCols] = kCols;
    for (int c = kCols - 1; c >= 0; --c) {
        const bool blank = want[c].glyph->blank;
        blank_run[c] = blank && (c + 1 < kCols && want[c + 1].glyph->blank &&
                                 blank_fits(want[c + 1].pen, want[c].pen))
                           ? blank_run[c + 1] + 1
                           : (blank ? 1 : 0);
        same_run[c] = (c + 1 < kCols && looks_same(want[c + 1], want[c]) &&
                       want[c + 1].glyph->acs == want[c].glyph->acs && !blank)
                          ? same_run[c + 1] + 1
                          : 1;
        clean_to_end[c] = clean_to_end[c + 1] && !changed[c];
        next_change[c] = changed[c] ? c : next_change[c + 1];
    }
    const std::size_t n = static_cast<std::size_t>((kCols + 1) * np);
    plan.f.assign(n, kBig);
    plan.step.assign(n, S_DONE);
    plan.arg.assign(n, 0);
    plan.next_pen.assign(n, 0);
    for (int p = 0; p < np; ++p)
        plan.f[static_cast<std::size_t>(plan.at(kCols, p))] = 0;
    // The columns a step from c can reach are c + 1 up to the next changed
    // cell. A step costs the shorter of a forward move by the distance
    // (cuf, which does not grow shorter with the distance) and an absolute
    // move to the column (hpa): for each pen the cheapest absolute step is
    // kept as the reach grows, and of the forward steps only the targets
    // with less left to do than every nearer one (no nearer target is worse
    // for the same or less move).
    std::vector<Reach>& reach = plan.reach;
    reach.resize(static_cast<std::size_t>(np));
    for (Reach& r : reach)
        r = Reach{};
    // The tables by plain pointers and the pen count held: the search reads
    // them at every (column, pen).
    int* const F = plan.f.data();
    unsigned char* const STEP = plan.step.data();
    short* const ARG = plan.arg.data();
    short* const NEXT = plan.next_pen.data();
    const int* const CHANGE = change.data();
    Reach* const REACH = reach.data();
    auto at = [np](int c, int p) { return static_cast<std::size_t>(c * np + p); };
    auto f_at = [&](int t, int p) { return F[at(t, p)]; };
    for (int c = kCols - 1; c >= 0; --c) {
        const bool steps = k.cuf_grows && !changed[c] && c + 1 < kCols;
        for (int p = 0; p < np; ++p) {
            Reach& r = REACH[p];
            if (!steps) {
                r.hpa_cost = kBig;
                r.count = 0;
                continue;
            }
            const int t = c + 1, ft = f_at(t, p);
            if (k.hpa[t] < kBig && k.hpa[t] + ft <= r.hpa_cost) r.hpa_cost = k.hpa[t] + ft, r.hpa_at = t;
            while (r.count > 0 && f_at(r.near[kCols - r.count], p) >= ft)
                --r.count;
            r.near[kCols - ++r.count] = t;
        }
        for (int p = 0; p < np; ++p) {
            const std::size_t here = at(c, p);
            int best = kBig;
            unsigned char how = S_DONE;
            int arg = 0, np_next = p;
            if (clean_to_end[c]) {
                // Nothing is left to draw: nothing is cheaper than stopping.
                F[here] = 0;
                NEXT[here] = static_cast<short>(p);
                continue;
            }
            // Write the cell (again, when that is cheaper than stepping over it).
            {
                int q = fits(p, c) ? p : own[c];
                int cost = (q == p ? 0 : CHANGE[p * np + q]) + want[c].glyph->len + F[at(c + 1, q)];
                if (cost < best) best = cost, how = S_WRITE, np_next = q;
            }
            // Step over unchanged cells.
            if (k.cuf_grows) {
                const Reach& r = REACH[p];
                for (int i = kCols - r.count; i < kCols; ++i) {
                    const int t = r.near[i];
                    const int cost = k.cuf[t - c] + f_at(t, p);
                    if (cost < best) best = cost, how = S_JUMP, arg = t, np_next = p;
                }
                if (r.hpa_cost < best) best = r.hpa_cost, how = S_JUMP, arg = r.hpa_at, np_next = p;
            } else {
                for (int t = c + 1; t < kCols && !changed[t - 1]; ++t) {
                    int cost = k.row[c][t] + f_at(t, p);
                    if (cost < best) best = cost, how = S_JUMP, arg = t, np_next = p;
                }
            }
            // Erase to the end of the row, or a run of blanks.
            if (want[c].glyph->blank) {
                int q = fits(p, c) ? p : own[c];
                int pen_cost = q == p ? 0 : CHANGE[p * np + q];
                const TerminalPen& qp = plan.pens[static_cast<std::size_t>(q)];
                const bool erase_ok = k.caps.bce || (qp.bg < 0 && !qp.reverse);
                if (erase_ok && c + blank_run[c] == kCols && k.el < kBig) {
                    int cost = pen_cost + k.el;
                    if (cost < best) best = cost, how = S_EL, np_next = q;
                }
                int len = blank_run[c];
                if (erase_ok && len >= 2 && k.ech[len] < kBig && c + len < kCols) {
                    // No move past the erased cells when nothing after
                    // them is to be drawn (see emit_row).
                    int cost = pen_cost + k.ech[len] +
                               (clean_to_end[c + len] ? 0 : k.row[c][c + len]) + F[at(c + len, q)];
                    if (cost < best) best = cost, how = S_ECH, arg = len, np_next = q;
                }
            }
            // A character repeated.
            // (Not up to the last column: some terminals lose the cell after
            // a repeat that ends beside the margin.)
            if (k.rep_ok && std::min(same_run[c], kCols - 2 - c) >= 3) {
                int len = std::min(same_run[c], kCols - 2 - c);
                int q = fits(p, c) ? p : own[c];
                int cost = (q == p ? 0 : CHANGE[p * np + q]) + want[c].glyph->len + k.rep[len - 1] +
                           F[at(c + len, q)];
                if (cost < best) best = cost, how = S_REP, arg = len, np_next = q;
            }
            F[here] = best;
            STEP[here] = how;
            ARG[here] = static_cast<short>(arg);
            NEXT[here] = static_cast<short>(np_next);
        }
        // Tab steps over the unchanged cells from where a changed stretch
        // ends, when shorter than the steps above (see tab_steps). Over a
        // single unchanged cell a tab saves nothing: the cell is written
        // for the same byte.
        if (k.cuf_grows && !changed[c] && c + 1 < kCols && (c == 0 || changed[c - 1]) &&
            !clean_to_end[c] && next_change[c] - c >= 2 &&
            k.tab_below[c][std::min(next_change[c], kCols - 1) + 1] >
                k.tab_below[c][std::max(0, std::min(next_change[c], kCols - 1) - k.tab_width - 3)])
            for (int p = 0; p < np; ++p) {
                const TabStep tab = tab_steps(k, c, std::min(next_change[c], kCols - 1), F + p, np);
                const std::size_t here = at(c, p);
                if (tab.cost < F[here]) {
                    F[here] = tab.cost;
                    STEP[here] = S_JUMP;
                    ARG[here] = static_cast<short>(tab.to);
                    NEXT[here] = static_cast<short>(p);
                }
            }
    }
}

// The cheapest entry into a planned row: the column to start at and the total.
int full_plan_entry(const Costs& k, const RowPlan& plan, int row, int r0, int c0, int* start) {
    *start = -1;
    if (plan.first_change < 0) return 0;
    int best = kBig;
    for (int c = 0; c <= plan.first_change; ++c) {
        int move = move_cost(k, r0, c0, row, c);
        const int first = plan.step[static_cast<std::size_t>(plan.at(c, 0))];
        if (move == 0 && c0 >= kCols && first != S_WRITE && first != S_REP)
            move = std::min({k.cup[row][c], k.cr + move_cost(k, r0, 0, row, c),
                             wrap_move_cost(k, r0, row, c)});
        int cost = move + plan.f[static_cast<std::size_t>(plan.at(c, 0))];
        if (cost <= best) best = cost, *start = c;
    }
    return best;
}


// ---------------------------------------------------------------- the cases

struct Terminal {
    const char* name;
    TerminalCaps caps;
    int colours;
};

std::vector<Terminal> terminals() {
    std::vector<Terminal> out;
    out.push_back({"xterm-256color", TerminalCaps(), COLOURS_16});
    {
        // No absolute column move, no erase or repeat of characters, no
        // background colour erase: a VT100 and its line set.
        TerminalCaps c;
        c.hpa = c.vpa = c.ech = c.rep = c.indn = c.rin = c.ich = c.dch = c.dch1 = "";
        c.setaf = c.setab = "";
        c.cud1 = "\033[B";
        c.bce = false;
        c.utf8 = false;
        c.cbt = ""; // tabs, but no back tab
        out.push_back({"vt100", c, COLOURS_MONO});
    }
    {
        // The Linux console: eight colours, no repeat, erase of characters.
        TerminalCaps c;
        c.rep = "";
        c.utf8 = false;
        c.sgr0 = "\033[0;10m";
        c.setaf = "\033[3%p1%dm";
        c.setab = "\033[4%p1%dm";
        c.cbt = ""; // tabs, but no back tab
        out.push_back({"linux", c, COLOURS_8});
    }
    {
        // Single steps only: forward moves that do not grow with the
        // distance are searched column by column.
        TerminalCaps c;
        c.cuf = "";
        c.cuf1 = "\033[C";
        c.hpa = "";
        out.push_back({"single steps", c, COLOURS_16});
    }
    {
        // A forward move that gets shorter further out (so that the jumps
        // are searched one by one) and a repeat; tab stops every 4 columns.
        TerminalCaps c;
        c.cuf = "\033[%p1%{10}%<%t0000%;%p1%dC";
        c.tabs = 4;
        out.push_back({"odd forward move", c, COLOURS_16});
    }
    {
        // No tabs at all (the stops unknown).
        TerminalCaps c;
        c.ht = c.cbt = "";
        c.tabs = 0;
        out.push_back({"no tabs", c, COLOURS_16});
    }
    {
        // Forward steps of one byte, and a column address of two: moves
        // cheaper than any real entry's, where the bounds on what a way over
        // unchanged cells costs are tight.
        TerminalCaps c;
        c.cuf = "";
        c.cuf1 = "\006";
        c.hpa = "\033%p1%{32}%+%c";
        out.push_back({"short moves", c, COLOURS_16});
    }
    return out;
}

// A row of cells from a few characters and attributes, in stretches, so
// that pens repeat, blanks and repeated characters make runs, and the line
// set and characters of several bytes turn up.
void random_row(std::mt19937& rng, ScreenCell* row) {
    static const unsigned char chars[] = {' ', ' ', ' ', 0, 255, 'a', 'x', '7', '-', 196, 179, 205,
                                          218, 191, 176, 219, 254, 130, 227, 16, 7};
    static const unsigned char attrs[] = {0x07, 0x1F, 0x70, 0x17, 0x4E, 0x0F, 0x71, 0x87, 0x30};
    std::uniform_int_distribution<int> pick_char(0, sizeof chars - 1), pick_attr(0, sizeof attrs - 1),
        stretch(1, rng() % 4 == 0 ? kCols : 12); // some rows of one or two pens
    int c = 0;
    while (c < kCols) {
        const int n = std::min(kCols - c, stretch(rng));
        const unsigned char attr = attrs[pick_attr(rng)];
        const bool same = rng() % 3 == 0;
        const unsigned char one = chars[pick_char(rng)];
        for (int i = 0; i < n; ++i, ++c)
            row[c] = ScreenCell{same ? one : chars[pick_char(rng)], attr};
    }
}

// What the terminal shows: the row wanted with a few stretches changed, or
// another row altogether.
void random_shown(std::mt19937& rng, const ScreenCell* want, ScreenCell* shown) {
    if (rng() % 8 == 0) {
        random_row(rng, shown);
        return;
    }
    std::memcpy(shown, want, sizeof(ScreenCell) * kCols);
    ScreenCell other[kCols];
    random_row(rng, other);
    if (rng() % 3 == 0) {
        // A cell or two: a key typed, a mark moved.
        for (int i = 0, n = 1 + static_cast<int>(rng() % 2); i < n; ++i) {
            const int at = static_cast<int>(rng() % kCols);
            shown[at] = other[at];
        }
        return;
    }
    const int stretches = static_cast<int>(rng() % 4);
    for (int i = 0; i < stretches; ++i) {
        const int at = static_cast<int>(rng() % kCols);
        const int len = 1 + static_cast<int>(rng() % (rng() % 2 ? 3 : 20));
        for (int c = at; c < std::min(kCols, at + len); ++c) {
            if (rng() % 2)
                shown[c] = other[c];
            else
                shown[c].attr = other[c].attr; // the colour alone
        }
    }
}

struct Outcome {
    int start = -1, cost = 0;
    std::string bytes;
    int cursor_row = -1, cursor_col = -1;
    TerminalPen pen;
    bool pen_valid = false;
    bool operator==(const Outcome& o) const {
        return start == o.start && cost == o.cost && bytes == o.bytes &&
               cursor_row == o.cursor_row && cursor_col == o.cursor_col &&
               pen_valid == o.pen_valid && same_pen(pen, o.pen);
    }
};

std::string printable(const std::string& s) {
    std::string out;
    for (unsigned char ch : s) {
        if (ch < 32 || ch >= 127) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", ch);
            out += buf;
        } else {
            out += static_cast<char>(ch);
        }
    }
    return out;
}

constexpr int kCases = 3000; // rows for each kind of terminal

TEST(RowPlanner, ChoosesWhatTheSearchOverTheWholeRowChooses) {
    std::mt19937 rng(20261221);
    int cases = 0, planned_in_part = 0, by_tab = 0;
    for (const Terminal& term : terminals()) {
        const Costs& k = costs_for(term.caps);
        RowPlan full, plan;
        for (int i = 0; i < kCases; ++i) {
            ScreenCell want_cells[kCols], shown_cells[kCols];
            random_row(rng, want_cells);
            random_shown(rng, want_cells, shown_cells);
            RowCell want[kCols], shown[kCols];
            cells_row(k, term.colours, want_cells, want);
            cells_row(k, term.colours, shown_cells, shown);
            const bool known = rng() % 10 != 0;
            const int row = static_cast<int>(rng() % kRows);
            TerminalState s;
            s.caps = term.caps;
            s.colours = term.colours;
            s.shown_valid = true;
            s.row_valid[row] = known;
            std::memcpy(s.shown[row], shown_cells, sizeof shown_cells);
            s.pen_valid = rng() % 6 != 0;
            if (rng() % 2) {
                // The pen of a cell of the row (the last one drawn there).
                s.pen = want[rng() % kCols].pen;
            } else {
                s.pen = pens_for(k, term.colours)[rng() % 256];
                s.pen.acs = rng() % 4 == 0;
            }
            // The cursor: unknown, on the row, beside it, far off, or waiting
            // to wrap at the end of the row above.
            switch (rng() % 6) {
            case 0: s.cursor_row = s.cursor_col = -1; break;
            case 1:
            case 2: s.cursor_row = row, s.cursor_col = static_cast<int>(rng() % kCols); break;
            case 3:
                s.cursor_row = std::max(0, row - 1), s.cursor_col = static_cast<int>(rng() % kCols);
                break;
            case 4:
                s.cursor_row = static_cast<int>(rng() % kRows),
                s.cursor_col = static_cast<int>(rng() % kCols);
                break;
            default: s.cursor_row = std::max(0, row - 1), s.cursor_col = kCols; break;
            }
            auto outcome = [&](RowPlan& p, bool whole) {
                Outcome o;
                if (whole) {
                    full_plan_row(k, want, shown, known, s.pen_valid, s.pen, p);
                    o.cost = full_plan_entry(k, p, row, s.cursor_row, s.cursor_col, &o.start);
                } else {
                    plan_row(k, want, shown, known, s.pen_valid, s.pen, row, s.cursor_row,
                             s.cursor_col, p);
                    o.cost = plan_entry(k, p, row, s.cursor_row, s.cursor_col, &o.start);
                }
                TerminalState after = s;
                if (o.start >= 0) emit_row(k, after, row, want, want_cells, p, o.start, o.bytes);
                o.cursor_row = after.cursor_row;
                o.cursor_col = after.cursor_col;
                o.pen = after.pen;
                o.pen_valid = after.pen_valid;
                return o;
            };
            const Outcome expected = outcome(full, true);
            const Outcome got = outcome(plan, false);
            ASSERT_TRUE(got == expected)
                << term.name << ", case " << i << ", row " << row << ", cursor "
                << s.cursor_row << "," << s.cursor_col << ": start " << got.start << " cost "
                << got.cost << " \"" << printable(got.bytes) << "\", the whole row's search: start "
                << expected.start << " cost " << expected.cost << " \""
                << printable(expected.bytes) << "\"";
            ++cases;
            if (plan.first_entry > 0) ++planned_in_part;
            if (got.bytes.find('\t') != std::string::npos) ++by_tab;
        }
    }
    // The cases reach the part of the planner that leaves columns out.
    EXPECT_EQ(cases, static_cast<int>(terminals().size()) * kCases);
    EXPECT_GT(planned_in_part, cases / 10);
    // ... and the steps by tabs.
    EXPECT_GT(by_tab, cases / 20);
}

} // namespace

#include "screen/terminal_output.h"

#include "core/cp437.h"
#include "screen/terminal_caps.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

// PC colour numbers (blue 1, red 4) to the terminal's (red 1, blue 4).
const int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr int kRows = kScreenRows;
constexpr int kCols = kScreenCols;
constexpr int kBig = INT_MAX / 8;

// ---------------------------------------------------------------- glyphs

// How a CP437 byte is drawn: its bytes, and whether they are in the
// terminal's line-drawing set.
struct Glyph {
    char bytes[4] = {' '};
    int len = 1;
    bool acs = false;
    bool blank = true;
};

// The VT100 line-drawing letter of a CP437 byte, with the ASCII stand-in for
// a terminal that lacks it; 0 for a byte outside the line set.
struct LineChar {
    unsigned char cp437;
    char letter;
    char ascii;
};
const LineChar kLineChars[] = {
    {196, 'q', '-'}, {205, 'q', '='},  {179, 'x', '|'}, {186, 'x', '|'}, {218, 'l', '+'},
    {201, 'l', '+'}, {213, 'l', '+'},  {214, 'l', '+'}, {191, 'k', '+'}, {187, 'k', '+'},
    {184, 'k', '+'}, {183, 'k', '+'},  {192, 'm', '+'}, {200, 'm', '+'}, {212, 'm', '+'},
    {211, 'm', '+'}, {217, 'j', '+'},  {188, 'j', '+'}, {190, 'j', '+'}, {189, 'j', '+'},
    {195, 't', '+'}, {204, 't', '+'},  {198, 't', '+'}, {199, 't', '+'}, {180, 'u', '+'},
    {185, 'u', '+'}, {181, 'u', '+'},  {182, 'u', '+'}, {194, 'w', '+'}, {203, 'w', '+'},
    {209, 'w', '+'}, {210, 'w', '+'},  {193, 'v', '+'}, {202, 'v', '+'}, {207, 'v', '+'},
    {208, 'v', '+'}, {197, 'n', '+'},  {206, 'n', '+'}, {216, 'n', '+'}, {215, 'n', '+'},
    {176, 'h', '#'}, {177, 'a', ':'},  {178, 'a', '#'}, {219, '0', '#'}, {220, '0', '#'},
    {221, '0', '#'}, {222, '0', '#'},  {223, '0', '#'}, {254, '0', '#'}, {16, '+', '>'},
    {17, ',', '<'},  {30, '-', '^'},   {31, '.', 'v'},  {24, '-', '^'},  {25, '.', 'v'},
    {26, '+', '>'},  {27, ',', '<'},   {4, '`', '+'},   {7, '~', 'o'},   {249, '~', '.'},
    {250, '~', '.'}, {248, 'f', '\''}, {241, 'g', '#'}, {243, 'y', '<'}, {242, 'z', '>'},
    {227, '{', '*'}, {156, '}', 'f'},
};

// ASCII stand-ins for the other PC characters above 127 and below 32.
const char kHigh[] = "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--24!<>"; // 128..175
const char kGreek[] = "aBGpSsutFTOdoQen=+><()/~o..Vn2# ";                // 224..255

Glyph make_glyph(unsigned char ch, const TerminalCaps& caps) {
    Glyph g;
    if (ch == 0 || ch == ' ' || ch == 255) return g;
    g.blank = false;
    if (caps.utf8) {
        char32_t cp = cp437_to_unicode(ch);
        if (cp == 0x00A0 || cp == 0) {
            g.blank = true;
            return g;
        }
        if (cp < 0x80) {
            g.bytes[0] = static_cast<char>(cp);
            g.len = 1;
        } else if (cp < 0x800) {
            g.bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
            g.bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
            g.len = 2;
        } else {
            g.bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
            g.bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            g.bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
            g.len = 3;
        }
        return g;
    }
    g.len = 1;
    if (ch >= 32 && ch < 127) {
        g.bytes[0] = static_cast<char>(ch);
        return g;
    }
    for (const LineChar& l : kLineChars)
        if (l.cp437 == ch) {
            char drawn = caps.acs[static_cast<unsigned char>(l.letter)];
            if (drawn && !caps.smacs.empty()) {
                g.bytes[0] = drawn;
                g.acs = true;
            } else {
                g.bytes[0] = l.ascii;
            }
            return g;
        }
    if (ch >= 128 && ch < 176)
        g.bytes[0] = kHigh[ch - 128];
    else if (ch >= 224)
        g.bytes[0] = kGreek[ch - 224];
    else
        g.bytes[0] = '?';
    if (g.bytes[0] == ' ') g.blank = true;
    return g;
}

// ---------------------------------------------------------------- pens

bool same_pen(const TerminalPen& a, const TerminalPen& b) {
    return a.fg == b.fg && a.bg == b.bg && a.bold == b.bold && a.reverse == b.reverse &&
           a.acs == b.acs;
}

// A blank shows only its background: it looks the same with any pen of that
// background (and the same reverse), in either character set.
bool blank_fits(const TerminalPen& pen, const TerminalPen& want) {
    return pen.bg == want.bg && pen.reverse == want.reverse;
}

// The parameters of an SGR capability when it is the plain "CSI params m"
// (with, at most, a character-set reset beside it), so that several can be
// sent as one sequence. ok is false otherwise.
std::string sgr_params(const std::string& expanded, bool* ok) {
    std::string s = expanded;
    for (const char* cs : {"\033(B", "\017"}) {
        std::size_t at;
        while ((at = s.find(cs)) != std::string::npos)
            s.erase(at, std::strlen(cs));
    }
    if (s.size() < 3 || s[0] != '\033' || s[1] != '[' || s.back() != 'm') {
        *ok = false;
        return "";
    }
    std::string p = s.substr(2, s.size() - 3);
    for (char c : p)
        if (!(c == ';' || (c >= '0' && c <= '9'))) *ok = false;
    return p;
}

// What the capabilities cost, worked out once per set of capabilities.
struct Costs {
    TerminalCaps caps;
    bool merge = true; // SGR capabilities combine into one sequence
    std::string sgr0_p, bold_p, rev_p, fg_p[16], bg_p[16];
    int cup[kRows][kCols];
    int hpa[kCols], vpa[kRows];
    int cuf[kCols + 1], cub[kCols + 1], cuu[kRows + 1], cud[kRows + 1];
    int ech[kCols + 1], rep[kCols + 1]; // rep: the bytes after the character
    int cuf1, cub1, cuu1, cud1, cr, el, home;
    // Tabs: the columns between tab stops (0: no tab moves), a tab's and a
    // back tab's bytes (the tables of tab moves at the end).
    int tab_width = 0, ht = kBig, cbt = kBig;

    bool cuf_grows = false; // a longer forward move is never shorter
    // The distance from which a forward move costs the same up to a whole
    // row (kCols + 1: none).
    int cuf_flat = kCols + 1;
    // One blank inserted, one character deleted at the cursor (the rest of
    // the row moving along), the shorter of each pair of capabilities.
    std::string insert_one, delete_one;
    bool rep_ok = false;
    Glyph glyphs[256];
    int row[kCols][kCols]; // the cheapest move along a row
    // The fewest bytes of a step in a row's plan that is not a write: a
    // move forward along the row, and an erase of blanks or a repeat.
    int least_move_step = 0, least_run_step = 0;
    // The cheapest move along a row from column a to any column from b on
    // ([a][b], b > a).
    int row_beyond[kCols][kCols];
    // The pen of each PC attribute in each colour mode (two colours, eight,
    // sixteen), worked out once.
    TerminalPen pens[3][256];
    // The bytes of each change of pen met so far (pen_change_cost).
    mutable std::unordered_map<std::uint64_t, int> pen_costs;
    // The cursor moves' bytes, each expanded when first needed (move_bytes).
    struct MoveStrings {
        std::string cup[kRows][kCols], cuf[kCols + 1], cub[kCols + 1], cuu[kRows + 1],
            cud[kRows + 1], hpa[kCols], vpa[kRows];
        std::string cuf1, cub1, cuu1, cud1, cr, ri, home, ht, cbt;
    };
    mutable MoveStrings moves;
    // by_tab[a][b]: the bytes of the move along the row by tabs where that
    // is shorter than any other (else kNoTab); for each column the columns
    // to its right that are so reached, nearest first, and how many of them
    // lie left of each column.
    static constexpr unsigned char kNoTab = 255;
    unsigned char by_tab[kCols][kCols];
    unsigned char tab_to[kCols][kCols];
    unsigned char tab_count[kCols];
    unsigned char tab_below[kCols][kCols + 1];
};

int tab_move(const Costs& k, int a, int b, std::string* out);

int colour_mode(int colours) {
    return colours == COLOURS_MONO ? 0 : colours >= COLOURS_16 ? 2 : 1;
}

// The pens of every attribute in the given colour mode.
const TerminalPen* pens_for(const Costs& k, int colours) {
    return k.pens[colour_mode(colours)];
}

int cap_len(const std::string& cap, int p1 = 0, int p2 = 0) {
    if (cap.empty()) return kBig;
    return static_cast<int>(terminal_cap(cap, p1, p2).size());
}

// The length of cap at each number from 0 to count - 1 (kBig for none).
void fill_lengths(const std::string& cap, int count, int* out) {
    if (cap.empty()) {
        std::fill(out, out + count, kBig);
        return;
    }
    terminal_cap_lengths(cap, count, out);
}

bool same_caps(const TerminalCaps& a, const TerminalCaps& b) {
    return a.cup == b.cup && a.hpa == b.hpa && a.vpa == b.vpa && a.cuu == b.cuu && a.cud == b.cud &&
           a.cuf == b.cuf && a.cub == b.cub && a.cuu1 == b.cuu1 && a.cud1 == b.cud1 &&
           a.cuf1 == b.cuf1 && a.cub1 == b.cub1 && a.cr == b.cr && a.home == b.home &&
           a.csr == b.csr && a.ind == b.ind && a.ri == b.ri && a.el == b.el && a.clear == b.clear &&
           a.ech == b.ech && a.rep == b.rep && a.sgr0 == b.sgr0 && a.bold == b.bold &&
           a.rev == b.rev && a.setaf == b.setaf && a.setab == b.setab && a.smacs == b.smacs &&
           a.rmacs == b.rmacs && a.indn == b.indn && a.rin == b.rin && a.ich == b.ich &&
           a.ich1 == b.ich1 && a.dch == b.dch && a.dch1 == b.dch1 && a.il1 == b.il1 &&
           a.dl1 == b.dl1 && a.ht == b.ht && a.cbt == b.cbt && a.tabs == b.tabs && a.bce == b.bce &&
           a.utf8 == b.utf8 && a.wraps == b.wraps &&
           std::memcmp(a.acs, b.acs, sizeof a.acs) == 0;
}

int repeated(int one, int n) {
    return one >= kBig ? kBig : one * n;
}

// The length of the cursor address at every cell. Its two parameters are
// written one after the other, so a length is the row's part plus the
// column's: worked out from the first row and the first column, and checked
// at every place where a number gains a digit; an entry that does not add up
// so is expanded at every cell.
void fill_cup_lengths(const std::string& cup, int (&out)[kRows][kCols]) {
    int by_row[kRows], by_col[kCols];
    for (int r = 0; r < kRows; ++r)
        by_row[r] = cap_len(cup, r, 0);
    for (int c = 0; c < kCols; ++c)
        by_col[c] = cap_len(cup, 0, c);
    const int base = by_col[0];
    bool sums = base < kBig;
    const int probe_rows[] = {1, 8, 9, 10, kRows - 1};
    const int probe_cols[] = {1, 8, 9, 10, kCols - 2, kCols - 1};
    for (int r : probe_rows)
        for (int c : probe_cols)
            if (sums && cap_len(cup, r, c) != by_row[r] + by_col[c] - base) sums = false;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            out[r][c] = sums ? by_row[r] + by_col[c] - base : cap_len(cup, r, c);
}

const Costs& costs_for(const TerminalCaps& caps) {
    static std::vector<std::unique_ptr<Costs>> cache;
    for (const auto& c : cache)
        if (same_caps(c->caps, caps)) return *c;
    // Made without zeroing its tables first: each is filled below.
    cache.push_back(std::unique_ptr<Costs>(new Costs));
    Costs* k = cache.back().get();
    k->caps = caps;
    bool ok = true;
    k->sgr0_p = sgr_params(terminal_cap(caps.sgr0), &ok);
    if (k->sgr0_p.empty()) k->sgr0_p = "0";
    if (!caps.bold.empty()) k->bold_p = sgr_params(terminal_cap(caps.bold), &ok);
    if (!caps.rev.empty()) k->rev_p = sgr_params(terminal_cap(caps.rev), &ok);
    for (int i = 0; i < 16; ++i) {
        if (!caps.setaf.empty()) k->fg_p[i] = sgr_params(terminal_cap(caps.setaf, i), &ok);
        if (!caps.setab.empty()) k->bg_p[i] = sgr_params(terminal_cap(caps.setab, i), &ok);
    }
    k->merge = ok;
    fill_cup_lengths(caps.cup, k->cup);
    if (!caps.home.empty()) k->cup[0][0] = std::min(k->cup[0][0], cap_len(caps.home));
    fill_lengths(caps.hpa, kCols, k->hpa);
    fill_lengths(caps.vpa, kRows, k->vpa);
    k->cuf1 = cap_len(caps.cuf1);
    k->cub1 = cap_len(caps.cub1);
    k->cuu1 = cap_len(caps.cuu1);
    k->cud1 = cap_len(caps.cud1);
    k->cr = cap_len(caps.cr);
    k->el = cap_len(caps.el);
    k->home = cap_len(caps.home);
    // Tabs where a tab is one byte and the stops are at most 8 apart (so
    // that of the stops ahead only the two about the target can be nearest,
    // see tab_move).
    if (cap_len(caps.ht) == 1 && caps.tabs > 0 && caps.tabs <= 8) {
        k->tab_width = caps.tabs;
        k->ht = cap_len(caps.ht);
        k->cbt = cap_len(caps.cbt);
    }
    auto shorter = [](const std::string& one, const std::string& n) {
        const std::string a = terminal_cap(one), b = n.empty() ? "" : terminal_cap(n, 1);
        if (a.empty()) return b;
        return b.empty() || a.size() <= b.size() ? a : b;
    };
    k->insert_one = shorter(caps.ich1, caps.ich);
    k->delete_one = shorter(caps.dch1, caps.dch);
    int cuf[kCols + 1], cub[kCols + 1], cuu[kRows + 1], cud[kRows + 1];
    fill_lengths(caps.cuf, kCols + 1, cuf);
    fill_lengths(caps.cub, kCols + 1, cub);
    fill_lengths(caps.ech, kCols + 1, k->ech);
    fill_lengths(caps.cuu, kRows + 1, cuu);
    fill_lengths(caps.cud, kRows + 1, cud);
    for (int n = 0; n <= kCols; ++n) {
        k->cuf[n] = n == 0 ? 0 : std::min(cuf[n], repeated(k->cuf1, n));
        k->cub[n] = n == 0 ? 0 : std::min(cub[n], repeated(k->cub1, n));
        k->rep[n] = kBig;
    }
    k->ech[0] = 0;
    k->cuf_grows = true;
    for (int n = 2; n <= kCols; ++n)
        if (k->cuf[n] < k->cuf[n - 1]) k->cuf_grows = false;
    k->cuf_flat = kCols;
    while (k->cuf_flat > 1 && k->cuf[k->cuf_flat - 1] == k->cuf[kCols])
        --k->cuf_flat;
    for (int n = 0; n <= kRows; ++n) {
        k->cuu[n] = n == 0 ? 0 : std::min(cuu[n], repeated(k->cuu1, n));
        k->cud[n] = n == 0 ? 0 : std::min(cud[n], repeated(k->cud1, n));
    }
    // A reverse index moves one row up from any row below the top, the
    // scrolling region being the whole screen between updates.
    k->cuu[1] = std::min(k->cuu[1], cap_len(caps.ri));
    // The repeat capability: the character, then what repeats it.
    if (!caps.rep.empty()) {
        std::string probe = terminal_cap(caps.rep, 'x', 5);
        k->rep_ok = probe.size() > 1 && probe[0] == 'x';
        if (k->rep_ok)
            for (int n = 1; n <= kCols; ++n)
                k->rep[n] = static_cast<int>(terminal_cap(caps.rep, 'x', n + 1).size()) - 1;
    }
    for (int ch = 0; ch < 256; ++ch)
        k->glyphs[ch] = make_glyph(static_cast<unsigned char>(ch), caps);
    for (int m = 0; m < 3; ++m)
        for (int a = 0; a < 256; ++a)
            k->pens[m][a] = pen_for_attr(static_cast<unsigned char>(a),
                                         m == 0 ? COLOURS_MONO : m == 1 ? COLOURS_8 : COLOURS_16);
    // The tab moves from a column depend only on the stop ahead of it (the
    // columns to its right) and the stop behind it (to its left): worked out
    // once for each stop, from the first column before that stop ahead and
    // from the last column after that stop behind.
    const int w = std::max(k->tab_width, 1), groups = kCols / w + 1;
    std::vector<int> ahead(static_cast<std::size_t>(groups * kCols), kBig),
        behind(static_cast<std::size_t>(groups * kCols), kBig);
    if (k->tab_width > 0)
        for (int g = 0; g < groups; ++g) {
            const int first = g * w, last = std::min(g * w + w, kCols - 1);
            for (int b = 0; b < kCols; ++b) {
                if (first < kCols && b > first)
                    ahead[static_cast<std::size_t>(g * kCols + b)] = tab_move(*k, first, b, nullptr);
                if (b < last) behind[static_cast<std::size_t>(g * kCols + b)] = tab_move(*k, last, b, nullptr);
            }
        }
    for (int a = 0; a < kCols; ++a) {
        k->tab_count[a] = 0;
        for (int b = 0; b < kCols; ++b) {
            int best = 0;
            if (b > a)
                best = std::min(k->cuf[b - a], k->hpa[b]);
            else if (b < a) {
                best = std::min({k->cub[a - b], k->hpa[b], b == 0 ? k->cr : k->cr + k->cuf[b]});
            }
            const int tab = k->tab_width == 0 ? kBig
                            : b > a ? ahead[static_cast<std::size_t>(a / w * kCols + b)]
                            : b < a ? behind[static_cast<std::size_t>((a - 1) / w * kCols + b)]
                                    : kBig;
            k->by_tab[a][b] = tab < best && tab < Costs::kNoTab ? static_cast<unsigned char>(tab)
                                                                : Costs::kNoTab;
            if (k->by_tab[a][b] != Costs::kNoTab && b > a)
                k->tab_to[a][k->tab_count[a]++] = static_cast<unsigned char>(b);
            k->row[a][b] = std::min(best, tab);
        }
        for (int b = 0, n = 0; b <= kCols; ++b) {
            while (n < k->tab_count[a] && k->tab_to[a][n] < b)
                ++n;
            k->tab_below[a][b] = static_cast<unsigned char>(n);
        }
    }
    k->least_move_step = k->least_run_step = kBig;
    for (int a = 0; a < kCols; ++a)
        for (int b = a + 1; b < kCols; ++b)
            k->least_move_step = std::min(k->least_move_step, k->row[a][b]);
    for (int a = 0; a < kCols; ++a) {
        int least = kBig;
        for (int b = kCols - 1; b > a; --b)
            k->row_beyond[a][b] = least = std::min(least, k->row[a][b]);
    }
    for (int n = 2; n <= kCols; ++n)
        k->least_run_step = std::min(k->least_run_step, k->ech[n]);
    for (int n = 1; n <= kCols && k->rep_ok; ++n)
        k->least_run_step = std::min(k->least_run_step, 1 + k->rep[n]);
    return *k;
}

// The bytes that change the pen from (valid, from) to to.
std::string pen_change(const Costs& k, bool valid, const TerminalPen& from, const TerminalPen& to) {
    if (valid && same_pen(from, to)) return "";
    const TerminalCaps& caps = k.caps;
    std::string out;
    const bool attrs_differ = !valid || from.fg != to.fg || from.bg != to.bg ||
                              from.bold != to.bold || from.reverse != to.reverse;
    bool acs_now = valid && from.acs;
    if (attrs_differ) {
        const bool reset = !valid || (from.bold && !to.bold) || (from.reverse && !to.reverse) ||
                           (from.fg >= 0 && to.fg < 0) || (from.bg >= 0 && to.bg < 0);
        if (k.merge) {
            std::string parts;
            auto add = [&](const std::string& p) {
                if (p.empty()) return;
                if (!parts.empty()) parts.push_back(';');
                parts += p;
            };
            if (!valid) {
                // The first change also sets the character set as the entry
                // resets it.
                out += terminal_cap(caps.sgr0);
                acs_now = false;
            } else if (reset) {
                add(k.sgr0_p);
            }
            const bool fresh = reset || !valid;
            if (to.bold && (fresh || !from.bold)) add(k.bold_p);
            if (to.reverse && (fresh || !from.reverse)) add(k.rev_p);
            if (to.fg >= 0 && (fresh || to.fg != from.fg)) add(k.fg_p[to.fg & 15]);
            if (to.bg >= 0 && (fresh || to.bg != from.bg)) add(k.bg_p[to.bg & 15]);
            if (!parts.empty()) out += "\033[" + parts + "m";
        } else {
            const bool fresh = reset || !valid;
            if (fresh) {
                out += terminal_cap(caps.sgr0);
                acs_now = false;
            }
            if (to.bold && (fresh || !from.bold)) out += terminal_cap(caps.bold);
            if (to.reverse && (fresh || !from.reverse)) out += terminal_cap(caps.rev);
            if (to.fg >= 0 && (fresh || to.fg != from.fg)) out += terminal_cap(caps.setaf, to.fg);
            if (to.bg >= 0 && (fresh || to.bg != from.bg)) out += terminal_cap(caps.setab, to.bg);
        }
    }
    if (to.acs && !acs_now) out += terminal_cap(caps.smacs);
    if (!to.acs && acs_now) out += terminal_cap(caps.rmacs);
    return out;
}

// The length of pen_change's bytes, kept for each pair of pens met.
int pen_change_cost(const Costs& k, bool valid, const TerminalPen& from, const TerminalPen& to) {
    if (valid && same_pen(from, to)) return 0;
    auto code = [](const TerminalPen& p) {
        return static_cast<std::uint32_t>((p.fg + 1) & 0x1FF) |
               (static_cast<std::uint32_t>((p.bg + 1) & 0x1FF) << 9) |
               (static_cast<std::uint32_t>(p.bold) << 18) |
               (static_cast<std::uint32_t>(p.reverse) << 19) |
               (static_cast<std::uint32_t>(p.acs) << 20);
    };
    const std::uint64_t key = (static_cast<std::uint64_t>(valid ? code(from) : 0x1FFFFF) << 21) |
                              code(to);
    auto at = k.pen_costs.find(key);
    if (at != k.pen_costs.end()) return at->second;
    const int n = static_cast<int>(pen_change(k, valid, from, to).size());
    k.pen_costs.emplace(key, n);
    return n;
}

// ---------------------------------------------------------------- cursor moves

// A capability's bytes from the cache, expanded the first time.
const std::string& cached_cap(std::string& slot, const std::string& cap, int p1 = 0, int p2 = 0) {
    if (slot.empty() && !cap.empty()) slot = terminal_cap(cap, p1, p2);
    return slot;
}

// One way of moving: up to two pieces, each a sequence repeated.
struct MovePiece {
    const std::string* bytes = nullptr;
    int times = 0;
    std::size_t size() const { return bytes ? bytes->size() * static_cast<std::size_t>(times) : 0; }
    void append_to(std::string& out) const {
        for (int i = 0; i < times; ++i)
            out += *bytes;
    }
};

// From the end of row r0, waiting to wrap, to (r, c) by a move to the
// column (hpa), which puts the cursor there whatever column the terminal
// takes it to be at, after any move along the column (the row is known).
int wrap_move_cost(const Costs& k, int r0, int r, int c) {
    if (k.hpa[c] >= kBig) return kBig;
    const int dr = r - r0;
    const int v = dr == 0 ? 0 : std::min(k.vpa[r], dr > 0 ? k.cud[std::min(dr, kRows)] : k.cuu[std::min(-dr, kRows)]);
    return v >= kBig ? kBig : v + k.hpa[c];
}

std::string wrap_move(const Costs& k, int r0, int r, int c) {
    const TerminalCaps& caps = k.caps;
    Costs::MoveStrings& m = k.moves;
    std::string out;
    const int dr = r - r0;
    if (dr != 0) {
        const int by = dr > 0 ? k.cud[std::min(dr, kRows)] : k.cuu[std::min(-dr, kRows)];
        if (k.vpa[r] <= by) {
            out += cached_cap(m.vpa[r], caps.vpa, r);
        } else {
            const int n = std::abs(dr);
            const std::string& one = dr > 0 ? caps.cud1 : caps.cuu1;
            const int one_len = dr > 0 ? k.cud1 : k.cuu1;
            if (dr == -1 && !caps.ri.empty() && cap_len(caps.ri) == by)
                out += cached_cap(m.ri, caps.ri);
            else if (!one.empty() && one_len * n == by)
                for (int i = 0; i < n; ++i)
                    out += dr > 0 ? cached_cap(m.cud1, caps.cud1) : cached_cap(m.cuu1, caps.cuu1);
            else
                out += dr > 0 ? cached_cap(m.cud[n], caps.cud, n) : cached_cap(m.cuu[n], caps.cuu, n);
        }
    }
    out += cached_cap(m.hpa[c], caps.hpa, c);
    return out;
}

// The cheapest move from (r0, c0) (r0 -1: unknown) to (r, c).
std::string move_bytes(const Costs& k, int r0, int c0, int r, int c) {
    const TerminalCaps& caps = k.caps;
    Costs::MoveStrings& m = k.moves;
    if (r0 == r && c0 == c) return "";
    const std::string& absolute = (r == 0 && c == 0 && !caps.home.empty())
                                      ? cached_cap(m.home, caps.home)
                                      : cached_cap(m.cup[r][c], caps.cup, r, c);
    if (r0 < 0 || c0 < 0) return absolute;
    if (c0 >= kCols) {
        // Waiting to wrap at the end of a row: the next character written
        // goes to the start of the next row; any move starts with a return,
        // or sets the column outright (wrap_move).
        std::string viacr = caps.cr.empty() ? absolute
                                            : cached_cap(m.cr, caps.cr) + move_bytes(k, r0, 0, r, c);
        if (viacr.size() > absolute.size()) viacr = absolute;
        if (wrap_move_cost(k, r0, r, c) < static_cast<int>(viacr.size())) return wrap_move(k, r0, r, c);
        return viacr;
    }
    // Along the column, then along the row: the shortest pair, the first
    // found of equal ones, and the absolute move unless a pair is shorter.
    MovePiece vertical[4], horizontal[4][2];
    int nv = 0, nh = 0;
    const int dr = r - r0, dc = c - c0;
    if (dr == 0) {
        vertical[nv++] = MovePiece{};
    } else if (dr > 0) {
        if (!caps.cud1.empty() && dr <= 4) vertical[nv++] = MovePiece{&cached_cap(m.cud1, caps.cud1), dr};
        if (!caps.cud.empty()) vertical[nv++] = MovePiece{&cached_cap(m.cud[dr], caps.cud, dr), 1};
    } else {
        if (!caps.cuu1.empty() && -dr <= 4)
            vertical[nv++] = MovePiece{&cached_cap(m.cuu1, caps.cuu1), -dr};
        if (!caps.cuu.empty()) vertical[nv++] = MovePiece{&cached_cap(m.cuu[-dr], caps.cuu, -dr), 1};
        if (dr == -1 && !caps.ri.empty()) vertical[nv++] = MovePiece{&cached_cap(m.ri, caps.ri), 1};
    }
    if (dr != 0 && !caps.vpa.empty()) vertical[nv++] = MovePiece{&cached_cap(m.vpa[r], caps.vpa, r), 1};
    if (dc == 0) {
        horizontal[nh++][0] = MovePiece{};
    } else if (dc > 0) {
        if (!caps.cuf1.empty() && dc <= 4) horizontal[nh++][0] = MovePiece{&cached_cap(m.cuf1, caps.cuf1), dc};
        if (!caps.cuf.empty()) horizontal[nh++][0] = MovePiece{&cached_cap(m.cuf[dc], caps.cuf, dc), 1};
    } else {
        if (!caps.cub1.empty() && -dc <= 4)
            horizontal[nh++][0] = MovePiece{&cached_cap(m.cub1, caps.cub1), -dc};
        if (!caps.cub.empty()) horizontal[nh++][0] = MovePiece{&cached_cap(m.cub[-dc], caps.cub, -dc), 1};
    }
    if (dc != 0 && !caps.hpa.empty()) horizontal[nh++][0] = MovePiece{&cached_cap(m.hpa[c], caps.hpa, c), 1};
    if (!caps.cr.empty()) {
        const MovePiece cr{&cached_cap(m.cr, caps.cr), 1};
        if (c == 0) {
            horizontal[nh][0] = cr;
            horizontal[nh++][1] = MovePiece{};
        } else if (!caps.cuf1.empty() && c <= 4) {
            horizontal[nh][0] = cr;
            horizontal[nh++][1] = MovePiece{&cached_cap(m.cuf1, caps.cuf1), c};
        } else if (!caps.cuf.empty()) {
            horizontal[nh][0] = cr;
            horizontal[nh++][1] = MovePiece{&cached_cap(m.cuf[c], caps.cuf, c), 1};
        }
    }
    std::size_t best = absolute.size();
    int bv = -1, bh = -1;
    for (int v = 0; v < nv; ++v)
        for (int h = 0; h < nh; ++h) {
            const std::size_t n = vertical[v].size() + horizontal[h][0].size() + horizontal[h][1].size();
            if (n < best) best = n, bv = v, bh = h;
        }
    // Along the row by tabs (bh -2), where that is shorter still.
    const int tabbed = dc != 0 && k.by_tab[c0][c] != Costs::kNoTab ? k.by_tab[c0][c] : kBig;
    for (int v = 0; v < nv && tabbed < kBig; ++v)
        if (vertical[v].size() + static_cast<std::size_t>(tabbed) < best)
            best = vertical[v].size() + static_cast<std::size_t>(tabbed), bv = v, bh = -2;
    if (bv < 0) return absolute;
    std::string out;
    out.reserve(best);
    vertical[bv].append_to(out);
    if (bh == -2) {
        tab_move(k, c0, c, &out);
        return out;
    }
    horizontal[bh][0].append_to(out);
    horizontal[bh][1].append_to(out);
    return out;
}

// A move along a row by tabs: from column a (or, after a return, from the
// first column) to the tab stops ahead, or by back tabs to those behind,
// and the rest of the way by single steps or a counted move. The stops
// stand every k.tab_width columns from the first; one at or beyond the last
// column is never gone to (where a tab stops short of the margin differs
// between terminals). The bytes' length (kBig where there is no such move),
// and the bytes appended to out where it is given.
int tab_move(const Costs& k, int a, int b, std::string* out) {
    const int w = k.tab_width;
    if (w <= 0 || a < 0 || a >= kCols || b < 0 || b >= kCols || a == b) return kBig;
    auto rest = [&](int from) {
        return from == b ? 0 : from < b ? k.cuf[b - from] : k.cub[from - b];
    };
    int best = kBig, best_stop = -1, best_n = 0;
    bool best_cr = false;
    auto consider = [&](int stop, int n, int base, bool cr) {
        const int cost = base + (n > 0 ? n * k.ht : -n * k.cbt) + rest(stop);
        if (cost < best) best = cost, best_stop = stop, best_n = n, best_cr = cr;
    };
    // Forward, from the cursor (b to its right) or after a return (b to
    // its left: to the right a return reaches the same stops a byte later),
    // to the last stop at or before b and to the first one past it: a stop
    // before those saves a tab's byte and leaves at least one more to step
    // (the stops are at most 8 apart), and one after them is farther back.
    const int last = (kCols - 1) / w * w == kCols - 1 ? kCols - 1 - w : (kCols - 1) / w * w;
    for (int from_cr = b < a ? 1 : 0; from_cr < (b < a ? 2 : 1); ++from_cr) {
        if (from_cr && k.cr >= kBig) break;
        const int first = ((from_cr ? 0 : a) / w + 1) * w;
        const int before = b / w * w, after = before + w;
        for (int stop : {before, after})
            if (stop >= first && stop <= last)
                consider(stop, (stop - first) / w + 1, from_cr ? k.cr : 0, from_cr != 0);
    }
    // Back, to the stops behind (the first column the last of them): the
    // first at or past b and the first before it (one nearer the cursor
    // leaves a counted move, no shorter than the plain move back).
    if (k.cbt < kBig && b < a) {
        const int first = (a - 1) / w * w;
        const int at_or_after = std::min(first, (b + w - 1) / w * w);
        for (int stop : {at_or_after, at_or_after - w})
            if (stop >= 0 && stop <= first) consider(stop, -((first - stop) / w + 1), 0, false);
    }
    if (best >= kBig || !out) return best;
    const TerminalCaps& caps = k.caps;
    Costs::MoveStrings& m = k.moves;
    if (best_cr) *out += cached_cap(m.cr, caps.cr);
    const std::string& tab = best_n > 0 ? cached_cap(m.ht, caps.ht) : cached_cap(m.cbt, caps.cbt);
    for (int i = 0; i < std::abs(best_n); ++i)
        *out += tab;
    // The rest as the row's tables count it: single steps where they are no
    // longer than the counted move.
    const int d = b - best_stop;
    if (d > 0) {
        if (!caps.cuf1.empty() && k.cuf1 * d == k.cuf[d])
            for (int i = 0; i < d; ++i)
                *out += cached_cap(m.cuf1, caps.cuf1);
        else
            *out += cached_cap(m.cuf[d], caps.cuf, d);
    } else if (d < 0) {
        if (!caps.cub1.empty() && k.cub1 * -d == k.cub[-d])
            for (int i = 0; i < -d; ++i)
                *out += cached_cap(m.cub1, caps.cub1);
        else
            *out += cached_cap(m.cub[-d], caps.cub, -d);
    }
    return best;
}

// The steps over unchanged cells from column c, up to t_max (the next
// changed cell), that tabs make shorter than the forward and absolute moves
// plan_row counts (the table of them worked out with the costs), each tried
// at its cost. Only those within a tab stop and the few columns a tab move
// steps back of t_max: from a target before them the cells up to t_max are
// moved over or written, and the stop a tab further on is reached for a
// byte more than the target, with a whole stop's cells fewer to write.
// f(t) is the cost of finishing the row from column t with the pen kept,
// at f[t * stride].
struct TabStep {
    int cost = kBig, to = 0;
};

inline TabStep tab_steps(const Costs& k, int c, int t_max, const int* f, int stride) {
    TabStep best;
    const int from = std::max(0, t_max - k.tab_width - 3);
    for (int i = k.tab_below[c][from], end = k.tab_below[c][t_max + 1]; i < end; ++i) {
        const int t = k.tab_to[c][i];
        const int cost = k.by_tab[c][t] + f[t * stride];
        if (cost < best.cost) best = TabStep{cost, t};
    }
    return best;
}

int move_cost(const Costs& k, int r0, int c0, int r, int c) {
    if (r0 == r && c0 == c) return 0;
    if (r0 >= 0 && c0 >= kCols) {
        if (r == r0 + 1 && c == 0) return 0; // only before a character (see plan_entry)
        return std::min({k.cup[r][c], k.cr + move_cost(k, r0, 0, r, c), wrap_move_cost(k, r0, r, c)});
    }
    if (r0 == r && c0 >= 0) return std::min(k.row[c0][c], k.cup[r][c]);
    int best = k.cup[r][c];
    if (r0 < 0 || c0 < 0) return best;
    int dr = r - r0;
    int v = dr > 0 ? k.cud[std::min(dr, kRows)] : k.cuu[std::min(-dr, kRows)];
    v = std::min(v, k.vpa[r]);
    int h = k.row[c0][c];
    if (v < kBig && h < kBig) best = std::min(best, v + h);
    return best;
}

// ---------------------------------------------------------------- one row

// A row's cells as they are to be drawn.
struct RowCell {
    TerminalPen pen;
    const Glyph* glyph;
    unsigned char ch, attr;
};

bool looks_same(const RowCell& a, const RowCell& b) {
    if (a.glyph->blank || b.glyph->blank)
        return a.glyph->blank && b.glyph->blank && blank_fits(a.pen, b.pen);
    return a.ch == b.ch && same_pen(a.pen, b.pen);
}

bool pen_draws(const TerminalPen& pen, const RowCell& cell) {
    return cell.glyph->blank ? blank_fits(pen, cell.pen) : same_pen(pen, cell.pen);
}

enum Step : unsigned char { S_DONE, S_WRITE, S_JUMP, S_EL, S_ECH, S_REP };

// Where a step over unchanged cells can go from the column being planned
// (see plan_row).
struct Reach {
    int hpa_cost = kBig, hpa_at = 0;
    int near[kCols];      // targets, nearest first ...
    int near_left[kCols]; // ... with what is left to do from each ...
    int count = 0;   // ... kept from near[kCols - count]
};

// The cheapest way to draw one row: a search over (column, pen) from the
// row's last change back. f[c][p] is the cost of finishing the row with the
// cursor at column c and pen p.
struct RowPlan {
    std::vector<TerminalPen> pens; // pens[0]: the pen on entry (maybe invalid)
    bool entry_valid = true;
    std::vector<int> f; // (kCols + 1) * pens
    std::vector<unsigned char> step;
    std::vector<short> arg; // jump target, run length
    std::vector<short> next_pen;
    std::vector<Reach> reach; // for each pen
    std::vector<int> change;  // the cost of each change of pen, [from * pens + to]
    int first_change = -1;
    // The leftmost column planned: no entry farther left is cheapest (see
    // plan_row); the columns from it on are planned as a search of the
    // whole row would plan them.
    int first_entry = 0;
    // The pen of each look of a cell (attribute, line set) met in this
    // plan, valid where its stamp is the plan's.
    unsigned look_stamp[512] = {};
    unsigned char look_pen[512] = {};
    unsigned stamp = 0;
    int at(int c, int p) const { return c * static_cast<int>(pens.size()) + p; }
};

int pen_id(RowPlan& plan, const RowCell& cell) {
    const int look = cell.attr | (cell.pen.acs ? 256 : 0);
    if (plan.look_stamp[look] == plan.stamp) return plan.look_pen[look];
    int id = 0;
    for (std::size_t i = 1; i < plan.pens.size() && id == 0; ++i)
        if (same_pen(plan.pens[i], cell.pen)) id = static_cast<int>(i);
    if (id == 0) {
        plan.pens.push_back(cell.pen);
        id = static_cast<int>(plan.pens.size() - 1);
    }
    // More pens than a byte holds (never on a screen of this size) are
    // not kept.
    if (id < 256) {
        plan.look_stamp[look] = plan.stamp;
        plan.look_pen[look] = static_cast<unsigned char>(id);
    }
    return id;
}

// A pen as one number (equal for pens same_pen finds equal), and the part a
// blank shows (equal for pens blank_fits finds equal).
std::uint32_t pen_key(const TerminalPen& p) {
    return static_cast<std::uint32_t>((p.fg + 1) & 0x1FF) |
           (static_cast<std::uint32_t>((p.bg + 1) & 0x1FF) << 9) |
           (static_cast<std::uint32_t>(p.bold) << 18) | (static_cast<std::uint32_t>(p.reverse) << 19) |
           (static_cast<std::uint32_t>(p.acs) << 20);
}
std::uint32_t blank_key(const TerminalPen& p) {
    return static_cast<std::uint32_t>((p.bg + 1) & 0x1FF) | (static_cast<std::uint32_t>(p.reverse) << 9);
}
constexpr std::uint32_t kNoKey = 0xFFFFFFFFu; // fits no cell

// The search is made over the columns that can matter, and gives at each of
// them what a search over the whole row gives:
//   - Right of the row's last change every step is "done" at no cost, and
//     no step from a column at or left of it lands beyond it at a cost
//     that depends on anything there (its cost is 0 from there on).
//   - The pens searched are the entry's and those of the cells up to the
//     last change: a step at column c takes the pen it has or that of cell
//     c, so no state of a column planned needs another.
//   - The columns left of the first change b are searched while an entry
//     there could still be cheapest. An entry at c < b costs its move m(c)
//     and then a way over the unchanged cells c .. b - 1 to a column x in
//     [b, first change] (a write, a jump, an erase or a repeat starting
//     left of b lands there or beyond; beyond the first change only when
//     the blank or repeated run holding the first change starts left of
//     b, which is checked), with the pen it has there:
//       * the way to x costs at least min(b - c, j + min(1, j, r), r,
//         M(c)), j being the shortest move forward along a row, r the
//         shortest erase or repeat and M(c) the cheapest move from c to
//         any column from b on: it writes every cell (a byte or more each), or
//         it erases or repeats (r), or it moves: from c straight into the
//         range (M(c)), or from c to short of b (and then takes one more
//         step), or after a write; a move may go by tabs (the pass
//         after each column: from a column where a changed stretch ends,
//         at most to the next change), and is then counted as one of these
//         moves, since j, M(c) and the moves along a row all include the
//         tab moves and a tab move costs no less than they give;
//       * landing with the entry pen costs at least G0, the least f[x][0]
//         for x in [b, first change]; landing with any other pen has
//         changed from the entry pen to the pen of a cell left of b first,
//         at least C0(b), and then costs at least GA, the least f[x][p]
//         over every pen searched.
//     So every entry left of b costs at least
//       min over c < b of (m(c) + that way) + min(G0, C0(b) + GA),
//     and where that is no less than the cheapest entry found in [b, first
//     change] no entry left of b is taken (of equal costs plan_entry takes
//     the rightmost).
void plan_row(const Costs& k, const RowCell* want, const RowCell* shown, bool shown_known,
              bool entry_valid, const TerminalPen& entry_pen, int row, int r0, int c0,
              RowPlan& plan) {
    plan.pens.clear();
    plan.pens.push_back(entry_pen);
    plan.entry_valid = entry_valid;
    if (++plan.stamp == 0) {
        std::fill(std::begin(plan.look_stamp), std::end(plan.look_stamp), 0u);
        plan.stamp = 1;
    }
    bool changed[kCols];
    int first = -1, last = -1;
    for (int c = 0; c < kCols; ++c) {
        changed[c] = !shown_known || !looks_same(want[c], shown[c]);
        if (changed[c]) {
            if (first < 0) first = c;
            last = c;
        }
    }
    plan.first_change = first;
    plan.first_entry = 0;
    if (first < 0) return;
    int own[kCols];
    for (int c = 0; c <= last; ++c)
        own[c] = pen_id(plan, want[c]);
    const int np = static_cast<int>(plan.pens.size());
    std::vector<int>& change = plan.change;
    change.resize(static_cast<std::size_t>(np * np));
    for (int a = 0; a < np; ++a)
        for (int b = 0; b < np; ++b)
            change[static_cast<std::size_t>(a * np + b)] =
                pen_change_cost(k, a == 0 ? entry_valid : true,
                                plan.pens[static_cast<std::size_t>(a)],
                                plan.pens[static_cast<std::size_t>(b)]);
    // Which pens draw a cell, by key; the entry pen, when not valid, none.
    std::uint32_t full[kCols + 1], blank_part[kCols + 1];
    bool erase_ok[kCols + 1];
    for (int p = 0; p < np; ++p) {
        const TerminalPen& pen = plan.pens[static_cast<std::size_t>(p)];
        const bool none = p == 0 && !entry_valid;
        full[p] = none ? kNoKey : pen_key(pen);
        blank_part[p] = none ? kNoKey : blank_key(pen);
        erase_ok[p] = k.caps.bce || (pen.bg < 0 && !pen.reverse);
    }
    // Runs that the erase and repeat operations can draw, worked out from
    // the right end as far left as the search goes.
    int blank_run[kCols + 1], same_run[kCols + 1];
    blank_run[kCols] = same_run[kCols] = 0;
    int runs_from = kCols;
    auto runs_to = [&](int to) {
        for (int c = runs_from - 1; c >= to; --c) {
            const bool blank = want[c].glyph->blank;
            blank_run[c] = blank && (c + 1 < kCols && want[c + 1].glyph->blank &&
                                     blank_fits(want[c + 1].pen, want[c].pen))
                               ? blank_run[c + 1] + 1
                               : (blank ? 1 : 0);
            same_run[c] = (c + 1 < kCols && looks_same(want[c + 1], want[c]) &&
                           want[c + 1].glyph->acs == want[c].glyph->acs && !blank)
                              ? same_run[c + 1] + 1
                              : 1;
        }
        if (to < runs_from) runs_from = to;
    };
    runs_to(last);
    const std::size_t n = static_cast<std::size_t>((kCols + 1) * np);
    plan.f.resize(n);
    plan.step.resize(n);
    plan.arg.resize(n);
    plan.next_pen.resize(n);
    int* const F = plan.f.data();
    unsigned char* const STEP = plan.step.data();
    short* const ARG = plan.arg.data();
    short* const NEXT = plan.next_pen.data();
    const int* const CHANGE = change.data();
    auto at = [np](int c, int p) { return static_cast<std::size_t>(c * np + p); };
    // Nothing is left to draw after the last change.
    for (int c = last + 1; c <= kCols; ++c)
        for (int p = 0; p < np; ++p) {
            F[at(c, p)] = 0;
            STEP[at(c, p)] = S_DONE;
            ARG[at(c, p)] = 0;
            NEXT[at(c, p)] = static_cast<short>(p);
        }
    // The columns a step from c can reach are c + 1 up to the next changed
    // cell. A step costs the shorter of a forward move by the distance
    // (cuf, which does not grow shorter with the distance) and an absolute
    // move to the column (hpa): for each pen the cheapest absolute step is
    // kept as the reach grows, and of the forward steps only the targets
    // with less left to do than every nearer one (no nearer target is worse
    // for the same or less move).
    std::vector<Reach>& reach = plan.reach;
    if (reach.size() < static_cast<std::size_t>(np)) reach.resize(static_cast<std::size_t>(np));
    Reach* const REACH = reach.data();
    for (int p = 0; p < np; ++p)
        REACH[p].hpa_cost = kBig, REACH[p].hpa_at = 0, REACH[p].count = 0;
    // For the columns left of the first change (see above).
    int entry_move[kCols], least_change[kCols + 1];
    if (first > 0) {
        for (int c = 0; c < first; ++c)
            entry_move[c] = move_cost(k, r0, c0, row, c);
        least_change[0] = kBig;
        for (int c = 0; c < first; ++c)
            least_change[c + 1] = std::min(least_change[c], CHANGE[own[c]]);
    }
    const int sj = std::max(0, k.least_move_step), sr = std::max(0, k.least_run_step);
    const int crossing = std::min(sj + std::min({1, sj, sr}), sr);
    int best_entry = kBig, g0 = kBig, ga = kBig;
    int next_change = last; // the first changed column from c on
    for (int c = last; c >= 0; --c) {
        runs_to(c);
        const bool steps = k.cuf_grows && !changed[c] && c + 1 < kCols;
        if (!steps) {
            for (int p = 0; p < np; ++p)
                REACH[p].hpa_cost = kBig, REACH[p].count = 0;
        } else {
            const int t = c + 1;
            for (int p = 0; p < np; ++p) {
                Reach& r = REACH[p];
                const int ft = F[at(t, p)];
                if (k.hpa[t] < kBig && k.hpa[t] + ft <= r.hpa_cost) r.hpa_cost = k.hpa[t] + ft, r.hpa_at = t;
                while (r.count > 0 && r.near_left[kCols - r.count] >= ft)
                    --r.count;
                ++r.count;
                r.near[kCols - r.count] = t;
                r.near_left[kCols - r.count] = ft;
            }
        }
        const RowCell& cell = want[c];
        const bool blank = cell.glyph->blank;
        const int len = cell.glyph->len;
        const std::uint32_t cell_key = blank ? blank_key(cell.pen) : pen_key(cell.pen);
        const std::uint32_t* keys = blank ? blank_part : full;
        const int mine = own[c];
        const bool el_here = blank && c + blank_run[c] == kCols && k.el < kBig;
        const int ech_len = blank_run[c];
        const bool ech_here = blank && ech_len >= 2 && k.ech[ech_len] < kBig && c + ech_len < kCols;
        const int ech_cost =
            ech_here ? k.ech[ech_len] + (c + ech_len > last ? 0 : k.row[c][c + ech_len]) : 0;
        const int rep_len = std::min(same_run[c], kCols - 2 - c);
        const bool rep_here = k.rep_ok && rep_len >= 3;
        const int rep_cost = rep_here ? len + k.rep[rep_len - 1] : 0;
        for (int p = 0; p < np; ++p) {
            const std::size_t here = at(c, p);
            const int q = keys[p] == cell_key ? p : mine;
            const int pen_cost = q == p ? 0 : CHANGE[p * np + q];
            // Write the cell (again, when that is cheaper than stepping over it).
            int best = pen_cost + len + F[at(c + 1, q)];
            unsigned char how = S_WRITE;
            int arg = 0, np_next = q;
            // Step over unchanged cells.
            if (k.cuf_grows) {
                // The targets nearest first; those kept have less left to
                // do the farther they are, so where the forward move costs
                // the same at every distance from cuf_flat on, the farthest
                // target is the cheapest of those: the ones between are
                // passed over.
                const Reach& r = REACH[p];
                int i = kCols - r.count;
                for (; i < kCols && r.near[i] - c < k.cuf_flat; ++i) {
                    const int t = r.near[i];
                    const int cost = k.cuf[t - c] + r.near_left[i];
                    if (cost < best) best = cost, how = S_JUMP, arg = t, np_next = p;
                }
                if (i < kCols) {
                    const int t = r.near[kCols - 1];
                    const int cost = k.cuf[t - c] + r.near_left[kCols - 1];
                    if (cost < best) best = cost, how = S_JUMP, arg = t, np_next = p;
                }
                if (r.hpa_cost < best) best = r.hpa_cost, how = S_JUMP, arg = r.hpa_at, np_next = p;
            } else {
                for (int t = c + 1; t < kCols && !changed[t - 1]; ++t) {
                    int cost = k.row[c][t] + F[at(t, p)];
                    if (cost < best) best = cost, how = S_JUMP, arg = t, np_next = p;
                }
            }
            // Erase to the end of the row, or a run of blanks.
            if (blank && erase_ok[q]) {
                if (el_here && pen_cost + k.el < best) best = pen_cost + k.el, how = S_EL, np_next = q;
                // No move past the erased cells when nothing after them is
                // to be drawn (see emit_row).
                if (ech_here) {
                    const int cost = pen_cost + ech_cost + F[at(c + ech_len, q)];
                    if (cost < best) best = cost, how = S_ECH, arg = ech_len, np_next = q;
                }
            }
            // A character repeated.
            // (Not up to the last column: some terminals lose the cell after
            // a repeat that ends beside the margin.)
            if (rep_here) {
                const int cost = pen_cost + rep_cost + F[at(c + rep_len, q)];
                if (cost < best) best = cost, how = S_REP, arg = rep_len, np_next = q;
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
        // (Every column searched lies at or left of the last change, so
        // something is left to draw from it.)
        if (changed[c]) next_change = c;
        if (k.cuf_grows && !changed[c] && c + 1 < kCols && (c == 0 || changed[c - 1]) &&
            next_change - c >= 2 &&
            k.tab_below[c][std::min(next_change, kCols - 1) + 1] >
                k.tab_below[c][std::max(0, std::min(next_change, kCols - 1) - k.tab_width - 3)])
            for (int p = 0; p < np; ++p) {
                const TabStep tab = tab_steps(k, c, std::min(next_change, kCols - 1), F + p, np);
                const std::size_t here = at(c, p);
                if (tab.cost < F[here]) {
                    F[here] = tab.cost;
                    STEP[here] = S_JUMP;
                    ARG[here] = static_cast<short>(tab.to);
                    NEXT[here] = static_cast<short>(p);
                }
            }
        if (c > first) continue;
        // An entry here, as plan_entry counts it, and whether one farther
        // left can still be cheaper.
        {
            int move = move_cost(k, r0, c0, row, c);
            if (move == 0 && c0 >= kCols && STEP[at(c, 0)] != S_WRITE && STEP[at(c, 0)] != S_REP)
                move = std::min({k.cup[row][c], k.cr + move_cost(k, r0, 0, row, c),
                                 wrap_move_cost(k, r0, row, c)});
            best_entry = std::min(best_entry, move + F[at(c, 0)]);
        }
        g0 = std::min(g0, F[at(c, 0)]);
        for (int p = 0; p < np; ++p)
            ga = std::min(ga, F[at(c, p)]);
        if (c == 0) break;
        runs_to(c - 1);
        // A blank or repeated run from c - 1 that reaches the first change.
        if (c - 1 + blank_run[c - 1] > first || c - 1 + same_run[c - 1] > first) continue;
        // The entries left of c, each at least its move and its way to c
        // (a move straight into [c, first change] costs no less than one
        // to some column from c on); given up on at the first that may be
        // below the cheapest entry found.
        const long need = static_cast<long>(best_entry) -
                          std::min<long>(g0, static_cast<long>(least_change[c]) + ga);
        bool none_cheaper = true;
        for (int e = 0; e < c && none_cheaper; ++e)
            none_cheaper = entry_move[e] + std::min({c - e, crossing, k.row_beyond[e][c]}) >= need;
        if (none_cheaper) {
            plan.first_entry = c;
            break;
        }
    }
}

// The cheapest entry into a planned row: the column to start at and the total.
int plan_entry(const Costs& k, const RowPlan& plan, int row, int r0, int c0, int* start) {
    *start = -1;
    if (plan.first_change < 0) return 0;
    int best = kBig;
    for (int c = plan.first_entry; c <= plan.first_change; ++c) {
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
// Writes a planned row from column start; updates state.
void emit_row(const Costs& k, TerminalState& s, int row, const RowCell* want, const ScreenCell* src,
              const RowPlan& plan, int start, std::string& out) {
    const int first = plan.step[static_cast<std::size_t>(plan.at(start, 0))];
    // From the wrap position a character goes to the next row's start by
    // itself; anything else needs a move.
    const bool free_wrap = s.cursor_row >= 0 && s.cursor_col >= kCols && row == s.cursor_row + 1 &&
                           start == 0 && (first == S_WRITE || first == S_REP);
    if (!free_wrap) out += move_bytes(k, s.cursor_row, s.cursor_col, row, start);
    s.cursor_row = row;
    s.cursor_col = start;
    int c = start, p = 0;
    auto take_pen = [&](int q) {
        if (q == p) return;
        out +=
            pen_change(k, p == 0 ? plan.entry_valid : true, plan.pens[static_cast<std::size_t>(p)],
                       plan.pens[static_cast<std::size_t>(q)]);
        s.pen = plan.pens[static_cast<std::size_t>(q)];
        s.pen_valid = true;
        p = q;
    };
    // The moves over unchanged cells (and past erased ones) are made only
    // before the next thing written, as one move from where the cursor
    // stands: an erase followed by a step lands in one move, and nothing
    // is moved after the row's last change.
    int at = start; // where the cursor is
    while (c < kCols) {
        const std::size_t here = static_cast<std::size_t>(plan.at(c, p));
        const int how = plan.step[here];
        const int arg = plan.arg[here];
        const int q = plan.next_pen[here];
        if (how == S_DONE) break;
        if (how == S_JUMP) {
            c = arg;
            continue;
        }
        if (at != c) out += move_bytes(k, row, at, row, c);
        at = c;
        take_pen(q);
        if (how == S_WRITE) {
            out.append(want[c].glyph->bytes, static_cast<std::size_t>(want[c].glyph->len));
            s.shown[row][c] = src[c];
            ++c;
            at = c;
        } else if (how == S_REP) {
            out.append(want[c].glyph->bytes, static_cast<std::size_t>(want[c].glyph->len));
            std::string r = terminal_cap(k.caps.rep, 'x', arg);
            out.append(r, 1, std::string::npos);
            for (int i = 0; i < arg; ++i)
                s.shown[row][c + i] = src[c + i];
            c += arg;
            at = c;
        } else if (how == S_EL) {
            out += terminal_cap(k.caps.el);
            for (int i = c; i < kCols; ++i)
                s.shown[row][i] = src[i];
            break;
        } else if (how == S_ECH) {
            // The erase leaves the cursor where it is.
            out += terminal_cap(k.caps.ech, arg);
            for (int i = 0; i < arg; ++i)
                s.shown[row][c + i] = src[c + i];
            c += arg;
        }
    }
    s.cursor_col = at;
    // At the last column the cursor waits to wrap: known where the terminal
    // wraps as its entry says and is as wide as the screen (and never on the
    // last row, where a wrap would scroll the screen), else not known.
    if (s.cursor_col >= kCols && (!k.caps.wraps || s.cols != kCols || row + 1 >= s.rows))
        s.cursor_row = s.cursor_col = -1;
    // Cells the plan stepped over were already right.
    for (int i = 0; i < kCols; ++i)
        s.shown[row][i] = src[i];
}

// ---------------------------------------------------------------- the screen

// cells[t] is filled where built[t]: the rows that differ from what the
// terminal shows and the cursor's row, and every row before anything that
// looks at the rows the terminal already shows (frame_fill).
struct Frame {
    RowCell cells[kRows][kCols];
    const ScreenCell* src[kRows];
    bool built[kRows];
    int rows;
    int cursor_row = -1, cursor_col = 0; // the terminal row; -1: the cursor is hidden
};

void frame_row(const Costs& k, int colours, Frame& f, int t) {
    const TerminalPen* pens = pens_for(k, colours);
    const ScreenCell* cells = f.src[t];
    for (int c = 0; c < kCols; ++c) {
        const ScreenCell& cell = cells[c];
        RowCell& rc = f.cells[t][c];
        rc.glyph = &k.glyphs[cell.ch];
        rc.pen = pens[cell.attr];
        rc.pen.acs = rc.glyph->acs;
        rc.ch = cell.ch;
        rc.attr = cell.attr;
    }
    f.built[t] = true;
}

// Every row of the frame filled in.
void frame_fill(const Costs& k, const TerminalState& s, Frame& f) {
    for (int t = 0; t < f.rows; ++t)
        if (!f.built[t]) frame_row(k, s.colours, f, t);
}

void build_frame(const Costs& k, const TerminalState& s, const ScreenImage& img, Frame& f) {
    f.rows = s.rows;
    f.cursor_row = img.cursor_on ? terminal_row_of(s, img.cursor_row) : -1;
    f.cursor_col = img.cursor_col;
    for (int t = 0; t < f.rows; ++t) {
        f.src[t] = img.cells[screen_row_of(s, t)];
        f.built[t] = false;
        // A row the terminal shows as it is, away from the cursor, is left
        // until something needs it.
        if (t == f.cursor_row || !(s.shown_valid && s.row_valid[t]) ||
            std::memcmp(s.shown[t], f.src[t], sizeof s.shown[t]) != 0)
            frame_row(k, s.colours, f, t);
    }
}

void shown_row(const Costs& k, const TerminalState& s, int t, RowCell* out) {
    const TerminalPen* pens = pens_for(k, s.colours);
    for (int c = 0; c < kCols; ++c) {
        const ScreenCell& cell = s.shown[t][c];
        out[c].glyph = &k.glyphs[cell.ch];
        out[c].pen = pens[cell.attr];
        out[c].pen.acs = out[c].glyph->acs;
        out[c].ch = cell.ch;
        out[c].attr = cell.attr;
    }
}

// The most common background of the blanks on the given rows: the colour a
// clear or a scrolled-in row is best filled with. A blank's attribute stands
// for it.
unsigned char common_blank(const Frame& f, int from, int to) {
    int count[256] = {};
    int best = -1;
    unsigned char attr = 0x07;
    for (int t = from; t < to; ++t)
        for (int c = 0; c < kCols; ++c)
            if (f.cells[t][c].glyph->blank) {
                int n = ++count[f.cells[t][c].attr];
                if (n > best) best = n, attr = f.cells[t][c].attr;
            }
    return attr;
}

// Rows in which every cell is what the terminal shows after a clear in attr.
void mark_blank(TerminalState& s, int t, unsigned char attr) {
    for (int c = 0; c < kCols; ++c)
        s.shown[t][c] = ScreenCell{' ', attr};
    s.row_valid[t] = true;
}

// About the bytes it takes to turn one row into another (for choosing a band
// to scroll): the changed cells and a move for every run of them.
int row_difference(const RowCell* a, const RowCell* b) {
    int n = 0;
    bool in_run = false;
    for (int c = 0; c < kCols; ++c) {
        bool differs = !looks_same(a[c], b[c]);
        if (differs) n += in_run ? 1 : 7;
        in_run = differs;
    }
    return n;
}

struct Scroll {
    int top = -1, bottom = -1, dir = 0; // dir 1 up (index), -1 down (reverse index)
};

// The band scrolled by deleting a line and inserting one (the rows between
// move along; the rest of the screen stays where it is): up by one, the line
// at the band's top deleted and one inserted at its bottom; down, the
// bottom one deleted and one inserted at the top. A band that ends at the
// screen's last row needs only the first of the two. The moves between are
// up and down the column (the column the terminal leaves after a line is
// inserted or deleted is not counted on), and a return at the end makes the
// cursor's place known. "" where the entry lacks the line operations.
std::string scroll_by_lines(const Costs& k, const TerminalState& s, const Scroll& sc) {
    const TerminalCaps& caps = k.caps;
    if (caps.il1.empty() || caps.dl1.empty() || caps.cr.empty()) return "";
    struct Op {
        int row;
        const std::string* cap;
    };
    Op ops[2];
    int n = 0;
    if (sc.dir > 0) {
        ops[n++] = Op{sc.top, &caps.dl1};
        if (sc.bottom + 1 < s.rows) ops[n++] = Op{sc.bottom, &caps.il1};
    } else {
        if (sc.bottom + 1 < s.rows) ops[n++] = Op{sc.bottom, &caps.dl1};
        ops[n++] = Op{sc.top, &caps.il1};
    }
    std::string out;
    int row = s.cursor_row, col = s.cursor_col;
    for (int i = 0; i < n; ++i) {
        if (row < 0 || col < 0 || col >= kCols) {
            out += terminal_cap(caps.cup, ops[i].row, 0);
            col = 0;
        } else if (row != ops[i].row) {
            // Along the column only: the move is right whatever column the
            // terminal left.
            out += move_bytes(k, row, col, ops[i].row, col);
        }
        row = ops[i].row;
        out += terminal_cap(*ops[i].cap);
    }
    out += terminal_cap(caps.cr);
    return out;
}

// Scrolls a band of rows in the terminal: the row that comes in is cleared
// in the background it will mostly show.
void do_scroll(const Costs& k, TerminalState& s, const Frame& f, const Scroll& sc,
               std::string& out) {
    const int in = sc.dir > 0 ? sc.bottom : sc.top;
    const unsigned char fill = common_blank(f, in, in + 1);
    TerminalPen pen = pen_for_attr(fill, s.colours);
    pen.acs = s.pen_valid && s.pen.acs;
    if (!(s.pen_valid && blank_fits(s.pen, pen))) {
        out += pen_change(k, s.pen_valid, s.pen, pen);
        s.pen = pen;
        s.pen_valid = true;
    }
    // A scroll of the region where the entry has one (it needs no cursor
    // move), else an index at its edge; the region set around it and reset
    // after.
    auto shorter = [](std::string a, std::string b) { return a.empty() || b.size() < a.size() ? b : a; };
    std::string region = terminal_cap(k.caps.csr, sc.top, sc.bottom);
    if (sc.dir > 0) {
        std::string at_edge = terminal_cap(k.caps.cup, sc.bottom, 0) + terminal_cap(k.caps.ind);
        region += k.caps.indn.empty() ? at_edge : shorter(terminal_cap(k.caps.indn, 1), at_edge);
    } else {
        std::string at_edge = terminal_cap(k.caps.cup, sc.top, 0) + terminal_cap(k.caps.ri);
        region += k.caps.rin.empty() ? at_edge : shorter(terminal_cap(k.caps.rin, 1), at_edge);
    }
    region += terminal_cap(k.caps.csr, 0, s.rows - 1);
    const std::string lines = scroll_by_lines(k, s, sc);
    const bool by_lines = !lines.empty() && lines.size() <= region.size();
    out += by_lines ? lines : region;
    if (sc.dir > 0) {
        for (int r = sc.top; r < sc.bottom; ++r)
            std::memcpy(s.shown[r], s.shown[r + 1], sizeof s.shown[r]);
    } else {
        for (int r = sc.bottom; r > sc.top; --r)
            std::memcpy(s.shown[r], s.shown[r - 1], sizeof s.shown[r]);
    }
    if (k.caps.bce || (pen.bg < 0 && !pen.reverse))
        mark_blank(s, in, fill);
    else
        s.row_valid[in] = false;
    if (by_lines) {
        // The return ends on the row of the last line operation.
        const bool two = sc.bottom + 1 < s.rows;
        s.cursor_row = sc.dir > 0 ? (two ? sc.bottom : sc.top) : sc.top;
        s.cursor_col = 0;
    } else {
        s.cursor_row = s.cursor_col = -1;
    }
}

bool can_scroll(const Costs& k) {
    return !k.caps.csr.empty() && !k.caps.ind.empty() && !k.caps.ri.empty() && !k.caps.cup.empty();
}

// The band that saves the most when scrolled (an estimate of the cells saved).
Scroll choose_scroll(const Costs& k, const TerminalState& s, Frame& f) {
    Scroll none;
    if (!can_scroll(k)) return none;
    for (int r = 0; r < s.rows; ++r)
        if (!s.row_valid[r]) return none;
    constexpr int kScrollCost = 24;
    constexpr int kRowCost = kCols / 2 + 20; // a row that comes in
    constexpr int kLeastSaving = 40;
    static RowCell shown[kRows][kCols]; // kept from call to call, filled before read
    int same[kRows], up[kRows], down[kRows];
    // A band is worth scrolling only when the rows as they stand differ by
    // more than a scroll and a row drawn in cost: short of that (a cell or a
    // line changed) nothing is compared across rows.
    int differ = 0;
    for (int r = 0; r < s.rows; ++r) {
        if (std::memcmp(s.shown[r], f.src[r], sizeof s.shown[r]) == 0) {
            same[r] = 0;
        } else {
            shown_row(k, s, r, shown[r]);
            same[r] = row_difference(f.cells[r], shown[r]);
        }
        differ += same[r];
    }
    if (differ <= kLeastSaving + kScrollCost + kRowCost) return none;
    // A row that is the very row the terminal shows next to it differs by
    // nothing; the cells of the others are worked out as they are needed.
    bool have[kRows];
    for (int r = 0; r < s.rows; ++r)
        have[r] = std::memcmp(s.shown[r], f.src[r], sizeof s.shown[r]) != 0;
    auto differ_from = [&](int r, int o) {
        if (std::memcmp(f.src[r], s.shown[o], sizeof s.shown[o]) == 0) return 0;
        if (!have[o]) shown_row(k, s, o, shown[o]), have[o] = true;
        if (!f.built[r]) frame_row(k, s.colours, f, r);
        return row_difference(f.cells[r], shown[o]);
    };
    for (int r = 0; r < s.rows; ++r) {
        up[r] = r + 1 < s.rows ? differ_from(r, r + 1) : 4 * kCols;
        down[r] = r > 0 ? differ_from(r, r - 1) : 4 * kCols;
    }
    int best = kLeastSaving;
    Scroll pick;
    for (int a = 0; a < s.rows; ++a) {
        int plain = same[a], moved_up = 0, moved_down = 0;
        for (int b = a + 1; b < s.rows; ++b) {
            plain += same[b];
            moved_up += up[b - 1];
            moved_down += down[b];
            int save_up = plain - (kScrollCost + moved_up + kRowCost);
            int save_down = plain - (kScrollCost + moved_down + kRowCost);
            if (save_up > best) best = save_up, pick = Scroll{a, b, 1};
            if (save_down > best) best = save_down, pick = Scroll{a, b, -1};
        }
    }
    // The scroll changes what the terminal shows on every row of the band.
    if (pick.dir != 0) frame_fill(k, s, f);
    return pick;
}

// Clears the whole screen in attr's background.
void do_clear(const Costs& k, TerminalState& s, unsigned char attr, std::string& out) {
    TerminalPen pen = pen_for_attr(attr, s.colours);
    pen.acs = s.pen_valid && s.pen.acs;
    if (!(s.pen_valid && blank_fits(s.pen, pen))) {
        out += pen_change(k, s.pen_valid, s.pen, pen);
        s.pen = pen;
        s.pen_valid = true;
    }
    out += terminal_cap(k.caps.clear);
    for (int t = 0; t < s.rows; ++t)
        mark_blank(s, t, attr);
    s.cursor_row = s.cursor_col = 0;
}

bool can_clear(const Costs& k, const TerminalState& s, unsigned char attr) {
    if (k.caps.clear.empty()) return false;
    TerminalPen pen = pen_for_attr(attr, s.colours);
    return k.caps.bce || (pen.bg < 0 && !pen.reverse);
}

// A row of cells as they are to be drawn.
void cells_row(const Costs& k, int colours, const ScreenCell* cells, RowCell* out) {
    const TerminalPen* pens = pens_for(k, colours);
    for (int c = 0; c < kCols; ++c) {
        out[c].glyph = &k.glyphs[cells[c].ch];
        out[c].pen = pens[cells[c].attr];
        out[c].pen.acs = out[c].glyph->acs;
        out[c].ch = cells[c].ch;
        out[c].attr = cells[c].attr;
    }
}

// A cell that differs from want whatever the terminal holds there: where a
// shift leaves a cell of unknown looks, so that the plan writes it.
ScreenCell unlike(const RowCell& want) {
    return want.glyph->blank ? ScreenCell{'#', want.attr} : ScreenCell{' ', want.attr};
}

// The terminal's insert-character and delete-character at column at of a
// row it shows: the cells on the right move along, and the cell that comes
// in (the inserted one, or the last column's) is marked to be drawn.
void insert_at(ScreenCell* row, int at, const RowCell* want) {
    for (int c = kCols - 1; c > at; --c)
        row[c] = row[c - 1];
    row[at] = unlike(want[at]);
}

void delete_at(ScreenCell* row, int at, const RowCell* want) {
    for (int c = at; c + 1 < kCols; ++c)
        row[c] = row[c + 1];
    row[kCols - 1] = unlike(want[kCols - 1]);
}

// When row t is the last one to draw: the bytes of the cursor's move from
// where drawing the row with plan from start leaves it to where the image
// wants it; else 0.
int cursor_tail(const Costs& k, const TerminalState& s, const Frame& f, int t,
                const RowPlan& plan, int start) {
    if (f.cursor_row < 0) return 0;
    for (int r = t + 1; r < s.rows; ++r)
        if (!(s.shown_valid && s.row_valid[r]) ||
            std::memcmp(s.shown[r], f.src[r], sizeof s.shown[r]) != 0)
            return 0;
    TerminalState probe = s;
    std::string ignored;
    if (start >= 0) emit_row(k, probe, t, f.cells[t], f.src[t], plan, start, ignored);
    return static_cast<int>(
        move_bytes(k, probe.cursor_row, probe.cursor_col, f.cursor_row, f.cursor_col).size());
}

// A row whose cells from its first change on moved one place to the right (a
// character inserted) or to the left (one deleted) is drawn by letting the
// terminal move them (insert or delete a character at the cursor) and then
// drawing what still differs, when that costs fewer bytes than plain_cost.
// When the moved cells end before the row does (a window's border beyond
// them), the cells past them are kept where they are by a delete at the end
// of the moved cells before an insert at their start, or an insert there
// after a delete at the start.
bool draw_shifted(const Costs& k, TerminalState& s, const Frame& f, int t, const RowCell* shown,
                  const RowPlan& plain, int plain_start, int plain_cost, RowPlan& plan,
                  std::string& out) {
    const RowCell* want = f.cells[t];
    int c0 = 0;
    while (c0 < kCols && looks_same(want[c0], shown[c0]))
        ++c0;
    if (c0 + 1 >= kCols) return false;
    // How far the cells moved: [c0, right_end] one place right, [c0,
    // left_end] one place left.
    int right_end = c0, left_end = c0;
    while (right_end + 1 < kCols && looks_same(want[right_end + 1], shown[right_end]))
        ++right_end;
    while (left_end + 1 < kCols && looks_same(want[left_end], shown[left_end + 1]))
        ++left_end;
    // A shift is tried only where it puts right at least a few cells that
    // are wrong where they stand (a colour moved along a row is no shift).
    auto fixes = [&](int from, int to) {
        int n = 0;
        for (int c = from; c <= to; ++c)
            if (!looks_same(want[c], shown[c])) ++n;
        return n;
    };
    constexpr int kFewestFixed = 3;
    if (fixes(c0 + 1, right_end) < kFewestFixed) right_end = c0;
    if (fixes(c0, left_end) < kFewestFixed) left_end = c0;
    struct Op {
        bool insert;
        int at;
    };
    struct Candidate {
        Op ops[2];
        int count;
    };
    Candidate candidates[4];
    int n = 0;
    if (!k.insert_one.empty() && right_end > c0) {
        candidates[n++] = Candidate{{{true, c0}, {}}, 1};
        if (!k.delete_one.empty() && right_end + 1 < kCols)
            candidates[n++] = Candidate{{{false, right_end}, {true, c0}}, 2};
    }
    if (!k.delete_one.empty() && left_end > c0) {
        candidates[n++] = Candidate{{{false, c0}, {}}, 1};
        if (!k.insert_one.empty() && left_end + 1 < kCols)
            candidates[n++] = Candidate{{{false, c0}, {true, left_end}}, 2};
    }
    if (n == 0) return false;
    int best = plain_cost + cursor_tail(k, s, f, t, plain, plain_start);
    int best_start = -1, best_col = 0;
    ScreenCell best_row[kCols];
    std::string best_pre;
    static RowPlan candidate; // kept from row to row for its room
    for (int i = 0; i < n; ++i) {
        const Candidate& cand = candidates[i];
        ScreenCell moved[kCols];
        std::memcpy(moved, s.shown[t], sizeof moved);
        std::string pre;
        int row = s.cursor_row, col = s.cursor_col;
        for (int j = 0; j < cand.count; ++j) {
            const Op& op = cand.ops[j];
            pre += move_bytes(k, row, col, t, op.at);
            pre += op.insert ? k.insert_one : k.delete_one;
            row = t;
            col = op.at;
            if (op.insert)
                insert_at(moved, op.at, want);
            else
                delete_at(moved, op.at, want);
        }
        if (static_cast<int>(pre.size()) >= best) continue;
        RowCell moved_cells[kCols];
        cells_row(k, s.colours, moved, moved_cells);
        plan_row(k, want, moved_cells, true, s.pen_valid, s.pen, t, t, col, candidate);
        int start;
        int cost = static_cast<int>(pre.size()) + plan_entry(k, candidate, t, t, col, &start);
        if (cost >= best) continue;
        {
            TerminalState probe = s;
            probe.cursor_row = t;
            probe.cursor_col = col;
            std::memcpy(probe.shown[t], moved, sizeof moved);
            cost += cursor_tail(k, probe, f, t, candidate, start);
        }
        if (cost < best) {
            best = cost;
            best_start = start;
            best_col = col;
            best_pre = pre;
            std::memcpy(best_row, moved, sizeof best_row);
            std::swap(plan, candidate);
        }
    }
    if (best_pre.empty()) return false;
    out += best_pre;
    s.cursor_row = t;
    s.cursor_col = best_col;
    std::memcpy(s.shown[t], best_row, sizeof best_row);
    if (best_start >= 0)
        emit_row(k, s, t, want, f.src[t], plan, best_start, out);
    else
        std::memcpy(s.shown[t], f.src[t], sizeof s.shown[t]);
    return true;
}

// ---------------------------------------------------------------- a few runs

// A small change (the highlight moving to the next row and its mark with
// it) is often cheapest drawn run by run in an order of its own rather than
// row by row: the runs the pen the terminal has draws first, the others
// after one change of pen, with short moves between them (a reverse index
// up, a line feed down). A run is a stretch of changed cells of one row
// that one pen draws; it is written out, or erased (ech) when it is all
// blanks and the pen's background fills it.
struct Run {
    int row, from, to; // cells [from, to)
    TerminalPen pen;   // the pen of its first cell
    int write_len;     // the bytes of its characters
    bool blank;        // all blanks
};

constexpr int kMostRuns = 4;

// The changed runs of the screen; false when there are none, more than
// kMostRuns, or one reaches the last column (where the cursor would wait to
// wrap).
bool changed_runs(const Costs& k, const TerminalState& s, const Frame& f, Run* runs, int* count) {
    *count = 0;
    RowCell shown[kCols];
    for (int t = 0; t < s.rows; ++t) {
        if (std::memcmp(s.shown[t], f.src[t], sizeof s.shown[t]) == 0) continue;
        shown_row(k, s, t, shown);
        const RowCell* want = f.cells[t];
        int c = 0;
        while (c < kCols) {
            if (looks_same(want[c], shown[c])) {
                ++c;
                continue;
            }
            if (*count == kMostRuns) return false;
            Run& r = runs[(*count)++];
            r.row = t;
            r.from = c;
            r.pen = want[c].pen;
            r.write_len = 0;
            r.blank = true;
            while (c < kCols && !looks_same(want[c], shown[c]) && pen_draws(r.pen, want[c])) {
                r.write_len += want[c].glyph->len;
                r.blank = r.blank && want[c].glyph->blank;
                ++c;
            }
            r.to = c;
            if (r.to >= kCols) return false;
        }
    }
    return *count > 0;
}

struct RunPlan {
    int order[kMostRuns];
    bool erase[kMostRuns];   // by ech
    bool own_pen[kMostRuns]; // in the run's own pen (else the one the terminal has)
    int cost = kBig;
};

bool pen_draws_run(const TerminalPen& pen, const Frame& f, const Run& r) {
    for (int c = r.from; c < r.to; ++c)
        if (!pen_draws(pen, f.cells[r.row][c])) return false;
    return true;
}

// What the pen an update leaves costs the next one: a character typed at
// the cursor is drawn in the cell's pen, so any other pen is to be changed
// first. (Counted when choosing between ways of drawing, never sent.)
int pen_left_cost(const Costs& k, const Frame& f, int row, int col, bool valid,
                  const TerminalPen& pen) {
    if (row < 0 || row >= f.rows || col < 0 || col >= kCols) return 0;
    const RowCell& cell = f.cells[row][col];
    if (valid && same_pen(pen, cell.pen)) return 0;
    return pen_change_cost(k, valid, pen, cell.pen);
}

// What the search of run orders needs, worked out once: pens are named by
// index, 0 the one the terminal has and 1 + i run i's own.
struct RunTables {
    int n = 0;
    bool draws[kMostRuns + 1][kMostRuns]; // pen p draws every cell of run i
    int change[kMostRuns + 1][kMostRuns + 1]; // from pen p to pen q
    int left[kMostRuns + 1];                  // pen_left_cost of pen p
    bool erasable[kMostRuns + 1][kMostRuns];  // run i may be erased in pen p
    // The moves between the places the search leaves the cursor: 0 where
    // it stands, 1 + 2i the end of run i (written), 2 + 2i its start
    // (erased); to the start of each run, and to where the image wants the
    // cursor.
    int move[1 + 2 * kMostRuns][kMostRuns];
    int move_end[1 + 2 * kMostRuns];
    int ech[kMostRuns]; // the bytes that erase run i
};


// The cheapest order of the runs from the cursor and pen the terminal has,
// ending with the cursor where the image wants it (if anywhere). at is
// where the cursor is (see RunTables::move).
void search_runs(const RunTables& t, const Run* runs, bool used[], int depth, int at, int pen,
                 int so_far, bool to_end, RunPlan& cur, RunPlan& best) {
    if (so_far >= best.cost) return;
    if (depth == t.n) {
        const int total = so_far + (to_end ? t.move_end[at] : 0) + t.left[pen];
        if (total < best.cost) {
            best = cur;
            best.cost = total;
        }
        return;
    }
    for (int i = 0; i < t.n; ++i) {
        if (used[i]) continue;
        const Run& r = runs[i];
        const int move = t.move[at][i];
        used[i] = true;
        cur.order[depth] = i;
        for (int own = 0; own < 2; ++own) {
            if (!own && !t.draws[pen][i]) continue;
            const int q = own ? 1 + i : pen;
            if (own && q == pen) continue;
            const int change = own ? t.change[pen][q] : 0;
            if (own && change == 0 && t.draws[pen][i]) continue; // the pen it has already
            cur.own_pen[depth] = own != 0;
            // Written out.
            cur.erase[depth] = false;
            search_runs(t, runs, used, depth + 1, 1 + 2 * i, q,
                        so_far + move + change + r.write_len, to_end, cur, best);
            // Erased in place, the cursor staying at its start.
            if (t.erasable[q][i]) {
                cur.erase[depth] = true;
                search_runs(t, runs, used, depth + 1, 2 + 2 * i, q,
                            so_far + move + change + t.ech[i], to_end, cur, best);
            }
        }
        used[i] = false;
    }
}

void run_tables(const Costs& k, const TerminalState& s, const Frame& f, const Run* runs, int n,
                int end_row, int end_col, RunTables& t) {
    t.n = n;
    for (int p = 0; p <= n; ++p) {
        const bool valid = p > 0 || s.pen_valid;
        const TerminalPen& pen = p == 0 ? s.pen : runs[p - 1].pen;
        t.left[p] = pen_left_cost(k, f, end_row, end_col, valid, pen);
        for (int q = 1; q <= n; ++q)
            t.change[p][q] = pen_change_cost(k, valid, pen, runs[q - 1].pen);
        for (int i = 0; i < n; ++i) {
            const Run& r = runs[i];
            t.draws[p][i] = valid && pen_draws_run(pen, f, r);
            const int len = r.to - r.from;
            t.erasable[p][i] = r.blank && len >= 2 && k.ech[len] < r.write_len &&
                               (k.caps.bce || (pen.bg < 0 && !pen.reverse)) &&
                               (p > 0 ? p == i + 1 || t.draws[p][i] : t.draws[p][i]);
        }
    }
    for (int i = 0; i < n; ++i)
        t.ech[i] = k.ech[runs[i].to - runs[i].from];
    for (int from = 0; from < 1 + 2 * n; ++from) {
        const int row = from == 0 ? s.cursor_row : runs[(from - 1) / 2].row;
        const int col = from == 0 ? s.cursor_col
                                  : from % 2 ? runs[(from - 1) / 2].to : runs[(from - 1) / 2].from;
        for (int i = 0; i < n; ++i)
            t.move[from][i] = move_cost(k, row, col, runs[i].row, runs[i].from);
        t.move_end[from] = end_row >= 0 ? move_cost(k, row, col, end_row, end_col) : 0;
    }
}

// The bytes of the runs in the plan's order, from the state's cursor and
// pen; out_row, out_col and out_pen tell where they leave them.
std::string emit_runs(const Costs& k, int row, int col, TerminalPen pen, bool valid,
                      const Frame& f, const Run* runs, int n, const RunPlan& plan, int* out_row,
                      int* out_col, TerminalPen* out_pen, bool* out_pen_valid) {
    std::string out;
    for (int d = 0; d < n; ++d) {
        const Run& r = runs[plan.order[d]];
        out += move_bytes(k, row, col, r.row, r.from);
        row = r.row;
        col = r.from;
        if (plan.own_pen[d]) {
            out += pen_change(k, valid, pen, r.pen);
            pen = r.pen;
            valid = true;
        }
        if (plan.erase[d]) {
            out += terminal_cap(k.caps.ech, r.to - r.from);
        } else {
            for (int c = r.from; c < r.to; ++c)
                out.append(f.cells[r.row][c].glyph->bytes,
                           static_cast<std::size_t>(f.cells[r.row][c].glyph->len));
            col = r.to;
        }
    }
    *out_row = row;
    *out_col = col;
    *out_pen = pen;
    *out_pen_valid = valid;
    return out;
}

// Draws every row that differs, row by row, each by its cheapest plan from
// where the cursor is.
void draw_rows(const Costs& k, TerminalState& s, const Frame& f, std::string& out) {
    // Kept from update to update, so that their room is not made anew.
    static RowPlan plan, shifted;
    RowCell shown[kCols];
    const bool can_shift = !k.insert_one.empty() || !k.delete_one.empty();
    for (int t = 0; t < s.rows; ++t) {
        const bool known = s.shown_valid && s.row_valid[t];
        // A row the terminal already shows as it is needs no plan.
        if (known && std::memcmp(s.shown[t], f.src[t], sizeof s.shown[t]) == 0) continue;
        if (known) shown_row(k, s, t, shown);
        plan_row(k, f.cells[t], shown, known, s.pen_valid, s.pen, t, s.cursor_row, s.cursor_col,
                 plan);
        int start;
        const int cost = plan_entry(k, plan, t, s.cursor_row, s.cursor_col, &start);
        if (known && can_shift && start >= 0 &&
            draw_shifted(k, s, f, t, shown, plan, start, cost, shifted, out))
            continue;
        if (start >= 0)
            emit_row(k, s, t, f.cells[t], f.src[t], plan, start, out);
        else
            for (int c = 0; c < kCols; ++c)
                s.shown[t][c] = f.src[t][c];
        s.row_valid[t] = true;
    }
    s.shown_valid = true;
}

// The cost of drawing the rows with the state as it is, without changing it.
int rows_cost(const Costs& k, const TerminalState& s, const Frame& f) {
    TerminalState copy = s;
    std::string out;
    draw_rows(k, copy, f, out);
    return static_cast<int>(out.size());
}

void set_cursor(const Costs& k, TerminalState& s, const ScreenImage& img, std::string& out) {
    int row = terminal_row_of(s, img.cursor_row);
    const bool on = img.cursor_on && row >= 0;
    if (on) {
        out += move_bytes(k, s.cursor_row, s.cursor_col, row, img.cursor_col);
        s.cursor_row = row;
        s.cursor_col = img.cursor_col;
        if (!s.cursor_known || !s.cursor_visible) out += terminal_cap(k.caps.cnorm);
        s.cursor_visible = true;
        // The insert state shows as a bar where the terminal has cursor
        // shapes, else as the very visible cursor.
        if (!s.cursor_known || s.cursor_insert != img.cursor_insert) {
            if (!k.caps.ss.empty()) {
                out += img.cursor_insert
                           ? terminal_cap(k.caps.ss, 6)
                           : terminal_cap(k.caps.se.empty() ? k.caps.ss : k.caps.se, 0);
            } else if (img.cursor_insert && !k.caps.cvvis.empty()) {
                out += terminal_cap(k.caps.cvvis);
            } else if (s.cursor_known && !img.cursor_insert) {
                out += terminal_cap(k.caps.cnorm);
            }
            s.cursor_insert = img.cursor_insert;
        }
    } else if (!s.cursor_known || s.cursor_visible) {
        out += terminal_cap(k.caps.civis);
        s.cursor_visible = false;
    }
    s.cursor_known = true;
}

} // namespace

TerminalCaps::TerminalCaps() {
    const char pairs[] = "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~++,,--..00";
    for (const char* p = pairs; p[0] && p[1]; p += 2)
        acs[static_cast<unsigned char>(p[0])] = p[1];
}

TerminalPen pen_for_attr(unsigned char attr, int colours) {
    TerminalPen p;
    int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
    if (colours == COLOURS_MONO) {
        p.reverse = bg >= 7 || (bg != 0 && fg == 0);
        p.bold = (fg & 8) != 0;
        return p;
    }
    p.bg = kPcToAnsi[bg];
    if (colours >= COLOURS_16 && (fg & 8)) {
        p.fg = 8 + kPcToAnsi[fg & 7];
    } else {
        p.fg = kPcToAnsi[fg & 7];
        p.bold = (fg & 8) != 0;
    }
    return p;
}

void terminal_invalidate(TerminalState& s) {
    s.shown_valid = false;
    for (bool& v : s.row_valid)
        v = false;
    s.pen_valid = false;
    s.cursor_row = s.cursor_col = -1;
    s.cursor_known = false;
}

int terminal_row_of(const TerminalState& s, int screen_row) {
    if (s.rows >= kScreenRows) return screen_row;
    if (screen_row < s.rows - 1) return screen_row;
    if (screen_row == kScreenRows - 1) return s.rows - 1;
    return -1;
}

int screen_row_of(const TerminalState& s, int terminal_row) {
    if (s.rows >= kScreenRows) return terminal_row;
    return terminal_row == s.rows - 1 ? kScreenRows - 1 : terminal_row;
}

namespace {

// Where the terminal's cursor and pen stand, kept while another way of
// drawing the same update is tried.
struct CursorAndPen {
    TerminalPen pen;
    bool pen_valid = false;
    int row = -1, col = -1;
    bool visible = true, insert = false, known = false;
    static CursorAndPen of(const TerminalState& s) {
        return {s.pen, s.pen_valid, s.cursor_row, s.cursor_col, s.cursor_visible, s.cursor_insert,
                s.cursor_known};
    }
    void put(TerminalState& s) const {
        s.pen = pen;
        s.pen_valid = pen_valid;
        s.cursor_row = row;
        s.cursor_col = col;
        s.cursor_visible = visible;
        s.cursor_insert = insert;
        s.cursor_known = known;
    }
};

} // namespace

void terminal_update(TerminalState& s, const ScreenImage& img, std::string& out) {
    const Costs& k = costs_for(s.caps);
    // Kept from update to update: its cells are all written before they are
    // read (build_frame, frame_fill), and its room is not made anew.
    static Frame f;
    build_frame(k, s, img, f);
    int unknown = 0;
    for (int t = 0; t < s.rows; ++t)
        if (!s.row_valid[t]) ++unknown;
    if (!s.shown_valid) {
        // What the terminal shows is not known (the first screen, after a
        // resize, a suspend, Ctrl-L): cleared in the commonest background,
        // and then only what is not blank in it is drawn.
        frame_fill(k, s, f);
        unsigned char fill = common_blank(f, 0, s.rows);
        if (can_clear(k, s, fill)) {
            do_clear(k, s, fill, out);
        } else if (!k.caps.clear.empty()) {
            TerminalPen plain;
            plain.acs = false;
            out += pen_change(k, s.pen_valid, s.pen, plain);
            s.pen = plain;
            s.pen_valid = true;
            out += terminal_cap(k.caps.clear);
            s.cursor_row = s.cursor_col = 0;
        }
        s.shown_valid = true;
    } else if (unknown == 0) {
        Scroll sc = choose_scroll(k, s, f);
        if (sc.dir != 0) do_scroll(k, s, f, sc, out);
    } else if (unknown > s.rows / 2) {
        frame_fill(k, s, f);
        unsigned char fill = common_blank(f, 0, s.rows);
        if (can_clear(k, s, fill)) {
            TerminalState cleared = s;
            std::string pre;
            do_clear(k, cleared, fill, pre);
            if (static_cast<int>(pre.size()) + rows_cost(k, cleared, f) < rows_cost(k, s, f)) {
                out += pre;
                s = cleared;
            }
        }
    }
    // A few changed runs: drawn in the cheapest order of their own when that
    // is shorter than row by row.
    Run runs[kMostRuns];
    int nruns = 0;
    bool all_known = s.shown_valid;
    for (int t = 0; t < s.rows && all_known; ++t)
        all_known = s.row_valid[t];
    const bool few = all_known && !(s.cursor_row >= 0 && s.cursor_col >= kCols) &&
                     changed_runs(k, s, f, runs, &nruns) && nruns >= 2;
    if (!few) {
        draw_rows(k, s, f, out);
        set_cursor(k, s, img, out);
        return;
    }
    RunPlan cur, best;
    bool used[kMostRuns] = {};
    const int end_row = img.cursor_on ? terminal_row_of(s, img.cursor_row) : -1;
    RunTables tables;
    run_tables(k, s, f, runs, nruns, end_row, img.cursor_col, tables);
    search_runs(tables, runs, used, 0, 0, 0, 0, end_row >= 0, cur, best);
    // Row by row, from the state as it is (the cursor and pen it starts
    // from kept for the runs).
    const CursorAndPen start = CursorAndPen::of(s);
    std::string by_rows;
    draw_rows(k, s, f, by_rows);
    set_cursor(k, s, img, by_rows);
    const int rows_total = static_cast<int>(by_rows.size()) +
                           pen_left_cost(k, f, end_row, img.cursor_col, s.pen_valid, s.pen);
    // The search's figure is never above the bytes the runs take: short of
    // the rows' figure the runs are written out and compared.
    if (best.cost < rows_total) {
        CursorAndPen ran = start;
        std::string by_runs = emit_runs(k, start.row, start.col, start.pen, start.pen_valid, f,
                                        runs, nruns, best, &ran.row, &ran.col, &ran.pen,
                                        &ran.pen_valid);
        // The runs leave every row as the rows do; only the cursor and the
        // pen differ.
        const CursorAndPen after_rows = CursorAndPen::of(s);
        ran.put(s);
        set_cursor(k, s, img, by_runs);
        const int runs_total = static_cast<int>(by_runs.size()) +
                               pen_left_cost(k, f, end_row, img.cursor_col, ran.pen_valid, ran.pen);
        // Never more bytes now for a pen that may save some later.
        if (runs_total < rows_total && by_runs.size() <= by_rows.size()) {
            out += by_runs;
            return;
        }
        after_rows.put(s);
    }
    out += by_rows;
}

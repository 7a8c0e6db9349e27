#include "core/text_file_bytes.h"

#include "core/cp437.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

// The most edits the alignment of an old and a new text looks for; past it
// the changed stretch between their common start and end is taken as new.
constexpr int kMostEdits = 2500;

// Bytes of the text that can stand for more than one form in a file: the
// stand-in, and the PC glyphs that share their bytes with control
// characters. The tab, the line feed and the form feed (a page break) are
// written as themselves when they are new.
bool many_forms(unsigned char c) {
    if (c == kTextStandIn || c == 0x7F) return true;
    return c >= 1 && c < 0x20 && c != '\t' && c != '\n' && c != '\f' && c != '\r';
}

// A PC byte in UTF-8 as a new character is written: control characters as
// themselves, the rest as the glyph the screen shows.
std::string plain_form(unsigned char c) {
    if (c < 0x80) return std::string(1, static_cast<char>(c));
    return cp437_to_utf8(std::string(1, static_cast<char>(c)));
}

// A text written plainly: each character as plain_form, each line end as
// one of the file's.
std::string plain_text(const std::string& text, bool crlf) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        if (c == '\n')
            out += crlf ? "\r\n" : "\n";
        else
            out += plain_form(static_cast<unsigned char>(c));
    }
    return out;
}

// The PC byte for a code point of a text file, or -1 when the text cannot
// hold it.
int text_byte(char32_t cp) {
    if (cp < 0x80) return static_cast<int>(cp);
    int b = cp437_from_unicode(cp);
    if (b < 0 || b == '\t' || b == '\n' || b == '\r' || b == 0) return -1;
    return b;
}

// For each character of b, the index of the character of a it was kept
// from, or -1 for one that is new: the longest common start and end, and
// between them the shortest edit (insertions and deletions), when there is
// one of at most kMostEdits steps.
std::vector<int> align(const std::string& a, const std::string& b) {
    const int n = static_cast<int>(a.size()), m = static_cast<int>(b.size());
    std::vector<int> kept(static_cast<std::size_t>(m), -1);
    int head = 0;
    while (head < n && head < m && a[head] == b[head]) {
        kept[static_cast<std::size_t>(head)] = head;
        ++head;
    }
    int tail = 0;
    while (tail < n - head && tail < m - head && a[n - 1 - tail] == b[m - 1 - tail]) {
        kept[static_cast<std::size_t>(m - 1 - tail)] = n - 1 - tail;
        ++tail;
    }
    const int an = n - head - tail, bn = m - head - tail;
    if (an == 0 || bn == 0) return kept;
    auto A = [&](int i) { return a[static_cast<std::size_t>(head + i)]; };
    auto B = [&](int j) { return b[static_cast<std::size_t>(head + j)]; };
    const int most = std::min(an + bn, kMostEdits);
    // v[k + off]: the furthest x on diagonal k; trace[d] is v before step d,
    // kept for diagonals -d .. d.
    const int off = most + 1;
    std::vector<int> v(static_cast<std::size_t>(2 * most + 3), 0);
    std::vector<std::vector<int>> trace;
    int found = -1;
    for (int d = 0; d <= most && found < 0; ++d) {
        trace.emplace_back(v.begin() + (off - d), v.begin() + (off + d + 1));
        for (int k = -d; k <= d; k += 2) {
            int x = (k == -d || (k != d && v[off + k - 1] < v[off + k + 1])) ? v[off + k + 1]
                                                                            : v[off + k - 1] + 1;
            int y = x - k;
            while (x < an && y < bn && A(x) == B(y)) {
                ++x;
                ++y;
            }
            v[off + k] = x;
            if (x >= an && y >= bn) {
                found = d;
                break;
            }
        }
    }
    if (found < 0) {
        // Too many changes to align: the stretch is new, but the characters
        // with forms of their own and the line ends in it are paired in
        // order wherever it holds as many of one as before (as a global
        // replace of other characters leaves them).
        std::map<unsigned char, std::vector<int>> was, now;
        for (int i = 0; i < an; ++i)
            if (many_forms(static_cast<unsigned char>(A(i))) || A(i) == '\n')
                was[static_cast<unsigned char>(A(i))].push_back(head + i);
        for (int j = 0; j < bn; ++j)
            if (many_forms(static_cast<unsigned char>(B(j))) || B(j) == '\n')
                now[static_cast<unsigned char>(B(j))].push_back(head + j);
        for (const auto& [c, at] : was) {
            const std::vector<int>& to = now[c];
            if (to.size() != at.size()) continue;
            for (std::size_t k = 0; k < at.size(); ++k)
                kept[static_cast<std::size_t>(to[k])] = at[k];
        }
        return kept;
    }
    int x = an, y = bn;
    for (int d = found; d >= 0; --d) {
        const std::vector<int>& before = trace[static_cast<std::size_t>(d)];
        auto at = [&](int k) { return before[static_cast<std::size_t>(k + d)]; };
        const int k = x - y;
        // Where the step began (px, py) and where its one edit left it (ex, ey).
        int px = 0, py = 0, ex = 0, ey = 0;
        if (d > 0) {
            const bool down = k == -d || (k != d && at(k - 1) < at(k + 1));
            const int pk = down ? k + 1 : k - 1;
            px = at(pk);
            py = px - pk;
            ex = down ? px : px + 1;
            ey = ex - k;
        }
        while (x > ex && y > ey) {
            --x;
            --y;
            kept[static_cast<std::size_t>(head + y)] = head + x;
        }
        x = px;
        y = py;
    }
    return kept;
}

} // namespace

TextFileBytes ReadTextFileBytes(const std::string& raw) {
    TextFileBytes f;
    f.raw = raw;
    const auto* s = reinterpret_cast<const unsigned char*>(raw.data());
    const std::size_t n = raw.size();
    int crlf = 0, lf = 0;
    std::size_t i = 0;
    while (i < n) {
        f.from.push_back(static_cast<int>(i));
        if (s[i] == '\r' && i + 1 < n && s[i + 1] == '\n') {
            f.text.push_back('\n');
            ++crlf;
            i += 2;
            continue;
        }
        if (s[i] == '\n') ++lf;
        char32_t cp = 0;
        int len = utf8_decode_one(s + i, n - i, &cp);
        if (len <= 0) { // not UTF-8: this byte alone stands in
            f.text.push_back(static_cast<char>(kTextStandIn));
            ++f.stand_ins;
            ++i;
            continue;
        }
        int b = text_byte(cp);
        if (b < 0) {
            b = kTextStandIn;
            ++f.stand_ins;
        }
        f.text.push_back(static_cast<char>(b));
        i += static_cast<std::size_t>(len);
    }
    f.from.push_back(static_cast<int>(n));
    f.crlf = crlf > lf;
    f.plain = plain_text(f.text, f.crlf) == raw;
    return f;
}

TextWrite TextFileBytesFor(const TextFileBytes& file, const std::string& text, std::string* out) {
    out->clear();
    if (text == file.text) {
        *out = file.raw;
        return TextWrite::ok;
    }
    // Nothing in the file had bytes of its own: the text is written plainly,
    // as the alignment below would write it.
    if (file.plain) {
        *out = plain_text(text, file.crlf);
        return TextWrite::ok;
    }
    auto form_of = [&](int i) {
        const auto at = static_cast<std::size_t>(i);
        return file.raw.substr(static_cast<std::size_t>(file.from[at]),
                               static_cast<std::size_t>(file.from[at + 1] - file.from[at]));
    };
    // The forms each byte that can stand for several had in the file.
    std::map<unsigned char, std::set<std::string>> forms;
    for (std::size_t i = 0; i < file.text.size(); ++i) {
        const auto c = static_cast<unsigned char>(file.text[i]);
        if (many_forms(c)) forms[c].insert(form_of(static_cast<int>(i)));
    }
    const std::vector<int> kept = align(file.text, text);
    for (std::size_t j = 0; j < text.size(); ++j) {
        if (kept[j] >= 0) {
            *out += form_of(kept[j]);
            continue;
        }
        const auto c = static_cast<unsigned char>(text[j]);
        if (c == '\n') {
            *out += file.crlf ? "\r\n" : "\n";
        } else if (many_forms(c) && forms.count(c)) {
            const std::set<std::string>& known = forms[c];
            if (known.size() > 1) {
                out->clear();
                return TextWrite::unknown_form;
            }
            *out += *known.begin();
        } else {
            *out += plain_form(c);
        }
    }
    return TextWrite::ok;
}

// The template interpreter: reads one screen template character by character
// and places its literal text and fields into a layout.
//
// Reading order: a '%' in the template is a printf conversion whose formatted
// characters are read next, exactly as if they stood in the template (they are
// not scanned for conversions again). Everything else is markup:
//   text          placed at the current position, which moves one column right
//   newline       column 0 of the next row
//   @@  @]        a literal '@' or ']'
//   @p[r,c] @p[c] set the current position (or only its column)
//   @[n,s]        s written n times
//   @f...[pic]    a field with options {name} p h<n> w<n> d<n> b m
// Inside a bracket '@' quotes the next character. The content of one bracket,
// as written, holds at most 80 characters.
#include "screen/layout.h"

#include "core/cp437.h"
#include "screen/layout_conversion.h"
#include "system/fatal_error.h"
#include "system/tagged_memory.h"

#include <new>

namespace {

constexpr unsigned kLayoutMagic = 0x1A7E;
constexpr int kBracketLimit = 80;   // characters inside one bracket, as written
constexpr int kRepeatLimit = 1000;  // characters written by one repeat
constexpr int kNameLimit = 29;      // characters of a field name
constexpr int kNumberCap = 1000000; // numbers in the markup saturate here
constexpr int kHotLimit = 15;       // highest picture index a hot letter may have

constexpr int kEnd = -1;    // the template has ended
constexpr int kFailed = -2; // an error has been recorded

struct BracketChar {
    unsigned char ch;
    bool quoted; // preceded by '@'
};

// The working memory of one layout_add call.
struct ParseBuffers {
    char formatted[CONVERSION_OUTPUT_LIMIT + 1];
    BracketChar bracket[kBracketLimit];
};

struct Parser {
    Layout* layout = nullptr;
    const std::string* tmpl = nullptr;
    std::size_t pos = 0;               // next template byte
    va_list* args = nullptr;           // the call's arguments, or
    const LayoutArgs* table = nullptr; // the arguments given as data
    int table_data = 0;                // next pointer of table->data
    ParseBuffers* buf = nullptr;
    int pending_len = 0; // formatted characters of the last conversion
    int pending_pos = 0;
    int pushed = kEnd; // one character given back, or kEnd
    long consumed = 0; // characters read so far, formatted ones included
    int err = 0;       // the first error found
};

int fail(Parser& p, int err) {
    if (p.err == 0) p.err = err;
    return kFailed;
}

bool is_digit(int c) {
    return c >= '0' && c <= '9';
}

int saturated(int value, int digit) {
    long v = static_cast<long>(value) * 10 + digit;
    return v > kNumberCap ? kNumberCap : static_cast<int>(v);
}

// ---------------------------------------------------------------------------
// Taking arguments, from the call or from the table

void* take_variable(Parser& p) {
    return p.table ? p.table->variable : va_arg(*p.args, void*);
}

const FieldType* take_type(Parser& p) {
    return p.table ? p.table->type : va_arg(*p.args, const FieldType*);
}

const void* take_data(Parser& p) {
    if (!p.table) return va_arg(*p.args, const void*);
    const int i = p.table_data++;
    return p.table->data && i < p.table->data_count ? p.table->data[i] : nullptr;
}

Bound* take_bound(Parser& p) {
    return p.table ? p.table->bound : va_arg(*p.args, Bound*);
}

// ---------------------------------------------------------------------------
// Reading characters

// The next character of the template with its conversions expanded: a byte,
// kEnd, or kFailed.
int next_char(Parser& p) {
    if (p.err) return kFailed;
    if (p.pushed != kEnd) {
        const int c = p.pushed;
        p.pushed = kEnd;
        ++p.consumed;
        return c;
    }
    for (;;) {
        if (p.pending_pos < p.pending_len) {
            ++p.consumed;
            return static_cast<unsigned char>(p.buf->formatted[p.pending_pos++]);
        }
        if (p.pos >= p.tmpl->size()) return kEnd;
        const auto c = static_cast<unsigned char>((*p.tmpl)[p.pos++]);
        if (c != '%') {
            ++p.consumed;
            return c;
        }
        p.pending_pos = 0;
        const int err = format_conversion(*p.tmpl, p.pos, p.args, p.buf->formatted, &p.pending_len);
        if (err) return fail(p, err);
    }
}

// The next character where the template must go on.
int need_char(Parser& p) {
    const int c = next_char(p);
    if (c == kEnd) return fail(p, TEMPLATE_ERR_UNEXPECTED_END);
    return c;
}

void give_back(Parser& p, int c) {
    p.pushed = c;
    --p.consumed;
}

// Reads a bracket's content after its '[' up to the closing ']' into
// p.buf->bracket. The number of characters stored, or -1.
int read_bracket(Parser& p, int too_long_err) {
    int written = 0; // characters of the content as written, quotes included
    int n = 0;
    for (;;) {
        int c = need_char(p);
        if (c < 0) return -1;
        if (c == ']') return n;
        bool quoted = false;
        if (c == '@') {
            if (++written > kBracketLimit) return fail(p, too_long_err), -1;
            c = need_char(p);
            if (c < 0) return -1;
            quoted = true;
        }
        if (++written > kBracketLimit)
            return fail(p, quoted ? TEMPLATE_ERR_QUOTED_TOO_LONG : too_long_err), -1;
        p.buf->bracket[n++] = {static_cast<unsigned char>(c), quoted};
    }
}

// A decimal number in bracket characters [from, to): leading blanks, then an
// optional minus sign when allowed, then at least one digit and nothing else.
// Returns 1, or 0 with the error recorded.
int bracket_number(Parser& p, int from, int to, bool allow_minus, int& value, bool& negative) {
    const BracketChar* s = p.buf->bracket;
    while (from < to && s[from].ch == ' ')
        ++from;
    negative = false;
    if (allow_minus && from < to && s[from].ch == '-') {
        negative = true;
        ++from;
    }
    if (from == to) return fail(p, TEMPLATE_ERR_BAD_OPTION), 0;
    value = 0;
    for (int i = from; i < to; ++i) {
        if (!is_digit(s[i].ch)) return fail(p, TEMPLATE_ERR_BAD_OPTION), 0;
        value = saturated(value, s[i].ch - '0');
    }
    return 1;
}

int first_comma(const Parser& p, int n) {
    for (int i = 0; i < n; ++i)
        if (p.buf->bracket[i].ch == ',' && !p.buf->bracket[i].quoted) return i;
    return -1;
}

// ---------------------------------------------------------------------------
// Placing

void grow(Layout& l, int rows, int cols) {
    if (rows > l.rows) l.rows = rows;
    if (cols > l.cols) l.cols = cols;
}

void put_text(Layout& l, unsigned char ch) {
    l.text.push_back({l.cur_row, l.cur_col, ch});
    grow(l, l.cur_row + 1, l.cur_col + 1);
    ++l.cur_col;
}

void new_line(Layout& l) {
    ++l.cur_row;
    l.cur_col = 0;
}

// @p[row,col] or @p[col], after the 'p'.
int read_position(Parser& p) {
    const int c = need_char(p);
    if (c < 0) return 0;
    if (c != '[') return fail(p, TEMPLATE_ERR_POSITION_BRACKET), 0;
    const int n = read_bracket(p, TEMPLATE_ERR_BRACKET_TOO_LONG);
    if (n < 0) return 0;
    const int comma = first_comma(p, n);
    int row = 0, col = 0;
    bool negative = false;
    if (comma < 0) {
        if (!bracket_number(p, 0, n, false, col, negative)) return 0;
        p.layout->cur_col = col;
        return 1;
    }
    if (!bracket_number(p, 0, comma, false, row, negative)) return 0;
    if (!bracket_number(p, comma + 1, n, false, col, negative)) return 0;
    p.layout->cur_row = row;
    p.layout->cur_col = col;
    return 1;
}

// A repeat after its "@[": the count and text are left in the bracket buffer.
// Returns the count, with the text at [text_from, n), or -1.
int read_repeat(Parser& p, int& text_from, int& n) {
    n = read_bracket(p, TEMPLATE_ERR_BRACKET_TOO_LONG);
    if (n < 0) return -1;
    const int comma = first_comma(p, n);
    if (comma < 0 || comma + 1 == n) return fail(p, TEMPLATE_ERR_BAD_REPEAT), -1;
    int count = 0;
    bool negative = false;
    if (!bracket_number(p, 0, comma, true, count, negative)) return -1;
    text_from = comma + 1;
    const long total = static_cast<long>(count) * (n - text_from);
    if (negative || total > kRepeatLimit) return fail(p, TEMPLATE_ERR_REPEAT_RANGE), -1;
    return count;
}

int write_repeat(Parser& p) {
    int from = 0, n = 0;
    const int count = read_repeat(p, from, n);
    if (count < 0) return 0;
    Layout& l = *p.layout;
    for (int k = 0; k < count; ++k) {
        for (int i = from; i < n; ++i) {
            const unsigned char ch = p.buf->bracket[i].ch;
            if (ch == '\n')
                new_line(l);
            else
                put_text(l, ch);
        }
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Fields

void add_picture_char(LayoutField& f, unsigned char ch, bool writeable) {
    f.picture += static_cast<char>(writeable ? ' ' : ch);
    f.writeable.push_back(writeable ? 1 : 0);
    if (writeable) ++f.length;
}

bool is_option_start(int c) {
    return c == '{' || c == 'p' || c == 'h' || c == 'w' || c == 'd' || c == 'b' || c == 'm' ||
           c == '[';
}

// The number after an option letter; it ends at the next option or at '['.
// present tells whether any digit was read. Returns 1, or 0.
int option_number(Parser& p, bool allow_minus, int& value, bool& present) {
    value = 0;
    present = false;
    bool negative = false;
    bool first = true;
    for (;;) {
        const int c = need_char(p);
        if (c < 0) return 0;
        if (is_option_start(c)) {
            give_back(p, c);
            break;
        }
        if (c == '-' && allow_minus && first) {
            negative = true;
        } else if (is_digit(c)) {
            value = saturated(value, c - '0');
            present = true;
        } else {
            return fail(p, TEMPLATE_ERR_BAD_OPTION), 0;
        }
        first = false;
    }
    if (negative) value = present ? -value : -1;
    return 1;
}

int read_name(Parser& p, LayoutField& f) {
    for (;;) {
        const int c = need_char(p);
        if (c < 0) return 0;
        if (c == '}') break;
        if (static_cast<int>(f.name.size()) >= kNameLimit)
            return fail(p, TEMPLATE_ERR_NAME_TOO_LONG), 0;
        f.name += static_cast<char>(c);
    }
    if (f.name.empty()) return fail(p, TEMPLATE_ERR_BAD_OPTION), 0;
    return 1;
}

// The picture after its '[' up to the matching ']'.
int read_picture(Parser& p, LayoutField& f) {
    const long start = p.consumed;
    auto too_long = [&](int err) {
        if (p.consumed - start <= kBracketLimit) return false;
        fail(p, err);
        return true;
    };
    for (;;) {
        int c = need_char(p);
        if (c < 0) return 0;
        if (c == ']') return 1;
        bool quoted = false;
        if (c == '@') {
            if (too_long(TEMPLATE_ERR_PICTURE_TOO_LONG)) return 0;
            c = need_char(p);
            if (c < 0) return 0;
            if (c == '[') {
                int from = 0, n = 0;
                const int count = read_repeat(p, from, n);
                if (count < 0 || too_long(TEMPLATE_ERR_PICTURE_TOO_LONG)) return 0;
                for (int k = 0; k < count; ++k)
                    for (int i = from; i < n; ++i) {
                        const BracketChar& b = p.buf->bracket[i];
                        add_picture_char(f, b.ch, b.ch == '#' && !b.quoted);
                    }
                continue;
            }
            quoted = true;
        }
        if (too_long(quoted ? TEMPLATE_ERR_QUOTED_TOO_LONG : TEMPLATE_ERR_PICTURE_TOO_LONG))
            return 0;
        add_picture_char(f, static_cast<unsigned char>(c), c == '#' && !quoted);
    }
}

// A field after "@f": its arguments, its options and its picture.
int read_field(Parser& p) {
    LayoutField f;
    f.variable = take_variable(p);
    f.type = take_type(p);
    int hot = -1;
    int width = 0;
    for (;;) {
        const int c = need_char(p);
        if (c < 0) return 0;
        int value = 0;
        bool present = false;
        switch (c) {
        case '{':
            f.name.clear();
            if (!read_name(p, f)) return 0;
            continue;
        case 'p':
            f.protect = true;
            continue;
        case 'm':
            continue;
        case 'b':
            f.bound = take_bound(p);
            f.has_bound = true;
            continue;
        case 'h':
            if (!option_number(p, true, value, present)) return 0;
            hot = present ? value : -1;
            continue;
        case 'w':
            if (!option_number(p, false, value, present)) return 0;
            width = value;
            continue;
        case 'd':
            if (!option_number(p, false, value, present)) return 0;
            if (value < 1) value = 1;
            f.data.clear();
            for (int i = 0; i < value; ++i)
                f.data.push_back(take_data(p));
            continue;
        case '[':
            break;
        default:
            return fail(p, TEMPLATE_ERR_BAD_OPTION), 0;
        }
        break;
    }
    if (!read_picture(p, f)) return 0;

    Layout& l = *p.layout;
    const int picture_length = static_cast<int>(f.picture.size());
    f.hot = (hot >= 0 && hot <= kHotLimit && hot < picture_length) ? hot : -1;
    f.width = width > 0 ? width : picture_length;
    f.number = static_cast<int>(l.fields.size());
    f.row = l.cur_row;
    f.col = l.cur_col;
    grow(l, f.row + 1, f.col + f.width);
    if (f.has_bound && f.bound) grow(l, f.row + f.bound->bound_rows, f.col + f.bound->bound_cols);
    l.cur_col += f.width;
    l.fields.push_back(std::move(f));
    return 1;
}

// ---------------------------------------------------------------------------
// Templates

// A code after its '@'.
int read_code(Parser& p) {
    const int c = need_char(p);
    if (c < 0) return 0;
    switch (c) {
    case '@':
    case ']':
        put_text(*p.layout, static_cast<unsigned char>(c));
        return 1;
    case 'p':
        return read_position(p);
    case '[':
        return write_repeat(p);
    case 'f':
        return read_field(p);
    default:
        return fail(p, TEMPLATE_ERR_UNKNOWN_CODE), 0;
    }
}

// 1 when layout is a layout (and, for an addition, still open); otherwise the
// misuse is reported.
bool check_layout(const Layout* layout, bool adding) {
    if (!layout) {
        fatal_hook(1, TEMPLATE_ERR_NO_LAYOUT, 0);
        return false;
    }
    if (layout->magic != kLayoutMagic) {
        fatal_hook(1, TEMPLATE_ERR_NOT_LAYOUT, 0);
        return false;
    }
    if (adding && layout->finished) {
        fatal_hook(1, TEMPLATE_ERR_NOT_LAYOUT, layout->calls);
        return false;
    }
    return true;
}

// Interprets a CP437 template with its arguments from args or, when args is
// null, from table. layout has been checked.
int interpret(Layout* layout, const std::string& tmpl, va_list* args, const LayoutArgs* table) {
    ++layout->calls;
    auto* buf = static_cast<ParseBuffers*>(tagged_alloc(TAG_SCREEN, sizeof(ParseBuffers)));
    if (!buf) return 0;
    Parser p;
    p.layout = layout;
    p.tmpl = &tmpl;
    p.args = args;
    p.table = table;
    p.buf = buf;
    for (;;) {
        const int c = next_char(p);
        if (c == kEnd || c == kFailed) break;
        if (c == '\n')
            new_line(*layout);
        else if (c == '@')
            read_code(p);
        else
            put_text(*layout, static_cast<unsigned char>(c));
    }
    tagged_free(TAG_SCREEN, buf);
    if (p.err) {
        fatal_hook(1, p.err, layout->calls);
        return 0;
    }
    return 1;
}

} // namespace

Layout* layout_new() {
    void* block = tagged_alloc(TAG_SCREEN, sizeof(Layout));
    if (!block) return nullptr;
    return new (block) Layout{};
}

void layout_free(Layout* layout) {
    if (!layout || layout->magic != kLayoutMagic) return;
    layout->magic = 0;
    layout->~Layout();
    tagged_free(TAG_SCREEN, layout);
}

int layout_vadd(Layout* layout, const char* tmpl, va_list args) {
    if (!check_layout(layout, true)) return 0;
    const std::string text = cp437_from_utf8(tmpl ? tmpl : "");
    va_list ap;
    va_copy(ap, args);
    const int result = interpret(layout, text, &ap, nullptr);
    va_end(ap);
    return result;
}

int layout_add(Layout* layout, const char* tmpl, ...) {
    va_list ap;
    va_start(ap, tmpl);
    const int result = layout_vadd(layout, tmpl, ap);
    va_end(ap);
    return result;
}

int layout_add_cp437(Layout* layout, const char* tmpl, ...) {
    if (!check_layout(layout, true)) return 0;
    const std::string text = tmpl ? tmpl : "";
    va_list ap;
    va_start(ap, tmpl);
    const int result = interpret(layout, text, &ap, nullptr);
    va_end(ap);
    return result;
}

int layout_add_args(Layout* layout, const char* tmpl, const LayoutArgs* args) {
    if (!check_layout(layout, true)) return 0;
    const std::string text = cp437_from_utf8(tmpl ? tmpl : "");
    const LayoutArgs none;
    return interpret(layout, text, nullptr, args ? args : &none);
}

int layout_finish(Layout* layout) {
    if (!check_layout(layout, false)) return 0;
    layout->finished = true;
    return 1;
}

int layout_find_name(const Layout* layout, const char* name) {
    if (!layout || layout->magic != kLayoutMagic || !name || !*name) return -1;
    for (const LayoutField& f : layout->fields)
        if (f.name == name) return f.number;
    return -1;
}

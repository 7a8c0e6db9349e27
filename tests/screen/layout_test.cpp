/*
 * Checks a small template language that puts text and input fields on a screen layout. A test
 * passes templates to layout_add or one of its variants, then reads back the Layout itself: its
 * written cells, its fields, its extent and the current position. Errors do not end the process
 * here, because the fixture installs a fatal handler that records the reported numbers in the
 * shared g_fatal, and the tests compare them. Position, extent and call count carry over from call
 * to call on one layout, so table-driven tests create a new layout for each case. The boundaries
 * of a limit are split between tests: the largest accepted size is in a limits test, the first
 * rejected one among the malformed templates.
 */
#include "screen/layout.h"

#include "screen/field_type.h"
#include "system/fatal_error.h"
#include "system/inspection.h"
#include "system/tagged_memory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The -1 defaults show that no report has arrived, since a reported number may itself be 0.
struct FatalCall {
    int count = 0;
    int pr = -1;
    int err = -1;
    int mp = -1;
};
// SetUp clears this before each test. Within a test the count keeps growing, so a test expecting
// one report per step has to reset it itself.
FatalCall g_fatal;

// Returns to its caller instead of stopping, which lets the failing layout call go on to return 0.
// Only the numbers of the latest report are kept, while the count covers all of them since the
// last reset.
void record_fatal(int pr, int err, int mp) {
    ++g_fatal.count;
    g_fatal.pr = pr;
    g_fatal.err = err;
    g_fatal.mp = mp;
}

// Memory from layout_new is accounted under a memory tag and goes back through layout_free, so a
// plain delete must not be used on these pointers.
struct LayoutDeleter {
    void operator()(Layout* l) const { layout_free(l); }
};
using LayoutPtr = std::unique_ptr<Layout, LayoutDeleter>;

// Two types that differ in address; the tests compare only the pointer stored in a field, so the
// null members do not matter here.
const FieldType kTypeA{"type a", 0, nullptr, nullptr, nullptr, nullptr, nullptr};
const FieldType kTypeB{"type b", 0, nullptr, nullptr, nullptr, nullptr, nullptr};

// The layout's text as rows of its extent; '.' marks a cell nothing was
// written to (a written blank shows as a blank).
std::vector<std::string> render(const Layout& l) {
    // Every row gets the full width of the extent, so expected rows must be padded with '.' to
    // equal length. If two cells share a position, the later one wins.
    std::vector<std::string> rows(l.rows, std::string(l.cols, '.'));
    for (const LayoutText& t : l.text) {
        EXPECT_LT(t.row, l.rows);
        EXPECT_LT(t.col, l.cols);
        // EXPECT_LT reports a cell outside the extent but does not leave the function, so this
        // test keeps the write inside the vectors. Codes above 127 survive the cast as bytes: 196
        // is compared as '\xC4'.
        if (t.row < l.rows && t.col < l.cols) rows[t.row][t.col] = static_cast<char>(t.ch);
    }
    return rows;
}

// Each row without its trailing unwritten cells.
std::vector<std::string> render_trimmed(const Layout& l) {
    std::vector<std::string> rows = render(l);
    // For a row of dots alone find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole
    // row is erased. A dot written by a template at the end of a row is trimmed as well.
    for (std::string& r : rows)
        r.erase(r.find_last_not_of('.') + 1);
    return rows;
}

// '#' for a writeable position, '.' for a literal one.
std::string mask(const LayoutField& f) {
    std::string m;
    for (unsigned char w : f.writeable)
        m += w ? '#' : '.';
    return m;
}

// Gives each test an empty layout and a recording fatal handler. The handler goes in before
// layout_new, so a report made during creation would be recorded too. The layout is freed with the
// fixture object, after TearDown has put the previous handler back.
class LayoutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_fatal = FatalCall{};
        previous_ = fatal_hook_install(record_fatal);
        layout_.reset(layout_new());
        // A fatal failure in SetUp keeps the test body from running, so l() is not called on a
        // null pointer.
        ASSERT_NE(layout_, nullptr);
    }
    void TearDown() override { fatal_hook_install(previous_); }

    // Valid only while layout_ holds a layout; MemoryRunsOut resets it and must not call this.
    Layout& l() { return *layout_; }

    LayoutPtr layout_;
    FatalHandler previous_ = nullptr;
};

// ---------------------------------------------------------------------------
// Text, positions, repeats

struct TextCase {
    const char* tmpl;
    std::vector<std::string> rows; // the whole extent
    // Where the next character would go. It can lie outside the extent: after a final newline the
    // row is one past the last row.
    int cur_row;
    int cur_col;
};

// Covers plain text, @p positions, @[count,text] repeats, and '@' quoting. One number in @p sets
// the column and keeps the row: "@p[2,3]A@p[5]B" writes A at 2,3 and B at 2,5, leaving the
// position at 2,6. In a repeat only the first comma separates, so "@[2,a,b]" gives "a,ba,b".
TEST_F(LayoutTest, PlacesTextPositionsAndRepeats) {
    // A newline goes to column 0 of the next row, also inside a repeat. "@p[1,2]@[2,x\n]" writes x
    // at 1,2, then x at 2,0, and ends at 3,0 while the extent stays at three rows.
    const std::vector<TextCase> cases = {
        {"@p[0,0]X", {"X"}, 0, 1},
        {"@p[ 0,0]X", {"X"}, 0, 1},
        {"@p[ 2, 3]X", {"....", "....", "...X"}, 2, 4},
        {"@p[2,3]A@p[5]B", {"......", "......", "...A.B"}, 2, 6},
        {"@p[3]@p[1,1]q", {"..", ".q"}, 1, 2},
        {"@@@@ ", {"@@ "}, 0, 3},
        {"a@]b", {"a]b"}, 0, 3},
        {"ab\ncd", {"ab", "cd"}, 1, 2},
        {"@[10,\n]Z", {".", ".", ".", ".", ".", ".", ".", ".", ".", ".", "Z"}, 10, 1},
        {"A@[0,x]B", {"AB"}, 0, 2},
        {"@[3,ab]", {"ababab"}, 0, 6},
        {"@[ 3, ]|", {"   |"}, 0, 4},
        {"@[2,@]]", {"]]"}, 0, 2},
        {"@[2,@@]", {"@@"}, 0, 2},
        {"@[2,a,b]", {"a,ba,b"}, 0, 6},
        {"@[2,[x]", {"[x[x"}, 0, 4},
        {"@p[1,2]@[2,x\n]", {"...", "..x", "x.."}, 3, 0},
        {"\n      Title@[9, ]Date",
         {"........................", "      Title         Date"},
         1,
         24},
        {"x%%y%%d", {"x%y%d"}, 0, 5},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.tmpl);
        LayoutPtr lay(layout_new());
        // The template is also a printf-style format, so "%%" yields one '%'. In "x%%y%%d" the
        // final d is plain text and no argument is read.
        ASSERT_EQ(layout_add(lay.get(), c.tmpl), 1);
        EXPECT_EQ(render(*lay), c.rows);
        EXPECT_EQ(lay->cur_row, c.cur_row);
        EXPECT_EQ(lay->cur_col, c.cur_col);
        EXPECT_TRUE(lay->fields.empty());
    }
    EXPECT_EQ(g_fatal.count, 0);
}

TEST_F(LayoutTest, Utf8TemplateBecomesCp437) {
    // The repeat counts characters, not bytes: one corner, 25 line characters and one corner make
    // 27 cells, although each of these characters takes three bytes in UTF-8.
    ASSERT_EQ(layout_add(&l(), "┌@[25,─]┐"), 1);
    ASSERT_EQ(l().text.size(), 27u);
    EXPECT_EQ(l().text[0].ch, 218);
    // Cells are stored in the order they were written, so on this single row the index equals the
    // column.
    for (int i = 1; i <= 25; ++i) {
        EXPECT_EQ(l().text[i].ch, 196) << i;
        EXPECT_EQ(l().text[i].col, i);
    }
    EXPECT_EQ(l().text[26].ch, 191);
    EXPECT_EQ(l().cols, 27);
    EXPECT_EQ(l().rows, 1);
}

TEST_F(LayoutTest, Cp437TemplateAndValuesAreNotConverted) {
    // The three UTF-8 bytes of a box line stay three bytes in a CP437 template
    // and in a %s value; in a UTF-8 template they are one character.
    ASSERT_EQ(layout_add_cp437(&l(), "\xE2\x94\x80|"), 1);
    ASSERT_EQ(layout_add(&l(), "%s|", "\xE2\x94\x80"), 1);
    ASSERT_EQ(layout_add(&l(), "\xE2\x94\x80"), 1);
    std::vector<int> bytes;
    for (const LayoutText& t : l().text)
        bytes.push_back(t.ch);
    // Four codes come from the CP437 call and four from the %s call, whose value is inserted byte
    // for byte. The last call converts its template, so the same three bytes become the single
    // code 196.
    EXPECT_EQ(bytes, (std::vector<int>{0xE2, 0x94, 0x80, '|', 0xE2, 0x94, 0x80, '|', 196}));
}

TEST_F(LayoutTest, CallsContinueAtTheCurrentPosition) {
    ASSERT_EQ(layout_add(&l(), "ab"), 1);
    ASSERT_EQ(layout_add(&l(), "cd"), 1);
    EXPECT_EQ(render(l()), (std::vector<std::string>{"abcd"}));
    // The trailing newline is remembered, so the next call starts at row 1, column 0.
    ASSERT_EQ(layout_add(&l(), "e\n"), 1);
    ASSERT_EQ(layout_add(&l(), "f"), 1);
    ASSERT_EQ(layout_add(&l(), "@p[3,2]g"), 1);
    // Uses the row left by the previous call: h lands at 3,6.
    ASSERT_EQ(layout_add(&l(), "@p[6]h"), 1);
    EXPECT_EQ(render(l()), (std::vector<std::string>{"abcde..", "f......", ".......", "..g...h"}));
    EXPECT_EQ(l().calls, 6);
    EXPECT_EQ(g_fatal.count, 0);
}

TEST_F(LayoutTest, KeyReferenceTemplate) {
    const std::string tmpl =
        std::string("\n  Movement keys:@[14, ]Scroll Score Columns:\n@[9, ]CTRL-ARROWS,@[12, ]"
                    "SHIFT->, SHIFT-<,\n@[9, ]TAB, SHIFT-TAB") +
        "@[10, ]CTRL-PgUp, CTRL-PgDn\n\n  Student data box:   F2      save data:@[8, ]ALT-S\n"
        "@[30, ]save & quit:      ALT-Q\n  spread" +
        "sheet layout: F3      aver method:      ALT-M\n  roster layout:      F4      compute "
        "aver:     ALT-" +
        "C\n@[30, ]distributions:    ALT-D\n  lock fields:@[8, ]F6      alphabetiz" +
        "e:      ALT-A\n  unlock fields:      F5      rank by aver:     ALT-R\n" +
        "@[30, ]switch name/id:   ALT-X\n  menu:      ESC or  F10      edit note:@[8, ]ALT-N\n" +
        "@[30, ]view note:@[8, ]ALT-V\n  quick adder:    Grey +      class note: SHIFT-ALT-N";
    // The text contains no '%', so it can serve as the format without further arguments. The
    // repeats do the column alignment: "  Movement keys:" is 16 characters, and 14 blanks bring
    // the next heading to column 30.
    ASSERT_EQ(layout_add(&l(), tmpl.c_str()), 1);
    const std::string b30(30, ' ');
    const std::vector<std::string> expected = {
        "",
        "  Movement keys:              Scroll Score Columns:",
        "         CTRL-ARROWS,            SHIFT->, SHIFT-<,",
        "         TAB, SHIFT-TAB          CTRL-PgUp, CTRL-PgDn",
        "",
        "  Student data box:   F2      save data:        ALT-S",
        b30 + "save & quit:      ALT-Q",
        "  spreadsheet layout: F3      aver method:      ALT-M",
        "  roster layout:      F4      compute aver:     ALT-C",
        b30 + "distributions:    ALT-D",
        "  lock fields:        F6      alphabetize:      ALT-A",
        "  unlock fields:      F5      rank by aver:     ALT-R",
        b30 + "switch name/id:   ALT-X",
        "  menu:      ESC or  F10      edit note:        ALT-N",
        b30 + "view note:        ALT-V",
        "  quick adder:    Grey +      class note: SHIFT-ALT-N",
    };
    EXPECT_EQ(render_trimmed(l()), expected);
    // The template begins with a newline, so row 0 exists but is empty. The width comes from the
    // longest lines, 30 columns plus 23 characters.
    EXPECT_EQ(l().rows, 16);
    EXPECT_EQ(l().cols, 53);
}

// ---------------------------------------------------------------------------
// Conversions

TEST_F(LayoutTest, FormatsConversions) {
    struct Case {
        const char* tmpl;
        std::string expected;
    };
    // The layout_add call is evaluated as an argument, before the trace begins, and the trace ends
    // when check returns. That is why the row comparisons in the loops add the template
    // themselves.
    auto check = [](const Case& c, int ok) {
        SCOPED_TRACE(c.tmpl);
        EXPECT_EQ(ok, 1);
        EXPECT_EQ(g_fatal.count, 0);
    };
    // Returns a copy, so the text outlives the temporary rows. A layout without rows gives an
    // empty string instead of an index into nothing.
    auto row0 = [](Layout* lay) { return render(*lay).empty() ? "" : render(*lay)[0]; };

    // Values are grouped by type because they travel through variable arguments, where the type
    // passed must match the one the conversion reads. %hd narrows to 16 bits: 70000 - 65536 =
    // 4464. In "%05d" the sign counts towards the width, giving "-0042".
    const std::vector<std::pair<Case, int>> ints = {
        {{"%d", "42"}, 42},       {{"%5d|", "   42|"}, 42}, {{"%-5d|", "42   |"}, 42},
        {{"%05d", "-0042"}, -42}, {{"%+d", "+7"}, 7},       {{"% d", " 7"}, 7},
        {{"%.3i", "005"}, 5},     {{"%c", "A"}, 'A'},       {{"%3c|", "  A|"}, 'A'},
        {{"%hd", "4464"}, 70000},
    };
    for (const auto& [c, v] : ints) {
        LayoutPtr lay(layout_new());
        check(c, layout_add(lay.get(), c.tmpl, v));
        EXPECT_EQ(row0(lay.get()), c.expected) << c.tmpl;
    }
    // 3000000000 is above the largest 32-bit int, so it would print as negative if it were read as
    // signed.
    const std::vector<std::pair<Case, unsigned>> unsigneds = {
        {{"%u", "3000000000"}, 3000000000u},
        {{"%x", "ff"}, 255u},
        {{"%X", "FF"}, 255u},
        {{"%#o", "010"}, 8u},
        {{"%08x", "0000beef"}, 0xbeefu},
    };
    for (const auto& [c, v] : unsigneds) {
        LayoutPtr lay(layout_new());
        check(c, layout_add(lay.get(), c.tmpl, v));
        EXPECT_EQ(row0(lay.get()), c.expected) << c.tmpl;
    }
    {
        LayoutPtr lay(layout_new());
        // These values need a long of more than 32 bits; a conversion that dropped the l would
        // lose the upper part.
        const Case c{"%ld %lx %li", "9000000000 1234567890 -9000000000"};
        check(c, layout_add(lay.get(), c.tmpl, 9000000000L, 0x1234567890UL, -9000000000L));
        EXPECT_EQ(row0(lay.get()), c.expected);
    }
    const std::vector<std::pair<Case, double>> reals = {
        {{"%6.2f", "  3.14"}, 3.14159},   {{"%e", "1.234500e+03"}, 1234.5},
        {{"%E", "1.234500E+03"}, 1234.5}, {{"%g", "0.0001"}, 0.0001},
        {{"%G", "1E-10"}, 1e-10},         {{"%lf", "2.500000"}, 2.5},
        {{"%-6.1f|", "3.5   |"}, 3.5},
    };
    for (const auto& [c, v] : reals) {
        LayoutPtr lay(layout_new());
        check(c, layout_add(lay.get(), c.tmpl, v));
        EXPECT_EQ(row0(lay.get()), c.expected) << c.tmpl;
    }
    // A null string prints as nothing, giving "<>". A value of "%d" comes out unchanged, so
    // inserted text is not searched again for conversions.
    const std::vector<std::pair<Case, const char*>> texts = {
        {{"%s", "abc"}, "abc"},     {{"%-6s|", "abc   |"}, "abc"}, {{"%6s", "   abc"}, "abc"},
        {{"%.2s", "ab"}, "abcdef"}, {{"<%s>", "<>"}, nullptr},     {{"%s", "%d"}, "%d"},
    };
    for (const auto& [c, v] : texts) {
        LayoutPtr lay(layout_new());
        check(c, layout_add(lay.get(), c.tmpl, v));
        EXPECT_EQ(row0(lay.get()), c.expected) << c.tmpl;
    }
}

// Output of a conversion runs through the same markup scanner as the template itself. A value may
// therefore move the position, start a repeat or create a field, and a caller who wants a literal
// '@' from a value must double it.
TEST_F(LayoutTest, FormattedCharactersAreMarkup) {
    ASSERT_EQ(layout_add(&l(), "%s", "@p[3,4]Z"), 1);
    EXPECT_EQ(render(l()), (std::vector<std::string>{".....", ".....", ".....", "....Z"}));

    LayoutPtr lay(layout_new());
    // '@' from a value and '@' from the template make "@@": one literal '@'.
    ASSERT_EQ(layout_add(lay.get(), "%c@|%s", '@', "@[3,-]"), 1);
    EXPECT_EQ(render(*lay), (std::vector<std::string>{"@|---"}));

    LayoutPtr fields(layout_new());
    int variable = 0;
    // The field code arrives through the value, yet its variable and type are still taken from the
    // argument list, right after the string. Of the picture "x##" only the two '#' count towards
    // the length.
    ASSERT_EQ(layout_add(fields.get(), "%s", "@f{from_value}[x##]", &variable, &kTypeA), 1);
    ASSERT_EQ(fields->fields.size(), 1u);
    EXPECT_EQ(fields->fields[0].name, "from_value");
    EXPECT_EQ(fields->fields[0].variable, &variable);
    EXPECT_EQ(fields->fields[0].length, 2);
    EXPECT_EQ(g_fatal.count, 0);
}

TEST_F(LayoutTest, ConversionLimits) {
    const std::string v511(511, 'v');
    // 511 characters from one conversion are accepted; the malformed templates include a value of
    // 600, which gives code 53.
    ASSERT_EQ(layout_add(&l(), "%s", v511.c_str()), 1);
    EXPECT_EQ(l().cols, 511);
    // 39 characters from '%' to the letter are accepted.
    const std::string conversion39 = "%" + std::string(37, '-') + "s";
    ASSERT_EQ(conversion39.size(), 39u);
    ASSERT_EQ(layout_add(&l(), ("\n" + conversion39 + "|").c_str(), "ab"), 1);
    EXPECT_EQ(render_trimmed(l())[1], "ab|");
    EXPECT_EQ(g_fatal.count, 0);
}

// ---------------------------------------------------------------------------
// Fields

struct FieldCase {
    const char* tmpl;
    // The width is the w option if given, otherwise the picture's length. It may be smaller or
    // larger than the picture: "@fw3[#####]" shows 3 cells for 5 positions, "@fw8[##]" shows 8 for
    // 2.
    int row, col, width;
    // The picture after repeats and quotes are resolved, with a blank at each writeable position.
    // A quoted "@#" stays as a literal '#'.
    const char* picture;
    const char* mask; // '#' writeable, '.' literal
    // The number of writeable positions, not the picture's length: "[ ##### ]" has 7 characters
    // and length 5.
    int length;
    bool protect;
    // Index into the picture, or -1 for none. An index past a short picture gives -1 without an
    // error ("@fh2[ab]"), and so does 16 even when the picture has 20 characters, while 15 is
    // kept.
    int hot;
    const char* name;
    // A plain d, and also d0, takes one pointer; d2 takes two.
    int data; // data pointers taken
    int cur_col;
};

// Field options may come in varying order, as in "@fw4{nm}ph1m[####]". A repeat inside the picture
// is expanded first: "@[3,#-]" becomes "#-#-#-", with positions 0, 2 and 4 writeable. The longest
// name here has 29 characters; 30 give code 79.
TEST_F(LayoutTest, CreatesFields) {
    const std::vector<FieldCase> cases = {
        {"@p[0,0]@f[ ##### ]", 0, 0, 7, "       ", ".#####.", 5, false, -1, "", 0, 7},
        {"@p[0,0]@fp[###]", 0, 0, 3, "   ", "###", 3, true, -1, "", 0, 3},
        {"@p[16,14]@f{doit_butt}[  Accept  ]", 16, 14, 10, "  Accept  ", "..........", 0, false, -1,
         "doit_butt", 0, 24},
        {"@p[0,28]@fd2[ ### ]", 0, 28, 5, "     ", ".###.", 3, false, -1, "", 2, 33},
        {"@p[0,5]@fw19[@[25,#]]", 0, 5, 19, "                         ",
         "#########################", 25, false, -1, "", 0, 24},
        {"@p[13,1]@fpd3[@[4,#]]", 13, 1, 4, "    ", "####", 4, true, -1, "", 3, 5},
        {"@p[0,16]@f{FLD_name}w16[@[5,#]]", 0, 16, 16, "     ", "#####", 5, false, -1, "FLD_name",
         0, 32},
        {"@fw3[#####]", 0, 0, 3, "     ", "#####", 5, false, -1, "", 0, 3},
        {"@fw8[##]", 0, 0, 8, "  ", "##", 2, false, -1, "", 0, 8},
        {"@fh1[ab]", 0, 0, 2, "ab", "..", 0, false, 1, "", 0, 2},
        {"@fh0[ab]", 0, 0, 2, "ab", "..", 0, false, 0, "", 0, 2},
        {"@fh2[ab]", 0, 0, 2, "ab", "..", 0, false, -1, "", 0, 2},
        {"@fh-1[ab]", 0, 0, 2, "ab", "..", 0, false, -1, "", 0, 2},
        {"@fh15[@[16,x]]", 0, 0, 16, "xxxxxxxxxxxxxxxx", "................", 0, false, 15, "", 0,
         16},
        {"@fh16[@[20,x]]", 0, 0, 20, "xxxxxxxxxxxxxxxxxxxx", "....................", 0, false, -1,
         "", 0, 20},
        {"@f[a@#b@@c@]]", 0, 0, 6, "a#b@c]", "......", 0, false, -1, "", 0, 6},
        {"@f[@[3,#-]]", 0, 0, 6, " - - -", "#.#.#.", 3, false, -1, "", 0, 6},
        {"@f[@[2,@#]x]", 0, 0, 3, "##x", "...", 0, false, -1, "", 0, 3},
        {"@fw4{nm}ph1m[####]", 0, 0, 4, "    ", "####", 4, true, 1, "nm", 0, 4},
        {"@fd[#]", 0, 0, 1, " ", "#", 1, false, -1, "", 1, 1},
        {"@fd0[#]", 0, 0, 1, " ", "#", 1, false, -1, "", 1, 1},
        {"@f[]", 0, 0, 0, "", "", 0, false, -1, "", 0, 0},
        {"ab@f[#]", 0, 2, 1, " ", "#", 1, false, -1, "", 0, 3},
        {"@p[1,0]@f{a2345678901234567890123456789}[#]", 1, 0, 1, " ", "#", 1, false, -1,
         "a2345678901234567890123456789", 0, 1},
    };
    int variable = 0;
    const int d0 = 0, d1 = 0, d2 = 0;
    const void* data[] = {&d0, &d1, &d2};
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.tmpl);
        LayoutPtr lay(layout_new());
        // Three data pointers are passed in every case. Templates that ask for fewer leave the
        // rest unread, which variable arguments permit.
        ASSERT_EQ(layout_add(lay.get(), c.tmpl, &variable, &kTypeA, data[0], data[1], data[2]), 1);
        ASSERT_EQ(lay->fields.size(), 1u);
        const LayoutField& f = lay->fields[0];
        EXPECT_EQ(f.number, 0);
        EXPECT_EQ(f.row, c.row);
        EXPECT_EQ(f.col, c.col);
        EXPECT_EQ(f.width, c.width);
        EXPECT_EQ(f.picture, c.picture);
        EXPECT_EQ(mask(f), c.mask);
        EXPECT_EQ(f.length, c.length);
        EXPECT_EQ(f.protect, c.protect);
        EXPECT_EQ(f.hot, c.hot);
        EXPECT_EQ(f.name, c.name);
        EXPECT_EQ(f.variable, &variable);
        EXPECT_EQ(f.type, &kTypeA);
        // Must be an ASSERT, because the loop below indexes the vector up to this count.
        ASSERT_EQ(static_cast<int>(f.data.size()), c.data);
        for (int i = 0; i < c.data; ++i)
            EXPECT_EQ(f.data[i], data[i]);
        EXPECT_FALSE(f.has_bound);
        EXPECT_EQ(lay->cur_row, c.row);
        // The position moves past the width, not the picture: "@fw19" at column 5 ends at 24
        // although its picture has 25 characters.
        EXPECT_EQ(lay->cur_col, c.cur_col);
        EXPECT_EQ(lay->rows, c.row + 1);
        // Fields enlarge the extent like text does. Even "@f[]" with width 0 produces one row,
        // with zero columns.
        EXPECT_EQ(lay->cols, c.col + c.width);
    }
    EXPECT_EQ(g_fatal.count, 0);
}

// Numbers continue across calls on the same layout, and the name lookup returns that number. Names
// must match in full and in case.
TEST_F(LayoutTest, FieldsAreNumberedAndFoundByName) {
    ASSERT_EQ(layout_add(&l(), "@p[0,0]@f{FLD_line_num}p[####]", nullptr, &kTypeA), 1);
    ASSERT_EQ(layout_add(&l(), "@p[0,5]@f[##]", nullptr, &kTypeA), 1);
    ASSERT_EQ(layout_add(&l(), "@p[0,12]@f{FLD_grade}[##]", nullptr, &kTypeB), 1);
    ASSERT_EQ(l().fields.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(l().fields[i].number, i);
    EXPECT_EQ(layout_find_name(&l(), "FLD_grade"), 2);
    EXPECT_EQ(layout_find_name(&l(), "FLD_line_num"), 0);
    EXPECT_EQ(layout_find_name(&l(), "FLD_GRADE"), -1);
    EXPECT_EQ(layout_find_name(&l(), "FLD_grad"), -1);
    // Field 1 has no name, but searching for an empty name does not find it.
    EXPECT_EQ(layout_find_name(&l(), ""), -1);
    EXPECT_EQ(layout_find_name(&l(), nullptr), -1);
    EXPECT_EQ(layout_find_name(nullptr, "FLD_grade"), -1);
    EXPECT_EQ(l().cols, 14);
}

TEST_F(LayoutTest, BoundWindowWidensTheExtent) {
    // The two numbers act as the rows and columns of the bound object when the extent is computed.
    Bound list{BOUND_LIST, 8, 36};
    const char* text = "x";
    ASSERT_EQ(
        layout_add(&l(), "@p[0,0]Notes@p[2,0]@f{scorinfosled}db[]", nullptr, &kTypeA, text, &list),
        1);
    ASSERT_EQ(l().fields.size(), 1u);
    const LayoutField& f = l().fields[0];
    EXPECT_EQ(f.width, 0);
    EXPECT_TRUE(f.picture.empty());
    EXPECT_TRUE(f.has_bound);
    EXPECT_EQ(f.bound, &list);
    ASSERT_EQ(f.data.size(), 1u);
    EXPECT_EQ(f.data[0], text);
    // The field has no width of its own; the bound object is measured from the field's position.
    // Row 2 plus 8 rows gives 10, and column 0 plus 36 columns gives 36, more than the 5 columns
    // of "Notes".
    EXPECT_EQ(l().rows, 10);
    EXPECT_EQ(l().cols, 36);
    // A smaller bound object leaves the extent as it is.
    Bound action{BOUND_ACTION, 0, 0};
    // This field ends at column 1 + 23 = 24 and adds no rows, so neither dimension grows.
    ASSERT_EQ(layout_add(&l(), "@p[0,1]@fh2b[  Save file    (alt-s) ]", nullptr, &kTypeB, &action),
              1);
    EXPECT_EQ(l().rows, 10);
    EXPECT_EQ(l().cols, 36);
    EXPECT_EQ(l().fields[1].hot, 2);
    EXPECT_EQ(l().fields[1].picture[2], 'S');
    EXPECT_EQ(l().fields[1].bound, &action);
    EXPECT_EQ(l().fields[1].width, 23);
    EXPECT_EQ(g_fatal.count, 0);
}

TEST_F(LayoutTest, ArgumentsAreTakenInTemplateOrder) {
    int var1 = 0, var2 = 0;
    const int d0 = 0, d1 = 0, d2 = 0;
    Bound bound1{BOUND_MENU, 1, 1};
    Bound bound2{BOUND_LIST, 1, 1};
    // A field takes its variable and type first, then whatever its options ask for, in the order
    // they are written. "d2b" therefore reads two data pointers and then the bound object, while
    // "bd" reads the bound object first. Arguments in another order would be read as the wrong
    // kind.
    ASSERT_EQ(layout_add(&l(), "%d|%s@p[1,0]@f{first}d2b[##]%c@fbd[#]%5.1f", 42, "ab", &var1,
                         &kTypeA, &d0, &d1, &bound1, 'Z', &var2, &kTypeB, &bound2, &d2, 3.5),
              1);
    // In row 1 the two dots are the first field's unwritten cells, Z is at column 2, the second
    // field at column 3, and "%5.1f" fills columns 4 to 8.
    EXPECT_EQ(render_trimmed(l()), (std::vector<std::string>{"42|ab", "..Z.  3.5"}));
    ASSERT_EQ(l().fields.size(), 2u);
    const LayoutField& a = l().fields[0];
    EXPECT_EQ(a.variable, &var1);
    EXPECT_EQ(a.type, &kTypeA);
    EXPECT_EQ(a.data, (std::vector<const void*>{&d0, &d1}));
    EXPECT_EQ(a.bound, &bound1);
    const LayoutField& b = l().fields[1];
    EXPECT_EQ(b.row, 1);
    EXPECT_EQ(b.col, 3);
    EXPECT_EQ(b.variable, &var2);
    EXPECT_EQ(b.type, &kTypeB);
    EXPECT_EQ(b.bound, &bound2);
    EXPECT_EQ(b.data, (std::vector<const void*>{&d2}));
    EXPECT_EQ(g_fatal.count, 0);
}

// A table line's arguments come as data: the same fields as the call form,
// whatever order the options name them in.
TEST_F(LayoutTest, ArgumentsGivenAsDataAreTakenAsTheTemplateAsksForThem) {
    int var = 0;
    const int d0 = 0, d1 = 0;
    Bound bound{BOUND_MENU, 1, 1};
    const void* const data[] = {&d0, &d1};
    // Members are picked by kind, so "bd2" works here without the caller matching the order of the
    // options. The same object can serve several calls, since each field starts again at the first
    // data pointer.
    LayoutArgs args;
    args.variable = &var;
    args.type = &kTypeA;
    args.data = data;
    args.data_count = 2;
    args.bound = &bound;
    ASSERT_EQ(layout_add_args(&l(), "@p[0,0]@f{a}bd2[##]", &args), 1);
    ASSERT_EQ(layout_add_args(&l(), "@p[1,0]@fd3[#]", &args), 1);
    // "%%" still gives one '%' in this form, and the UTF-8 line character is still converted to
    // CP437.
    ASSERT_EQ(layout_add_args(&l(), "@p[2,0]50%% done─", &args), 1);
    ASSERT_EQ(layout_add_args(&l(), "@p[3,0]@f[#]", nullptr), 1);
    EXPECT_EQ(g_fatal.count, 0);
    ASSERT_EQ(l().fields.size(), 3u);
    const LayoutField& a = l().fields[0];
    EXPECT_EQ(a.name, "a");
    EXPECT_EQ(a.variable, &var);
    EXPECT_EQ(a.type, &kTypeA);
    EXPECT_EQ(a.bound, &bound);
    EXPECT_EQ(a.data, (std::vector<const void*>{&d0, &d1}));
    // Past the pointers given, a data pointer is null.
    EXPECT_EQ(l().fields[1].data, (std::vector<const void*>{&d0, &d1, nullptr}));
    // Supplying a bound object is not enough; a field without the b option ignores it.
    EXPECT_FALSE(l().fields[1].has_bound);
    // No arguments: a field with no variable and no type.
    EXPECT_EQ(l().fields[2].variable, nullptr);
    EXPECT_EQ(l().fields[2].type, nullptr);
    EXPECT_EQ(render_trimmed(l())[2], "50% done\xC4");
}

// There are no values for conversions in a template given with its
// arguments as data: a conversion is reported, not read from the arguments.
TEST_F(LayoutTest, ConversionWithoutValuesIsReported) {
    int var = 0;
    LayoutArgs args;
    args.variable = &var;
    args.type = &kTypeA;
    EXPECT_EQ(layout_add_args(&l(), "@p[0,0]%d@f[#]", &args), 0);
    EXPECT_EQ(g_fatal.count, 1);
    EXPECT_EQ(g_fatal.pr, 1);
    EXPECT_EQ(g_fatal.err, TEMPLATE_ERR_BAD_CONVERSION);
    // The number of the failing call on this layout, counting that call itself.
    EXPECT_EQ(g_fatal.mp, 1);
    // Processing stops at the conversion, so the field code after it creates nothing.
    EXPECT_TRUE(l().fields.empty());
}

TEST_F(LayoutTest, ConversionsInsideCodes) {
    // The choice pop-up's item: row and hot letter from %d, the text from %s.
    int variable = 0;
    // The variable and type are read as soon as @f is met, before %d and %s inside the field code.
    // Hence they stand between the row 3 and the hot index 1 in the argument list.
    ASSERT_EQ(layout_add(&l(), "@p[%d,0] @fh%d[%s] ", 3, &variable, &kTypeA, 1, "No"), 1);
    ASSERT_EQ(l().fields.size(), 1u);
    const LayoutField& f = l().fields[0];
    EXPECT_EQ(f.row, 3);
    EXPECT_EQ(f.col, 1);
    EXPECT_EQ(f.picture, "No");
    EXPECT_EQ(f.hot, 1);
    EXPECT_EQ(f.variable, &variable);
    // A written blank, two unwritten field cells and another written blank; this leaves the
    // position at column 4.
    EXPECT_EQ(render_trimmed(l())[3], " .. ");
    EXPECT_EQ(l().cur_col, 4);
    EXPECT_EQ(g_fatal.count, 0);
}

// Two separate limits apply: 80 characters as typed between the brackets, and 1000 characters
// after a repeat is expanded. Each is tested here at its highest accepted value.
TEST_F(LayoutTest, BracketAndRepeatLimits) {
    const std::string x78(78, 'x');
    // 80 characters inside the brackets, quotes counted.
    ASSERT_EQ(layout_add(&l(), ("@[1," + x78 + "]").c_str()), 1);
    ASSERT_EQ(layout_add(&l(), ("\n@[1," + std::string(76, 'y') + "@@]").c_str()), 1);
    // The limit covers count times text length: 1000 * 1 and 500 * 2 both just fit, while 501 * 2
    // = 1002 is rejected with code 64.
    ASSERT_EQ(layout_add(&l(), "\n@[1000,x]\n@[500,ab]"), 1);
    int variable = 0;
    ASSERT_EQ(layout_add(&l(), ("\n@f[" + std::string(80, '#') + "]").c_str(), &variable, &kTypeA),
              1);
    // Ten repeats are only 60 typed characters but expand to 90 positions, so the limit of 80 does
    // not apply to the expanded picture.
    ASSERT_EQ(layout_add(&l(), "\n@f[@[9,#]@[9,#]@[9,#]@[9,#]@[9,#]@[9,#]@[9,#]@[9,#]@[9,#]@[9,#]]",
                         &variable, &kTypeA),
              1);
    ASSERT_EQ(layout_add(&l(), "\n@f[@[1000,#]]", &variable, &kTypeA), 1);
    const std::vector<std::string> rows = render_trimmed(l());
    EXPECT_EQ(rows[0], x78);
    EXPECT_EQ(rows[1], std::string(76, 'y') + "@");
    EXPECT_EQ(rows[2], std::string(1000, 'x'));
    EXPECT_EQ(rows[3].size(), 1000u);
    ASSERT_EQ(l().fields.size(), 3u);
    EXPECT_EQ(l().fields[0].length, 80);
    EXPECT_EQ(l().fields[1].length, 90);
    EXPECT_EQ(l().fields[2].length, 1000);
    EXPECT_EQ(g_fatal.count, 0);
}

// ---------------------------------------------------------------------------
// Malformed templates

enum class Args { none, text, field };

// One template with the error code it must give and the kind of arguments its call needs.
struct ErrorCase {
    std::string tmpl;
    int err;
    Args args;
};

TEST_F(LayoutTest, MalformedTemplatesAreReported) {
    const std::string long_text(600, 'z');
    // Many entries sit one step past an accepted size. "@[1," with 77 x's and "@y" puts the '@' at
    // character 80 and its quoted character at 81, giving 60; 79 plain x's make 81 and give 62. An
    // overlong field picture gives 63 instead. The templates listed with 58 end before their code
    // is complete.
    const std::vector<ErrorCase> cases = {
        {"%600s", 53, Args::text},
        {"%s", 53, Args::text},
        {"%k", 56, Args::none},
        {"%5-d", 56, Args::none},
        {"%*d", 56, Args::none},
        {"%lld", 56, Args::none},
        {"%n", 56, Args::none},
        {"%" + std::string(38, '-') + "s", 56, Args::none},
        {"@", 58, Args::none},
        {"%", 58, Args::none},
        {"%-5", 58, Args::none},
        {"@p", 58, Args::none},
        {"@p[1,2", 58, Args::none},
        {"@p[@", 58, Args::none},
        {"@[3,ab", 58, Args::none},
        {"@[2,@", 58, Args::none},
        {"@f", 58, Args::field},
        {"@f{nm", 58, Args::field},
        {"@fw12", 58, Args::field},
        {"@fh", 58, Args::field},
        {"@f[##", 58, Args::field},
        {"@f[@", 58, Args::field},
        {"@f[@[3,#]", 58, Args::field},
        {"@[5]", 59, Args::none},
        {"@[5,]", 59, Args::none},
        {"@[]", 59, Args::none},
        {"@f[@[5]]", 59, Args::field},
        {"@[1," + std::string(77, 'x') + "@y]", 60, Args::none},
        {"@f[" + std::string(79, '#') + "@#]", 60, Args::field},
        {"@[1," + std::string(79, 'x') + "]", 62, Args::none},
        {"@p[" + std::string(78, ' ') + "1,2]", 62, Args::none},
        {"@f[" + std::string(81, '#') + "]", 63, Args::field},
        {"@f[@[9,#]@[9,#]@[9,#]@[9,#]@[9,#]@[9,#]@[9,#]@[9,#]@[9,#]@[9,#]@[9,#]@[9,#]@[9,#]"
         "@[9,#]]",
         63, Args::field},
        {"@[-1,x]", 64, Args::none},
        {"@[1001,x]", 64, Args::none},
        {"@[501,ab]", 64, Args::none},
        {"@f[@[1001,#]]", 64, Args::field},
        {"@x", 74, Args::none},
        {"@a[1]", 74, Args::none},
        {"@c[2]", 74, Args::none},
        {"@ ", 74, Args::none},
        {"@\n", 74, Args::none},
        {"@p5]", 75, Args::none},
        {"@p ", 75, Args::none},
        {"@p\n[1]", 75, Args::none},
        {"@fz[#]", 77, Args::field},
        {"@f p[#]", 77, Args::field},
        {"@fw1x[#]", 77, Args::field},
        {"@fw-2[#]", 77, Args::field},
        {"@fd-1[#]", 77, Args::field},
        {"@fh1-[#]", 77, Args::field},
        {"@f{}[#]", 77, Args::field},
        {"@p[1,a]", 77, Args::none},
        {"@p[1 ,2]", 77, Args::none},
        {"@p[1,2,3]", 77, Args::none},
        {"@p[]", 77, Args::none},
        {"@p[-1,0]", 77, Args::none},
        {"@[x,y]", 77, Args::none},
        {"@[,y]", 77, Args::none},
        {"@[-,y]", 77, Args::none},
        {"@f{" + std::string(30, 'n') + "}[#]", 79, Args::field},
    };
    int variable = 0;
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.tmpl.size() > 60 ? c.tmpl.substr(0, 60) + "..." : c.tmpl);
        // The count is expected to be exactly 1 per case, so the previous case's report must be
        // cleared.
        g_fatal = FatalCall{};
        LayoutPtr lay(layout_new());
        // A successful first call makes the failing one number 2, which is what mp must show
        // below.
        ASSERT_EQ(layout_add(lay.get(), "ok"), 1);
        int result = -1;
        // The arguments have to suit what the template may read before it fails; a field template
        // without its variable and type would read arguments that were not passed.
        switch (c.args) {
        case Args::none:
            result = layout_add(lay.get(), c.tmpl.c_str());
            break;
        case Args::text:
            result = layout_add(lay.get(), c.tmpl.c_str(), long_text.c_str());
            break;
        case Args::field:
            result = layout_add(lay.get(), c.tmpl.c_str(), &variable, &kTypeA);
            break;
        }
        EXPECT_EQ(result, 0);
        EXPECT_EQ(g_fatal.count, 1);
        EXPECT_EQ(g_fatal.pr, 1);
        EXPECT_EQ(g_fatal.err, c.err);
        EXPECT_EQ(g_fatal.mp, 2);
        // The layout stays usable: a further call is counted and works.
        ASSERT_EQ(layout_add(lay.get(), "\n!"), 1);
        // The failed call is counted too: "ok", the malformed template and the final one.
        EXPECT_EQ(lay->calls, 3);
        EXPECT_EQ(g_fatal.count, 1);
    }
}

// A null pointer gives code 61 and a wrong magic value gives 69. Both report mp as 0, since no
// call has been counted.
TEST_F(LayoutTest, MissingOrForeignLayoutIsReported) {
    EXPECT_EQ(layout_add(nullptr, "abc"), 0);
    EXPECT_EQ(g_fatal.count, 1);
    EXPECT_EQ(g_fatal.err, 61);
    EXPECT_EQ(g_fatal.mp, 0);
    EXPECT_EQ(layout_add_cp437(nullptr, "abc"), 0);
    EXPECT_EQ(g_fatal.err, 61);
    EXPECT_EQ(layout_finish(nullptr), 0);
    // One report from each of the three functions; the count was not reset between them.
    EXPECT_EQ(g_fatal.count, 3);

    Layout foreign;
    foreign.magic = 0x1234;
    foreign.calls = 7;
    g_fatal = FatalCall{};
    EXPECT_EQ(layout_add(&foreign, "abc"), 0);
    EXPECT_EQ(g_fatal.count, 1);
    EXPECT_EQ(g_fatal.pr, 1);
    EXPECT_EQ(g_fatal.err, 69);
    EXPECT_EQ(g_fatal.mp, 0);
    // The layout is refused before it is touched: the call count stays at 7 and no text is added.
    EXPECT_EQ(foreign.calls, 7);
    EXPECT_TRUE(foreign.text.empty());
    EXPECT_EQ(layout_find_name(&foreign, "x"), -1);
}

TEST_F(LayoutTest, FinishedLayoutTakesNoMoreTemplates) {
    ASSERT_EQ(layout_add(&l(), "ab"), 1);
    EXPECT_EQ(layout_finish(&l()), 1);
    EXPECT_TRUE(l().finished);
    // Finishing twice is allowed and reports nothing.
    EXPECT_EQ(layout_finish(&l()), 1);
    EXPECT_EQ(g_fatal.count, 0);
    EXPECT_EQ(layout_add(&l(), "cd"), 0);
    EXPECT_EQ(g_fatal.count, 1);
    // The same code as for a layout with a wrong magic value, so the code alone does not tell the
    // two apart.
    EXPECT_EQ(g_fatal.err, 69);
    EXPECT_EQ(l().text.size(), 2u);
}

TEST_F(LayoutTest, MemoryRunsOut) {
    // Frees the fixture's layout so that the baseline below does not include it.
    layout_.reset();
    const std::size_t budget = memory_budget_bytes();
    const std::size_t before = memory_in_use(TAG_SCREEN);
    Layout* lay = layout_new();
    ASSERT_NE(lay, nullptr);
    EXPECT_GE(memory_in_use(TAG_SCREEN), before + sizeof(Layout));

    // Budget minus free memory is the amount in use, so with 100 in total and 60 free the budget
    // drops to 40 and any further allocation fails.
    memory_set_budget(budget - memory_free_bytes()); // nothing left
    EXPECT_EQ(layout_new(), nullptr);
    EXPECT_EQ(layout_add(lay, "abc"), 0);
    EXPECT_TRUE(lay->text.empty());
    // Running out of memory shows only in the return values, null or 0, unlike template errors,
    // which also go to the fatal handler.
    EXPECT_EQ(g_fatal.count, 0);
    // The budget outlives this test, so it must be restored. The checks since it was lowered are
    // EXPECTs, because a failing ASSERT would return before this line.
    memory_set_budget(budget);

    EXPECT_EQ(layout_add(lay, "abc"), 1);
    EXPECT_EQ(lay->text.size(), 3u);
    // Three cells are stored, yet the tag still shows just the Layout itself: storing them leaves
    // no lasting charge under this tag.
    EXPECT_EQ(memory_in_use(TAG_SCREEN), before + sizeof(Layout));
    // Freed by hand rather than by LayoutPtr, because the next line checks that the memory has
    // been returned.
    layout_free(lay);
    EXPECT_EQ(memory_in_use(TAG_SCREEN), before);
}

} // namespace

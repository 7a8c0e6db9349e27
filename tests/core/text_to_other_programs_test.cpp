// Text that reaches other programs: CSV cells a spreadsheet would run as
// formulas get an apostrophe (and lose it again on import), and text from
// outside shown in a message has its control characters escaped and is cut.
#include "core/csv_export.h"
#include "core/class_data.h"
#include "core/roster_import.h"
#include "core/shown_text.h"
#include "core/student_table.h"
#include "core/report_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Each field also goes back through the unguard, so one apostrophe put on must be exactly one
// taken off. That is why "'=x" gains a second: left as it is, it would come back as "=x".
// "'quoted'" has no formula behind its apostrophe, so both directions leave it alone. The
// exemption for numbers needs the whole field to be one: "-1e" has no exponent digits and is
// guarded.
TEST(FormulaGuard, CellsThatStartAFormulaGetAnApostropheAndNumbersDoNot) {
    const struct {
        const char* field;
        const char* guarded;
    } cases[] = {
        {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
        {"+SUM(A1)", "'+SUM(A1)"},
        {"@x", "'@x"},
        {"-1+2", "'-1+2"},
        {"-", "'-"},
        {"+", "'+"},
        {"\tx", "'\tx"},
        {"\rx", "'\rx"},
        {"'=x", "''=x"}, // apostrophes before a formula: one more
        {"''@x", "'''@x"},
        {"-3", "-3"}, // plain numbers are numbers
        {"+2.5", "+2.5"},
        {"-.5", "-.5"},
        {"-1e3", "-1e3"},
        {"-1e", "'-1e"},
        {"-3 apples", "'-3 apples"},
        {"'-3", "''-3"},
        {"O'Neil, Bo", "O'Neil, Bo"},
        {"'quoted'", "'quoted'"},
        {"L=62", "L=62"},
        {"", ""},
        {"Adams, Ann", "Adams, Ann"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(CsvFormulaGuarded(c.field), c.guarded);
        EXPECT_EQ(CsvFormulaUnguarded(CsvFormulaGuarded(c.field)), c.field);
    }
}

// Fills the caller's class and returns the same reference. A negative student count is taken as no
// table yet. The first name overwrites record 0 and the others are appended, so six names in a
// fresh class give the six rows the export test expects.
ClassData& ClassWith(ClassData& cls, const char* const* names, int n) {
    if (StudentCount(cls) < 0) AllocateTable(cls, &Told());
    for (int i = 0; i < n; ++i) {
        StudentRecord r;
        ClearRecord(&r);
        std::snprintf(r.name, sizeof r.name, "%s", names[i]);
        // Student 0 gets "-1", student 1 "-2": negative numbers, which the export must leave
        // without an apostrophe.
        std::snprintf(r.id, sizeof r.id, "%d", -i - 1);
        if (i == 0)
            PutRecord(cls, 0, r);
        else
            AppendRecord(cls, r, &Told());
    }
    return cls;
}

TEST(FormulaGuard, TheExportGuardsUnlessRawAndTheImportGivesTheClassBack) {
    const char* names[] = {"=HYPERLINK(\"x\")", "+SUM(A1)", "@x", "-2+3", "'=y", "Plain"};
    ClassData cls;
    ClassWith(cls, names, 6);
    CsvExportOptions o;
    std::string csv;
    ASSERT_EQ(ExportCsv(cls, o, &csv), 6);
    // The guard goes on before the CSV quoting, so the apostrophe stands inside the quotes. The
    // leading line feed ties the match to the start of a row.
    EXPECT_NE(csv.find("\n\"'=HYPERLINK(\"\"x\"\")\",-1,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\n'+SUM(A1),-2,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\n'@x,-3,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\n'-2+3,-4,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\n''=y,-5,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\nPlain,-6,"), std::string::npos) << csv;
    RosterRead back;
    ASSERT_EQ(ReadRoster(csv, nullptr, &back), 1) << back.error;
    ASSERT_EQ(back.students.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(back.students[i].name, names[i]);
        // The index is cast before it is negated, since negating a size_t would wrap round.
        EXPECT_EQ(back.students[i].id, std::to_string(-static_cast<int>(i) - 1));
    }
    o.raw = true;
    ASSERT_EQ(ExportCsv(cls, o, &csv), 6);
    EXPECT_NE(csv.find("\n+SUM(A1),-2,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\n@x,-3,"), std::string::npos) << csv;
    // The string still held the guarded export, so this also needs the export to replace old
    // content. It looks for "'+" because the student named "'=y" has "'=" even in raw output.
    EXPECT_EQ(csv.find("'+"), std::string::npos) << csv;
}

// A max of 0 cuts nothing. Otherwise it counts characters, not bytes: three two-byte letters cut
// at 2 keep four bytes.
TEST(ShownText, ControlCharactersAreEscapedAndLongTextsCut) {
    const struct {
        std::string text;
        std::size_t max;
        std::string shown;
    } cases[] = {
        {"plain.tly", 0, "plain.tly"},
        {"caf\xC3\xA9.tly", 0, "caf\xC3\xA9.tly"},
        {"\x1B]0;owned\x07x.tly", 0, "\\x1B]0;owned\\x07x.tly"},
        {"a\nb\rc\x7F", 0, "a\\x0Ab\\x0Dc\\x7F"},
        {"\xC2\x9B"
         "31m red",
         0, "\\u009B31m red"}, // C1 CSI, as UTF-8
        {"\xC2\x85next", 0, "\\u0085next"},
        {"\x9B"
         "bad",
         0, "\\x9Bbad"},               // a byte that is not UTF-8
        {"\xE2\x82", 0, "\\xE2\\x82"}, // a character cut short
        {"abcdef", 3, "abc... (6 characters)"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9", 2, "\xC3\xA9\xC3\xA9... (3 characters)"},
        {"abc", 3, "abc"},
        {"back\\slash", 0, "back\\slash"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(ShownText(c.text, c.max), c.shown);
        // Escaping again changes nothing: a message may escape a line twice.
        EXPECT_EQ(ShownText(ShownText(c.text)), ShownText(c.text));
    }
}

TEST(ShownText, ARosterRefusalEscapesC1CharactersAndCutsAHugeField) {
    const std::string huge(10 * 1024 * 1024, 'x');
    // The literals are split because a hex escape takes every hex digit after it: "\x9B2J" would
    // read as \x9B2.
    const std::string csv = "Name,ID\n"
                            "\xC2\x9B"
                            "2J\xC2\x9D"
                            "0;t\xC2\x9C,1\n" // C1 CSI, OSC, ST
                            "\"" +
                            huge + "\",2\n";
    RosterRead r;
    ASSERT_EQ(ReadRoster(csv, nullptr, &r), 1) << r.error;
    ASSERT_EQ(r.refusals.size(), 2u);
    // rfind from position 0 can match only there, making it a test of the prefix.
    EXPECT_EQ(r.refusals[0].rfind("row 2: name \"\\u009B2J\\u009D0;t\\u009C\"", 0), 0u)
        << r.refusals[0];
    EXPECT_EQ(r.refusals[0].find("\xC2\x9B"), std::string::npos);
    EXPECT_EQ(r.refusals[1].rfind(
                  "row 3: name \"" + std::string(40, 'x') + "... (10485760 characters)\"", 0),
              0u)
        << r.refusals[1].substr(0, 200);
    // The cut name with its label and count takes 79 bytes, which leaves about 120 for the reason.
    EXPECT_LT(r.refusals[1].size(), 200u);
}

} // namespace

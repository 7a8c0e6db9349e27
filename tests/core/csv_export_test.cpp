// The class as CSV: the header from the column titles, quoting, the PC
// character set converted to UTF-8, trimmed texts, the chosen columns only,
// the points row and the cell filter.
#include "core/csv_export.h"
#include "core/cp437.h"
#include "core/class_data.h"

#include "core/class_record.h"
#include "core/student_table.h"
#include "core/report_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void FreshClass(ClassData& cls) {
    if (StudentCount(cls) >= 0) ReleaseTable(cls);
    ASSERT_EQ(AllocateTable(cls, &Told()), 1);
    ResetClassRecord(cls);
    Told() = Report{};
}

StudentRecord Student(const char* name, const char* id, const char* section, const char* average,
                      const char* grade) {
    StudentRecord r;
    ClearRecord(&r);
    std::snprintf(r.name, sizeof r.name, "%s", name);
    std::snprintf(r.id, sizeof r.id, "%s", id);
    std::snprintf(r.section, sizeof r.section, "%s", section);
    std::snprintf(r.average, sizeof r.average, "%s", average);
    std::snprintf(r.grade, sizeof r.grade, "%s", grade);
    return r;
}

void Title(ClassData& cls, int column, const char* title, const char* type = "Num",
           double points = 100, double weight = 1) {
    ScoreColumn c;
    GetColumn(cls, column, &c);
    std::snprintf(c.title, sizeof c.title, "%s", title);
    std::snprintf(c.type, sizeof c.type, "%s", type);
    c.points = points;
    c.weight = weight;
    PutColumn(cls, column, c);
}

// Takes out a leading "L=" the way a drop mark filter would.
int StripL(char* text) {
    char* p = std::strstr(text, "L=");
    if (!p) return 0;
    p[0] = ' ';
    p[1] = ' ';
    return 1;
}

TEST(CsvExport, HeaderQuotingAndPcCharactersAsUtf8) {
    ClassData cls;
    FreshClass(cls);
    // "Müller, Zoë" and a box character in the ID, in the PC character set.
    ASSERT_EQ(PutRecord(cls, 0,
                        Student("M\x81ller, Zo\x89          ",
                                "  A\xC4"
                                "1  ",
                                "02", " 87.50", "B+")),
              1);
    ASSERT_EQ(AppendRecord(cls, Student("Say \"Hi\"", "", "", "   err", ""), &Told()), 1);
    ASSERT_EQ(AppendRecord(cls, Student("Plain", "7", "1", "     *", "A"), &Told()), 1);
    SetScoreText(cls, 0, 0, "    85");
    SetScoreText(cls, 0, 3, "  L=62");
    SetScoreText(cls, 1, 3, "     X");
    SetScoreText(cls, 2, 0, "85    ");
    Title(cls, 0, "   Quiz, one");
    Title(cls, 3, "");
    CsvExportOptions o;
    o.columns[0] = 1;
    o.columns[3] = 1;
    std::string csv;
    ASSERT_EQ(ExportCsv(cls, o, &csv), 3);
    EXPECT_EQ(csv, "Name,ID,Section,Average,Grade,\"Quiz, one\",Score 4\n"
                   "\"Müller, Zoë\",A─1,02,87.50,B+,85,L=62\n"
                   "\"Say \"\"Hi\"\"\",,,err,,,X\n"
                   "Plain,7,1,*,A,85,\n");
    o.cell_filter = StripL;
    ASSERT_EQ(ExportCsv(cls, o, &csv), 3);
    EXPECT_NE(csv.find("\"Müller, Zoë\",A─1,02,87.50,B+,85,62\n"), std::string::npos) << csv;
}

TEST(CsvExport, PointsRowGivesFullMarksWeightsAndTotalPoints) {
    ClassData cls;
    FreshClass(cls);
    ASSERT_EQ(PutRecord(cls, 0, Student("Ann", "1", "", "", "")), 1);
    Title(cls, 0, "Test", "Num", 50, 2);
    Title(cls, 1, "Essay", "Let", 100, 1.5);
    SetTotalPoints(cls, 150);
    CsvExportOptions o;
    o.columns[0] = o.columns[1] = 1;
    o.with_points = true;
    std::string csv;
    ASSERT_EQ(ExportCsv(cls, o, &csv), 1);
    // A letter column's full marks are the top grade value (4 by default).
    EXPECT_EQ(csv, "Name,ID,Section,Average,Grade,Test,Essay\n"
                   "Points and weight,,,points 150,,points 50; weight 2,points 4; weight 1.5\n"
                   "Ann,1,,,,,\n");
}

TEST(CsvExport, RecordsNotInUseAreLeftOutAndNoTableFails) {
    ClassData cls;
    FreshClass(cls);
    CsvExportOptions o;
    std::string csv;
    // A new class: one blank record, only the header.
    EXPECT_EQ(ExportCsv(cls, o, &csv), 0);
    EXPECT_EQ(csv, "Name,ID,Section,Average,Grade\n");
    ReleaseTable(cls);
    EXPECT_EQ(ExportCsv(cls, o, &csv), -1);
}

// Every field of a record comes out as its trimmed text, in UTF-8, guarded
// unless raw and quoted, would: the export's own shortcuts for plain and for
// quoted ASCII give the same bytes.
TEST(CsvExport, ARecordsFieldsComeOutAsTheFieldByFieldConversionGivesThem) {
    const char* names[] = {"Adams, Ann",  "say \"x\"",   "\"Quoted\", Q", "a\"b,c",
                           "  Lead, trail ", "Plain Name", "=1+2, x",      "'apostrophe",
                           "\x90mile, E",   ",",          "\"",            "-3,5"};
    for (const bool raw : {false, true}) {
        for (const char* name : names) {
            SCOPED_TRACE(std::string(name) + (raw ? " raw" : ""));
            ClassData cls;
            FreshClass(cls);
            ASSERT_EQ(PutRecord(cls, 0, Student(name, name, "01", "", "")), 1);
            CsvExportOptions options;
            options.raw = raw;
            std::string out;
            ASSERT_EQ(ExportCsv(cls, options, &out), 1);
            std::string text = name;
            text.erase(0, text.find_first_not_of(' '));
            text.erase(text.find_last_not_of(' ') + 1);
            std::string utf8 = cp437_to_utf8(text);
            if (!raw) utf8 = CsvFormulaGuarded(utf8);
            const std::string field = CsvField(utf8);
            const std::string row = out.substr(out.find('\n') + 1);
            EXPECT_EQ(row, field + "," + field + ",01,,\n");
        }
    }
}

TEST(CsvExport, FieldsAreQuotedOnlyWhereTheyMustBe) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"x\"", "\"say \"\"x\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\rhere", "\"cr\rhere\""},
        {" lead", "\" lead\""},
        {"trail ", "\"trail \""},
        {"in side", "in side"},
        {"é", "é"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CsvField(c.in), c.out) << c.in;
}

} // namespace

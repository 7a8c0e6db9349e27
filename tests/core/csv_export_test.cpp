// The class as CSV: the header from the column titles, quoting, the PC
// character set converted to UTF-8, trimmed texts, the chosen columns only,
// the points row and the cell filter.
#include "core/csv_export.h"

#include "core/class_record.h"
#include "core/student_table.h"
#include "core/report_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void FreshClass() {
    if (StudentCount(TheClassData()) >= 0) ReleaseTable(TheClassData());
    ASSERT_EQ(AllocateTable(TheClassData(), &Told()), 1);
    ResetClassRecord(TheClassData());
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

void Title(int column, const char* title, const char* type = "Num", double points = 100,
           double weight = 1) {
    ScoreColumn c;
    GetColumn(TheClassData(), column, &c);
    std::snprintf(c.title, sizeof c.title, "%s", title);
    std::snprintf(c.type, sizeof c.type, "%s", type);
    c.points = points;
    c.weight = weight;
    PutColumn(TheClassData(), column, c);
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
    FreshClass();
    // "Müller, Zoë" and a box character in the ID, in the PC character set.
    ASSERT_EQ(PutRecord(TheClassData(), 0,
                        Student("M\x81ller, Zo\x89          ",
                                "  A\xC4"
                                "1  ",
                                "02", " 87.50", "B+")),
              1);
    ASSERT_EQ(AppendRecord(TheClassData(), Student("Say \"Hi\"", "", "", "   err", ""), &Told()),
              1);
    ASSERT_EQ(AppendRecord(TheClassData(), Student("Plain", "7", "1", "     *", "A"), &Told()), 1);
    SetScoreText(TheClassData(), 0, 0, "    85");
    SetScoreText(TheClassData(), 0, 3, "  L=62");
    SetScoreText(TheClassData(), 1, 3, "     X");
    SetScoreText(TheClassData(), 2, 0, "85    ");
    Title(0, "   Quiz, one");
    Title(3, "");
    CsvExportOptions o;
    o.columns[0] = 1;
    o.columns[3] = 1;
    std::string csv;
    ASSERT_EQ(ExportCsv(TheClassData(), o, &csv), 3);
    EXPECT_EQ(csv, "Name,ID,Section,Average,Grade,\"Quiz, one\",Score 4\n"
                   "\"Müller, Zoë\",A─1,02,87.50,B+,85,L=62\n"
                   "\"Say \"\"Hi\"\"\",,,err,,,X\n"
                   "Plain,7,1,*,A,85,\n");
    o.cell_filter = StripL;
    ASSERT_EQ(ExportCsv(TheClassData(), o, &csv), 3);
    EXPECT_NE(csv.find("\"Müller, Zoë\",A─1,02,87.50,B+,85,62\n"), std::string::npos) << csv;
}

TEST(CsvExport, PointsRowGivesFullMarksWeightsAndTotalPoints) {
    FreshClass();
    ASSERT_EQ(PutRecord(TheClassData(), 0, Student("Ann", "1", "", "", "")), 1);
    Title(0, "Test", "Num", 50, 2);
    Title(1, "Essay", "Let", 100, 1.5);
    SetTotalPoints(TheClassData(), 150);
    CsvExportOptions o;
    o.columns[0] = o.columns[1] = 1;
    o.with_points = true;
    std::string csv;
    ASSERT_EQ(ExportCsv(TheClassData(), o, &csv), 1);
    // A letter column's full marks are the top grade value (4 by default).
    EXPECT_EQ(csv, "Name,ID,Section,Average,Grade,Test,Essay\n"
                   "Points and weight,,,points 150,,points 50; weight 2,points 4; weight 1.5\n"
                   "Ann,1,,,,,\n");
}

TEST(CsvExport, RecordsNotInUseAreLeftOutAndNoTableFails) {
    FreshClass();
    CsvExportOptions o;
    std::string csv;
    // A new class: one blank record, only the header.
    EXPECT_EQ(ExportCsv(TheClassData(), o, &csv), 0);
    EXPECT_EQ(csv, "Name,ID,Section,Average,Grade\n");
    ReleaseTable(TheClassData());
    EXPECT_EQ(ExportCsv(TheClassData(), o, &csv), -1);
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

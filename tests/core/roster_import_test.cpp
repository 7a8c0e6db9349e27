// Rosters from CSV: the columns from the header or a list, the rows that
// are refused and why, the files refused whole, and adding the students to
// the class without twins, up to 300.
#include "core/roster_import.h"
#include "core/class_data.h"

#include "core/class_record.h"
#include "core/student_table.h"
#include "core/csv_export.h"
#include "core/report_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

void FreshClass(ClassData& cls) {
    if (StudentCount(cls) >= 0) ReleaseTable(cls);
    ASSERT_EQ(AllocateTable(cls, &Told()), 1);
    ResetClassRecord(cls);
}

std::string Field(const char* text) {
    std::string s = text;
    const std::size_t last = s.find_last_not_of(' ');
    return last == std::string::npos ? "" : s.substr(0, last + 1);
}

std::string Students(const RosterRead& r) {
    std::string out;
    for (const RosterStudent& s : r.students)
        out += std::to_string(s.row) + ":" + s.name + "|" + s.id + "|" + s.section + ";";
    return out;
}

TEST(RosterRead, ColumnsFromTheHeader) {
    const struct {
        const char* csv;
        const char* students;
    } cases[] = {
        {"Name,ID,Section\nAdams,1,01\n", "2:Adams|1|01;"},
        // Any case, blanks and underscores; other columns ignored; any order.
        // An unquoted comma ends the field: the name is the first part only.
        {"email,SECTION,student_id,Full Name\nx@y,2,7,Baker, Bill\n", "2:Baker|7|2;"},
        {"email,SECTION,student_id,Full Name\nx@y,2,7,\"Baker, Bill\"\n", "2:Baker, Bill|7|2;"},
        {"Last Name,First_Name,ID\nChen,Cora,9\n", "2:Chen, Cora|9|;"},
        {"surname,given name\nDiaz,\n,Eve\n", "2:Diaz||;3:Eve||;"},
        // CR LF, a byte-order mark, blank lines and blank rows passed over.
        {"\xEF\xBB\xBFName\r\n\r\nAnn\r\n , \r\nBo\r\n", "2:Ann||;4:Bo||;"},
        // Blanks around the fields are trimmed; a quoted field keeps a comma.
        {"name , id\n  \"Evans, Eve\"  ,  42  \n", "2:Evans, Eve|42|;"},
        // UTF-8 into the PC character set: é ü ñ and box characters.
        {"name\nJosé Müller ñ ─│\n", "2:Jos\x82 M\x81ller \xA4 \xC4\xB3||;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.csv);
        RosterRead r;
        ASSERT_EQ(ReadRoster(c.csv, nullptr, &r), 1) << r.error;
        EXPECT_EQ(Students(r), c.students);
    }
}

TEST(RosterRead, ColumnListForARosterWithoutHeader) {
    RosterColumns c;
    std::string why;
    ASSERT_EQ(ParseRosterColumns("last, first,-,ID", &c, &why), 1) << why;
    RosterRead r;
    ASSERT_EQ(ReadRoster("Adams,Ann,x,100\nBaker,Bill,y,101\n", &c, &r), 1);
    EXPECT_EQ(Students(r), "1:Adams, Ann|100|;2:Baker, Bill|101|;");
    ASSERT_EQ(ParseRosterColumns(",name,,section", &c, &why), 1) << why;
    ASSERT_EQ(ReadRoster("a,Cora,b,02\n", &c, &r), 1);
    EXPECT_EQ(Students(r), "1:Cora||02;");

    const char* bad[] = {"id,section", "name,nom", "name,id,name", ""};
    for (const char* list : bad) {
        why.clear();
        EXPECT_EQ(ParseRosterColumns(list, &c, &why), 0) << list;
        EXPECT_FALSE(why.empty()) << list;
    }
}

TEST(RosterRead, RowsRefusedWithTheirRowAndReason) {
    const std::string thirty(30, 'n');
    const std::string csv = "Name,ID,Section\n"
                            "Fine,1,01\n" +
                            thirty +
                            ",2,01\n"                // row 3: too long
                            "Li \xE6\x9D\x8E,3,01\n" // row 4: no PC byte (U+674E)
                            "\"Two\nLines\",4,01\n"  // row 5: a line end in the name
                            ",5,01\n"                // row 6: no name
                            "Ok,6,123\n"             // row 7: section too long
                            "Ok,\xE2\x97\x99,1\n"    // row 8: a glyph whose byte is LF
                            "Last,7,02\n";
    RosterRead r;
    ASSERT_EQ(ReadRoster(csv, nullptr, &r), 1) << r.error;
    EXPECT_EQ(Students(r), "2:Fine|1|01;9:Last|7|02;");
    ASSERT_EQ(r.refusals.size(), 6u);
    const char* starts[] = {"row 3: name",    "row 4: name",    "row 5: name",
                            "row 6: no name", "row 7: section", "row 8: ID"};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(r.refusals[i].rfind(starts[i], 0), 0u) << r.refusals[i];
    EXPECT_NE(r.refusals[0].find("30 characters"), std::string::npos) << r.refusals[0];
    EXPECT_NE(r.refusals[0].find("holds 25"), std::string::npos) << r.refusals[0];
    EXPECT_NE(r.refusals[1].find("U+674E"), std::string::npos) << r.refusals[1];
    // Every refusal is one line.
    for (const std::string& line : r.refusals)
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    // 25 characters fit, in PC bytes: "é" is one.
    RosterRead fits;
    ASSERT_EQ(ReadRoster("name\n" + std::string(24, 'e') + "é\n", nullptr, &fits), 1);
    EXPECT_EQ(fits.refusals.size(), 0u);
    EXPECT_EQ(fits.students.size(), 1u);
}

TEST(RosterRead, FilesRefusedWhole) {
    const struct {
        std::string csv;
        const char* says;
    } cases[] = {
        {std::string("Name\nAnn\n\0\x01\x02", 12), "line 3 holds a NUL byte"},
        {"Name\nB\xFF\xFE\n", "line 2 holds bytes that are not UTF-8"},
        {"Name\nAnn\n\"Bo,1\nCy\n", "row 3: a quoted field is never closed"},
        {"Name\nAn\"n\n", "row 2: a quote out of place"},
        {"Name\n\"Ann\"x\n", "row 2: a quote out of place"},
        {"Email,Phone\na,b\n", "row 1: the header names no name column"},
        {"", "row 1: the header names no name column"},
        {"#TLY data file: DO NOT EDIT\r\n#Version number\r\n200\r\n",
         "row 1: the header names no name column"},
    };
    for (const auto& c : cases) {
        RosterRead r;
        EXPECT_EQ(ReadRoster(c.csv, nullptr, &r), -1) << c.says;
        EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
        EXPECT_TRUE(r.students.empty());
    }
}

TEST(RosterAdd, BelowTheClassWithoutTwins) {
    ClassData cls;
    FreshClass(cls);
    StudentRecord r;
    ClearRecord(&r);
    std::snprintf(r.name, sizeof r.name, "%-25s", "Adams, Ann");
    std::snprintf(r.id, sizeof r.id, "%-25s", "100");
    ASSERT_EQ(PutRecord(cls, 0, r), 1);
    std::snprintf(r.name, sizeof r.name, "%-25s", "Baker, Bill");
    std::snprintf(r.id, sizeof r.id, "%-25s", "");
    ASSERT_EQ(AppendRecord(cls, r, &Told()), 1);
    std::vector<RosterStudent> in = {
        {2, "Someone Else", "100", "01"}, // the ID is in the class
        {3, "Baker, Bill", "", ""},       // no ID: the name is in the class
        {4, "Baker, Bill", "200", "02"},  // a different ID: added
        {5, "Chen, Cora", "", "01"},      // added
        {6, "Chen, Cora", "", "02"},      // added just before: skipped
        {7, "Diaz, Dan", "200", ""},      // ID added just before: skipped
    };
    RosterCounts counts;
    std::vector<std::string> refusals;
    ASSERT_EQ(AddRosterStudents(cls, in, &counts, &refusals, &Told()), 1);
    EXPECT_EQ(counts.added, 2);
    EXPECT_EQ(counts.skipped, 4);
    EXPECT_EQ(counts.refused, 0);
    ASSERT_EQ(StudentCount(cls), 4);
    const char* want[] = {"Adams, Ann", "Baker, Bill", "Baker, Bill", "Chen, Cora"};
    for (int row = 0; row < 4; ++row) {
        ASSERT_EQ(GetRecord(cls, row, &r), 1);
        EXPECT_EQ(Field(r.name), want[row]);
    }
    EXPECT_EQ(Field(r.section), "01");
    ASSERT_EQ(GetRecord(cls, 2, &r), 1);
    EXPECT_EQ(Field(r.id), "200");
}

TEST(RosterAdd, ANewClassStartsInItsBlankRecordAndStopsAt300) {
    ClassData cls;
    FreshClass(cls);
    std::vector<RosterStudent> in;
    for (int i = 0; i < 302; ++i)
        in.push_back({i + 2, "Student " + std::to_string(i), std::to_string(1000 + i), "01"});
    RosterCounts counts;
    std::vector<std::string> refusals;
    ASSERT_EQ(AddRosterStudents(cls, in, &counts, &refusals, &Told()), 1);
    EXPECT_EQ(counts.added, 300);
    EXPECT_EQ(counts.refused, 2);
    EXPECT_EQ(StudentCount(cls), 300);
    ASSERT_EQ(refusals.size(), 2u);
    EXPECT_EQ(refusals[0], "row 302: the class is full (300 students)");
    EXPECT_EQ(refusals[1], "row 303: the class is full (300 students)");
    StudentRecord r;
    ASSERT_EQ(GetRecord(cls, 0, &r), 1);
    EXPECT_EQ(Field(r.name), "Student 0");
    ASSERT_EQ(GetRecord(cls, 299, &r), 1);
    EXPECT_EQ(Field(r.name), "Student 299");
}

TEST(RosterRoundTrip, ExportedNamesComeBackByteForByte) {
    ClassData cls;
    FreshClass(cls);
    // Commas, quotes, é ü ñ and box characters, in PC bytes.
    const char* names[] = {"O'Neil, \"Bo\"",
                           "Jos\x82, Ren\x82",
                           "M\x81ller",
                           "Pe\244a, I\244igo",
                           "\xDA\xC4\xBF Box \xB3\xC0\xD9",
                           "Comma,,Twice",
                           "Plain Name"};
    const char* ids[] = {"A,1", "\"q\"", "\x82-2", "\xC4\xC4", "5", "", "7"};
    const char* sections[] = {"01", "\xB3", "", "9", ",", "\"", "ab"};
    for (int i = 0; i < 7; ++i) {
        StudentRecord r;
        ClearRecord(&r);
        std::snprintf(r.name, sizeof r.name, "%s", names[i]);
        std::snprintf(r.id, sizeof r.id, "%s", ids[i]);
        std::snprintf(r.section, sizeof r.section, "%s", sections[i]);
        if (i == 0)
            ASSERT_EQ(PutRecord(cls, 0, r), 1);
        else
            ASSERT_EQ(AppendRecord(cls, r, &Told()), 1);
    }
    CsvExportOptions o;
    std::string csv;
    ASSERT_EQ(ExportCsv(cls, o, &csv), 7);
    RosterRead read;
    ASSERT_EQ(ReadRoster(csv, nullptr, &read), 1) << read.error;
    EXPECT_TRUE(read.refusals.empty());
    ASSERT_EQ(read.students.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(read.students[static_cast<std::size_t>(i)].name, names[i]);
        EXPECT_EQ(read.students[static_cast<std::size_t>(i)].id, ids[i]);
        EXPECT_EQ(read.students[static_cast<std::size_t>(i)].section, sections[i]);
    }
}

} // namespace

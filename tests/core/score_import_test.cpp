// Scores from CSV: the three published layouts of the school's tools into
// the cells expected; the ID column chosen by its values; students found by
// name without regard to case or accents; every refusal, kept cell and
// unmatched row named; files refused whole change nothing; taking the plan
// back gives the class byte for byte.
#include "core/score_import.h"

#include "core/class_change.h"
#include "core/class_data.h"
#include "core/class_record.h"
#include "core/field_access.h"
#include "core/report_log.h"
#include "core/search_fold.h"
#include "core/student_table.h"
#include "support/fixture_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Four students; column 1 "Homework" and column 2 "Course total" titled,
// the others blank. Lee has 10 and 23 in them, Chen 100 in Course total.
void MakeClass(ClassData& cls) {
    if (StudentCount(cls) >= 0) ReleaseTable(cls);
    ASSERT_EQ(AllocateTable(cls, &Told()), 1);
    ResetClassRecord(cls);
    const char* students[][2] = {{"Lee, Ann", "S1001"},
                                 {"Garc\241a, Jos\202", "S1002"},
                                 {"O'Brien, Liam", "S1003"},
                                 {"Chen, Wei", "S1004"}};
    bool first = true;
    for (const auto& s : students) {
        StudentRecord r;
        ClearRecord(&r);
        std::snprintf(r.name, sizeof r.name, "%s", s[0]);
        std::snprintf(r.id, sizeof r.id, "%s", s[1]);
        if (first)
            PutRecord(cls, 0, r);
        else
            AppendRecord(cls, r, &Told());
        first = false;
    }
    ScoreColumn c;
    GetColumn(cls, 0, &c);
    std::snprintf(c.title, sizeof c.title, "    Homework");
    PutColumn(cls, 0, c);
    GetColumn(cls, 1, &c);
    std::snprintf(c.title, sizeof c.title, "Course total");
    PutColumn(cls, 1, c);
    SetCellText(cls, 0, CELL_SCORE, 0, "    10");
    SetCellText(cls, 0, CELL_SCORE, 1, "    23");
    SetCellText(cls, 3, CELL_SCORE, 1, "   100");
}

std::string Cell(const ClassData& cls, int row, int column) {
    char text[8];
    GetScoreText(cls, row, column, text, 6);
    return text;
}

// Every score cell that is not blank, as "row:column=text".
std::map<std::string, std::string> Cells(const ClassData& cls) {
    std::map<std::string, std::string> out;
    for (int row = 0; row < StudentCount(cls); ++row)
        for (int k = 0; k < kColumnCount; ++k) {
            const std::string t = Cell(cls, row, k);
            if (t.find_first_not_of(' ') != std::string::npos)
                out[std::to_string(row) + ":" + std::to_string(k + 1)] = t;
        }
    return out;
}

std::string Title(const ClassData& cls, int column) {
    ScoreColumn c;
    GetColumn(cls, column, &c);
    return c.title;
}

std::string Fixture(const char* name) {
    return read_file_bytes(fixture_path(std::string("scores/") + name));
}

struct FixtureCase {
    const char* file;
    bool overwrite;
    std::string counts;
    std::map<std::string, std::string> cells; // every non-blank cell after
    std::vector<std::string> problems;
    std::vector<std::pair<int, std::string>> titles; // fresh columns: number, title
    std::vector<std::pair<int, double>> points;
};

TEST(ScoreImport, EachPublishedLayoutGivesTheCellsExpected) {
    const FixtureCase cases[] = {
        // A learning platform: Student as "Last, First", two ID columns (the
        // SIS User ID is the one whose values are the class's IDs), a points
        // row, a BOM and CR LF, a score that is no number, a stranger.
        {"learning_platform.csv",
         false,
         "4 written, 0 unchanged, 1 refused, 1 unmatched",
         {{"0:1", "    10"},
          {"0:2", "    23"},
          {"3:2", "   100"},
          {"0:3", "     9"},
          {"0:4", "  22.5"},
          {"1:3", "   7.5"},
          {"2:4", "    18"}},
         {"row 5, column \"Quiz 1 (40112)\": \"EX\" is not a number",
          "row 6: ID \"S9999\" matches no student of the class"},
         {{3, "Quiz 1 (4011"}, {4, "Essay (40113"}},
         {{3, 10.0}, {4, 25.0}}},
        // A course site: First name and Last name, ID number, "(Real)"
        // titles cut to 12 places, "-" for no grade, a score too long, the
        // Course total column found by its cut title, a same score left
        // alone and a different one kept.
        {"course_site.csv",
         false,
         "5 written, 1 unchanged, 2 refused, 0 unmatched",
         {{"0:1", "    10"},
          {"0:2", "    23"},
          {"3:2", "   100"},
          {"0:3", "  8.00"},
          {"0:4", " 15.00"},
          {"1:4", " 12.50"},
          {"1:2", " 12.50"},
          {"3:3", "  9.00"}},
         {"row 4, column \"Assignment: Lab report (Real)\": \"100.000\" does not fit the six "
          "places of a score",
          "row 4, column \"Course total (Real)\": the cell of Chen, Wei holds \"100\", not "
          "\"109.00\"; kept"},
         {{3, "Quiz: Chapte"}, {4, "Assignment: "}},
         {{3, 100.0}, {4, 100.0}}},
        // The same with --overwrite: the kept cell takes the new score.
        {"course_site.csv",
         true,
         "6 written, 1 unchanged, 1 refused, 0 unmatched",
         {{"0:1", "    10"},
          {"0:2", "    23"},
          {"3:2", "109.00"},
          {"0:3", "  8.00"},
          {"0:4", " 15.00"},
          {"1:4", " 12.50"},
          {"1:2", " 12.50"},
          {"3:3", "  9.00"}},
         {"row 4, column \"Assignment: Lab report (Real)\": \"100.000\" does not fit the six "
          "places of a score"},
         {{3, "Quiz: Chapte"}, {4, "Assignment: "}},
         {}},
        // A classroom tool: Last Name and First Name only, a points row,
        // names in other case and without accents, a quoted comma.
        {"classroom_tool.csv",
         false,
         "5 written, 0 unchanged, 1 refused, 1 unmatched",
         {{"0:1", "    10"},
          {"0:2", "    23"},
          {"3:2", "   100"},
          {"0:3", "    18"},
          {"0:4", "    10"},
          {"1:3", "    17"},
          {"1:4", "     9"},
          {"3:3", "    19"}},
         {"row 5: \"OBrien, Liam\" matches no student of the class",
          "row 6, column \"Reading log\": \"9,5\" is not a number"},
         {{3, "Spelling tes"}, {4, "Reading log"}},
         {{3, 20.0}, {4, 10.0}}},
    };
    for (const FixtureCase& c : cases) {
        SCOPED_TRACE(c.file);
        ClassData cls;
        MakeClass(cls);
        ScoreImportOptions options;
        options.overwrite = c.overwrite;
        ScoreImportPlan plan;
        ASSERT_EQ(PlanScoreImport(cls, Fixture(c.file), options, &plan), 1) << plan.error;
        EXPECT_EQ(ScoreImportCounts(plan), c.counts);
        EXPECT_EQ(plan.problems, c.problems);
        ASSERT_EQ(ApplyScoreImport(cls, plan), 1);
        EXPECT_EQ(Cells(cls), c.cells);
        for (const auto& [number, title] : c.titles) {
            EXPECT_EQ(Title(cls, number - 1), title) << number;
            ScoreColumn col;
            GetColumn(cls, number - 1, &col);
            EXPECT_STREQ(col.type, "Num");
        }
        for (const auto& [number, points] : c.points) {
            ScoreColumn col;
            GetColumn(cls, number - 1, &col);
            EXPECT_DOUBLE_EQ(col.points, points) << number;
        }
        EXPECT_EQ(cls.scores_changed(), 1);
        ReleaseTable(cls);
    }
}

// Brought in twice, the file finds the columns it filled the first time
// (by the title cut to 12 places) and every score is unchanged.
TEST(ScoreImport, TheSameFileTwiceChangesNothingTheSecondTime) {
    for (const char* file : {"learning_platform.csv", "course_site.csv", "classroom_tool.csv"}) {
        SCOPED_TRACE(file);
        ClassData cls;
        MakeClass(cls);
        ScoreImportPlan plan;
        ASSERT_EQ(PlanScoreImport(cls, Fixture(file), {}, &plan), 1);
        ApplyScoreImport(cls, plan);
        const auto after = Cells(cls);
        ScoreImportPlan again;
        ASSERT_EQ(PlanScoreImport(cls, Fixture(file), {}, &again), 1);
        EXPECT_TRUE(again.writes.empty());
        EXPECT_EQ(again.unchanged, plan.unchanged + static_cast<int>(plan.writes.size()));
        EXPECT_EQ(again.refused, plan.refused);
        EXPECT_EQ(again.unmatched, plan.unmatched);
        for (const ScoreColumnPlan& c : again.columns) EXPECT_FALSE(c.fresh) << c.title;
        ApplyScoreImport(cls, again);
        EXPECT_EQ(Cells(cls), after);
        ReleaseTable(cls);
    }
}

struct SmallCase {
    const char* csv;
    ScoreImportOptions options;
    const char* counts;
    std::map<std::string, std::string> written; // cells the plan writes
    std::vector<std::string> problems;
};

std::map<std::string, std::string> Written(const ScoreImportPlan& plan) {
    std::map<std::string, std::string> out;
    for (const ScoreWrite& w : plan.writes)
        out[std::to_string(w.row) + ":" + std::to_string(w.column + 1)] = w.after;
    return out;
}

TEST(ScoreImport, MatchingColumnsAndScoresRowByRow) {
    ScoreImportOptions by_name;
    by_name.match = ScoreMatch::name;
    ScoreImportOptions by_id;
    by_id.match = ScoreMatch::id;
    ScoreImportOptions into_six;
    into_six.column = 5;
    const SmallCase cases[] = {
        // A title matched without regard to case or blanks.
        {"ID,home WORK\nS1002,7\n", {}, "1 written, 0 unchanged, 0 refused, 0 unmatched",
         {{"1:1", "     7"}}, {}},
        // No ID of the class in the ID column: the names are used.
        {"ID,Name,Quiz\n91,Chen Wei,5\n92,\"lee,   ann\",6\n", {},
         "2 written, 0 unchanged, 0 refused, 0 unmatched", {{"3:3", "     5"}, {"0:3", "     6"}},
         {}},
        // The same, the IDs asked for: no student matches.
        {"ID,Name,Quiz\n91,Chen Wei,5\n", by_id, "0 written, 0 unchanged, 0 refused, 1 unmatched",
         {}, {"row 2: ID \"91\" matches no student of the class"}},
        // Names asked for although the IDs match; UTF-8 names with accents
        // and case folded: "GARCÍA, JOSÉ", "josé garcía".
        {"Student ID,Student,Quiz\nS1004,\"GARC\xC3\x8D" "A, JOS\xC3\x89\",4\n", by_name,
         "1 written, 0 unchanged, 0 refused, 0 unmatched", {{"1:3", "     4"}}, {}},
        {"Name,Quiz\njos\xC3\xA9 garc\xC3\xAD" "a,3\n", {},
         "1 written, 0 unchanged, 0 refused, 0 unmatched", {{"1:3", "     3"}}, {}},
        // --column: one score column into column 6, whatever its title.
        {"ID,Anything at all\nS1001,88\n", into_six,
         "1 written, 0 unchanged, 0 refused, 0 unmatched", {{"0:6", "    88"}}, {}},
        // A score that is no number, one too long, a negative and a
        // decimal one, blanks around; empty and "-" are no score.
        {"ID,Quiz\nS1001,  abc \nS1002,1234567\nS1003, -2.5 \nS1004,\nS1004,-\n", {},
         "1 written, 0 unchanged, 2 refused, 0 unmatched", {{"2:3", "  -2.5"}},
         {"row 2, column \"Quiz\": \"abc\" is not a number",
          "row 3, column \"Quiz\": \"1234567\" does not fit the six places of a score"}},
        // Two rows for one student: the second is refused.
        {"ID,Quiz\nS1001,5\nS1001,6\n", {}, "1 written, 0 unchanged, 1 refused, 0 unmatched",
         {{"0:3", "     5"}}, {"row 3, column \"Quiz\": a second score for Lee, Ann (row 2 gave one)"}},
        // The same score as the cell holds (as a number) is unchanged; an
        // ID without a row keeps its cell.
        {"ID,Homework\nS1001,10.0\n", {}, "0 written, 1 unchanged, 0 refused, 0 unmatched", {}, {}},
        // Blank rows passed over; a row without an ID is unmatched.
        {"ID,Quiz\r\n\r\n,,\r\n,7\r\n", {}, "0 written, 0 unchanged, 0 refused, 1 unmatched", {},
         {"row 3: ID \"\" matches no student of the class"}},
    };
    for (const SmallCase& c : cases) {
        SCOPED_TRACE(c.csv);
        ClassData cls;
        MakeClass(cls);
        ScoreImportPlan plan;
        ASSERT_EQ(PlanScoreImport(cls, c.csv, c.options, &plan), 1) << plan.error;
        EXPECT_EQ(ScoreImportCounts(plan), c.counts);
        EXPECT_EQ(Written(plan), c.written);
        EXPECT_EQ(plan.problems, c.problems);
        ReleaseTable(cls);
    }
}

// Two students of one name: the row matches both and is listed, not guessed.
TEST(ScoreImport, ANameTwoStudentsShareIsUnmatched) {
    ClassData cls;
    MakeClass(cls);
    StudentRecord r;
    ClearRecord(&r);
    std::snprintf(r.name, sizeof r.name, "Ann Lee");
    AppendRecord(cls, r, &Told());
    ScoreImportPlan plan;
    ASSERT_EQ(PlanScoreImport(cls, "Name,Quiz\n\"Lee, Ann\",5\n", {}, &plan), 1);
    EXPECT_EQ(plan.problems,
              std::vector<std::string>{"row 2: \"Lee, Ann\" matches 2 students of the class"});
    EXPECT_TRUE(plan.writes.empty());
    ReleaseTable(cls);
}

// When every column is taken, the scores of a new column are refused, each
// one named.
TEST(ScoreImport, NoFreeColumnRefusesEveryScoreOfTheColumn) {
    ClassData cls;
    MakeClass(cls);
    for (int k = 2; k < kColumnCount; ++k) {
        ScoreColumn c;
        GetColumn(cls, k, &c);
        std::snprintf(c.title, sizeof c.title, "T%d", k);
        PutColumn(cls, k, c);
    }
    ScoreImportPlan plan;
    ASSERT_EQ(PlanScoreImport(cls, "ID,Quiz\nS1001,5\nS1002,6\n", {}, &plan), 1);
    EXPECT_EQ(ScoreImportCounts(plan), "0 written, 0 unchanged, 2 refused, 0 unmatched");
    EXPECT_EQ(plan.problems.size(), 2u);
    ReleaseTable(cls);
}

TEST(ScoreImport, FilesRefusedWholeChangeNothing) {
    ScoreImportOptions one_column;
    one_column.column = 0;
    ScoreImportOptions by_id;
    by_id.match = ScoreMatch::id;
    const struct {
        std::string csv;
        ScoreImportOptions options;
        const char* error;
    } cases[] = {
        {"ID,Quiz\nS1001,\"5\n", {}, "row 2: a quoted field is never closed (unterminated quote)"},
        {"ID,Quiz\nS1001,5\"x\"\n", {},
         "row 2: a quote out of place (a quote inside a field that does not start with one, or "
         "text after a closing quote)"},
        {"ID,Quiz\nS1001,5\nS1002,\xFF\n", {}, "not a CSV text file: line 3 holds bytes that are "
                                              "not UTF-8"},
        {std::string("ID,Quiz\nS1001,5\0\n", 17), {}, "not a CSV text file: line 2 holds a NUL byte"},
        {"", {}, "the file holds no header row"},
        {"Email,Quiz\nx@y,5\n", {},
         "row 1: the header names no ID column (ID, Student ID, SIS User ID, ID number) and no "
         "name column (Name, Student, or Last name and First name)"},
        {"Name,Quiz\nLee,5\n", by_id,
         "row 1: the header names no ID column (ID, Student ID, SIS User ID, ID number)"},
        {"ID,Section,Email\nS1001,1,x\n", {}, "row 1: the header names no score column"},
        {"ID,Quiz,Test\nS1001,5,6\n", one_column,
         "--column names one class column, but the file has 2 score columns"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.csv);
        ClassData cls;
        MakeClass(cls);
        const ClassSnapshot before = TakeSnapshot(cls);
        ScoreImportPlan plan;
        EXPECT_EQ(PlanScoreImport(cls, c.csv, c.options, &plan), -1);
        EXPECT_EQ(plan.error, c.error);
        EXPECT_TRUE(plan.writes.empty());
        ApplyScoreImport(cls, plan);
        const ClassSnapshot after = TakeSnapshot(cls);
        ASSERT_EQ(after.students.size(), before.students.size());
        for (std::size_t i = 0; i < after.students.size(); ++i)
            EXPECT_EQ(std::memcmp(&after.students[i], &before.students[i], sizeof(StudentRecord)), 0);
        EXPECT_EQ(std::memcmp(&after.record, &before.record, sizeof(ClassRecord)), 0);
        ReleaseTable(cls);
    }
}

// The import's steps, taken back, give the class as it was byte for byte.
TEST(ScoreImport, ReversingTheChangeGivesTheClassBack) {
    ClassData cls;
    MakeClass(cls);
    const ClassSnapshot before = TakeSnapshot(cls);
    ScoreImportPlan plan;
    ASSERT_EQ(PlanScoreImport(cls, Fixture("learning_platform.csv"), {}, &plan), 1);
    Change change;
    ASSERT_EQ(ApplyScoreImport(cls, plan, &change), 1);
    EXPECT_FALSE(change.steps.empty());
    ASSERT_EQ(ReverseChange(cls, change), 1);
    const ClassSnapshot after = TakeSnapshot(cls);
    ASSERT_EQ(after.students.size(), before.students.size());
    for (std::size_t i = 0; i < after.students.size(); ++i)
        EXPECT_EQ(std::memcmp(&after.students[i], &before.students[i], sizeof(StudentRecord)), 0);
    EXPECT_EQ(std::memcmp(&after.record, &before.record, sizeof(ClassRecord)), 0);
    EXPECT_EQ(after.scores_changed, before.scores_changed);
    ReleaseTable(cls);
}

TEST(SearchFold, CaseAndAccentsDoNotCount) {
    const struct {
        const char* text;
        const char* part;
        int found;
    } cases[] = {
        {"Jos\202 Garc\241a", "jose", 1}, {"\x90milie", "emi", 1},  {"Nu\244ez", "NUNEZ", 1},
        {"Stra\xE1" "e", "strasse", 1},      {"\x92sa", "aes", 1},     {"M\x81ller", "mul", 1},
        {"Fran\x87ois", "FRANC", 1},         {"\x8F" "berg", "aber", 1}, {"Lee, Ann", "", 1},
        {"Lee, Ann", "ann lee", 0},          {"Jos\x82", "josee", 0},  {"\xC4\xC4", "\xC4", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FoldedContains(c.text, c.part), c.found) << c.text << " / " << c.part;
}

} // namespace

#include "core/gradebook_file.h"
#include "core/class_data.h"

#include "core/class_record.h"
#include "core/student_table.h"
#include "core/gradebook_name.h"
#include "core/field_access.h"
#include "support/core_inspection.h"
#include "support/disk_faults.h"
#include "support/fixture_files.h"
#include "core/report_log.h"
#include "core/class_edits.h"
#include "system/file_system.h"
#include "system/tagged_memory.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string Text(const char* field, std::size_t size) {
    return std::string(field, strnlen(field, size));
}

std::string Pad(const std::string& text, std::size_t width) {
    return text + std::string(width - text.size(), ' ');
}

std::string RecordText(const StudentRecord& r) {
    std::string s = "[" + Text(r.average, sizeof r.average) + "|" + Text(r.grade, sizeof r.grade) +
                    "|" + Text(r.name, sizeof r.name) + "|" + Text(r.id, sizeof r.id) + "|" +
                    Text(r.section, sizeof r.section) + "|" + std::to_string(r.note_slot);
    for (const auto& score : r.scores)
        s += "|" + Text(score, sizeof score);
    return s + "]";
}

// Everything a load may change, as text, reals exactly (%a).
std::string StateText(ClassData& cls) {
    std::string s = "count " + std::to_string(StudentCount(cls)) + "\n";
    for (int row = 0; row < StudentCount(cls); ++row) {
        StudentRecord r{};
        GetRecord(cls, row, &r);
        s += RecordText(r) + "\n";
    }
    const ClassRecord& c = cls.record();
    char buf[200];
    std::snprintf(buf, sizeof buf, "method %d total %a top %d\n", c.method, c.total_points,
                  c.grades.top_grade);
    s += buf;
    for (float v : c.grades.values) {
        std::snprintf(buf, sizeof buf, "%a ", static_cast<double>(v));
        s += buf;
    }
    s += "\n";
    for (const ScoreColumn& col : c.columns) {
        s += "[" + Text(col.title, sizeof col.title) + "|" + Text(col.date, sizeof col.date) + "|" +
             Text(col.type, sizeof col.type) + "]";
        std::snprintf(buf, sizeof buf, " %d %a %a\n", col.drop, col.points, col.weight);
        s += buf;
    }
    s += "layout " + std::to_string(cls.record().default_layout) + " access " +
         std::to_string(GetAccessLevel(cls)) + "\n";
    return s;
}

std::vector<std::string> SplitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) end = bytes.size();
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const auto& l : lines)
        bytes += l + "\r\n";
    return bytes;
}

// The index of the n-th value line (comments skipped), counted from 0.
std::size_t ValueLine(const std::vector<std::string>& lines, int n) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].empty() || lines[i][0] != '#')
            if (n-- == 0) return i;
    return lines.size();
}

GradebookFile Named(const std::string& path) {
    GradebookFile f{};
    std::snprintf(f.gradebook_name, sizeof f.gradebook_name, "%s", path.c_str());
    std::snprintf(f.note_name, sizeof f.note_name, "%s.note", path.c_str());
    return f;
}

int LoadFrom(ClassData& cls, const std::string& path) {
    GradebookFile f = Named(path);
    return LoadGradebook(cls, &f, &Told());
}

// A save under a name not loaded from, answered as the screen does when the
// user says yes: a file standing there is replaced.
int SaveTo(ClassData& cls, const std::string& path) {
    GradebookFile f = Named(path);
    const int r = SaveGradebook(cls, &f, &Told());
    return r == kAnswerNeeded ? SaveGradebook(cls, &f, &Told(), Answer::yes) : r;
}

void Fill(char* field, std::size_t size, const std::string& text) {
    if (size == 0) return;
    const std::size_t n = std::min(text.size(), size - 1); // cut to the field, as snprintf would
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

// A class in memory whose texts fill their fields completely, so that a save
// and a load give back exactly the same records.
void MakeFullClass(ClassData& cls, int students) {
    ClearTable(cls);
    for (int i = 0; i < students; ++i) {
        StudentRecord r{};
        char buf[64];
        std::snprintf(buf, sizeof buf, "%6.2f", 50.0 + i % 50);
        Fill(r.average, sizeof r.average, buf);
        Fill(r.grade, sizeof r.grade, i % 3 ? "B+" : "A-");
        std::snprintf(buf, sizeof buf, "Student %03d, Firstname %03d", i, i);
        Fill(r.name, sizeof r.name, buf);
        std::snprintf(buf, sizeof buf, "ID-%022d", i * 7919);
        Fill(r.id, sizeof r.id, buf);
        std::snprintf(buf, sizeof buf, "%02d", i % 100);
        Fill(r.section, sizeof r.section, buf);
        r.note_slot = static_cast<unsigned char>(i % 256);
        for (int k = 0; k < kScoreColumns; ++k) {
            std::snprintf(buf, sizeof buf, "%6.1f", (i * 31 + k * 7) % 1000 / 10.0);
            Fill(r.scores[k], sizeof r.scores[k], buf);
        }
        if (i == 0)
            PutRecord(cls, 0, r);
        else
            ASSERT_EQ(AppendRecord(cls, r, &Told()), 1);
    }
    SetAveragingMethod(cls, METHOD_WEIGHTED);
    SetTotalPoints(cls, 87.5);
    SetTopGrade(cls, 1);
    for (int g = 0; g < kGradeCount; ++g)
        SetGradeValue(cls, g, 4.5f - 0.375f * g);
    for (int k = 0; k < kColumnCount; ++k) {
        ScoreColumn col{};
        char buf[32];
        std::snprintf(buf, sizeof buf, "Column %5d", k);
        Fill(col.title, sizeof col.title, buf);
        std::snprintf(buf, sizeof buf, "%02d/%02d/95", k % 12 + 1, k + 1);
        Fill(col.date, sizeof col.date, buf);
        Fill(col.type, sizeof col.type, k % 4 == 3 ? "Let" : "Num");
        col.drop = static_cast<short>(k % 2);
        col.points = 10.0 * (k + 1);
        col.weight = 0.25 * (k + 1);
        PutColumn(cls, k, col);
    }
    SetSelectionFlag(cls, 3, 1); // never saved; a load leaves it alone
    SetDefaultLayout(cls, LAYOUT_ROSTER);
    SetAccessLevel(cls, ACCESS_SCORES_LOCKED);
}

class GradebookFileTest : public ::testing::Test {
  protected:
    ClassData cls; // the class the test works on

    void SetUp() override {
        if (StudentCount(cls) < 0) {
            ASSERT_EQ(AllocateTable(cls, &Told()), 1);
        }
        ClearTable(cls);
        ResetClassRecord(cls);
        current = GradebookFile{};
        sys_fail_writes_after(-1);
        Told() = Report{};
        budget = memory_budget_bytes();
    }
    void TearDown() override {
        sys_fail_writes_after(-1);
        memory_set_budget(budget);
    }

    // The current gradebook, as the program's Session holds it.
    GradebookFile current{};

    // A committed fixture copied into the temporary directory.
    std::string Copy(const std::string& fixture, const std::string& as = "") {
        const std::string path = dir.file(as.empty() ? fixture : as);
        write_file_bytes(path, read_file_bytes(fixture_path(fixture)));
        return path;
    }

    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir dir;
    std::size_t budget = 0;
    WatchedFlags flags; // the status line's flags as field access tells them
};

TEST_F(GradebookFileTest, LoadsEveryValueOfACurrentFile) {
    ASSERT_EQ(LoadFrom(cls, Copy("class_v200.tly")), 1);
    EXPECT_TRUE(Boxes(Told()).empty());
    ASSERT_EQ(StudentCount(cls), 3);
    StudentRecord r{};
    GetRecord(cls, 1, &r);
    std::string expected = "[  91.0|A-|" + Pad("Baker, Bill", 25) + "|" + Pad("100-201", 25) +
                           "|02|26|95    |B     |230   |X     ";
    for (int k = 4; k < kScoreColumns; ++k)
        expected += "|      ";
    EXPECT_EQ(RecordText(r), expected + "]");
    GetRecord(cls, 2, &r);
    EXPECT_EQ(r.note_slot, 255);
    EXPECT_STREQ(r.average, "   err");
    EXPECT_STREQ(r.scores[23], "88    ");
    EXPECT_EQ(GetAveragingMethod(cls), METHOD_WEIGHTED);
    EXPECT_EQ(GetTotalPoints(cls), 100.0);
    EXPECT_EQ(GetTopGrade(cls), 1);
    EXPECT_EQ(GetGradeValue(cls, 0), 4.5f);
    EXPECT_EQ(GetGradeValue(cls, 10), 0.75f);
    EXPECT_EQ(GetGradeValue(cls, 12), 0.0f);
    EXPECT_EQ(cls.record().default_layout, LAYOUT_ROSTER);
    EXPECT_EQ(GetAccessLevel(cls), ACCESS_SCORES_LOCKED);
    EXPECT_EQ(flags.flag2, 'S');
    ScoreColumn col{};
    GetColumn(cls, 0, &col);
    EXPECT_STREQ(col.title, "      Quiz 1");
    EXPECT_STREQ(col.date, "09/12/94");
    EXPECT_STREQ(col.type, "Num");
    EXPECT_EQ(col.drop, 1);
    EXPECT_EQ(col.weight, 2.0);
    EXPECT_EQ(col.points, 100.0);
    GetColumn(cls, 1, &col);
    EXPECT_STREQ(col.title, "       Essay");
    EXPECT_STREQ(col.date, "   Oct 3");
    EXPECT_STREQ(col.type, "Let");
    EXPECT_EQ(col.drop, 0);
    EXPECT_EQ(col.points, 4.25);
    GetColumn(cls, 23, &col);
    EXPECT_STREQ(col.title, "            ");
}

struct ResaveCase {
    const char* fixture;
    bool lf_only; // the fixture's CR LF turned into LF before loading
};

// How a case is named in the test output.
void PrintTo(const ResaveCase& c, std::ostream* os) {
    *os << "\"" << c.fixture << (c.lf_only ? "\" with LF lines" : "\"");
}

class GradebookResaveTest : public GradebookFileTest,
                            public ::testing::WithParamInterface<ResaveCase> {};

// Whatever form the file had (comments anywhere, trimmed student lines, LF
// line ends), saving what was loaded writes the canonical file.
TEST_P(GradebookResaveTest, SavingTheLoadedClassWritesTheCanonicalFile) {
    std::string bytes = read_file_bytes(fixture_path(GetParam().fixture));
    ASSERT_FALSE(bytes.empty());
    if (GetParam().lf_only) {
        std::string lf;
        for (char c : bytes)
            if (c != '\r') lf += c;
        bytes = lf;
    }
    const std::string in = dir.file("in.tly");
    write_file_bytes(in, bytes);
    ASSERT_EQ(LoadFrom(cls, in), 1);
    EXPECT_TRUE(Boxes(Told()).empty());
    const std::string first = dir.file("first.tly");
    ASSERT_EQ(SaveTo(cls, first), 1);
    EXPECT_EQ(read_file_bytes(first), read_file_bytes(fixture_path("class_v200.tly")));

    const std::string state = StateText(cls);
    ClearTable(cls);
    ResetClassRecord(cls);
    ASSERT_EQ(LoadFrom(cls, first), 1);
    EXPECT_EQ(StateText(cls), state);
    const std::string second = dir.file("second.tly");
    ASSERT_EQ(SaveTo(cls, second), 1);
    EXPECT_EQ(read_file_bytes(second), read_file_bytes(first));
}

INSTANTIATE_TEST_SUITE_P(Forms, GradebookResaveTest,
                         ::testing::Values(ResaveCase{"class_v200.tly", false},
                                           ResaveCase{"class_v200.tly", true},
                                           ResaveCase{"class_v200_comments.tly", false},
                                           ResaveCase{"class_v200_trimmed.tly", false},
                                           ResaveCase{"class_v200_trimmed.tly", true}));

TEST_F(GradebookFileTest, ThreeHundredStudentsSaveAndLoadBackUnchanged) {
    MakeFullClass(cls, kMaxStudents);
    ASSERT_EQ(StudentCount(cls), 300);
    const std::string before = StateText(cls);
    const std::string path = dir.file("big.tly");
    ASSERT_EQ(SaveTo(cls, path), 1);
    const std::string bytes = read_file_bytes(path);
    const auto lines = SplitLines(bytes);
    ASSERT_EQ(lines.size(), 42u + 300u);
    for (std::size_t i = 42; i < lines.size(); ++i)
        ASSERT_EQ(lines[i].size(), 238u) << i;

    ClearTable(cls);
    ResetClassRecord(cls);
    SetSelectionFlag(cls, 3, 1);
    ASSERT_NE(StateText(cls), before);
    ASSERT_EQ(LoadFrom(cls, path), 1);
    EXPECT_EQ(StateText(cls), before);
    EXPECT_EQ(cls.record().selection[3], 1);
    ASSERT_EQ(SaveTo(cls, dir.file("again.tly")), 1);
    EXPECT_EQ(read_file_bytes(dir.file("again.tly")), bytes);
}

TEST_F(GradebookFileTest, WritesEveryLineInItsFormat) {
    MakeFullClass(cls, 1);
    ScoreColumn col{};
    GetColumn(cls, 0, &col);
    Fill(col.title, sizeof col.title, "Quiz");
    Fill(col.date, sizeof col.date, "9/12");
    col.points = 100.0;
    col.weight = 2.0;
    col.drop = 1;
    PutColumn(cls, 0, col);
    Fill(col.title, sizeof col.title, "");
    Fill(col.date, sizeof col.date, "");
    Fill(col.type, sizeof col.type, "Let");
    col.points = 1e300; // too long for its line: cut to 79 characters
    PutColumn(cls, 1, col);
    SetTotalPoints(cls, -0.5);
    const std::string path = dir.file("fmt.tly");
    ASSERT_EQ(SaveTo(cls, path), 1);
    const auto lines = SplitLines(read_file_bytes(path));
    ASSERT_GE(lines.size(), 20u);
    const std::vector<std::string> head = {
        "#TLY data file: DO NOT EDIT",
        "#Version number",
        "200",
        "#Total students",
        "1",
        "#Average type and total points",
        "0  -0.500000",
        "#Letter grade information",
        "1",
        "4.500000  \t4.125000  \t3.750000",
        "3.375000  \t3.000000  \t2.625000",
        "2.250000  \t1.875000  \t1.500000",
        "1.125000  \t0.750000  \t0.375000",
        "0.000000  ",
        "#Default mode and field access level",
        "0  1",
        "#Score information",
        "        Quiz     9/12 Num 1 2.000000 100.000000",
    };
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 18), head);
    EXPECT_EQ(lines[18].size(), 79u);
    EXPECT_EQ(lines[18].substr(0, 38), std::string(22, ' ') + "Let 1 2.000000 1");
    EXPECT_EQ(lines[41], "#Student records");

    // Titles and dates come back right-aligned and keep that form.
    ASSERT_EQ(LoadFrom(cls, path), 1);
    GetColumn(cls, 0, &col);
    EXPECT_STREQ(col.title, "        Quiz");
    EXPECT_STREQ(col.date, "    9/12");
    EXPECT_EQ(col.weight, 2.0);
    EXPECT_EQ(col.points, 100.0);
}

struct SlotCase {
    int slot;
    const char* written; // characters 65 to 69
};

// How a case is named in the test output.
void PrintTo(const SlotCase& c, std::ostream* os) {
    *os << "slot " << c.slot;
}

class GradebookNoteSlotTest : public GradebookFileTest,
                              public ::testing::WithParamInterface<SlotCase> {};

TEST_P(GradebookNoteSlotTest, NoteSlotIsWrittenInHexAndReadBack) {
    StudentRecord r{};
    Fill(r.name, sizeof r.name, "Noted");
    r.note_slot = static_cast<unsigned char>(GetParam().slot);
    PutRecord(cls, 0, r);
    const std::string path = dir.file("slot.tly");
    ASSERT_EQ(SaveTo(cls, path), 1);
    const auto lines = SplitLines(read_file_bytes(path));
    ASSERT_EQ(lines.size(), 43u);
    EXPECT_EQ(lines[42].substr(65, 5), GetParam().written);
    ClearTable(cls);
    ASSERT_EQ(LoadFrom(cls, path), 1);
    GetRecord(cls, 0, &r);
    EXPECT_EQ(r.note_slot, GetParam().slot);
    EXPECT_STREQ(r.name, "Noted                    ");
}

INSTANTIATE_TEST_SUITE_P(Slots, GradebookNoteSlotTest,
                         ::testing::Values(SlotCase{0, "0    "}, SlotCase{1, "0x1  "},
                                           SlotCase{15, "0xf  "}, SlotCase{16, "0x10 "},
                                           SlotCase{26, "0x1a "}, SlotCase{127, "0x7f "},
                                           SlotCase{128, "0x80 "}, SlotCase{255, "0xff "}));

TEST_F(GradebookFileTest, OlderLayoutLoadsWithItsDefaults) {
    MakeFullClass(cls, 2); // letter columns, no drops, own grades, scores locked
    SetAccessLevel(cls, ACCESS_ALL_LOCKED);
    SetDefaultLayout(cls, LAYOUT_SPREADSHEET);
    ASSERT_EQ(LoadFrom(cls, Copy("class_v150.tly")), 1);
    EXPECT_TRUE(Boxes(Told()).empty());
    EXPECT_EQ(StudentCount(cls), 2);
    EXPECT_EQ(GetAveragingMethod(cls), METHOD_GRADEPOINT);
    EXPECT_EQ(GetTotalPoints(cls), 87.5);
    EXPECT_EQ(cls.record().default_layout, LAYOUT_ROSTER);
    EXPECT_EQ(GetAccessLevel(cls), ACCESS_UNLOCKED);
    EXPECT_EQ(GetTopGrade(cls), 0);
    const float defaults[kGradeCount] = {4.25f, 4.0f,  3.75f, 3.25f, 3.0f,  2.75f, 2.25f,
                                         2.0f,  1.75f, 1.25f, 0.75f, 0.25f, 0.0f};
    for (int g = 0; g < kGradeCount; ++g)
        EXPECT_EQ(GetGradeValue(cls, g), defaults[g]) << g;
    for (int k = 0; k < kColumnCount; ++k) {
        ScoreColumn col{};
        GetColumn(cls, k, &col);
        EXPECT_STREQ(col.type, "Num") << k;
        EXPECT_EQ(col.drop, 1) << k;
    }
    ScoreColumn col{};
    GetColumn(cls, 0, &col);
    EXPECT_STREQ(col.title, "       Lab 1");
    EXPECT_STREQ(col.date, " 1/10/90");
    EXPECT_EQ(col.weight, 2.0);
    EXPECT_EQ(col.points, 50.0);
    GetColumn(cls, 1, &col);
    EXPECT_EQ(col.weight, 0.5);
    EXPECT_EQ(col.points, 20.0);
    StudentRecord r{};
    GetRecord(cls, 1, &r);
    EXPECT_STREQ(r.name, "Evans, Eve               ");
    EXPECT_EQ(r.note_slot, 2);
    EXPECT_STREQ(r.scores[0], "45    ");
}

// The state before a failed load, loaded from a file of its own.
class GradebookFailedLoadTest : public GradebookFileTest {
  protected:
    void SetUp() override {
        GradebookFileTest::SetUp();
        char name[kGradebookNameSize];
        std::snprintf(name, sizeof name, "%s", Copy("class_v150.tly", "open.tly").c_str());
        ASSERT_EQ(OpenNamedGradebook(cls, &current, name, sizeof name, &Told()), 1);
        SetSelectionFlag(cls, 5, 1);
        before = StateText(cls);
        names = std::string(current.gradebook_name) + "|" + current.note_name;
        Told() = Report{};
    }
    void ExpectNothingChanged() {
        EXPECT_EQ(StateText(cls), before);
        EXPECT_EQ(std::string(current.gradebook_name) + "|" +
                      current.note_name,
                  names);
        EXPECT_EQ(cls.record().selection[5], 1);
    }
    std::string before;
    std::string names;
};

TEST_F(GradebookFailedLoadTest, MissingStudentLineFailsAndChangesNothing) {
    char name[kGradebookNameSize];
    std::snprintf(name, sizeof name, "%s", Copy("missing_student.tly").c_str());
    EXPECT_EQ(OpenNamedGradebook(cls, &current, name, sizeof name, &Told()), -1);
    EXPECT_EQ(Boxes(Told()), std::vector<std::string>{"A file error has occured"});
    ExpectNothingChanged();
    EXPECT_FALSE(file_exists(dir.file("missing_student.bkh")));
    // A later save writes the class in memory to the file it came from.
    ASSERT_EQ(SaveGradebook(cls, &current, &Told()), 1);
    ClearTable(cls);
    ASSERT_EQ(LoadGradebook(cls, &current, &Told()), 1);
    EXPECT_EQ(StateText(cls), before);
}

TEST_F(GradebookFailedLoadTest, NewerVersionIsRefusedAndChangesNothing) {
    EXPECT_EQ(LoadFrom(cls, Copy("future_v201.tly")), -1);
    EXPECT_EQ(Boxes(Told()), std::vector<std::string>{"File Error: Wrong Version!"});
    ExpectNothingChanged();
}

TEST_F(GradebookFailedLoadTest, FileThatCannotBeOpenedGivesZero) {
    EXPECT_EQ(LoadFrom(cls, dir.file("absent.tly")), 0);
    EXPECT_EQ(Boxes(Told()), std::vector<std::string>{"Can't open file"});
    ExpectNothingChanged();
}

struct BrokenCase {
    const char* what;
    std::string bytes;
    const char* message;
};

// How a case is named in the test output.
void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << "\"" << c.what << "\"";
}

// The canonical fixture with value line n replaced (or removed when text is
// null), or cut after line keep.
std::string Edited(int n, const char* text) {
    auto lines = SplitLines(read_file_bytes(fixture_path("class_v200.tly")));
    const std::size_t i = ValueLine(lines, n);
    if (text)
        lines[i] = text;
    else
        lines.erase(lines.begin() + static_cast<long>(i));
    return JoinLines(lines);
}

std::string CutAfter(int keep_lines) {
    auto lines = SplitLines(read_file_bytes(fixture_path("class_v200.tly")));
    lines.resize(static_cast<std::size_t>(keep_lines));
    return JoinLines(lines);
}

class GradebookBrokenFileTest : public GradebookFailedLoadTest,
                                public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(GradebookBrokenFileTest, BrokenFileFailsWithItsMessageAndChangesNothing) {
    const std::string path = dir.file("broken.tly");
    write_file_bytes(path, GetParam().bytes);
    char name[kGradebookNameSize];
    std::snprintf(name, sizeof name, "%s", path.c_str());
    EXPECT_EQ(OpenNamedGradebook(cls, &current, name, sizeof name, &Told()), -1);
    EXPECT_EQ(Boxes(Told()), std::vector<std::string>{GetParam().message});
    ExpectNothingChanged();
}

const char kFileError[] = "A file error has occured";

INSTANTIATE_TEST_SUITE_P(
    Inputs, GradebookBrokenFileTest,
    ::testing::Values(
        BrokenCase{"empty", "", kFileError},
        BrokenCase{"only comments", "#TLY data file\r\n#nothing else\r\n", kFileError},
        BrokenCase{"version not a number", Edited(0, "two hundred"), kFileError},
        BrokenCase{"binary", std::string("\x00\x01\xfe\xff\r\n\x80\x00\n", 9), kFileError},
        BrokenCase{"NUL bytes only", std::string(5000, '\0'), kFileError},
        BrokenCase{"no line ends", std::string(70000, '7'), kFileError},
        BrokenCase{"version 201", Edited(0, "201"), "File Error: Wrong Version!"},
        BrokenCase{"huge version", Edited(0, "99999999999999999999"), kFileError},
        BrokenCase{"count zero", Edited(1, "0"), kFileError},
        BrokenCase{"count negative", Edited(1, "-3"), kFileError},
        BrokenCase{"count not a number", Edited(1, "many"), kFileError},
        BrokenCase{"count too large for a number", Edited(1, "4294967296"), kFileError},
        BrokenCase{"count far above the lines", Edited(1, "2147483647"), kFileError},
        BrokenCase{"count above 300 with too few lines", Edited(1, "301"), kFileError},
        BrokenCase{"a grade line missing", Edited(5, nullptr), kFileError},
        BrokenCase{"cut among the columns", CutAfter(30), kFileError},
        BrokenCase{"cut before the students", CutAfter(42), kFileError},
        BrokenCase{"student line missing", CutAfter(44), kFileError}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) {
        std::string name;
        for (char c : std::string(info.param.what))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST_F(GradebookFileTest, SettingsThatDoNotParseKeepTheirPreviousValues) {
    SetAveragingMethod(cls, METHOD_NORMALIZED);
    SetTotalPoints(cls, 55.0);
    SetTopGrade(cls, 0);
    SetGradeValue(cls, 0, 9.0f);
    SetGradeValue(cls, 1, 8.0f);
    SetGradeValue(cls, 12, 7.0f);
    SetDefaultLayout(cls, LAYOUT_SPREADSHEET);
    SetAccessLevel(cls, ACCESS_ALL_LOCKED);
    ScoreColumn col{};
    GetColumn(cls, 2, &col);
    col.drop = 1;
    col.weight = 6.0;
    col.points = 60.0;
    PutColumn(cls, 2, col);

    auto lines = SplitLines(read_file_bytes(fixture_path("class_v200.tly")));
    lines[ValueLine(lines, 2)] = "x 12.5";             // method and total points
    lines[ValueLine(lines, 3)] = "7";                  // top grade out of range
    lines[ValueLine(lines, 4)] = "abc  \t4.0  \t3.75"; // A+ not a number: stops the line
    lines[ValueLine(lines, 8)] = "F";                  // grade F
    lines[ValueLine(lines, 9)] = "3  2";               // layout out of range, access taken
    lines[ValueLine(lines, 12)] = "  Final exam 12/20/94 Num zero 3.5 250";
    const std::string path = dir.file("odd.tly");
    write_file_bytes(path, JoinLines(lines));
    ASSERT_EQ(LoadFrom(cls, path), 1);
    EXPECT_TRUE(Boxes(Told()).empty());
    EXPECT_EQ(GetAveragingMethod(cls), METHOD_NORMALIZED);
    EXPECT_EQ(GetTotalPoints(cls), 55.0) << "a value after one that failed is not read";
    EXPECT_EQ(GetTopGrade(cls), 0);
    EXPECT_EQ(GetGradeValue(cls, 0), 9.0f);
    EXPECT_EQ(GetGradeValue(cls, 1), 8.0f);
    EXPECT_EQ(GetGradeValue(cls, 3), 3.25f);
    EXPECT_EQ(GetGradeValue(cls, 12), 7.0f);
    EXPECT_EQ(cls.record().default_layout, LAYOUT_SPREADSHEET);
    EXPECT_EQ(GetAccessLevel(cls), ACCESS_UNLOCKED);
    GetColumn(cls, 2, &col);
    EXPECT_STREQ(col.title, "  Final exam");
    EXPECT_EQ(col.drop, 1);
    EXPECT_EQ(col.weight, 6.0);
    EXPECT_EQ(col.points, 60.0);
    EXPECT_EQ(StudentCount(cls), 3);
}

TEST_F(GradebookFileTest, LongLinesAreCutWithoutTheirRestBecomingTheNextLine) {
    auto lines = SplitLines(read_file_bytes(fixture_path("class_v200.tly")));
    // Each tail would be taken for the line after it if it were read as a line.
    lines[ValueLine(lines, 1)] += std::string(90, ' ') + "1";
    lines[ValueLine(lines, 8)] += std::string(60, ' ') + "1  2";
    lines[ValueLine(lines, 10)] += std::string(80, ' ') + "5";
    lines[ValueLine(lines, 35)] += std::string(200, ' ') + "  99.9 A Tail, Tom";
    const std::string path = dir.file("long.tly");
    write_file_bytes(path, JoinLines(lines));
    ASSERT_EQ(LoadFrom(cls, Copy("class_v200.tly")), 1);
    const std::string plain = StateText(cls);
    ClearTable(cls);
    ResetClassRecord(cls);
    ASSERT_EQ(LoadFrom(cls, path), 1);
    EXPECT_TRUE(Boxes(Told()).empty());
    EXPECT_EQ(StateText(cls), plain);
}

TEST_F(GradebookFileTest, CountAbove300KeepsThe300FirstAndReadsPastTheRest) {
    MakeFullClass(cls, kMaxStudents);
    const std::string path = dir.file("big.tly");
    ASSERT_EQ(SaveTo(cls, path), 1);
    const std::string before = StateText(cls);
    auto lines = SplitLines(read_file_bytes(path));
    lines[ValueLine(lines, 1)] = "303";
    lines.insert(lines.end() - 1, "#a comment among the extra students");
    for (int i = 0; i < 3; ++i)
        lines.push_back(std::string(238, 'Q'));
    write_file_bytes(path, JoinLines(lines));
    ClearTable(cls);
    ASSERT_EQ(LoadFrom(cls, path), 1);
    EXPECT_EQ(StateText(cls), before);
}

TEST_F(GradebookFileTest, BackupIsAnExactCopyOfTheFileAsLoaded) {
    const std::string path = Copy("class_v200_comments.tly", "class.tly");
    ASSERT_EQ(LoadFrom(cls, path), 1);
    EXPECT_EQ(read_file_bytes(dir.file("class.bkh")), read_file_bytes(path));
    // Saving leaves the backup as it was at the load.
    ASSERT_EQ(SaveTo(cls, path), 1);
    EXPECT_NE(read_file_bytes(path), read_file_bytes(dir.file("class.bkh")));
    EXPECT_EQ(read_file_bytes(dir.file("class.bkh")),
              read_file_bytes(fixture_path("class_v200_comments.tly")));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"class.bkh", "class.tly"}));
}

// The backup is written at load without waiting for the disk; the first save
// puts it on the disk before it replaces the gradebook, and later saves do not
// touch it again. A backup gone before the save does not stop the save.
TEST_F(GradebookFileTest, BackupMadeAtLoadIsSynchronisedByTheFirstSave) {
    const std::string path = Copy("class_v200_comments.tly", "class.tly");
    GradebookFile f = Named(path);
    ASSERT_EQ(LoadGradebook(cls, &f, &Told()), 1);
    EXPECT_EQ(f.backup_unsynced, 1);
    EXPECT_EQ(read_file_bytes(dir.file("class.bkh")), read_file_bytes(path));
    ASSERT_EQ(SaveGradebook(cls, &f, &Told()), 1);
    EXPECT_EQ(f.backup_unsynced, 0);
    ASSERT_EQ(SaveGradebook(cls, &f, &Told()), 1);
    EXPECT_EQ(f.backup_unsynced, 0);
    EXPECT_EQ(read_file_bytes(dir.file("class.bkh")),
              read_file_bytes(fixture_path("class_v200_comments.tly")));

    ASSERT_EQ(LoadGradebook(cls, &f, &Told()), 1);
    EXPECT_EQ(f.backup_unsynced, 1);
    std::filesystem::remove(dir.file("class.bkh"));
    EXPECT_EQ(SyncBackup(&f), -1);
    ASSERT_EQ(SaveGradebook(cls, &f, &Told()), 1);
    EXPECT_EQ(f.backup_unsynced, 1);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"class.tly"}));
}

TEST_F(GradebookFileTest, BackupSpelledInAnotherCaseIsReplaced) {
    const std::string path = Copy("class_v150.tly", "Class.tly");
    write_file_bytes(dir.file("CLASS.BKH"), "stale");
    ASSERT_EQ(LoadFrom(cls, path), 1);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"CLASS.BKH", "Class.tly"}));
    EXPECT_EQ(read_file_bytes(dir.file("CLASS.BKH")), read_file_bytes(path));
}

TEST_F(GradebookFileTest, FailedBackupIsToldButTheLoadSucceeds) {
    const std::string path = Copy("class_v200.tly", "class.tly");
    std::filesystem::create_directory(dir.file("class.bkh"));
    ASSERT_EQ(LoadFrom(cls, path), 1);
    EXPECT_TRUE(Has(Told(), "box:File error: No backup!"));
    EXPECT_EQ(StudentCount(cls), 3);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"class.bkh", "class.tly"}));
}

class GradebookInterruptedSaveTest : public GradebookFileTest,
                                     public ::testing::WithParamInterface<long> {};

TEST_P(GradebookInterruptedSaveTest, InterruptedSaveLeavesThePreviousFileByteIdentical) {
    MakeFullClass(cls, 40);
    const std::string path = dir.file("class.tly");
    ASSERT_EQ(SaveTo(cls, path), 1);
    const std::string saved = read_file_bytes(path);
    StudentRecord r{};
    GetRecord(cls, 0, &r);
    Fill(r.name, sizeof r.name, "Changed");
    PutRecord(cls, 0, r);
    Told() = Report{};
    sys_fail_writes_after(GetParam());
    EXPECT_EQ(SaveTo(cls, path), -1);
    sys_fail_writes_after(-1);
    EXPECT_EQ(Boxes(Told()),
              (std::vector<std::string>{"A file error has occured", "Disk error: file NOT saved"}));
    EXPECT_EQ(read_file_bytes(path), saved);
    EXPECT_EQ(Entries(), std::vector<std::string>{"class.tly"});
}

INSTANTIATE_TEST_SUITE_P(WritesBeforeTheFault, GradebookInterruptedSaveTest,
                         ::testing::Values(0L, 1L, 5L, 40L, 120L));

TEST_F(GradebookFileTest, SaveThatCannotCreateItsFileIsTold) {
    EXPECT_EQ(SaveTo(cls, dir.file("no/such/dir/class.tly")), -1);
    EXPECT_EQ(Boxes(Told()),
              (std::vector<std::string>{"Can't open file", "Disk error: file NOT saved"}));
}

TEST_F(GradebookFileTest, OutOfMemoryForTheLineBufferSavesAndLoadsNothing) {
    const std::string path = Copy("class_v200.tly");
    MakeFullClass(cls, 3);
    const std::string before = StateText(cls);
    Told() = Report{};
    memory_set_budget(memory_budget_bytes() - memory_free_bytes());
    EXPECT_EQ(SaveTo(cls, path), -1);
    EXPECT_EQ(Log(Told()),
              (std::vector<std::string>{"memory", "box:Memory error: file NOT saved"}));
    EXPECT_EQ(read_file_bytes(path), read_file_bytes(fixture_path("class_v200.tly")));
    Told() = Report{};
    EXPECT_EQ(LoadFrom(cls, path), -1);
    EXPECT_EQ(Log(Told()), std::vector<std::string>{"memory"});
    EXPECT_EQ(StateText(cls), before);
}

TEST_F(GradebookFileTest, LoadWhoseRecordsDoNotFitPutsThePreviousClassBack) {
    MakeFullClass(cls, kMaxStudents);
    const std::string path = dir.file("big.tly");
    ASSERT_EQ(SaveTo(cls, path), 1);
    MakeFullClass(cls, 2);
    StudentRecord r{};
    GetRecord(cls, 1, &r);
    Fill(r.name, sizeof r.name, "Still here");
    PutRecord(cls, 1, r);
    const std::string before = StateText(cls);
    // Room for the line buffers and a few records, not for 300.
    memory_set_budget(memory_budget_bytes() - memory_free_bytes() + 384 +
                      20 * sizeof(StudentRecord));
    Told() = Report{};
    EXPECT_EQ(LoadFrom(cls, path), -1);
    EXPECT_TRUE(Has(Told(), "memory"));
    EXPECT_EQ(StateText(cls), before);
}

TEST_F(GradebookFileTest, SaveWithoutATableWritesNothing) {
    const std::string path = Copy("class_v200.tly");
    ASSERT_EQ(ReleaseTable(cls), 1);
    EXPECT_EQ(SaveTo(cls, path), -1);
    EXPECT_EQ(LoadFrom(cls, path), -1);
    ASSERT_EQ(AllocateTable(cls, &Told()), 1);
    EXPECT_EQ(read_file_bytes(path), read_file_bytes(fixture_path("class_v200.tly")));
    EXPECT_EQ(Entries(), std::vector<std::string>{"class_v200.tly"});
}

} // namespace

namespace {

// Random classes, with "#" wherever a field takes it: every class the program
// can hold saves to a file that loads back to the same class, and saving that
// again gives the same bytes.
struct RandomClass {
    unsigned state;
    explicit RandomClass(unsigned seed) : state(seed * 2654435761u + 1) {}
    unsigned Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<unsigned>(n)); }
    // A character a text field takes: "#" often, else any byte from 32 to 255
    // but 127.
    char Char() {
        if (Below(4) == 0) return '#';
        int c = 32 + Below(223);
        if (c >= 127) ++c;
        return static_cast<char>(c);
    }
    std::string Text(int width) {
        std::string t;
        for (int i = 0; i < width; ++i)
            t += Char();
        return t;
    }
    // A text of up to width characters as the file gives it back: right-
    // aligned in width, its last character not a blank.
    std::string RightAligned(int width) {
        std::string t = Text(Below(width + 1));
        while (!t.empty() && t.back() == ' ')
            t.pop_back();
        return std::string(static_cast<std::size_t>(width) - t.size(), ' ') + t;
    }
    double Quarter(int most) { return Below(most * 4 + 1) / 4.0; }
};

void MakeRandomClass(ClassData& cls, RandomClass& rnd) {
    ClearTable(cls);
    const int students = 1 + rnd.Below(40);
    const char* const averages[] = {"      ", "     *", "   err"};
    for (int i = 0; i < students; ++i) {
        StudentRecord r{};
        char buf[32];
        if (rnd.Below(3) == 0)
            std::snprintf(buf, sizeof buf, "%s", averages[rnd.Below(3)]);
        else
            std::snprintf(buf, sizeof buf, "%6.2f", rnd.Quarter(100));
        Fill(r.average, sizeof r.average, buf);
        Fill(r.grade, sizeof r.grade, rnd.Text(2));
        Fill(r.name, sizeof r.name, rnd.Text(25));
        Fill(r.id, sizeof r.id, rnd.Text(25));
        Fill(r.section, sizeof r.section, rnd.Text(2));
        r.note_slot = static_cast<unsigned char>(rnd.Below(256));
        for (auto& score : r.scores)
            Fill(score, sizeof score, rnd.Text(6));
        if (i == 0)
            PutRecord(cls, 0, r);
        else
            ASSERT_EQ(AppendRecord(cls, r, &Told()), 1);
    }
    SetAveragingMethod(cls, static_cast<short>(rnd.Below(4)));
    SetTotalPoints(cls, rnd.Quarter(1000));
    SetTopGrade(cls, static_cast<short>(rnd.Below(2)));
    for (int g = 0; g < kGradeCount; ++g)
        SetGradeValue(cls, g, static_cast<float>(rnd.Quarter(5)));
    for (int k = 0; k < kColumnCount; ++k) {
        ScoreColumn col{};
        std::string title;
        do
            title = rnd.RightAligned(12);
        while (!ColumnTitleAllowed(title.c_str())); // the title field refuses it
        Fill(col.title, sizeof col.title, title);
        Fill(col.date, sizeof col.date, rnd.RightAligned(8));
        Fill(col.type, sizeof col.type, rnd.Below(2) ? "Let" : "Num");
        col.drop = static_cast<short>(rnd.Below(2));
        col.points = rnd.Quarter(999);
        col.weight = rnd.Quarter(99);
        PutColumn(cls, k, col);
    }
    SetDefaultLayout(cls, rnd.Below(2) ? LAYOUT_ROSTER : LAYOUT_SPREADSHEET);
    SetAccessLevel(cls, rnd.Below(3));
}

TEST_F(GradebookFileTest, EveryClassTheProgramCanHoldLoadsBackTheSame) {
    int titles_with_hash = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        RandomClass rnd(seed);
        MakeRandomClass(cls, rnd);
        for (const ScoreColumn& c : cls.record().columns)
            if (std::strchr(c.title, '#')) ++titles_with_hash;
        const std::string before = StateText(cls);
        const std::string first = dir.file("first.tly");
        const std::string second = dir.file("second.tly");
        ASSERT_EQ(SaveTo(cls, first), 1);
        ClearTable(cls);
        ResetClassRecord(cls);
        ASSERT_EQ(LoadFrom(cls, first), 1) << read_file_bytes(first);
        ASSERT_EQ(StateText(cls), before);
        ASSERT_EQ(SaveTo(cls, second), 1);
        ASSERT_EQ(read_file_bytes(second), read_file_bytes(first));
        EXPECT_TRUE(Boxes(Told()).empty());
        Told() = Report{};
    }
    EXPECT_GT(titles_with_hash, 1000);
}

TEST(ColumnTitles, OnlyAFullTitleBeginningWithAHashIsRefused) {
    struct Case {
        const char* title;
        int allowed;
    };
    const Case cases[] = {
        {"#ABCDEFGHIJK", 0},
        {"#ABCDEFGHIJ", 1},
        {"#ABCDEFGHIJ ", 1},
        {" #ABCDEFGHIJ", 1},
        {"ABCDEFGHIJK#", 1},
        {"############", 0},
        {"#", 1},
        {"", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColumnTitleAllowed(c.title), c.allowed) << c.title;
}

} // namespace

namespace {

// A save over a file that is not the one loaded or saved stops at the
// question, writes nothing, and on yes replaces the file.
TEST_F(GradebookFileTest, ASaveOverAChangedFileStopsAtTheQuestionAndReplacesOnYes) {
    const std::string path = Copy("class_v200.tly", "class.tly");
    const std::string before = read_file_bytes(path);
    MakeFullClass(cls, 2);
    GradebookFile f = Named(path);
    EXPECT_EQ(SaveGradebook(cls, &f, &Told()), kAnswerNeeded);
    EXPECT_EQ(Told().question, Question::replace_changed_file);
    EXPECT_EQ(Log(Told()), std::vector<std::string>{"ask:File changed: replace it?"});
    EXPECT_EQ(read_file_bytes(path), before);
    Told() = Report{};
    EXPECT_EQ(SaveGradebook(cls, &f, &Told(), Answer::yes), 1);
    EXPECT_TRUE(Log(Told()).empty());
    EXPECT_NE(read_file_bytes(path), before);
    // Saved now: the next save asks nothing.
    EXPECT_EQ(SaveGradebook(cls, &f, &Told()), 1);
    EXPECT_TRUE(Log(Told()).empty());
}

// Another program's lock stops the open at its question; nothing is loaded
// until the user says yes.
TEST_F(GradebookFileTest, AClassAnotherProgramHoldsStopsTheOpenAtTheQuestion) {
    const std::string path = Copy("class_v200.tly", "held.tly");
    int lock = -1;
    int holder = 0;
    ASSERT_EQ(sys_lock_file(path.c_str(), &lock, &holder), 1);
    MakeFullClass(cls, 2);
    char name[kGradebookNameSize];
    std::snprintf(name, sizeof name, "%s", path.c_str());
    EXPECT_EQ(OpenNamedGradebook(cls, &current, name, sizeof name, &Told()), kAnswerNeeded);
    ASSERT_EQ(Told().notices.size(), 1u);
    EXPECT_EQ(Told().notices[0].text.rfind("In use by ", 0), 0u) << Told().notices[0].text;
    EXPECT_EQ(Told().question, Question::open_class_in_use);
    EXPECT_EQ(Told().question_text, "Open it anyway?");
    EXPECT_EQ(StudentCount(cls), 2);
    EXPECT_STREQ(current.gradebook_name, "");
    Told() = Report{};
    EXPECT_EQ(OpenNamedGradebook(cls, &current, name, sizeof name, &Told(), Answer::yes), 1);
    EXPECT_TRUE(Boxes(Told()).empty());
    EXPECT_EQ(StudentCount(cls), 3);
    EXPECT_EQ(std::string(current.gradebook_name), path);
    sys_unlock(lock);
}

} // namespace

// The reports' texts without a screen or a print job: the steps each report
// makes, carried out here as the print job carries them out (print/print_job.h:
// a print file gets UTF-8 text with line feeds and no carriage returns, a
// printer CP437 with CR LF before each line, a CR first, SI first for
// compressed print, DC2 last), give the print files of the program's own
// print tests (tests/fixtures/print) byte for byte; and each report stops
// where the job refuses a step.
#include "core/report_texts.h"
#include "core/class_data.h"

#include "core/cp437.h"
#include "core/gradebook_file.h"
#include "core/note_file.h"
#include "core/report_log.h"
#include "core/student_table.h"
#include "e2e/harness/gradebook_text.h"
#include "support/fixture_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// One student line of a gradebook file (the widths the program writes).
std::string StudentLine(const std::string& avg, const std::string& grade, const std::string& name,
                        const std::string& slot = "0", const std::map<int, std::string>& scores = {},
                        const std::string& id = "", const std::string& sec = "") {
    auto field = [](const std::string& t, std::size_t w) {
        std::string s = t.substr(0, w);
        s.resize(w, ' ');
        return s;
    };
    std::string line = field(avg, 7) + field(grade, 3) + field(name, 26) + field(id, 26) +
                       field(sec, 3) + field(slot, 5);
    for (int c = 1; c <= 24; ++c) {
        auto it = scores.find(c);
        std::string cell = it == scores.end() ? "" : it->second;
        if (cell.size() < 6) cell = std::string(6 - cell.size(), ' ') + cell;
        line += field(cell, 7);
    }
    return line;
}

// The three students of the print tests; column `seventh` is the highest in use.
std::vector<std::string> ThreeStudents(int seventh = 7, const std::string& slot = "0x1a") {
    return {
        StudentLine("  87.5", "B+", "Adams, Ann", "0",
                    {{1, "90"}, {2, "78"}, {3, "65.5"}, {seventh, "88"}}, "100-200", "01"),
        StudentLine("  91.0", "A-", "Bartholomew, Wilhelmina", slot,
                    {{1, "95"}, {4, "X"}, {seventh, "100"}}, "100-201", "02"),
        StudentLine("   err", "", "Chen, Cora", "0", {{2, "70"}}, "100-202", "01"),
    };
}

std::vector<std::string> RosterOf27() {
    std::vector<std::string> students;
    for (int i = 1; i <= 27; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Student %02d", i);
        students.push_back(StudentLine("", "", name));
    }
    return students;
}

// A class loaded from its gradebook file in a directory of its own, with
// its note file.
struct PrintedClass {
    ClassData cls;
    TempDir dir;
    GradebookFile file{};
    PrintedClass(const std::vector<std::string>& students, const std::string& notes) {
        std::snprintf(file.gradebook_name, sizeof file.gradebook_name, "%s",
                      dir.file("class.tly").c_str());
        std::snprintf(file.note_name, sizeof file.note_name, "%s", dir.file("class.TLN").c_str());
        write_file_bytes(file.gradebook_name, gradebook_text(students));
        write_file_bytes(file.note_name, notes);
        Told() = Report{};
        AllocateTable(cls, &Told());
        loaded = LoadGradebook(cls, &file, &Told());
    }
    int loaded = 0;
};

// The CP437 text the job prints for a step, as one line.
std::string StepText(const PrintStep& step, const ReportPage& page) {
    switch (step.kind) {
    case PRINT_TEXT:
        return step.text;
    case PRINT_LINE_ENDS: {
        std::string out;
        for (int i = 0; i < step.count; ++i)
            out += "\r\n";
        return out;
    }
    case PRINT_NEW_PAGE: {
        std::string out = "\f";
        for (int i = 0; i < step.count; ++i)
            out += "\r\n";
        return out;
    }
    case PRINT_RULE:
        return " " + std::string(page.compressed ? 116 : 74, page.graphics ? '\xC4' : '-');
    }
    return "?";
}

// The steps as a print file holds them.
std::string PrintFile(const std::vector<PrintStep>& steps, const ReportPage& page) {
    std::string out;
    for (const PrintStep& step : steps) {
        for (char c : StepText(step, page)) {
            if (c == '\r') continue;
            if (static_cast<unsigned char>(c) < 128)
                out += c;
            else
                out += cp437_to_utf8(std::string(1, c));
        }
        out += '\n';
    }
    return out;
}

// The steps as a printer receives them.
std::string PrinterBytes(const std::vector<PrintStep>& steps, const ReportPage& page) {
    std::string out = page.compressed ? "\r\x0f" : "\r";
    for (const PrintStep& step : steps)
        out += "\r\n" + StepText(step, page);
    return out + "\x12";
}

using Steps = std::vector<PrintStep>;
using ReportRun = std::function<int(PrintedClass&, const ReportPage&, const PrintStepSink&)>;

char line_room[1024], piece_room[128], note_room[kClassNoteBuffer];

int Sheet(PrintedClass& c, const ReportPage& page, const PrintStepSink& sink) {
    return GradeSheetSteps(c.cls, page, {line_room, 512}, {piece_room, 128}, sink);
}
int FirstStudent(PrintedClass& c, const ReportPage& page, const PrintStepSink& sink) {
    return StudentSteps(c.cls, page, 0, sink);
}
int Roster(PrintedClass& c, const ReportPage& page, const PrintStepSink& sink) {
    return RosterGridSteps(c.cls, page, sink);
}
int Notes(PrintedClass& c, const ReportPage& page, const PrintStepSink& sink) {
    return NotesSteps(c.cls, &c.file, page, {note_room, kClassNoteBuffer}, &Told(), sink);
}
int Custom(PrintedClass& c, const ReportPage& page, const PrintStepSink& sink) {
    return CustomLinesSteps(c.cls, page, {line_room, 1024}, sink);
}

// A page of the print tests' settings: the file class.tly, headers off, the
// stamp standing in for the date and time where the fixture has it.
ReportPage Page(int headers = 0, int cover = 0, int compressed = 0, int graphics = 0,
                std::vector<int> custom = {}) {
    ReportPage page;
    page.settings.headers = static_cast<short>(headers);
    page.settings.cover_page = static_cast<short>(cover);
    ClearSelection(&page.settings.selection);
    for (int e : custom)
        SelectColumn(&page.settings.selection, e, nullptr, nullptr);
    page.compressed = compressed;
    page.graphics = graphics;
    page.file_name = "class.tly";
    page.stamp = [] { return ReportStamp{"@DATE@", "@TIME@"}; };
    return page;
}

const char kNotes[] = "This is the class note.\n\x0f\n1a <Barth> \nWants extra practice.\n";

Steps Collect(const ReportRun& run, PrintedClass& c, const ReportPage& page, int* result) {
    Steps steps;
    *result = run(c, page, [&](const PrintStep& step) {
        steps.push_back(step);
        return 1;
    });
    return steps;
}

TEST(ReportTexts, EachReportPrintsTheFileOfThePrintTests) {
    struct Case {
        const char* fixture;
        std::vector<std::string> students;
        ReportPage page;
        ReportRun run;
        bool printer;
    };
    const std::vector<Case> cases = {
        {"sheet_file.txt", ThreeStudents(), Page(), Sheet, false},
        {"sheet_printer.bin", ThreeStudents(), Page(), Sheet, true},
        {"sheet_compressed.bin", ThreeStudents(13), Page(0, 0, 1), Sheet, true},
        {"sheet_cover_headers.txt", ThreeStudents(), Page(1, 1), Sheet, false},
        {"roster_27.txt", RosterOf27(), Page(0, 0, 0, 1), Roster, false},
        {"student_adams.txt", ThreeStudents(), Page(), FirstStudent, false},
        {"notes_class_only.txt", ThreeStudents(7, "0"), Page(), Notes, false},
        {"notes_with_student.txt", ThreeStudents(), Page(), Notes, false},
        {"custom_name_average.txt", ThreeStudents(), Page(0, 0, 0, 0, {ELEMENT_NAME, ELEMENT_AVERAGE}),
         Custom, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.fixture);
        PrintedClass c(k.students, kNotes);
        ASSERT_EQ(c.loaded, 1) << ::testing::PrintToString(Log(Told()));
        int result = 0;
        Steps steps = Collect(k.run, c, k.page, &result);
        EXPECT_EQ(result, 1);
        std::string got = k.printer ? PrinterBytes(steps, k.page) : PrintFile(steps, k.page);
        EXPECT_EQ(got, read_file_bytes(fixture_path(std::string("print/") + k.fixture)));
        EXPECT_TRUE(Log(Told()).empty());
    }
}

// The texts of the steps: "T:<text>", "E<n>" line ends, "P<n>" a new page, "R" a rule.
std::vector<std::string> Texts(const Steps& steps) {
    std::vector<std::string> out;
    for (const PrintStep& s : steps) {
        if (s.kind == PRINT_TEXT)
            out.push_back("T:" + s.text);
        else if (s.kind == PRINT_LINE_ENDS)
            out.push_back("E" + std::to_string(s.count));
        else if (s.kind == PRINT_NEW_PAGE)
            out.push_back("P" + std::to_string(s.count));
        else
            out.push_back("R");
    }
    return out;
}

TEST(ReportTexts, EveryHeaderAsksTheClockAsItIsMadeAndNumbersItsPage) {
    std::vector<std::string> students(57, StudentLine("  50.0", "F", "Student", "0", {{6, "50"}}));
    PrintedClass c(students, "");
    ASSERT_EQ(c.loaded, 1);
    ReportPage page = Page(1, 1);
    int asked = 0;
    page.stamp = [&] {
        ++asked;
        return ReportStamp{"d" + std::to_string(asked), "t" + std::to_string(asked)};
    };
    int result = 0;
    std::vector<std::string> texts = Texts(Collect(Sheet, c, page, &result));
    EXPECT_EQ(asked, 3); // the cover page and two pages of 56 and 1 students
    std::vector<std::string> headers;
    for (const std::string& t : texts)
        if (t.find("TALLYSLATE") != std::string::npos) headers.push_back(t);
    EXPECT_EQ(headers, (std::vector<std::string>{
                           "T:   TALLYSLATE     File: class.tly     Date: d1  t1\n\n",
                           "T:TALLYSLATE    File: class.tly     Date: d2  t2       Page: 1\n",
                           "T:TALLYSLATE    File: class.tly     Date: d3  t3       Page: 2\n"}));
    // Page 2 begins after the 56th student with a new page, its header and 2 line ends.
    auto second = std::find(texts.begin(), texts.end(), headers[2]);
    ASSERT_NE(second, texts.end());
    EXPECT_EQ(*(second - 1), "P0");
    EXPECT_EQ(*(second + 1), "E2");
    EXPECT_EQ((second + 2)->substr(0, 9), "T:  57)  ");
    EXPECT_EQ(texts.back(), "P0");
    // Headers off: one line end for each header, and the clock is not asked.
    page.settings.headers = 0;
    page.settings.cover_page = 0;
    asked = 0;
    texts = Texts(Collect(Sheet, c, page, &result));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(texts[0], "E1");
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "E1"), 2);
}

// Each report, refused at each of its steps in turn, makes no step after the
// refused one (the job prints nothing more once a step failed) and says it
// stopped.
TEST(ReportTexts, AReportStopsAtTheFirstRefusedStep) {
    struct Case {
        const char* name;
        std::vector<std::string> students;
        ReportPage page;
        ReportRun run;
    };
    const std::vector<Case> cases = {
        {"sheet", ThreeStudents(), Page(1, 1), Sheet},
        {"compressed sheet", ThreeStudents(13), Page(1, 0, 1), Sheet},
        {"student", ThreeStudents(), Page(1), FirstStudent},
        {"roster", RosterOf27(), Page(1), Roster},
        {"custom", ThreeStudents(), Page(1, 1, 0, 0, {ELEMENT_NAME, ELEMENT_SCORE}), Custom},
        {"notes", ThreeStudents(), Page(0), Notes},
    };
    for (const Case& k : cases) {
        PrintedClass c(k.students, kNotes);
        ASSERT_EQ(c.loaded, 1);
        int result = 0;
        const Steps all = Collect(k.run, c, k.page, &result);
        ASSERT_GT(all.size(), 4u) << k.name;
        // The notes report's header is the one step it goes on after.
        const std::size_t first = std::string(k.name) == "notes" ? 1 : 0;
        for (std::size_t refused = first; refused < all.size(); ++refused) {
            SCOPED_TRACE(std::string(k.name) + " refused at step " + std::to_string(refused));
            Steps offered;
            int r = k.run(c, k.page, [&](const PrintStep& step) {
                offered.push_back(step);
                return offered.size() == refused + 1 ? -1 : 1;
            });
            EXPECT_EQ(r, 0);
            ASSERT_EQ(offered.size(), refused + 1);
            EXPECT_EQ(Texts(offered), Texts(Steps(all.begin(), all.begin() + refused + 1)));
        }
    }
}

// The notes are read from the note file one at a time, each just before its
// step: what reading told is in the report when the step reaches the sink,
// the class note is read even when the header was refused, and no note is
// read after a refused step. A note that cannot be read prints empty.
TEST(ReportTexts, NotesAreReadJustBeforeTheyPrint) {
    struct Case {
        const char* name;
        int refused; // the step refused (-1: none)
        std::vector<std::string> texts;
        std::vector<std::vector<std::string>> told; // the report as each step arrives
    };
    const std::string rule = "R";
    const std::string name = "T:" + std::string("Bartholomew, Wilhelmina    ");
    const std::vector<std::string> none, cannot_open = {"box:Can't open note file"};
    const std::vector<Case> cases = {
        {"all printed", -1, {"E1", "T:", "E1", rule, name, "E1", "T:", "P0"},
         {none, cannot_open, none, none, none, none, cannot_open, none}},
        {"header refused", 0, {"E1", "T:"}, {none, cannot_open}},
        {"class note refused", 1, {"E1", "T:"}, {none, cannot_open}},
        {"rule refused", 3, {"E1", "T:", "E1", rule}, {none, cannot_open, none, none}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        PrintedClass c(ThreeStudents(), kNotes);
        ASSERT_EQ(c.loaded, 1);
        std::remove(c.file.note_name);
        Told() = Report{};
        Steps offered;
        std::vector<std::vector<std::string>> told;
        bool failed = false; // as the job: after one step failed, every step fails
        int r = Notes(c, Page(), [&](const PrintStep& step) {
            offered.push_back(step);
            told.push_back(Log(Told()));
            Told() = Report{};
            failed = failed || static_cast<int>(offered.size()) == k.refused + 1;
            return failed ? -1 : 1;
        });
        EXPECT_EQ(r, k.refused < 0 ? 1 : 0);
        EXPECT_EQ(Texts(offered), k.texts);
        EXPECT_EQ(told, k.told);
        EXPECT_TRUE(Log(Told()).empty()); // nothing read after the last step
    }
}

// A line is built in the caller's room and keeps what fits in it.
TEST(ReportTexts, ALineKeepsWhatFitsInItsRoom) {
    PrintedClass c(ThreeStudents(), "");
    ASSERT_EQ(c.loaded, 1);
    ReportPage page = Page(0, 0, 0, 0, {ELEMENT_NAME, ELEMENT_AVERAGE});
    char small[11];
    Steps steps;
    EXPECT_EQ(CustomLinesSteps(c.cls, page, {small, sizeof small},
                               [&](const PrintStep& step) {
                                   steps.push_back(step);
                                   return 1;
                               }),
              1);
    EXPECT_EQ(Texts(steps), (std::vector<std::string>{"E1", "T:Adams, Ann", "T:Bartholome",
                                                      "T:Chen, Cora", "P0"}));
}

} // namespace

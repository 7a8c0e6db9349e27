// Printing through the real program: the destinations (printer devices,
// printer commands, print files, the editor), the printer faults, the five
// reports, the distribution screen's Print and the preferences file. The
// printer variables point at files, FIFOs and small commands in a scratch
// directory; what arrives is compared byte for byte with fixtures written
// by hand (tests/fixtures/print).
//
// Each class runs the program through a link in its own directory, so that
// the preferences file beside "the program" is that directory's own.
#include "e2e/harness/gradebook_text.h"
#include "e2e/harness/terminal_session.h"
#include "support/fixture_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kWait = 8000;

// One student line of a gradebook file (the widths the program writes).
std::string student(const std::string& avg, const std::string& grade, const std::string& name,
                    const std::string& id, const std::string& sec, const std::string& slot,
                    const std::map<int, std::string>& scores) {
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

// The three students of most tests; column 7 is the highest in use.
std::vector<std::string> three_students(int seventh = 7, const std::string& slot = "0x1a") {
    return {
        student("  87.5", "B+", "Adams, Ann", "100-200", "01", "0",
                {{1, "90"}, {2, "78"}, {3, "65.5"}, {seventh, "88"}}),
        student("  91.0", "A-", "Bartholomew, Wilhelmina", "100-201", "02", slot,
                {{1, "95"}, {4, "X"}, {seventh, "100"}}),
        student("   err", "", "Chen, Cora", "100-202", "01", "0", {{2, "70"}}),
    };
}

struct PrintClass {
    std::string dir;
    explicit PrintClass(const std::vector<std::string>& students,
                        const std::string& preferences = "0 0 0 0 0 -1 ") {
        char tmpl[] = "/tmp/print_test_XXXXXX";
        if (!mkdtemp(tmpl)) return;
        dir = fs::canonical(tmpl).string();
        write_file_bytes(file("class.tly"), gradebook_text(students));
        write_file_bytes(file("class.TLN"), "");
        if (!preferences.empty()) write_file_bytes(file("TLY.PDF"), preferences);
        fs::create_symlink(TALLY_BINARY, file("tallyslate"));
    }
    ~PrintClass() {
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
    std::string file(const std::string& name) const { return dir + "/" + name; }
};

std::string fixture(const std::string& name) {
    return read_file_bytes(fixture_path("print/" + name));
}

::testing::AssertionResult shows(TerminalSession& s, const std::string& text) {
    if (wait_for_text(s, text, kWait)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << text << "\" not shown\n" << dump_screen(s);
}

::testing::AssertionResult gone(TerminalSession& s, const std::string& text) {
    bool ok = wait_until(
        s, [&](const TerminalSession& t) { return screen_text(t).find(text) == std::string::npos; },
        kWait);
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << text << "\" still shown\n" << dump_screen(s);
}

::testing::AssertionResult keys(TerminalSession& s, const std::vector<std::string>& names) {
    for (const std::string& k : names)
        if (send_key(s, k) != 1) return ::testing::AssertionFailure() << "cannot send " << k;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult start(TerminalSession& s, const PrintClass& c,
                                 const std::vector<std::string>& env = {}) {
    if (c.dir.empty()) return ::testing::AssertionFailure() << "no scratch directory";
    SessionOptions o;
    o.argv = {c.file("tallyslate"), "class.tly"};
    o.working_dir = c.dir;
    o.env = env;
    if (std::find_if(env.begin(), env.end(), [](const std::string& e) {
            return e.rfind("TALLYSLATE_LPT1", 0) == 0;
        }) == env.end())
        o.env.push_back("TALLYSLATE_LPT1=" + c.file("no-printer-here"));
    if (start_session(s, o) != 1) return ::testing::AssertionFailure() << "cannot start";
    return shows(s, "Adams, Ann");
}

// A Print menu item by its hot letter.
::testing::AssertionResult print_menu(TerminalSession& s, const std::string& letter) {
    auto ok = keys(s, {"Esc", "p"});
    if (!ok) return ok;
    ok = shows(s, "Printer Options");
    if (!ok) return ok;
    ok = keys(s, {letter});
    if (!ok) return ok;
    return gone(s, "Printer Options");
}

// The destination dialog: 0 Printer, 1 File, 2 Editor, 3 Cancel.
::testing::AssertionResult destination(TerminalSession& s, int which) {
    auto ok = shows(s, "Send print output to:");
    if (!ok) return ok;
    for (int i = 0; i < which; ++i)
        if (!(ok = keys(s, {"Tab"}))) return ok;
    ok = keys(s, {"Enter"});
    if (!ok) return ok;
    return gone(s, "Send print output to:");
}

// The print file's name in the prompt.
::testing::AssertionResult file_name(TerminalSession& s, const std::string& name) {
    auto ok = shows(s, "[ Print File ]");
    if (!ok) return ok;
    if (send_text(s, name) != 1 || send_key(s, "Enter") != 1)
        return ::testing::AssertionFailure() << "cannot type";
    return gone(s, "[ Print File ]");
}

// Waits until the job has ended (the progress window is gone).
::testing::AssertionResult printed(TerminalSession& s) {
    wait_quiet(s, 200);
    return gone(s, "Printing.....");
}

::testing::AssertionResult same_bytes(const std::string& got, const std::string& want) {
    if (got == want) return ::testing::AssertionSuccess();
    std::size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i])
        ++i;
    auto show = [](const std::string& t, std::size_t from) {
        std::string out;
        for (std::size_t k = from; k < t.size() && k < from + 60; ++k) {
            unsigned char c = static_cast<unsigned char>(t[k]);
            if (c < 32 || c >= 127) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02x", c);
                out += hex;
            } else {
                out += static_cast<char>(c);
            }
        }
        return out;
    };
    std::size_t from = i > 20 ? i - 20 : 0;
    return ::testing::AssertionFailure()
           << "differ at byte " << i << " (got " << got.size() << " bytes, want " << want.size()
           << ")\n got:  " << show(got, from) << "\n want: " << show(want, from);
}

::testing::AssertionResult quits(TerminalSession& s) {
    if (send_key(s, "Alt-q") != 1) return ::testing::AssertionFailure() << "cannot send Alt-q";
    int status = -1;
    if (!wait_for_exit(s, 10000, &status))
        return ::testing::AssertionFailure() << "still running\n" << dump_screen(s);
    if (status != 0) return ::testing::AssertionFailure() << "exit status " << status;
    return ::testing::AssertionSuccess();
}

// ---- The grade sheet to each kind of destination

TEST(PrintSheet, ToAFileIsUtf8WithLineFeedsAndAContinuationLineFromColumn7) {
    PrintClass c(three_students());
    TerminalSession s;
    ASSERT_TRUE(start(s, c));
    ASSERT_TRUE(print_menu(s, "t"));
    ASSERT_TRUE(destination(s, 1));
    ASSERT_TRUE(file_name(s, "sheet.txt"));
    ASSERT_TRUE(printed(s));
    EXPECT_TRUE(same_bytes(read_file_bytes(c.file("sheet.txt")), fixture("sheet_file.txt")));
    EXPECT_TRUE(quits(s));
}

TEST(PrintSheet, ToAPrinterDeviceSendsCrFirstAndCrLfBeforeEachLine) {
    PrintClass c(three_students());
    write_file_bytes(c.file("lpt1"), "");
    write_file_bytes(c.file("lpt2"), "");
    TerminalSession s;
    ASSERT_TRUE(
        start(s, c, {"TALLYSLATE_LPT1=" + c.file("lpt1"), "TALLYSLATE_LPT2=" + c.file("lpt2")}));
    ASSERT_TRUE(print_menu(s, "t"));
    ASSERT_TRUE(destination(s, 0));
    ASSERT_TRUE(printed(s));
    EXPECT_TRUE(same_bytes(read_file_bytes(c.file("lpt1")), fixture("sheet_printer.bin")));
    EXPECT_EQ(read_file_bytes(c.file("lpt2")), "");
    EXPECT_TRUE(quits(s));
}

// Prints the grade sheet to the printer (the destination dialog's first item).
::testing::AssertionResult sheet_to_printer(TerminalSession& s) {
    auto ok = print_menu(s, "t");
    if (!ok) return ok;
    return destination(s, 0);
}

TEST(PrintSheet, CompressedOnLpt2SendsSiFirstDc2LastTwelveColumnsAndLongRules) {
    PrintClass c(three_students(13), "1 1 0 0 0 -1 ");
    write_file_bytes(c.file("lpt1"), "");
    write_file_bytes(c.file("lpt2"), "");
    TerminalSession s;
    ASSERT_TRUE(
        start(s, c, {"TALLYSLATE_LPT1=" + c.file("lpt1"), "TALLYSLATE_LPT2=" + c.file("lpt2")}));
    ASSERT_TRUE(sheet_to_printer(s));
    ASSERT_TRUE(printed(s));
    EXPECT_TRUE(same_bytes(read_file_bytes(c.file("lpt2")), fixture("sheet_compressed.bin")));
    EXPECT_EQ(read_file_bytes(c.file("lpt1")), "");
    EXPECT_TRUE(quits(s));
}

// The grade sheet with its cover page and page headers, printed to a file
// by a program with these variables: the date and time stamps found in it.
std::vector<std::string> print_cover_and_headers(const std::vector<std::string>& env) {
    PrintClass c(three_students(), "0 0 0 1 1 -1 ");
    TerminalSession s;
    EXPECT_TRUE(start(s, c, env));
    EXPECT_TRUE(print_menu(s, "t"));
    EXPECT_TRUE(destination(s, 1));
    EXPECT_TRUE(file_name(s, "sheet.txt"));
    EXPECT_TRUE(printed(s));
    std::string got = read_file_bytes(c.file("sheet.txt"));
    // The date and time are the run's: each header's are taken from that
    // header (the cover page and the first page may be printed either side
    // of a minute).
    const std::regex stamp("Date: ([ 0-9]{2}/[ 0-9]{2}/[0-9]{2})  ([ 0-9]{2}:[0-9]{2}[ap])");
    std::vector<std::smatch> stamps;
    for (auto it = std::sregex_iterator(got.begin(), got.end(), stamp);
         it != std::sregex_iterator(); ++it)
        stamps.push_back(*it);
    std::string want = fixture("sheet_cover_headers.txt");
    EXPECT_EQ(stamps.size(), 2u) << got;
    std::vector<std::string> found;
    for (const std::smatch& m : stamps) {
        std::size_t at = want.find("@DATE@  @TIME@");
        EXPECT_NE(at, std::string::npos) << want;
        if (at == std::string::npos) break;
        want.replace(at, 14, m[1].str() + "  " + m[2].str());
        found.push_back(m[1].str() + "  " + m[2].str());
    }
    EXPECT_EQ(want.find("@DATE@"), std::string::npos);
    EXPECT_TRUE(same_bytes(got, want));
    EXPECT_TRUE(quits(s));
    return found;
}

TEST(PrintSheet, CoverPageAndHeadersOn) {
    EXPECT_EQ(print_cover_and_headers({}).size(), 2u);
}

// A clock that moves a minute at each read: the cover page and the first
// page's header show different minutes, each its own.
TEST(PrintSheet, CoverPageAndHeadersOnWhileTheMinutesPass) {
    std::string asan = "ASAN_OPTIONS=verify_asan_link_order=0";
    if (const char* a = getenv("ASAN_OPTIONS")) asan += std::string(":") + a;
    const std::vector<std::string> stamps =
        print_cover_and_headers({"LD_PRELOAD=" STEPPING_CLOCK, asan, "TALLY_TEST_CLOCK_STEP=60"});
    ASSERT_EQ(stamps.size(), 2u);
    EXPECT_NE(stamps[0], stamps[1]);
}

// Page lengths: the lines of each page, as the form feeds divide them.
std::vector<int> students_per_page(const std::string& text) {
    std::vector<int> pages(1, 0);
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (line.find('\f') != std::string::npos) pages.push_back(0);
        if (std::regex_search(line, std::regex("^  [0-9]+\\) "))) ++pages.back();
        at = end + 1;
    }
    if (pages.back() == 0) pages.pop_back();
    return pages;
}

TEST(PrintSheet, PageLengthIs56StudentLinesOr55WithContinuations) {
    struct Case {
        int highest, students;
        std::vector<int> pages;
    } cases[] = {{6, 57, {56, 1}}, {7, 29, {28, 1}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.highest);
        std::vector<std::string> students;
        for (int i = 0; i < k.students; ++i)
            students.push_back(student("  50.0", "F", i == 0 ? "Adams, Ann" : "Student", "1", "1",
                                       "0", {{k.highest, "50"}}));
        PrintClass c(students);
        TerminalSession s;
        ASSERT_TRUE(start(s, c));
        ASSERT_TRUE(print_menu(s, "t"));
        ASSERT_TRUE(destination(s, 1));
        ASSERT_TRUE(file_name(s, "sheet.txt"));
        ASSERT_TRUE(printed(s));
        std::string got = read_file_bytes(c.file("sheet.txt"));
        EXPECT_EQ(students_per_page(got), k.pages);
        // A rule before every student only when there are continuation lines.
        bool rules = got.find(" " + std::string(74, '-')) != std::string::npos;
        EXPECT_EQ(rules, k.highest == 7);
        EXPECT_TRUE(quits(s));
    }
}

// ---- The other reports

TEST(PrintReports, RosterGridOf27StudentsTakesTwoPages) {
    std::vector<std::string> students;
    for (int i = 1; i <= 27; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Student %02d", i);
        students.push_back(student("", "", i == 1 ? "Adams, Ann" : name, "", "", "0", {}));
    }
    students[0] = student("", "", "Student 01", "", "", "0", {});
    PrintClass c(students, "0 0 1 0 0 -1 ");
    TerminalSession s;
    SessionOptions o;
    o.argv = {c.file("tallyslate"), "class.tly"};
    o.working_dir = c.dir;
    ASSERT_EQ(start_session(s, o), 1);
    ASSERT_TRUE(shows(s, "Student 01"));
    ASSERT_TRUE(print_menu(s, "r"));
    ASSERT_TRUE(destination(s, 1));
    ASSERT_TRUE(file_name(s, "roster.txt"));
    ASSERT_TRUE(printed(s));
    EXPECT_TRUE(same_bytes(read_file_bytes(c.file("roster.txt")), fixture("roster_27.txt")));
    EXPECT_TRUE(quits(s));
}

TEST(PrintReports, StudentUnderTheCursor) {
    PrintClass c(three_students());
    TerminalSession s;
    ASSERT_TRUE(start(s, c));
    ASSERT_TRUE(print_menu(s, "s"));
    ASSERT_TRUE(destination(s, 1));
    ASSERT_TRUE(file_name(s, "adams.txt"));
    ASSERT_TRUE(printed(s));
    EXPECT_TRUE(same_bytes(read_file_bytes(c.file("adams.txt")), fixture("student_adams.txt")));
    EXPECT_TRUE(quits(s));
}

TEST(PrintReports, NotesPrintTheClassNoteAndEachStudentsNote) {
    struct Case {
        const char* slot;
        const char* fixture;
    } cases[] = {{"0", "notes_class_only.txt"}, {"0x1a", "notes_with_student.txt"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.fixture);
        PrintClass c(three_students(7, k.slot));
        write_file_bytes(c.file("class.TLN"),
                         "This is the class note.\n\x0f\n1a <Barth> \nWants extra practice.\n");
        TerminalSession s;
        ASSERT_TRUE(start(s, c));
        ASSERT_TRUE(print_menu(s, "n"));
        ASSERT_TRUE(destination(s, 1));
        ASSERT_TRUE(file_name(s, "notes.txt"));
        ASSERT_TRUE(printed(s));
        EXPECT_TRUE(same_bytes(read_file_bytes(c.file("notes.txt")), fixture(k.fixture)));
        EXPECT_TRUE(quits(s));
    }
}

TEST(PrintReports, CustomPrintNameAverageAndNameAgain) {
    PrintClass c(three_students());
    TerminalSession s;
    ASSERT_TRUE(start(s, c));
    ASSERT_TRUE(print_menu(s, "c"));
    ASSERT_TRUE(shows(s, "[ Custom Print ]"));
    // Line Number is current; Name is four rows down. Enter chooses and
    // moves on (to Id Number); Average is four rows up from there.
    ASSERT_TRUE(keys(s, {"Down", "Down", "Down", "Down", "Enter"}));
    ASSERT_TRUE(shows(s, "(1>  Name"));
    ASSERT_TRUE(keys(s, {"Up", "Up", "Up", "Up", "Space"}));
    ASSERT_TRUE(shows(s, "(2>  Average"));
    int bells = bell_count(s);
    ASSERT_TRUE(keys(s, {"Down", "Down", "Down", "Enter"}));
    ASSERT_TRUE(wait_until(
        s, [&](const TerminalSession& t) { return bell_count(t) > bells; }, kWait));
    EXPECT_TRUE(shows(s, "(1>  Name"));
    EXPECT_TRUE(shows(s, "(2>  Average"));
    EXPECT_EQ(screen_text(s).find("(3>"), std::string::npos);
    // Esc goes to Accept; Enter accepts.
    ASSERT_TRUE(keys(s, {"Esc"}));
    wait_quiet(s, 100);
    ASSERT_TRUE(keys(s, {"Enter"}));
    ASSERT_TRUE(destination(s, 1));
    ASSERT_TRUE(file_name(s, "custom.txt"));
    ASSERT_TRUE(printed(s));
    EXPECT_TRUE(
        same_bytes(read_file_bytes(c.file("custom.txt")), fixture("custom_name_average.txt")));
    EXPECT_TRUE(quits(s));
}

// ---- Destinations

TEST(PrintDestination, EditorAsksANameWritesTheFileAndOpensTheEditorOnIt) {
    PrintClass c(three_students());
    TerminalSession s;
    ASSERT_TRUE(start(s, c));
    ASSERT_TRUE(print_menu(s, "t"));
    ASSERT_TRUE(destination(s, 2));
    ASSERT_TRUE(file_name(s, "sheet.txt"));
    // The editor shows the report (its menu bar and the file on its status line).
    ASSERT_TRUE(wait_for_text(s, 0, -1, "Search", kWait)) << dump_screen(s);
    ASSERT_TRUE(wait_for_text(s, 24, -1, "sheet.txt", kWait)) << dump_screen(s);
    ASSERT_TRUE(shows(s, "Bartholomew,"));
    EXPECT_TRUE(same_bytes(read_file_bytes(c.file("sheet.txt")), fixture("sheet_file.txt")));
    // Save & quit leaves the file as it was printed and goes back to the sheet.
    ASSERT_TRUE(keys(s, {"Alt-q"}));
    ASSERT_TRUE(wait_for_text(s, 24, -1, "class.tly", kWait)) << dump_screen(s);
    EXPECT_TRUE(same_bytes(read_file_bytes(c.file("sheet.txt")), fixture("sheet_file.txt")));
    EXPECT_TRUE(quits(s));
}

// The editor's Print goes to LPT1 through a job of its own, whatever port
// the program's job has, with the program's compressed print: each line of
// the printed file preceded by CR LF, SI first, DC2 last.
TEST(PrintDestination, TheEditorPrintsThePrintedReportOnLpt1) {
    PrintClass c(three_students(), "1 1 0 0 0 -1 ");
    write_file_bytes(c.file("lpt1"), "");
    write_file_bytes(c.file("lpt2"), "");
    TerminalSession s;
    ASSERT_TRUE(
        start(s, c, {"TALLYSLATE_LPT1=" + c.file("lpt1"), "TALLYSLATE_LPT2=" + c.file("lpt2")}));
    ASSERT_TRUE(print_menu(s, "t"));
    ASSERT_TRUE(destination(s, 2));
    ASSERT_TRUE(file_name(s, "sheet.txt"));
    ASSERT_TRUE(wait_for_text(s, 24, -1, "sheet.txt", kWait)) << dump_screen(s);
    ASSERT_TRUE(shows(s, "Bartholomew,"));
    const std::string report = read_file_bytes(c.file("sheet.txt"));
    ASSERT_FALSE(report.empty());
    ASSERT_EQ(report.back(), '\n');
    std::string want = "\r\x0f";
    for (std::size_t from = 0; from < report.size();) {
        std::size_t end = report.find('\n', from);
        ASSERT_LT(end - from, 180u); // every line goes out whole
        want += "\r\n" + report.substr(from, end - from);
        from = end + 1;
    }
    want += "\x12";
    ASSERT_TRUE(keys(s, {"Alt-p"}));
    ASSERT_TRUE(wait_until(
        s, [&](const TerminalSession&) { return read_file_bytes(c.file("lpt1")) == want; }, kWait))
        << same_bytes(read_file_bytes(c.file("lpt1")), want).message();
    ASSERT_TRUE(printed(s));
    EXPECT_EQ(read_file_bytes(c.file("lpt2")), "");
    // The editor is still open on the report, which printing left as it was.
    ASSERT_TRUE(shows(s, "Bartholomew,"));
    ASSERT_TRUE(keys(s, {"Alt-q"}));
    ASSERT_TRUE(wait_for_text(s, 24, -1, "class.tly", kWait)) << dump_screen(s);
    EXPECT_TRUE(same_bytes(read_file_bytes(c.file("sheet.txt")), report));
    EXPECT_TRUE(quits(s));
}

TEST(PrintDestination, AnExistingFileIsAppendedToOverwrittenOrLeftAlone) {
    struct Case {
        int button; // 0 Append, 1 Overwrite, 2 Cancel
        std::string want;
    } cases[] = {
        {0, "old\n" + fixture("sheet_file.txt")}, {1, fixture("sheet_file.txt")}, {2, "old\n"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.button);
        PrintClass c(three_students());
        write_file_bytes(c.file("sheet.txt"), "old\n");
        TerminalSession s;
        ASSERT_TRUE(start(s, c));
        ASSERT_TRUE(print_menu(s, "t"));
        ASSERT_TRUE(destination(s, 1));
        ASSERT_TRUE(file_name(s, "sheet.txt"));
        ASSERT_TRUE(shows(s, "already exists."));
        ASSERT_TRUE(shows(s, "sheet.txt"));
        for (int i = 0; i < k.button; ++i)
            ASSERT_TRUE(keys(s, {"Tab"}));
        ASSERT_TRUE(keys(s, {"Enter"}));
        ASSERT_TRUE(gone(s, "already exists."));
        ASSERT_TRUE(printed(s));
        EXPECT_TRUE(same_bytes(read_file_bytes(c.file("sheet.txt")), k.want));
        EXPECT_TRUE(quits(s));
    }
}

TEST(PrintDestination, TheClassFilesAreRefusedAsPrintFiles) {
    PrintClass c(three_students());
    const std::string gradebook = read_file_bytes(c.file("class.tly"));
    TerminalSession s;
    ASSERT_TRUE(start(s, c));
    for (const char* name : {"class.tly", "CLASS.TLY", "class.bkh", "class.TLN", "TLY.PDF"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(print_menu(s, "t"));
        ASSERT_TRUE(destination(s, 1));
        ASSERT_TRUE(file_name(s, name));
        ASSERT_TRUE(shows(s, "Can't print over the class files!"));
        ASSERT_TRUE(keys(s, {"Enter"}));
        ASSERT_TRUE(shows(s, "[ Print File ]"));
        ASSERT_TRUE(keys(s, {"Esc"}));
        ASSERT_TRUE(gone(s, "[ Print File ]"));
    }
    EXPECT_EQ(read_file_bytes(c.file("class.tly")), gradebook);
    EXPECT_EQ(read_file_bytes(c.file("class.bkh")), gradebook); // the backup made at load
    EXPECT_EQ(read_file_bytes(c.file("class.TLN")), "");
    EXPECT_EQ(read_file_bytes(c.file("TLY.PDF")), "0 0 0 0 0 -1 ");
    EXPECT_TRUE(quits(s));
}

// ---- The distribution screen's Print

TEST(PrintDistribution, PrintSendsThePageForBothKindsOfPrinter) {
    struct Case {
        const char* preferences;
        const char* fixture;
    } cases[] = {{"0 0 1 0 0 -1 ", "distribution_graphics.bin"},
                 {"0 0 0 0 0 -1 ", "distribution_plain.bin"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.fixture);
        PrintClass c(three_students(), k.preferences);
        write_file_bytes(c.file("lpt1"), "");
        TerminalSession s;
        ASSERT_TRUE(start(s, c, {"TALLYSLATE_LPT1=" + c.file("lpt1")}));
        ASSERT_TRUE(keys(s, {"Alt-d"}));
        ASSERT_TRUE(shows(s, "[ Normalized Distributions ]"));
        ASSERT_TRUE(keys(s, {"Tab", "Tab", "Enter"}));
        ASSERT_TRUE(destination(s, 0));
        ASSERT_TRUE(wait_quiet(s, 300));
        // The job is open: the second page goes out without a question.
        ASSERT_TRUE(keys(s, {"Enter"}));
        ASSERT_TRUE(wait_quiet(s, 300));
        EXPECT_EQ(screen_text(s).find("Send print output to:"), std::string::npos);
        ASSERT_TRUE(keys(s, {"Tab", "Enter"}));
        ASSERT_TRUE(gone(s, "[ Normalized Distributions ]"));
        ASSERT_TRUE(printed(s));
        EXPECT_TRUE(same_bytes(read_file_bytes(c.file("lpt1")), fixture(k.fixture)));
        EXPECT_TRUE(quits(s));
    }
}

// ---- Printer faults

TEST(PrintFaults, ADeviceThatAppearsBeforeRetryGetsTheWholeReportOnce) {
    PrintClass c(three_students());
    TerminalSession s;
    ASSERT_TRUE(start(s, c, {"TALLYSLATE_LPT1=" + c.file("lpt1")}));
    ASSERT_TRUE(sheet_to_printer(s));
    ASSERT_TRUE(shows(s, "Printer Not Ready!"));
    write_file_bytes(c.file("lpt1"), "");
    ASSERT_TRUE(keys(s, {"Enter"})); // Retry
    ASSERT_TRUE(gone(s, "Printer Not Ready!"));
    ASSERT_TRUE(printed(s));
    EXPECT_TRUE(same_bytes(read_file_bytes(c.file("lpt1")), fixture("sheet_printer.bin")));
    EXPECT_TRUE(quits(s));
}

TEST(PrintFaults, AFifoNobodyReadsIsNotReadyUntilAReaderComes) {
    PrintClass c(three_students());
    ASSERT_EQ(mkfifo(c.file("fifo").c_str(), 0600), 0);
    TerminalSession s;
    ASSERT_TRUE(start(s, c, {"TALLYSLATE_LPT1=" + c.file("fifo")}));
    ASSERT_TRUE(sheet_to_printer(s));
    ASSERT_TRUE(shows(s, "Printer Not Ready!"));
    // A reader: opened at once (without waiting for a writer), it reads
    // until the writer has come and gone, for at most 20 seconds.
    std::string got;
    std::atomic<bool> open_for_reading{false};
    std::thread reader([&] {
        int fd = open(c.file("fifo").c_str(), O_RDONLY | O_NONBLOCK);
        open_for_reading = true;
        if (fd < 0) return;
        char buf[4096];
        for (int waits = 0; waits < 2000; ++waits) {
            ssize_t n = read(fd, buf, sizeof buf);
            if (n > 0) {
                got.append(buf, static_cast<std::size_t>(n));
                continue;
            }
            if (n == 0 && !got.empty()) break; // the writer closed
            usleep(10000);
        }
        close(fd);
    });
    while (!open_for_reading)
        usleep(1000);
    ASSERT_TRUE(keys(s, {"Enter"})); // Retry opens the FIFO now
    ASSERT_TRUE(gone(s, "Printer Not Ready!"));
    ASSERT_TRUE(printed(s));
    reader.join();
    EXPECT_TRUE(same_bytes(got, fixture("sheet_printer.bin")));
    EXPECT_TRUE(quits(s));
}

TEST(PrintFaults, ACommandThatFailsOrNeverReadsIsCancelledAndTheProgramGoesOn) {
    for (const char* command : {"|false", "|sleep 30", "|/no/such/printer-command"}) {
        SCOPED_TRACE(command);
        PrintClass c(three_students());
        TerminalSession s;
        ASSERT_TRUE(start(s, c, {std::string("TALLYSLATE_LPT1=") + command}));
        ASSERT_TRUE(sheet_to_printer(s));
        ASSERT_TRUE(shows(s, "Printer Not Ready!"));
        // Retry meets the same fault. A command that never reads is waited
        // for again, for seconds, without the dialog.
        ASSERT_TRUE(keys(s, {"Enter"}));
        if (std::string(command) == "|sleep 30") {
            ASSERT_TRUE(gone(s, "Printer Not Ready!"));
        }
        ASSERT_TRUE(shows(s, "Printer Not Ready!"));
        // Cancel (Esc) until the dialog is gone for good: keys typed before
        // a dialog opens are thrown away.
        bool cancelled = false;
        for (int tries = 0; tries < 5 && !cancelled; ++tries) {
            ASSERT_TRUE(keys(s, {"Esc"}));
            cancelled =
                gone(s, "Printer Not Ready!") && !wait_for_text(s, "Printer Not Ready!", 4000);
        }
        ASSERT_TRUE(cancelled) << dump_screen(s);
        ASSERT_TRUE(gone(s, "Printing....."));
        // The program goes on: the sheet still takes keys, and it quits.
        ASSERT_TRUE(keys(s, {"Alt-c"}));
        EXPECT_TRUE(quits(s));
    }
}

TEST(PrintFaults, ACommandThatFailedIsStartedAgainWithTheWholeReport) {
    PrintClass c(three_students());
    TerminalSession s;
    ASSERT_TRUE(
        start(s, c, {"TALLYSLATE_LPT1=|sh -c 'if [ -e ok ]; then cat > out; else exit 1; fi'"}));
    ASSERT_TRUE(sheet_to_printer(s));
    ASSERT_TRUE(shows(s, "Printer Not Ready!"));
    write_file_bytes(c.file("ok"), "");
    ASSERT_TRUE(keys(s, {"Enter"}));
    ASSERT_TRUE(gone(s, "Printer Not Ready!"));
    ASSERT_TRUE(printed(s));
    EXPECT_TRUE(same_bytes(read_file_bytes(c.file("out")), fixture("sheet_printer.bin")));
    EXPECT_TRUE(quits(s));
}

// ---- The preferences file

::testing::AssertionResult choose_in(TerminalSession& s, const std::string& letter) {
    auto ok = keys(s, {"Space"});
    if (!ok) return ok;
    wait_quiet(s, 150);
    ok = keys(s, {letter});
    if (!ok) return ok;
    wait_quiet(s, 150);
    return ::testing::AssertionSuccess();
}

TEST(PrintPreferences, WrittenAtShutdownWithTheirBytesAndReadAtTheNextStart) {
    PrintClass c(three_students(), "");
    {
        TerminalSession s;
        ASSERT_TRUE(start(s, c));
        ASSERT_TRUE(print_menu(s, "o"));
        ASSERT_TRUE(shows(s, "[ Print Options ]"));
        // The defaults: LPT1, no graphics, no compressed font, no cover, headers.
        EXPECT_TRUE(shows(s, "Printer port:  LPT1"));
        EXPECT_TRUE(shows(s, "Graphics Characters:  No"));
        EXPECT_TRUE(shows(s, "Compressed font:  No"));
        EXPECT_TRUE(shows(s, "Cover Page:  No"));
        EXPECT_TRUE(shows(s, "Headers:  Yes"));
        ASSERT_TRUE(choose_in(s, "l"));
        ASSERT_TRUE(shows(s, "Printer port:  LPT2"));
        ASSERT_TRUE(keys(s, {"Tab", "Tab"}));
        ASSERT_TRUE(choose_in(s, "y"));
        ASSERT_TRUE(keys(s, {"Tab"}));
        ASSERT_TRUE(choose_in(s, "y"));
        ASSERT_TRUE(keys(s, {"Tab"}));
        ASSERT_TRUE(choose_in(s, "n"));
        ASSERT_TRUE(shows(s, "Headers:  No"));
        ASSERT_TRUE(keys(s, {"Tab", "Enter"}));
        ASSERT_TRUE(gone(s, "[ Print Options ]"));
        // Grade, Line Number and Id Number in that order; Exit keeps them.
        ASSERT_TRUE(print_menu(s, "c"));
        ASSERT_TRUE(shows(s, "[ Custom Print ]"));
        ASSERT_TRUE(keys(s, {"Down", "Down", "Enter", "Up", "Up", "Up", "Space"}));
        ASSERT_TRUE(shows(s, "(2>  Line Number"));
        ASSERT_TRUE(keys(s, {"Down", "Down", "Down", "Down", "Down", "Space"}));
        ASSERT_TRUE(shows(s, "(3>  Id Number"));
        ASSERT_TRUE(keys(s, {"Esc"}));
        wait_quiet(s, 100);
        ASSERT_TRUE(keys(s, {"Tab", "Tab", "Enter"}));
        ASSERT_TRUE(gone(s, "[ Custom Print ]"));
        EXPECT_TRUE(quits(s));
    }
    EXPECT_EQ(read_file_bytes(c.file("TLY.PDF")), "1 1 0 1 0 2 0 5 -1 ");
    TerminalSession s;
    ASSERT_TRUE(start(s, c));
    ASSERT_TRUE(print_menu(s, "o"));
    EXPECT_TRUE(shows(s, "Printer port:  LPT2"));
    EXPECT_TRUE(shows(s, "Graphics Characters:  No"));
    EXPECT_TRUE(shows(s, "Compressed font:  Yes"));
    EXPECT_TRUE(shows(s, "Cover Page:  Yes"));
    EXPECT_TRUE(shows(s, "Headers:  No"));
    ASSERT_TRUE(keys(s, {"Esc"}));
    ASSERT_TRUE(gone(s, "[ Print Options ]"));
    ASSERT_TRUE(print_menu(s, "c"));
    EXPECT_TRUE(shows(s, "(1>  Grade"));
    EXPECT_TRUE(shows(s, "(2>  Line Number"));
    EXPECT_TRUE(shows(s, "(3>  Id Number"));
    ASSERT_TRUE(keys(s, {"Esc"}));
    wait_quiet(s, 100);
    ASSERT_TRUE(keys(s, {"Tab", "Tab", "Enter"}));
    ASSERT_TRUE(gone(s, "[ Custom Print ]"));
    EXPECT_TRUE(quits(s));
}

TEST(PrintPreferences, ANameInAnotherCaseIsReadAndWrittenInPlace) {
    PrintClass c(three_students(), "");
    write_file_bytes(c.file("tly.pdf"), "1 0 0 0 1 -1 ");
    TerminalSession s;
    ASSERT_TRUE(start(s, c));
    ASSERT_TRUE(print_menu(s, "o"));
    EXPECT_TRUE(shows(s, "Printer port:  LPT2"));
    ASSERT_TRUE(keys(s, {"Esc"}));
    ASSERT_TRUE(gone(s, "[ Print Options ]"));
    EXPECT_TRUE(quits(s));
    EXPECT_EQ(read_file_bytes(c.file("tly.pdf")), "1 0 0 0 1 -1 ");
    EXPECT_FALSE(file_exists(c.file("TLY.PDF")));
}

TEST(PrintPreferences, APlaceThatTakesNoFileChangesNothingAndShowsNothing) {
    PrintClass c(three_students(), "");
    // A directory where the file would be: it can be neither read nor replaced
    // (whoever runs the test, root included).
    fs::create_directory(c.file("TLY.PDF"));
    TerminalSession s;
    ASSERT_TRUE(start(s, c));
    ASSERT_TRUE(print_menu(s, "o"));
    EXPECT_TRUE(shows(s, "Printer port:  LPT1")); // the defaults
    ASSERT_TRUE(choose_in(s, "l"));
    ASSERT_TRUE(keys(s, {"Tab", "Tab", "Tab", "Tab", "Tab", "Enter"}));
    ASSERT_TRUE(gone(s, "[ Print Options ]"));
    EXPECT_TRUE(quits(s));
    EXPECT_TRUE(fs::is_directory(c.file("TLY.PDF")));
    EXPECT_TRUE(fs::is_empty(c.file("TLY.PDF")));
    for (const auto& e : fs::directory_iterator(c.dir))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

} // namespace

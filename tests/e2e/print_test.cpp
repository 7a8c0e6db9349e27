// Printing through the real program: the destinations (printer devices,
// printer commands, print files, the editor), the printer faults, the five
// reports, the distribution screen's Print and the preferences file. The
// printer variables point at files, FIFOs and small commands in a scratch
// directory; what arrives is compared byte for byte with fixtures written
// by hand (tests/fixtures/print).
//
// Each class runs its own copy of the program (a hard link where the file
// system allows, else a copy) in its own directory, so that the preferences
// file beside the program's file is that directory's own.
#include "support/closed_directory.h"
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

// The program's file at path: a hard link to the built one, else a copy.
void own_program(const std::string& path) {
    std::error_code ec;
    fs::create_hard_link(TALLY_BINARY, path, ec);
    if (ec) fs::copy_file(TALLY_BINARY, path, ec);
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
        own_program(file("tallyslate"));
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

// Waits until the job has ended (the progress window is gone, in either of
// its looks).
::testing::AssertionResult printed(TerminalSession& s) {
    wait_quiet(s, 200);
    auto ok = gone(s, "Printing.....");
    if (!ok) return ok;
    return gone(s, "Still sending");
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
    // A message stays its second on the status line, and keys typed while a
    // new one waits for it are discarded: Alt-Q goes once the screen has been
    // quiet for longer than that.
    wait_quiet(s, 1200, 10000);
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
    // The command that never reads outlives both waits for it, however slow
    // the machine: it must not end (and so stop being a fault) between them.
    for (const char* command : {"|false", "|sleep 600", "|/no/such/printer-command"}) {
        SCOPED_TRACE(command);
        PrintClass c(three_students());
        TerminalSession s;
        ASSERT_TRUE(start(s, c, {std::string("TALLYSLATE_LPT1=") + command}));
        // A command that never reads is a fault once it has taken no byte
        // for 10 seconds.
        const bool never_reads = std::string(command) == "|sleep 600";
        const int fault_wait = never_reads ? 16000 : kWait;
        ASSERT_TRUE(sheet_to_printer(s));
        ASSERT_TRUE(wait_for_text(s, "Printer Not Ready!", fault_wait)) << dump_screen(s);
        // Retry meets the same fault. A command that never reads is waited
        // for again, for seconds, without the dialog.
        ASSERT_TRUE(keys(s, {"Enter"}));
        if (never_reads) {
            ASSERT_TRUE(gone(s, "Printer Not Ready!"));
        }
        ASSERT_TRUE(wait_for_text(s, "Printer Not Ready!", fault_wait)) << dump_screen(s);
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
    // A command is a spooler: it gets what a print file gets.
    EXPECT_TRUE(same_bytes(read_file_bytes(c.file("out")), fixture("sheet_file.txt")));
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

// ---- Print files that are not regular files

// A FIFO named as the print file (nobody reads it) is no print file: the
// job says so at once, whatever the destination asked for it.
TEST(PrintFiles, AFifoIsNoPrintFileForTheFileTheEditorOrTheDistributionScreen) {
    struct Case {
        const char* how;
        int destination; // 1 File, 2 Editor
        int button;      // in the exists dialog: 0 Append, 1 Overwrite
        bool distribution;
    } cases[] = {{"file, overwrite", 1, 1, false},
                 {"file, append", 1, 0, false},
                 {"editor, overwrite", 2, 1, false},
                 {"distribution, overwrite", 1, 1, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.how);
        PrintClass c(three_students());
        ASSERT_EQ(mkfifo(c.file("pipe.prn").c_str(), 0600), 0);
        TerminalSession s;
        ASSERT_TRUE(start(s, c));
        if (k.distribution) {
            ASSERT_TRUE(keys(s, {"Alt-d"}));
            ASSERT_TRUE(shows(s, "[ Normalized Distributions ]"));
            ASSERT_TRUE(keys(s, {"Tab", "Tab", "Enter"}));
        } else {
            ASSERT_TRUE(print_menu(s, "t"));
        }
        ASSERT_TRUE(destination(s, k.destination));
        ASSERT_TRUE(file_name(s, "pipe.prn"));
        ASSERT_TRUE(shows(s, "already exists."));
        for (int i = 0; i < k.button; ++i)
            ASSERT_TRUE(keys(s, {"Tab"}));
        ASSERT_TRUE(keys(s, {"Enter"}));
        ASSERT_TRUE(shows(s, "Could not access file!"));
        ASSERT_TRUE(keys(s, {"Enter"}));
        ASSERT_TRUE(gone(s, "Could not access file!"));
        EXPECT_EQ(screen_text(s).find("Printing....."), std::string::npos);
        struct stat st {};
        ASSERT_EQ(lstat(c.file("pipe.prn").c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        if (k.distribution) {
            ASSERT_TRUE(keys(s, {"Tab", "Enter"})); // Exit
            ASSERT_TRUE(gone(s, "[ Normalized Distributions ]"));
        }
        EXPECT_TRUE(quits(s));
    }
}

// ---- Printer commands: a spooler gets what a print file gets

// Prints the grade sheet to a print file and then to the printer, and gives
// both back.
::testing::AssertionResult file_then_printer(TerminalSession& s, const std::string& letter,
                                             const std::string& file_name_typed) {
    auto ok = print_menu(s, letter);
    if (!ok) return ok;
    if (!(ok = destination(s, 1))) return ok;
    if (!(ok = file_name(s, file_name_typed))) return ok;
    if (!(ok = printed(s))) return ok;
    if (!(ok = print_menu(s, letter))) return ok;
    if (!(ok = destination(s, 0))) return ok;
    return printed(s);
}

TEST(PrintSpooler, ACommandGetsThePrintFilesBytesOnEitherPort) {
    // Graphics characters and compressed print on, headers off (the clock
    // stays out of the comparison); a command line with a redirection.
    struct Case {
        const char* preferences;
        const char* report; // the Print menu's letter
    } cases[] = {{"0 1 1 0 0 -1 ", "t"}, {"1 1 1 0 0 -1 ", "t"}, {"0 0 1 0 0 -1 ", "r"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.preferences) + k.report);
        PrintClass c(three_students(13), k.preferences);
        TerminalSession s;
        ASSERT_TRUE(
            start(s, c, {"TALLYSLATE_LPT1=|cat > lpt1.out", "TALLYSLATE_LPT2=|cat > lpt2.out"}));
        ASSERT_TRUE(file_then_printer(s, k.report, "report.prn"));
        const std::string file = read_file_bytes(c.file("report.prn"));
        ASSERT_FALSE(file.empty());
        const bool lpt2 = k.preferences[0] == '1';
        const std::string spooled = read_file_bytes(c.file(lpt2 ? "lpt2.out" : "lpt1.out"));
        EXPECT_TRUE(same_bytes(spooled, file));
        EXPECT_FALSE(file_exists(c.file(lpt2 ? "lpt1.out" : "lpt2.out")));
        for (char pc : {'\r', '\x0f', '\x12'})
            EXPECT_EQ(spooled.find(pc), std::string::npos) << static_cast<int>(pc);
        EXPECT_NE(spooled.find("\u2500"), std::string::npos); // a rule or a box line in UTF-8
        EXPECT_TRUE(quits(s));
    }
}

TEST(PrintSpooler, AFailingCommandShowsTheFirstLineOfItsErrors) {
    PrintClass c(three_students());
    TerminalSession s;
    ASSERT_TRUE(start(s, c,
                      {"TALLYSLATE_LPT1=|cat > /dev/null; echo 'lp: The printer or class does not "
                       "exist.' >&2; echo 'second line' >&2; exit 1"}));
    ASSERT_TRUE(sheet_to_printer(s));
    ASSERT_TRUE(shows(s, "Printer Not Ready!"));
    ASSERT_TRUE(shows(s, "lp: The printer or class does not exist."));
    EXPECT_EQ(screen_text(s).find("second line"), std::string::npos);
    ASSERT_TRUE(keys(s, {"Tab", "Enter"})); // Cancel
    ASSERT_TRUE(gone(s, "Printer Not Ready!"));
    ASSERT_TRUE(gone(s, "lp: The printer"));
    EXPECT_TRUE(quits(s));
}

// The class's own texts never become part of the command: a gradebook and
// a print file named like shell commands run nothing.
TEST(PrintSpooler, NoTextOfTheClassBecomesACommand) {
    PrintClass c(three_students());
    write_file_bytes(c.file("$(touch made-by-name).tly"), read_file_bytes(c.file("class.tly")));
    TerminalSession s;
    SessionOptions o;
    o.argv = {c.file("tallyslate"), "$(touch made-by-name).tly"};
    o.working_dir = c.dir;
    o.env = {"TALLYSLATE_LPT1=|cat > spooled.out"};
    ASSERT_EQ(start_session(s, o), 1);
    ASSERT_TRUE(shows(s, "Adams, Ann"));
    ASSERT_TRUE(print_menu(s, "o"));
    ASSERT_TRUE(shows(s, "[ Print Options ]"));
    ASSERT_TRUE(keys(s, {"Tab", "Tab", "Tab", "Space"}));
    wait_quiet(s, 150);
    ASSERT_TRUE(keys(s, {"y"})); // cover page: the file's name is printed
    ASSERT_TRUE(keys(s, {"Tab", "Tab", "Enter"}));
    ASSERT_TRUE(gone(s, "[ Print Options ]"));
    ASSERT_TRUE(sheet_to_printer(s));
    ASSERT_TRUE(printed(s));
    ASSERT_TRUE(wait_until(
        s,
        [&](const TerminalSession&) {
            return read_file_bytes(c.file("spooled.out")).find("$(touch made-by-name).tly") !=
                   std::string::npos;
        },
        kWait));
    EXPECT_FALSE(file_exists(c.file("made-by-name")));
    EXPECT_TRUE(quits(s));
}

// A command that takes a while before it reads (less than the 10 seconds
// of a fault) is no fault, however long the pipe stays full.
TEST(PrintSpooler, ACommandSlowToReadIsNoFault) {
    PrintClass c(three_students());
    TerminalSession s;
    ASSERT_TRUE(start(
        s, c,
        {"TALLYSLATE_LPT1=|sleep 5; cat > spooled.out", "TALLYSLATE_LPT2=" + c.file("unused")}));
    ASSERT_TRUE(sheet_to_printer(s));
    ASSERT_TRUE(wait_for_text(s, "Still sending", kWait)) << dump_screen(s);
    ASSERT_TRUE(wait_until(
        s,
        [&](const TerminalSession& t) {
            return screen_text(t).find("Still sending") == std::string::npos;
        },
        15000))
        << dump_screen(s);
    EXPECT_EQ(screen_text(s).find("Printer Not Ready!"), std::string::npos);
    EXPECT_TRUE(same_bytes(read_file_bytes(c.file("spooled.out")), fixture("sheet_file.txt")));
    EXPECT_TRUE(quits(s));
}

// A 300-student grade sheet whose reader slows down near the end (it reads
// all but the last 2,000 bytes, which the pipe holds, then a byte every
// 0.2 s until the test lets it go on): the line counter shows every digit of
// the count while the pipe is still being read, and the spooler gets the
// whole report.
TEST(PrintSpooler, ASlowReaderGetsTheWholeReportAndTheCounterHasRoomForFourDigits) {
    std::vector<std::string> students;
    for (int i = 0; i < 300; ++i)
        students.push_back(student("  50.0", "F", i == 0 ? "Adams, Ann" : "Student", "1", "1", "0",
                                   {{1, "50"}, {13, "50"}}));
    PrintClass c(students, "0 0 0 0 0 -1 ");
    TerminalSession s;
    ASSERT_TRUE(start(s, c,
                      {"TALLYSLATE_LPT1=|head -c \"$(cat first)\" > slow.out; while [ ! -e go ]; "
                       "do head -c 1 >> slow.out; sleep 0.2; done; cat >> slow.out"}));
    ASSERT_TRUE(print_menu(s, "t"));
    ASSERT_TRUE(destination(s, 1));
    ASSERT_TRUE(file_name(s, "sheet.prn"));
    ASSERT_TRUE(wait_until(
        s,
        [&](const TerminalSession& t) {
            return screen_text(t).find("Printing.....") == std::string::npos;
        },
        60000))
        << dump_screen(s);
    const std::string file = read_file_bytes(c.file("sheet.prn"));
    ASSERT_GT(file.size(), 40000u);
    write_file_bytes(c.file("first"), std::to_string(file.size() - 2000));
    ASSERT_TRUE(sheet_to_printer(s));
    // Four lines a student (a rule, the line, its two continuations).
    const std::regex counter(" Still sending  ([0-9]+)");
    std::smatch m;
    ASSERT_TRUE(wait_until(
        s,
        [&](const TerminalSession& t) {
            std::string screen = screen_text(t);
            return std::regex_search(screen, m, counter) && std::stoi(m[1].str()) >= 4 * 300;
        },
        60000))
        << dump_screen(s) << read_file_bytes(c.file("slow.out")).size() << " of " << file.size();
    EXPECT_EQ(screen_text(s).find("Printer Not Ready!"), std::string::npos);
    write_file_bytes(c.file("go"), "");
    ASSERT_TRUE(wait_until(
        s,
        [&](const TerminalSession& t) {
            return screen_text(t).find("Still sending") == std::string::npos;
        },
        30000))
        << dump_screen(s);
    EXPECT_EQ(screen_text(s).find("Printer Not Ready!"), std::string::npos);
    EXPECT_TRUE(same_bytes(read_file_bytes(c.file("slow.out")), file));
    EXPECT_TRUE(quits(s));
}

// Esc while it is still sending asks first: No goes on, Yes cuts the print
// short (the command is stopped) and the program goes on. The reader takes a
// byte every 0.2 s until the test lets it go on.
TEST(PrintSpooler, EscWhileStillSendingAsksBeforeItCutsThePrint) {
    PrintClass c(three_students());
    TerminalSession s;
    ASSERT_TRUE(start(s, c,
                      {"TALLYSLATE_LPT1=|while [ ! -e go ]; do head -c 1 >> slow.out; sleep 0.2; "
                       "done; cat >> slow.out"}));
    ASSERT_TRUE(sheet_to_printer(s));
    ASSERT_TRUE(wait_for_text(s, "Still sending", kWait)) << dump_screen(s);
    ASSERT_TRUE(keys(s, {"Esc"}));
    ASSERT_TRUE(shows(s, "Cut the print short?"));
    ASSERT_TRUE(keys(s, {"Tab", "Enter"})); // No
    ASSERT_TRUE(gone(s, "Cut the print short?"));
    ASSERT_TRUE(shows(s, "Still sending"));
    ASSERT_TRUE(keys(s, {"Esc"}));
    ASSERT_TRUE(shows(s, "Cut the print short?"));
    ASSERT_TRUE(keys(s, {"Enter"})); // Yes
    ASSERT_TRUE(gone(s, "Cut the print short?"));
    ASSERT_TRUE(gone(s, "Still sending"));
    EXPECT_EQ(screen_text(s).find("Printer Not Ready!"), std::string::npos);
    const std::string cut = read_file_bytes(c.file("slow.out"));
    const std::string whole = fixture("sheet_file.txt");
    EXPECT_LT(cut.size(), whole.size());
    EXPECT_EQ(whole.substr(0, cut.size()), cut);
    // The command was stopped: nothing more arrives when it could go on.
    write_file_bytes(c.file("go"), "");
    wait_quiet(s, 500);
    EXPECT_EQ(read_file_bytes(c.file("slow.out")), cut);
    ASSERT_TRUE(keys(s, {"Alt-c"}));
    EXPECT_TRUE(quits(s));
}

// LPT2 a FIFO that is read (a device: the PC bytes), LPT1 a command that is
// not used.
TEST(PrintSpooler, AFifoOnLpt2IsADeviceAndGetsThePcBytes) {
    PrintClass c(three_students(13), "1 1 0 0 0 -1 ");
    ASSERT_EQ(mkfifo(c.file("lpt2").c_str(), 0600), 0);
    TerminalSession s;
    ASSERT_TRUE(
        start(s, c, {"TALLYSLATE_LPT1=|cat > lpt1.out", "TALLYSLATE_LPT2=" + c.file("lpt2")}));
    // A reader, opened before the program prints; it reads until the writer
    // has come and gone, for at most 20 seconds.
    std::string got;
    std::atomic<bool> open_for_reading{false};
    std::thread reader([&] {
        int fd = open(c.file("lpt2").c_str(), O_RDONLY | O_NONBLOCK);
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
    const bool ok = sheet_to_printer(s) && printed(s);
    reader.join();
    ASSERT_TRUE(ok) << dump_screen(s);
    EXPECT_TRUE(same_bytes(got, fixture("sheet_compressed.bin")));
    EXPECT_FALSE(file_exists(c.file("lpt1.out")));
    EXPECT_TRUE(quits(s));
}

// The editor's Print to a spooler: the text as the print file holds it,
// box lines in UTF-8, nothing of the PC printer's bytes.
TEST(PrintSpooler, TheEditorsPrintGivesTheSpoolerTheFilesBytes) {
    PrintClass c(three_students(13), "0 1 1 0 0 -1 ");
    TerminalSession s;
    ASSERT_TRUE(start(s, c, {"TALLYSLATE_LPT1=|cat > spooled.out"}));
    ASSERT_TRUE(print_menu(s, "t"));
    ASSERT_TRUE(destination(s, 2));
    ASSERT_TRUE(file_name(s, "sheet.txt"));
    ASSERT_TRUE(wait_for_text(s, 24, -1, "sheet.txt", kWait)) << dump_screen(s);
    ASSERT_TRUE(shows(s, "Bartholomew,"));
    const std::string report = read_file_bytes(c.file("sheet.txt"));
    ASSERT_NE(report.find("\u2500"), std::string::npos);
    ASSERT_TRUE(keys(s, {"Alt-p"}));
    ASSERT_TRUE(wait_until(
        s, [&](const TerminalSession&) { return read_file_bytes(c.file("spooled.out")) == report; },
        kWait))
        << same_bytes(read_file_bytes(c.file("spooled.out")), report).message();
    ASSERT_TRUE(printed(s));
    ASSERT_TRUE(keys(s, {"Alt-q"}));
    ASSERT_TRUE(wait_for_text(s, 24, -1, "class.tly", kWait)) << dump_screen(s);
    EXPECT_TRUE(quits(s));
}

// ---- The gradebook's name in the reports

TEST(PrintNames, ANonAsciiGradebookNameIsUtf8InAPrintFileAndCp437OnADevice) {
    PrintClass c(three_students(), "0 0 0 1 1 -1 ");
    write_file_bytes(c.file("M\u00fcller.tly"), read_file_bytes(c.file("class.tly")));
    write_file_bytes(c.file("lpt1"), "");
    TerminalSession s;
    SessionOptions o;
    o.argv = {c.file("tallyslate"), "M\u00fcller.tly"};
    o.working_dir = c.dir;
    o.env = {"TALLYSLATE_LPT1=" + c.file("lpt1")};
    ASSERT_EQ(start_session(s, o), 1);
    ASSERT_TRUE(shows(s, "Adams, Ann"));
    ASSERT_TRUE(file_then_printer(s, "t", "sheet.prn"));
    const std::string file = read_file_bytes(c.file("sheet.prn"));
    const std::string device = read_file_bytes(c.file("lpt1"));
    struct Case {
        const std::string& got;
        std::string cover, header;
    } cases[] = {
        {file, "   TALLYSLATE     File: M\u00fcller.tly     Date:",
         "TALLYSLATE    File: M\u00fcller.tly     Date:"},
        {device, "   TALLYSLATE     File: M\x81ller.tly     Date:",
         "TALLYSLATE    File: M\x81ller.tly     Date:"},
    };
    for (const Case& k : cases) {
        EXPECT_NE(k.got.find(k.cover), std::string::npos) << k.got.substr(0, 200);
        EXPECT_NE(k.got.find("\n" + k.header), std::string::npos) << k.got.substr(0, 400);
    }
    EXPECT_TRUE(quits(s));
}

// ---- The print file's prompt keeps a whole path

TEST(PrintFiles, APathLongerThanThePromptIsKeptWhole) {
    PrintClass c(three_students());
    const std::string sub = "runs/2026_12_20/first_period/algebra";
    fs::create_directories(c.file(sub));
    const std::string path = sub + "/grade_sheet_final.prn";
    ASSERT_GT(path.size(), 50u);
    TerminalSession s;
    ASSERT_TRUE(start(s, c));
    ASSERT_TRUE(print_menu(s, "t"));
    ASSERT_TRUE(destination(s, 1));
    ASSERT_TRUE(file_name(s, path));
    ASSERT_TRUE(printed(s));
    EXPECT_TRUE(same_bytes(read_file_bytes(c.file(path)), fixture("sheet_file.txt")));
    EXPECT_TRUE(quits(s));
}

// ---- The distribution screen's chart stays in sight

TEST(PrintDistribution, TheChartsTotalLineIsInSightAfterEachPrintedPage) {
    PrintClass c(three_students());
    TerminalSession s;
    ASSERT_TRUE(start(s, c));
    ASSERT_TRUE(keys(s, {"Alt-d"}));
    ASSERT_TRUE(shows(s, "[ Normalized Distributions ]"));
    ASSERT_TRUE(shows(s, "Total:"));
    ASSERT_TRUE(keys(s, {"Tab", "Tab", "Enter"}));
    ASSERT_TRUE(destination(s, 1));
    ASSERT_TRUE(file_name(s, "chart.prn"));
    ASSERT_TRUE(gone(s, "Printing....."));
    EXPECT_TRUE(shows(s, "Total:"));
    // The second page goes to the same job, and the chart is in sight again.
    ASSERT_TRUE(keys(s, {"Enter"}));
    ASSERT_TRUE(wait_quiet(s, 300));
    EXPECT_EQ(screen_text(s).find("Printing....."), std::string::npos);
    EXPECT_TRUE(shows(s, "Total:"));
    ASSERT_TRUE(keys(s, {"Tab", "Enter"}));
    ASSERT_TRUE(gone(s, "[ Normalized Distributions ]"));
    const std::string got = read_file_bytes(c.file("chart.prn"));
    std::size_t pages = 0;
    for (std::size_t at = got.find("Total:"); at != std::string::npos;
         at = got.find("Total:", at + 1))
        ++pages;
    EXPECT_EQ(pages, 2u) << got;
    EXPECT_TRUE(quits(s));
}

// ---- Where the preferences file is

TEST(PrintPreferences, AFileOverFourKilobytesIsReadAndNotOverwrittenWithTheDefaults) {
    const std::string numbers = "1 0 0 0 1 -1 ";
    PrintClass c(three_students(), numbers + std::string(6000, ' '));
    TerminalSession s;
    ASSERT_TRUE(start(s, c));
    ASSERT_TRUE(print_menu(s, "o"));
    EXPECT_TRUE(shows(s, "Printer port:  LPT2"));
    ASSERT_TRUE(keys(s, {"Esc"}));
    ASSERT_TRUE(gone(s, "[ Print Options ]"));
    EXPECT_TRUE(quits(s));
    EXPECT_EQ(read_file_bytes(c.file("TLY.PDF")), numbers);
}

// A preferences file that cannot be read (a FIFO: never waited on) is
// neither read nor written over.
TEST(PrintPreferences, AFileThatCannotBeReadIsNeverWrittenOver) {
    PrintClass c(three_students(), "");
    ASSERT_EQ(mkfifo(c.file("TLY.PDF").c_str(), 0600), 0);
    TerminalSession s;
    ASSERT_TRUE(start(s, c));
    ASSERT_TRUE(print_menu(s, "o"));
    EXPECT_TRUE(shows(s, "Printer port:  LPT1")); // the defaults
    ASSERT_TRUE(choose_in(s, "l"));
    ASSERT_TRUE(shows(s, "Printer port:  LPT2"));
    ASSERT_TRUE(keys(s, {"Tab", "Tab", "Tab", "Tab", "Tab", "Enter"}));
    ASSERT_TRUE(gone(s, "[ Print Options ]"));
    EXPECT_TRUE(quits(s));
    struct stat st {};
    ASSERT_EQ(lstat(c.file("TLY.PDF").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(PrintPreferences, TheProgramsFolderIsTheRealFilesThroughALinksFullPath) {
    PrintClass c(three_students(), "1 0 0 0 1 -1 ");
    // Started by a link's full path from a folder of its own (which is also
    // the start-up and the current folder, and holds no preferences).
    const std::string other = c.file("elsewhere");
    fs::create_directory(other);
    write_file_bytes(other + "/class.tly", read_file_bytes(c.file("class.tly")));
    fs::create_symlink(c.file("tallyslate"), other + "/tly");
    TerminalSession s;
    SessionOptions o;
    o.argv = {other + "/tly", "class.tly"};
    o.working_dir = other;
    o.env = {"TALLYSLATE_LPT1=" + c.file("no-printer-here")};
    ASSERT_EQ(start_session(s, o), 1);
    ASSERT_TRUE(shows(s, "Adams, Ann"));
    ASSERT_TRUE(print_menu(s, "o"));
    EXPECT_TRUE(shows(s, "Printer port:  LPT2"));
    ASSERT_TRUE(choose_in(s, "l"));
    ASSERT_TRUE(shows(s, "Printer port:  LPT1"));
    ASSERT_TRUE(keys(s, {"Tab", "Tab", "Tab", "Tab", "Tab", "Enter"}));
    ASSERT_TRUE(gone(s, "[ Print Options ]"));
    EXPECT_TRUE(quits(s));
    EXPECT_EQ(read_file_bytes(c.file("TLY.PDF")), "0 0 0 0 1 -1 ");
    EXPECT_FALSE(file_exists(other + "/TLY.PDF"));
}

TEST(PrintPreferences, AFolderThatTakesNoNewFileHasItsFileWrittenInPlace) {
    PrintClass c(three_students(), "1 0 0 0 1 -1 ");
    // The class is elsewhere (the start-up and current folder, which would
    // take a file); the program's folder takes no new file.
    const std::string other = c.file("elsewhere");
    fs::create_directory(other);
    write_file_bytes(other + "/class.tly", read_file_bytes(c.file("class.tly")));
    ClosedDirectory closed(c.dir);
    if (!closed.ok()) GTEST_SKIP() << "cannot close the folder to new files here";
    {
        TerminalSession s;
        SessionOptions o;
        o.argv = {c.file("tallyslate"), "class.tly"};
        o.working_dir = other;
        o.env = {"TALLYSLATE_LPT1=" + other + "/no-printer-here"};
        ASSERT_EQ(start_session(s, o), 1);
        ASSERT_TRUE(shows(s, "Adams, Ann"));
        ASSERT_TRUE(print_menu(s, "o"));
        EXPECT_TRUE(shows(s, "Printer port:  LPT2"));
        ASSERT_TRUE(choose_in(s, "l"));
        ASSERT_TRUE(shows(s, "Printer port:  LPT1"));
        ASSERT_TRUE(keys(s, {"Tab", "Tab", "Tab", "Tab", "Tab", "Enter"}));
        ASSERT_TRUE(gone(s, "[ Print Options ]"));
        EXPECT_TRUE(quits(s));
    }
    EXPECT_EQ(read_file_bytes(c.file("TLY.PDF")), "0 0 0 0 1 -1 ");
    EXPECT_FALSE(file_exists(other + "/TLY.PDF"));
    for (const auto& e : fs::directory_iterator(c.dir))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

} // namespace

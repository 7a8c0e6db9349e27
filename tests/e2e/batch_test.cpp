// The batch commands through the real binary, run without a terminal (a new
// session, no controlling terminal, standard input from /dev/null): export
// then import gives back every name, ID and section byte for byte; rosters
// that are refused leave the class as it was; --average writes the same
// files as Compute average and Save & Quit in the full-screen program; every
// bad command line is one line on standard error, status 2, nothing written.
#include "e2e/harness/batch_run.h"
#include "e2e/harness/gradebook_text.h"
#include "e2e/harness/terminal_session.h"
#include "support/fixture_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// Runs the program's batch commands in temporary directories and judges them by exit status,
// standard output, standard error and the bytes left on disk. Each test makes its own directory,
// fills it with generated text or copies of the fixture classes, and passes file names relative to
// it. The small helpers build fixed-width gradebook lines and cut them out again, so that fields
// can be compared by position. Where the full-screen program is the yardstick, a terminal session
// is started, waited on until its screen is up, sent keys and waited on until it exits; only then
// are its files read.
extern char** environ;

namespace {

// The limit for one wait on screen text. Waits for the program to exit pass their own, longer
// limit of 10000.
constexpr int kWait = 5000;

using batch_run::Result;
using batch_run::run;
using batch_run::snapshot;

// Splits at each end marker and drops the marker. Blank lines inside the text are kept as empty
// strings, but a marker at the very end adds no extra line: "a\n\nb\n" gives "a", "" and "b". A
// last line without a marker still counts, so the size can be used as a line count.
std::vector<std::string> lines_of(const std::string& text, const char* end = "\n") {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t e = text.find(end, at);
        if (e == std::string::npos) e = text.size();
        out.push_back(text.substr(at, e - at));
        at = e + std::string(end).size();
    }
    return out;
}

// A student line of 238 characters: name, ID and section in PC bytes.
std::string student_line(const std::string& name, const std::string& id,
                         const std::string& section) {
    // The fields take 7 + 3 + 26 + 26 + 3 + 5 = 70 characters, which fits with the closing null.
    // The widths pad but do not cut: a name over 26 bytes would push the ID and section out of
    // their columns. The longest name and ID used here are 25, which leaves one blank after them.
    char head[80];
    std::snprintf(head, sizeof head, "%-7s%-3s%-26s%-26s%-3s%-5s", "", "", name.c_str(), id.c_str(),
                  section.c_str(), "0");
    std::string line = head;
    // 24 score columns of seven blanks each, 168 characters, bring the 70 of the head to 238.
    line += std::string(7 * 24, ' ');
    return line;
}

// The student lines of a gradebook file.
std::vector<std::string> student_lines(const std::string& gradebook) {
    // Gradebook lines end in CR LF, so splitting at "\n" alone would leave a CR at the end of each
    // line.
    std::vector<std::string> all = lines_of(gradebook, "\r\n");
    std::vector<std::string> out;
    bool students = false;
    for (const std::string& l : all) {
        if (l == "#Student records") {
            students = true;
            continue;
        }
        // Blank lines and lines starting with # are passed over, also after the heading, so what
        // remains is one entry per student in file order.
        if (students && !l.empty() && l[0] != '#') out.push_back(l);
    }
    return out;
}

TEST(BatchRoundTrip, ExportThenImportGivesBackNamesIdsAndSectionsByteForByte) {
    TempDir dir;
    // Each row is a name, an ID and a section chosen to strain the CSV: quotes and commas that
    // need quoting, PC bytes above 127 in all three fields, an empty ID, an empty section, a lone
    // quote, and a name and ID that fill all 25 characters.
    const std::vector<std::vector<std::string>> students = {
        {"O'Neil, \"Bo\"", "A,1", "01"},     {"Jos\202 Ren\202, \201ber", "\"q\"", "\xB3"},
        {"Pe\244a, I\244igo", "\x82-2", ""}, {"\xDA\xC4\xBF Box \xB3\xC0\xD9", "\xC4\xC4\xC4", "9"},
        {"Comma,,Twice", "", "\""},          {std::string(25, 'W'), std::string(25, '7'), "ab"},
    };
    std::vector<std::string> lines;
    for (const auto& s : students)
        lines.push_back(student_line(s[0], s[1], s[2]));
    write_file_bytes(dir.file("source.tly"), gradebook_text(lines));
    Result e = run({"--export-csv", "source.tly", "class.csv"}, dir.path);
    ASSERT_EQ(e.status, 0) << e.err;
    EXPECT_EQ(e.err, "");
    EXPECT_EQ(e.out, "source.tly: 6 students written to class.csv\n");
    // copy.tly does not exist yet, so the import has to create the class, and nothing in it can
    // come from source.tly except by way of the CSV file.
    Result i = run({"--import-roster", "class.csv", "copy.tly"}, dir.path);
    ASSERT_EQ(i.status, 0) << i.err;
    EXPECT_EQ(i.out, "copy.tly: 6 added, 0 skipped, 0 refused\n");
    const std::vector<std::string> back = student_lines(read_file_bytes(dir.file("copy.tly")));
    ASSERT_EQ(back.size(), students.size());
    for (std::size_t k = 0; k < back.size(); ++k) {
        ASSERT_GE(back[k].size(), 65u);
        // Columns 10 to 64 are the name (26), the ID (26) and the section (3). The average before
        // them and the scores after them are left out, as a roster carries neither.
        EXPECT_EQ(back[k].substr(10, 55), lines[k].substr(10, 55)) << k;
    }
    // Importing the same roster again adds nobody: every ID (or name) is there.
    Result again = run({"--import-roster", "class.csv", "copy.tly"}, dir.path);
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, "copy.tly: 0 added, 6 skipped, 0 refused (nothing written)\n");
}

TEST(BatchImport, RefusedRostersLeaveTheClassAsItWas) {
    // In the first case the length 12 is given because the text holds null bytes, where a plain C
    // string would end. Its first byte is a literal of its own because the E of ELF is a hex digit
    // and would be read as part of \x7f. In the second case row 2 is a good student, yet the
    // unclosed quote in row 3 must keep that student out too.
    const struct {
        const char* what;
        std::string roster;
        const char* says; // on standard error
    } cases[] = {
        {"not CSV",
         std::string("\x7f"
                     "ELF\x02\x01\x01\0\0\0\0",
                     12),
         "not a CSV text file"},
        {"unterminated quote", "Name,ID\nNew One,9\n\"Open, Quote,10\n",
         "row 3: a quoted field is never closed"},
        {"a name of 30 characters", "Name\n" + std::string(30, 'x') + "\n",
         "row 2: name \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\" is 30 characters long; the field holds "
         "25"},
        {"no PC byte", "Name\nWang \xE7\x8E\x8B\n", "row 2: name \"Wang 王\" holds a character"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::filesystem::copy_file(fixture_path("sheet_class.tly"), dir.file("class.tly"));
        write_file_bytes(dir.file("roster.csv"), c.roster);
        // Taken before the run, so that the comparison covers the whole file and not just its
        // student lines.
        const std::string before = read_file_bytes(dir.file("class.tly"));
        Result r = run({"--import-roster", "roster.csv", "class.tly"}, dir.path);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(read_file_bytes(dir.file("class.tly")), before);
        // No file was left half-written beside the class.
        for (const auto& [name, bytes] : snapshot(dir.path))
            EXPECT_TRUE(name == "class.tly" || name == "roster.csv" || name == "class.bkh") << name;
    }
}

// A full class refuses single rows, not the roster: the status is 1, yet the first 300 students
// are in the file. Row numbers count the header, so student 301 stands on row 302.
TEST(BatchImport, The301stStudentIsRefusedAndTheOthersAreSaved) {
    TempDir dir;
    std::string roster = "Last Name,First Name,Student ID,Section\n";
    for (int k = 1; k <= 301; ++k)
        roster += "Student" + std::to_string(k) + ",Pat," + std::to_string(5000 + k) + ",0" +
                  std::to_string(k % 3) + "\n";
    write_file_bytes(dir.file("roster.csv"), roster);
    Result r = run({"--import-roster", "roster.csv", "big.tly"}, dir.path);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "big.tly: 300 added, 0 skipped, 1 refused\n");
    EXPECT_EQ(r.err, "tallyslate: roster.csv: row 302: the class is full (300 students)\n");
    // With no CSV file named, the export goes to standard output.
    Result e = run({"--export-csv", "big.tly"}, dir.path);
    ASSERT_EQ(e.status, 0) << e.err;
    const std::vector<std::string> rows = lines_of(e.out);
    // One header row and 300 students, so rows[k] is student k. Last and first name come back
    // joined as one quoted field, and the section is 0 followed by k % 3: 01 for student 1, 00 for
    // student 300.
    ASSERT_EQ(rows.size(), 301u);
    EXPECT_EQ(rows[1], "\"Student1, Pat\",5001,01,,");
    EXPECT_EQ(rows[300], "\"Student300, Pat\",5300,00,,");
}

TEST(BatchImport, RowsOfOneRosterAreAddedOrRefusedEachOnALine) {
    TempDir dir;
    std::filesystem::copy_file(fixture_path("sheet_class.tly"), dir.file("class.tly"));
    // The first ID is in the class already; the third name is too long.
    write_file_bytes(dir.file("roster.csv"),
                     "\"Adams, A.\",100-200\nNew Student,555\n" + std::string(26, 'q') + ",556\n");
    // The roster has no header row, so --columns says what its fields are and the first student is
    // row 1. That is why the name of 26 characters, one too many, is reported on row 3.
    Result r =
        run({"--import-roster", "--columns", "name,id", "roster.csv", "class.tly"}, dir.path);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "class.tly: 1 added, 1 skipped, 1 refused\n");
    EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
    EXPECT_NE(r.err.find("row 3: name"), std::string::npos) << r.err;
    Result e = run({"--export-csv", "class.tly"}, dir.path);
    const std::vector<std::string> rows = lines_of(e.out);
    // The header, the five students already in the class and the one added, who comes last.
    ASSERT_EQ(rows.size(), 7u) << e.out;
    // The roster calls this student "Adams, A."; the match is by ID, and the skipped row must not
    // change the name on file.
    EXPECT_EQ(rows[1].substr(0, 20), "\"Adams, Ann\",100-200") << rows[1];
    EXPECT_EQ(rows[6].substr(0, 16), "New Student,555,") << rows[6];
}

// The fixture classes that load, and the sample class.
std::vector<std::string> classes() {
    return {"class_v150.tly",         "class_v200.tly",     "class_v200_comments.tly",
            "class_v200_trimmed.tly", "grades_letters.tly", "grades_numeric.tly",
            "sheet_class.tly"};
}

// The directory must not hold these files yet, since copy_file throws when its target exists.
// Tests work on the copies, so the fixtures themselves are not rewritten.
void copy_classes(const std::string& dir) {
    for (const std::string& c : classes())
        std::filesystem::copy_file(fixture_path(c), dir + "/" + c);
    std::filesystem::copy_file(std::string(TALLY_EXAMPLES) + "/sample.tly", dir + "/sample.tly");
}

// Both directories start from the same bytes. The full-screen program handles one class per
// session, while the batch command takes all of them in a single run, so this also shows that one
// class does not affect the next.
TEST(BatchAverage, WritesTheSameFilesAsComputeAverageInTheFullScreenProgram) {
    TempDir batch, screen;
    copy_classes(batch.path);
    copy_classes(screen.path);
    std::vector<std::string> names = classes();
    names.push_back("sample.tly");
    for (const std::string& c : names) {
        SCOPED_TRACE(c);
        TerminalSession s;
        SessionOptions o;
        o.argv = {TALLY_BINARY, c};
        o.working_dir = screen.path;
        ASSERT_EQ(start_session(s, o), 1);
        // Keys are sent only once the bottom line shows that the class is open.
        ASSERT_TRUE(wait_for_text(s, 24, -1, "file:", kWait)) << dump_screen(s);
        ASSERT_EQ(send_key(s, "Alt-c"), 1);
        ASSERT_EQ(send_key(s, "Alt-q"), 1);
        int status = -1;
        ASSERT_TRUE(wait_for_exit(s, 10000, &status)) << dump_screen(s);
        EXPECT_EQ(status, 0);
    }
    std::vector<std::string> args = {"--average"};
    args.insert(args.end(), names.begin(), names.end());
    Result r = run(args, batch.path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines_of(r.out).size(), names.size()) << r.out;
    EXPECT_NE(r.out.find("sample.tly: 25 students, 12 columns, class average "), std::string::npos)
        << r.out;
    for (const std::string& c : names) {
        const std::string a = read_file_bytes(batch.file(c));
        // Two empty results would compare equal, so the batch file must have content before the
        // comparison means anything.
        EXPECT_FALSE(a.empty()) << c;
        EXPECT_EQ(a, read_file_bytes(screen.file(c))) << c;
    }
}

// grades_numeric.tly with its student lines changed: Adams's cells of the
// two columns, and the averages each student had.
std::string NumericClassWith(const std::string& adams_cells, bool zero_points) {
    // The edits rely on the exact text of the fixture. If the column line or a student's name were
    // not in it, find would return npos and replace would throw, so a changed fixture stops the
    // test.
    std::string t = read_file_bytes(fixture_path("grades_numeric.tly"));
    if (zero_points) {
        const std::string from = "Test 10/03/94 Num 1 1.000000 50.000000";
        t.replace(t.find(from), from.size(), "Test 10/03/94 Num 1 1.000000 0.000000");
    }
    // The average is the first seven characters of a student line.
    for (const char* name : {"Adams, Ann", "Baker, Bill", "Chen, Cora"}) {
        const std::size_t at = t.find(name);
        // Steps back from the name to the start of its line, where the average stands. The mark
        // "old" is seven characters wide, so the later columns stay in place, and an average that
        // was rewritten can be told from one left alone.
        const std::size_t line = t.rfind('\n', at) + 1;
        t.replace(line, 7, "  old  ");
    }
    const std::size_t adams = t.find("Adams, Ann");
    const std::size_t cells = t.find("80     40", adams);
    // The 80 is right-aligned in a cell of six, so its cell starts four characters before it.
    // adams_cells must be at least 13 characters long, such as "  1e39  -1e39"; a shorter text
    // would shift the columns after it.
    t.replace(cells - 4, 13, adams_cells.substr(0, 13)); // two cells of six and a blank
    return t;
}

// Averages beyond the range of the reals are errors, and the class average
// skips them.
TEST(BatchAverage, AnAverageThatIsNotANumberIsAnErrorAndTheClassAverageSkipsIt) {
    // The two cells are huge and of opposite sign, beyond the single-precision limit of about
    // 3.4e38. Only Adams is affected: the class average is that of the other two, (65 + 90) / 2 =
    // 77.50, and the command still ends with status 0.
    TempDir dir;
    write_file_bytes(dir.file("huge.tly"), NumericClassWith("  1e39  -1e39", false));
    Result r = run({"--average", "huge.tly"}, dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    // Baker (90 and 20 of 50) 65.00, Chen (100 and 40 of 50) 90.00.
    EXPECT_EQ(r.out, "huge.tly: 3 students, 2 columns, class average 77.50\n") << r.out;
    const std::string saved = read_file_bytes(dir.file("huge.tly"));
    // The first seven characters of Adams's line, where "old" stood before the run.
    EXPECT_EQ(saved.substr(saved.rfind('\n', saved.find("Adams, Ann")) + 1, 7), "   err ");
}

// A column whose points are too low stops Compute average with no average
// changed, in the full-screen program as in --average.
TEST(BatchAverage, TooFewPointsChangeNoAverageInEitherProgram) {
    TempDir batch, screen;
    // Adams's first cell decides his average before the column is reached.
    const std::string original = NumericClassWith("   ???     40", true);
    write_file_bytes(batch.file("low.tly"), original);
    write_file_bytes(screen.file("low.tly"), original);
    Result r = run({"--average", "low.tly"}, batch.path);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("averages not computed; not saved"), std::string::npos) << r.err;
    EXPECT_EQ(read_file_bytes(batch.file("low.tly")), original);

    TerminalSession s;
    SessionOptions o;
    o.argv = {TALLY_BINARY, "low.tly"};
    o.working_dir = screen.path;
    ASSERT_EQ(start_session(s, o), 1);
    ASSERT_TRUE(wait_for_text(s, 24, -1, "file:", kWait)) << dump_screen(s);
    ASSERT_EQ(send_key(s, "Alt-c"), 1);
    ASSERT_TRUE(wait_for_text(s, "Total points too low on score 2.", kWait)) << dump_screen(s);
    ASSERT_EQ(send_key(s, "Enter"), 1);
    // The message has to be gone before the next key, or Alt-q could reach the message box instead
    // of the class.
    ASSERT_TRUE(wait_until(
        s,
        [](const TerminalSession& t) {
            return screen_text(t).find("Total points too low") == std::string::npos;
        },
        kWait))
        << dump_screen(s);
    ASSERT_EQ(send_key(s, "Alt-q"), 1); // saves and quits
    int status = -1;
    ASSERT_TRUE(wait_for_exit(s, 10000, &status)) << dump_screen(s);
    const std::string saved = read_file_bytes(screen.file("low.tly"));
    const std::string records = "#Student records";
    // Quitting saves the class, so the lines above the student records may be written anew; only
    // the records are compared. Without this check a missing heading would make substr throw
    // instead of failing with the file shown.
    ASSERT_NE(saved.find(records), std::string::npos) << saved;
    EXPECT_EQ(saved.substr(saved.find(records)), original.substr(original.find(records)));
}

TEST(BatchAverage, DryRunWritesNothing) {
    TempDir dir;
    copy_classes(dir.path);
    const auto before = snapshot(dir.path);
    Result r = run({"--average", "--dry-run", "grades_numeric.tly", "sample.tly"}, dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    // In grades_numeric.tly Adams has 80 and 40 of 50, which is 80.00; with Baker's 65.00 and
    // Chen's 90.00 the class average is 235 / 3 = 78.33.
    EXPECT_EQ(r.out, "grades_numeric.tly: 3 students, 2 columns, class average 78.33 (dry run, "
                     "not saved)\n"
                     "sample.tly: 25 students, 12 columns, class average 77.89 (dry run, not "
                     "saved)\n");
    EXPECT_EQ(snapshot(dir.path), before);
}

TEST(BatchCommandLine, EveryBadLineIsOneLineStatusTwoAndNothingWritten) {
    // The rosters and classes named here exist unless they are called missing, so a case fails for
    // its command line and not for a forgotten file. In the case of a good class followed by a
    // missing one, the good one must stay unwritten too, so names have to be checked before any
    // class is saved.
    const std::vector<std::vector<std::string>> cases = {
        {"--export-csv", "missing.tly"},
        {"--export-csv"},
        {"--export-csv", "grades_numeric.tly", "sample.tly"},
        {"--export-csv", "grades_numeric.tly", "out.csv", "more.csv"},
        {"--export-csv", "roster.txt"},
        {"--import-roster", "roster.csv", "grades_numeric.tly", "sample.tly"},
        {"--import-roster", "missing.csv", "grades_numeric.tly"},
        {"--import-roster", "--columns", "name,nom", "roster.csv", "new.tly"},
        {"--average"},
        {"--average", "grades_numeric.tly", "missing.tly"},
        {"--average", "--frobnicate", "grades_numeric.tly"},
        {"--average", "--export-csv", "grades_numeric.tly"},
        {"--with-points", "grades_numeric.tly"},
        {"--average", "--with-points", "grades_numeric.tly"},
    };
    TempDir dir;
    copy_classes(dir.path);
    write_file_bytes(dir.file("roster.csv"), "Name\nAnn\n");
    write_file_bytes(dir.file("roster.txt"), "Name\nAnn\n");
    const auto before = snapshot(dir.path);
    for (const auto& args : cases) {
        std::string shown;
        for (const std::string& a : args)
            shown += a + " ";
        SCOPED_TRACE(shown);
        Result r = run(args, dir.path);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        // Needed before the next check: for an empty text find gives npos, and size() - 1 wraps
        // round to the same value, so silence would pass as one line.
        ASSERT_FALSE(r.err.empty());
        // The first newline is also the last character, which means exactly one complete line.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_EQ(r.err.rfind("tallyslate: ", 0), 0u) << r.err;
        // Compared after each command and not once at the end, so that a stray write is reported
        // with the command that made it.
        EXPECT_EQ(snapshot(dir.path), before);
    }
}

// Here standard output is a real terminal, unlike in the other batch runs. The result must appear
// as plain text: no alternate screen, no bell, and none of the listed private modes touched, among
// them 25 (cursor visibility) and 1049 (alternate screen).
TEST(BatchTerminal, ABatchCommandInATerminalSendsItNoSequence) {
    TempDir dir;
    copy_classes(dir.path);
    TerminalSession s;
    SessionOptions o;
    o.argv = {TALLY_BINARY, "--average", "--dry-run", "grades_numeric.tly"};
    o.working_dir = dir.path;
    ASSERT_EQ(start_session(s, o), 1);
    int status = -1;
    ASSERT_TRUE(wait_for_exit(s, 10000, &status));
    EXPECT_EQ(status, 0);
    EXPECT_NE(screen_text(s).find("grades_numeric.tly: 3 students"), std::string::npos)
        << dump_screen(s);
    EXPECT_FALSE(is_alt_screen(s));
    EXPECT_EQ(bell_count(s), 0);
    for (int mode : {1, 25, 1000, 1002, 1036, 1049})
        EXPECT_EQ(private_mode(s, mode), -1) << mode;
}

TEST(SampleClass, OpensWithItsStudentsAndExportsItsMarks) {
    TempDir dir;
    copy_classes(dir.path);
    TerminalSession s;
    SessionOptions o;
    o.argv = {TALLY_BINARY, "sample.tly"};
    o.working_dir = dir.path;
    ASSERT_EQ(start_session(s, o), 1);
    ASSERT_TRUE(wait_for_text(s, "Abernathy, Rosa", kWait)) << dump_screen(s);
    close_session(s);
    Result plain = run({"--export-csv", "sample.tly"}, dir.path);
    Result stripped = run({"--export-csv", "--strip-marks", "sample.tly"}, dir.path);
    ASSERT_EQ(plain.status, 0) << plain.err;
    // The header row and the 25 students of the sample class.
    EXPECT_EQ(lines_of(plain.out).size(), 26u);
    // A mark stands in the score's own field as L=2. With --strip-marks no "L=" may be left
    // anywhere in the output.
    EXPECT_NE(plain.out.find(",L=2,"), std::string::npos);
    EXPECT_EQ(stripped.out.find("L="), std::string::npos);
    // The accented letters are expected as UTF-8 in the export, not as the single PC bytes that a
    // gradebook holds.
    EXPECT_NE(plain.out.find("\"Fernández, Iñigo\""), std::string::npos);
}

} // namespace

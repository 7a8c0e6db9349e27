// --import-scores through the real binary, without a terminal: each of the
// three published layouts gives the cells expected, read back from the
// saved gradebook; every refusal and unmatched row is one line on standard
// error; a file refused whole, a dry run and a run that writes no score
// leave every file of the directory as it was (no backup either); a bad
// command line is status 2.
#include "e2e/harness/batch_run.h"
#include "e2e/harness/gradebook_text.h"
#include "support/fixture_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

using batch_run::Result;
using batch_run::run;
using batch_run::snapshot;

// Splits at each end mark and drops the marks. A mark at the very end adds no empty last line, a
// last line without one is still kept, and empty text gives an empty list: "a\nb\n" and "a\nb"
// both give a and b. Empty lines in between stay.
std::vector<std::string> lines_of(const std::string& text, const std::string& end) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t e = text.find(end, at);
        if (e == std::string::npos) e = text.size();
        out.push_back(text.substr(at, e - at));
        at = e + end.size();
    }
    return out;
}

// A student line: name and ID in PC bytes, scores by column (1-based).
std::string student(const std::string& name, const std::string& id,
                    const std::map<int, std::string>& scores = {}) {
    // The widths 7, 3, 26, 26, 3 and 5 add up to 70, so the scores start at byte 70, where
    // cells_of reads them. The padding does not cut: a name or ID above 26 bytes would shift all
    // that follows.
    char head[80];
    std::snprintf(head, sizeof head, "%-7s%-3s%-26s%-26s%-3s%-5s", "", "", name.c_str(), id.c_str(),
                  "", "0");
    std::string line = head;
    // Each of the 24 columns takes seven bytes, six for the score and a blank. The caller passes a
    // score already aligned to six, such as "    10"; a column not in the map becomes blanks.
    for (int k = 1; k <= 24; ++k) {
        char cell[8];
        std::snprintf(cell, sizeof cell, "%-7s", scores.count(k) ? scores.at(k).c_str() : "");
        line += cell;
    }
    return line;
}

// The class of four: column 1 "Homework", column 2 "Course total", the
// others without a title and empty.
std::string class_text() {
    // The octal escapes are the single PC bytes of the accented letters, so one byte fills one
    // place of the padded name.
    std::string text = gradebook_text({student("Lee, Ann", "S1001", {{1, "    10"}, {2, "    23"}}),
                                       student("Garc\241a, Jos\202", "S1002"),
                                       student("O'Brien, Liam", "S1003"),
                                       student("Chen, Wei", "S1004", {{2, "   100"}})});
    std::vector<std::string> lines = lines_of(text, "\r\n");
    std::string out;
    int column = 0;
    bool scores = false;
    for (std::string& l : lines) {
        // The flag is cleared before the column code and set after it, so neither heading line is
        // counted as a column or has its first 12 bytes replaced.
        if (l == "#Student records") scores = false;
        if (scores) {
            ++column;
            const char* title = column == 1 ? "Homework" : column == 2 ? "Course total" : " ";
            char head[16];
            // Cuts or pads the title to exactly 12 bytes at the right edge, which keeps the length
            // of the line and the fields after it in place.
            std::snprintf(head, sizeof head, "%12.12s", title);
            l.replace(0, 12, head);
        }
        if (l == "#Score information") scores = true;
        out += l + "\r\n";
    }
    return out;
}

// Every non-blank score cell of the saved class, "row:column" (row from 0).
std::map<std::string, std::string> cells_of(const std::string& gradebook) {
    std::map<std::string, std::string> out;
    bool students = false;
    int row = 0;
    for (const std::string& l : lines_of(gradebook, "\r\n")) {
        if (l == "#Student records") {
            students = true;
            continue;
        }
        // Blank lines and further headings are no students and must not raise the row number.
        if (!students || l.empty() || l[0] == '#') continue;
        for (int k = 0; k < 24; ++k) {
            // The third column, k = 2, starts at 70 + 14 = 84. A line that ends before its cell
            // counts as blank there.
            const std::size_t at = 70 + 7 * static_cast<std::size_t>(k);
            std::string cell = at < l.size() ? l.substr(at, 6) : "";
            // Leaving blanks out lets one comparison of maps catch a missing score and one written
            // where none belongs.
            if (cell.find_first_not_of(' ') != std::string::npos)
                out[std::to_string(row) + ":" + std::to_string(k + 1)] = cell;
        }
        // Counts students without scores as well, so the row number is the student's place in the
        // class.
        ++row;
    }
    return out;
}

// The title of each column that has one, by number.
std::map<int, std::string> titles_of(const std::string& gradebook) {
    std::map<int, std::string> out;
    bool scores = false;
    int column = 0;
    for (const std::string& l : lines_of(gradebook, "\r\n")) {
        if (l == "#Student records") break;
        if (scores && !l.empty() && l[0] != '#') {
            // Columns without a title are counted too, so the key is the real column number.
            ++column;
            const std::string title = l.substr(0, 12);
            const std::size_t first = title.find_first_not_of(' ');
            // Only leading blanks go. A title cut at 12 places keeps a trailing one, as in the
            // expected "Assignment: ".
            if (first != std::string::npos) out[column] = title.substr(first);
        }
        if (l == "#Score information") scores = true;
    }
    return out;
}

// One layout's run: the options placed before the two file names, the exit status, the last line
// of standard output, and the scores and titles the saved class must hold in full.
struct Layout {
    const char* file;
    std::vector<std::string> options;
    int status;
    std::string last_line;
    std::vector<std::string> said; // standard error
    std::map<std::string, std::string> cells;
    std::map<int, std::string> titles;
};

TEST(ImportScores, EachPublishedLayoutGivesTheCellsExpectedInTheSavedFile) {
    // Status 1 goes with a refused or unmatched row even though the other scores are written. The
    // cells include those the class had before: in the first case three were there and four are
    // new, which matches "4 written". New titles go into columns 3 and 4 and are cut to 12 places.
    const Layout cases[] = {
        {"learning_platform.csv",
         {},
         1,
         "class.tly: 4 written, 0 unchanged, 1 refused, 1 unmatched",
         {"tallyslate: scores.csv: row 5, column \"Quiz 1 (40112)\": \"EX\" is not a number",
          "tallyslate: scores.csv: row 6: ID \"S9999\" matches no student of the class"},
         {{"0:1", "    10"},
          {"0:2", "    23"},
          {"3:2", "   100"},
          {"0:3", "     9"},
          {"0:4", "  22.5"},
          {"1:3", "   7.5"},
          {"2:4", "    18"}},
         {{1, "Homework"}, {2, "Course total"}, {3, "Quiz 1 (4011"}, {4, "Essay (40113"}}},
        {"course_site.csv",
         {"--overwrite"},
         1,
         "class.tly: 6 written, 1 unchanged, 1 refused, 0 unmatched",
         {"tallyslate: scores.csv: row 4, column \"Assignment: Lab report (Real)\": \"100.000\" "
          "does not fit the six places of a score"},
         {{"0:1", "    10"},
          {"0:2", "    23"},
          {"3:2", "109.00"},
          {"0:3", "  8.00"},
          {"0:4", " 15.00"},
          {"1:4", " 12.50"},
          {"1:2", " 12.50"},
          {"3:3", "  9.00"}},
         {{1, "Homework"}, {2, "Course total"}, {3, "Quiz: Chapte"}, {4, "Assignment: "}}},
        {"classroom_tool.csv",
         {"--match", "name"},
         1,
         "class.tly: 5 written, 0 unchanged, 1 refused, 1 unmatched",
         {"tallyslate: scores.csv: row 5: \"OBrien, Liam\" matches no student of the class",
          "tallyslate: scores.csv: row 6, column \"Reading log\": \"9,5\" is not a number"},
         {{"0:1", "    10"},
          {"0:2", "    23"},
          {"3:2", "   100"},
          {"0:3", "    18"},
          {"0:4", "    10"},
          {"1:3", "    17"},
          {"1:4", "     9"},
          {"3:3", "    19"}},
         {{1, "Homework"}, {2, "Course total"}, {3, "Spelling tes"}, {4, "Reading log"}}},
    };
    for (const Layout& c : cases) {
        SCOPED_TRACE(c.file);
        // A fresh directory for each layout, because every run changes the class and leaves a
        // backup.
        TempDir dir;
        write_file_bytes(dir.file("class.tly"), class_text());
        std::filesystem::copy_file(fixture_path(std::string("scores/") + c.file),
                                   dir.file("scores.csv"));
        std::vector<std::string> args = {"--import-scores"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back("scores.csv");
        args.push_back("class.tly");
        Result r = run(args, dir.path);
        EXPECT_EQ(r.status, c.status) << r.err;
        const std::vector<std::string> out = lines_of(r.out, "\n");
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out.back(), c.last_line);
        // Compares the whole list, so an extra message or a different order fails as well.
        EXPECT_EQ(lines_of(r.err, "\n"), c.said);
        const std::string saved = read_file_bytes(dir.file("class.tly"));
        EXPECT_EQ(cells_of(saved), c.cells);
        EXPECT_EQ(titles_of(saved), c.titles);
        // The program's own save: the old file kept as the backup.
        EXPECT_EQ(read_file_bytes(dir.file("class.bkh")), class_text());
    }
}

// Nothing is written when the file is refused whole, on a dry run, or when
// no score is written: every file of the directory stays byte for byte.
TEST(ImportScores, RefusedFilesDryRunsAndRunsWithoutAScoreWriteNothing) {
    // The two files refused whole have a good row before the bad one, and that row must not be
    // written either. In the last case the new column "Quiz" must not be created, since no score
    // would go into it.
    const struct {
        const char* what;
        std::string csv;
        std::vector<std::string> options;
        int status;
        std::string says; // in the output
    } cases[] = {
        {"a stray quote", "ID,Quiz\nS1001,5\nS1002,6\"\n", {}, 1,
         "row 3: a quote out of place"},
        {"invalid UTF-8", "ID,Quiz\nS1001,5\nS1002,\xC3\x28\n", {}, 1,
         "not a CSV text file: line 3 holds bytes that are not UTF-8"},
        {"a dry run", "ID,Quiz\nS1001,5\nS1002,6\n", {"--dry-run"}, 0,
         "class.tly: 2 written, 0 unchanged, 0 refused, 0 unmatched (dry run, nothing written)"},
        {"only the scores the class holds", "ID,Homework\nS1001,10\n", {}, 0,
         "class.tly: 0 written, 1 unchanged, 0 refused, 0 unmatched (nothing written)"},
        {"only a stranger", "ID,Quiz\nS9999,5\n", {}, 1,
         "class.tly: 0 written, 0 unchanged, 0 refused, 1 unmatched (nothing written)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        write_file_bytes(dir.file("class.tly"), class_text());
        write_file_bytes(dir.file("scores.csv"), c.csv);
        // Taken after both input files are in place, so any difference afterwards comes from the
        // run.
        const auto before = snapshot(dir.path);
        std::vector<std::string> args = {"--import-scores"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back("scores.csv");
        args.push_back("class.tly");
        Result r = run(args, dir.path);
        EXPECT_EQ(r.status, c.status) << r.err;
        // Searches both streams, because the summary and the reasons for a refusal do not go to
        // the same one.
        EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << r.out << r.err;
        EXPECT_EQ(snapshot(dir.path), before);
    }
}

// The dry run names each cell it would write.
TEST(ImportScores, ADryRunListsWhatWouldChange) {
    TempDir dir;
    write_file_bytes(dir.file("class.tly"), class_text());
    write_file_bytes(dir.file("scores.csv"), "SIS User ID,Homework\nS1002,8\nS1001,10\n");
    Result r = run({"--import-scores", "--dry-run", "scores.csv", "class.tly"}, dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    // Rows are counted with the header as row 1. S1001 already has 10, so it is counted as
    // unchanged and not listed. The name, stored in PC bytes, comes out in UTF-8; its literal is
    // split because the "a" after \xAD would be read as another hex digit.
    EXPECT_EQ(r.out, "scores.csv: column \"Homework\" goes into column 1\n"
                     "scores.csv: row 2: Garc\xC3\xAD" "a, Jos\xC3\xA9, column 1 \"Homework\": "
                     "(empty) -> 8\n"
                     "class.tly: 1 written, 1 unchanged, 0 refused, 0 unmatched (dry run, "
                     "nothing written)\n");
}

TEST(ImportScores, EveryBadLineIsStatusTwoAndWritesNothing) {
    // Covers a wrong number of files, files that are missing or not a score file, bad values such
    // as column 25 of 24, an unknown option, and import options given to other commands.
    const std::vector<std::vector<std::string>> cases = {
        {"--import-scores", "scores.csv"},
        {"--import-scores", "scores.csv", "class.tly", "more.tly"},
        {"--import-scores", "missing.csv", "class.tly"},
        {"--import-scores", "scores.csv", "missing.tly"},
        {"--import-scores", "class.tly", "class.tly"},
        {"--import-scores", "--match", "email", "scores.csv", "class.tly"},
        {"--import-scores", "--column", "25", "scores.csv", "class.tly"},
        {"--import-scores", "--column", "x", "scores.csv", "class.tly"},
        {"--import-scores", "--columns", "name", "scores.csv", "class.tly"},
        {"--average", "--overwrite", "class.tly"},
        {"--export-csv", "--dry-run", "class.tly"},
    };
    // One directory serves all the cases, since none of them may change it; the same snapshot is
    // compared after each run.
    TempDir dir;
    write_file_bytes(dir.file("class.tly"), class_text());
    write_file_bytes(dir.file("scores.csv"), "ID,Quiz\nS1001,5\n");
    const auto before = snapshot(dir.path);
    for (const auto& args : cases) {
        std::string shown;
        for (const std::string& a : args)
            shown += a + " ";
        SCOPED_TRACE(shown);
        Result r = run(args, dir.path);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        // Must come before the next check: with empty output size() - 1 wraps round to npos, which
        // is also what find returns, and the comparison would pass.
        ASSERT_FALSE(r.err.empty());
        // The first newline is also the last character, so the message is exactly one line.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_EQ(snapshot(dir.path), before);
    }
}

} // namespace

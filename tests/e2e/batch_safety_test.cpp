// The batch commands' text that reaches other programs and terminals, and
// what a failed batch command leaves behind, through the real binary run
// without a terminal: CSV cells that a spreadsheet would run are written
// with an apostrophe (unless --raw), file names in messages show their
// control characters escaped, and an import into a new class that cannot be
// saved leaves no note file.
#include "e2e/harness/batch_run.h"
#include "e2e/harness/gradebook_text.h"
#include "support/fixture_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

using batch_run::Result;
using batch_run::run;
using batch_run::snapshot;

std::string student_line(const std::string& name, const std::string& id) {
    char head[80];
    std::snprintf(head, sizeof head, "%-7s%-3s%-26s%-26s%-3s%-5s", "", "", name.c_str(), id.c_str(),
                  "01", "0");
    return head + std::string(7 * 24, ' ');
}

bool has_control_byte(const std::string& s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if ((c < 0x20 && c != '\n') || c == 0x7F) return true;
        if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(s[i + 1]) <= 0x9F)
            return true;
    }
    return false;
}

TEST(BatchText, TheExportGuardsFormulasRawWritesThemAndTheImportTakesTheGuardOff) {
    TempDir dir;
    const std::vector<std::string> names = {"=cmd|' /C calc'!A0", "+SUM(A1)", "@x", "-3",
                                            "Adams, Ann"};
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < names.size(); ++i)
        lines.push_back(student_line(names[i], "-" + std::to_string(i + 1)));
    write_file_bytes(dir.file("class.tly"), gradebook_text(lines));
    Result e = run({"--export-csv", "class.tly", "out.csv"}, dir.path);
    ASSERT_EQ(e.status, 0) << e.err;
    const std::string csv = read_file_bytes(dir.file("out.csv"));
    for (const char* row : {"\n'=cmd|' /C calc'!A0,-1,01,", "\n'+SUM(A1),-2,01,", "\n'@x,-3,01,",
                            "\n-3,-4,01,", "\n\"Adams, Ann\",-5,01,"})
        EXPECT_NE(csv.find(row), std::string::npos) << row << "\n" << csv;
    Result raw = run({"--export-csv", "--raw", "class.tly"}, dir.path);
    ASSERT_EQ(raw.status, 0) << raw.err;
    EXPECT_NE(raw.out.find("\n=cmd|' /C calc'!A0,-1,01,"), std::string::npos) << raw.out;
    EXPECT_NE(raw.out.find("\n+SUM(A1),-2,01,"), std::string::npos) << raw.out;
    EXPECT_EQ(raw.out.find("'+"), std::string::npos) << raw.out;
    // --raw belongs to the export only.
    EXPECT_EQ(run({"--import-roster", "--raw", "out.csv", "copy.tly"}, dir.path).status, 2);
    Result i = run({"--import-roster", "out.csv", "copy.tly"}, dir.path);
    ASSERT_EQ(i.status, 0) << i.err;
    const std::string copy = read_file_bytes(dir.file("copy.tly"));
    for (std::size_t k = 0; k < names.size(); ++k) {
        char field[32];
        std::snprintf(field, sizeof field, "%-26s", names[k].c_str());
        EXPECT_NE(copy.find(field), std::string::npos) << names[k];
    }
    EXPECT_EQ(copy.find("'="), std::string::npos);
}

TEST(BatchText, FileNamesInMessagesShowTheirControlCharactersEscaped) {
    TempDir dir;
    const std::string hostile = "a\x1B]0;owned\x07\xC2\x9B"
                                "2J.tly";
    const std::string shown = "a\\x1B]0;owned\\x07\\u009B2J.tly";
    // Not there: the refusal names it.
    Result missing = run({"--average", hostile}, dir.path);
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find(shown), std::string::npos) << missing.err;
    EXPECT_FALSE(has_control_byte(missing.err)) << missing.err;
    // There: every line that names it.
    write_file_bytes(dir.file(hostile), gradebook_text({student_line("Adams, Ann", "1")}));
    const std::string roster = "r\x1B[31m.csv";
    write_file_bytes(dir.file(roster), "Name\nBad\x1B[2J\n");
    const std::vector<std::vector<std::string>> commands = {
        {"--average", "--dry-run", hostile},
        {"--export-csv", hostile, "out\x1B[1m.csv"},
        {"--import-roster", roster, hostile},
    };
    for (const auto& args : commands) {
        SCOPED_TRACE(args[0]);
        Result r = run(args, dir.path);
        EXPECT_NE((r.out + r.err).find(shown), std::string::npos) << r.out << r.err;
        EXPECT_FALSE(has_control_byte(r.out)) << r.out;
        EXPECT_FALSE(has_control_byte(r.err)) << r.err;
    }
}

TEST(BatchLeftovers, AnImportIntoANewClassThatCannotBeSavedLeavesNoNoteFile) {
    TempDir dir;
    write_file_bytes(dir.file("roster.csv"), "Name\nAdams, Ann\n");
    std::string asan = "ASAN_OPTIONS=verify_asan_link_order=0";
    if (const char* a = getenv("ASAN_OPTIONS")) asan += std::string(":") + a;
    Result r = run({"--import-roster", "roster.csv", "fresh.tly"}, dir.path,
                   {"LD_PRELOAD=" FAILING_FSYNC, asan, "TALLY_TEST_FSYNC_MATCH=fresh.tly",
                    "TALLY_TEST_FSYNC_FAILURES=1000"});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("(not saved)"), std::string::npos) << r.out << r.err;
    EXPECT_FALSE(file_exists(dir.file("fresh.tly")));
    EXPECT_FALSE(file_exists(dir.file("fresh.TLN")));
}

// The empty note file of a new class holds no byte a sync could keep: it is
// renamed into place without one, so a disk whose syncs of it would fail
// still takes the class (the gradebook itself is synced).
TEST(BatchLeftovers, TheEmptyNoteFileOfANewClassTakesNoSync) {
    TempDir dir;
    write_file_bytes(dir.file("roster.csv"), "Name\nAdams, Ann\n");
    std::string asan = "ASAN_OPTIONS=verify_asan_link_order=0";
    if (const char* a = getenv("ASAN_OPTIONS")) asan += std::string(":") + a;
    Result r = run({"--import-roster", "roster.csv", "fresh.tly"}, dir.path,
                   {"LD_PRELOAD=" FAILING_FSYNC, asan, "TALLY_TEST_FSYNC_MATCH=fresh.TLN",
                    "TALLY_TEST_FSYNC_FAILURES=1000"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "fresh.tly: 1 added, 0 skipped, 0 refused\n") << r.err;
    EXPECT_TRUE(file_exists(dir.file("fresh.tly")));
    ASSERT_TRUE(file_exists(dir.file("fresh.TLN")));
    EXPECT_EQ(read_file_bytes(dir.file("fresh.TLN")), "");
}

TEST(BatchBounds, ARosterOfGigabytesIsRefusedUnread) {
    TempDir dir;
    const std::string roster = dir.file("huge.csv");
    write_file_bytes(roster, "Name\nAdams, Ann\n");
    ASSERT_EQ(truncate(roster.c_str(), 3LL << 30), 0); // 3 GB, sparse
    Result r = run({"--import-roster", "huge.csv", "class.tly"}, dir.path);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, "tallyslate: huge.csv: larger than 64 MB: not a roster; nothing added\n");
    EXPECT_FALSE(file_exists(dir.file("class.tly")));
}

} // namespace

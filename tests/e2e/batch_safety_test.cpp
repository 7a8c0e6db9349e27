// The batch commands' text that reaches other programs and terminals, and
// what a failed batch command leaves behind, through the real binary run
// without a terminal: CSV cells that a spreadsheet would run are written
// with an apostrophe (unless --raw), file names in messages show their
// control characters escaped, and an import into a new class that cannot be
// saved leaves no note file.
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

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the binary with args in dir, without a terminal, with the extra
// variables of env.
Result run(const std::vector<std::string>& args, const std::string& dir,
           const std::vector<std::string>& env = {}) {
    Result r;
    const std::string out_path = dir + "/.stdout", err_path = dir + "/.stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    std::vector<std::string> argv_s = {TALLY_BINARY};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_s)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_s;
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        if (v.rfind("PATH=", 0) == 0 || v.rfind("UBSAN_OPTIONS=", 0) == 0 ||
            v.rfind("LSAN_OPTIONS=", 0) == 0 || v.rfind("ASAN_OPTIONS=", 0) == 0)
            env_s.push_back(v);
    }
    env_s.push_back("LANG=C.UTF-8");
    for (const std::string& v : env) {
        const std::string name = v.substr(0, v.find('=') + 1);
        std::erase_if(env_s, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
        env_s.push_back(v);
    }
    std::vector<char*> envp;
    for (std::string& v : env_s)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, TALLY_BINARY, &actions, &attr, argv.data(), envp.data()) == 0) {
        int st = 0;
        waitpid(pid, &st, 0);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    r.out = read_file_bytes(out_path);
    r.err = read_file_bytes(err_path);
    std::filesystem::remove(out_path);
    std::filesystem::remove(err_path);
    return r;
}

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

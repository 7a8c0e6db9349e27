// The command line: the colour-scheme options, the gradebook name and the
// console-only options.
#include "ui/colour_table.h"
#include "shell/command_line.h"
#include "shell/emergency.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Runs rows of arguments through the parser and compares the resulting CommandLine with what each
// row expects, then checks the usage text's wording and size and the file name made for an
// emergency copy. The parser tests share parse, which puts a program name in front, dirties some
// of the result and returns the filled CommandLine by value, so no test sees what another one
// parsed. The emergency test is the one that touches process-wide state: it switches TZ and has to
// put it back before it ends.
CommandLine parse(std::vector<const char*> args) {
    // Stands where argv[0] does and is counted, so {"-B", "-L"} reaches the parser with a count of
    // 3. The vector is the function's own copy; the caller's row stays as it was.
    args.insert(args.begin(), "tallyslate");
    CommandLine cl;
    // The fill leaves no terminator anywhere, so even a row that expects "" passes only if the
    // parser writes one.
    std::memset(cl.gradebook, 'x', sizeof cl.gradebook); // must be replaced
    cl.scheme = -1;
    // Unlike main's argv, this array has no null pointer after its last element; the parser has to
    // stop by the count.
    ParseCommandLine(static_cast<int>(args.size()), args.data(), &cl);
    return cl;
}

// One row: the arguments without the program name, and the scheme and name they must give. An
// empty gradebook means that no argument was taken as a name.
struct OptionCase {
    std::vector<const char*> args;
    int scheme;
    const char* gradebook;
};

TEST(CommandLine, SchemesAndGradebookName) {
    // Where both scheme words are given, L wins in either order: "-B", "-L" and "/L", "/b" both
    // give SCHEME_L. Of two names the first is kept.
    const OptionCase cases[] = {
        {{}, SCHEME_COLOUR, ""},
        {{"-B"}, SCHEME_B, ""},
        {{"/b"}, SCHEME_B, ""},
        {{"-b"}, SCHEME_B, ""},
        {{"-L"}, SCHEME_L, ""},
        {{"/L"}, SCHEME_L, ""},
        {{"/l"}, SCHEME_L, ""},
        {{"-B", "-L"}, SCHEME_L, ""},
        {{"/L", "/b"}, SCHEME_L, ""},
        // Only the eight exact words are options; anything else is a path,
        // an absolute one included.
        {{"/x"}, SCHEME_COLOUR, "/x"},
        {{"-"}, SCHEME_COLOUR, "-"},
        {{"/"}, SCHEME_COLOUR, "/"},
        {{"-Black"}, SCHEME_COLOUR, "-Black"},
        {{"/xB"}, SCHEME_COLOUR, "/xB"},
        {{"/home/ann/classes/algebra.tly"}, SCHEME_COLOUR, "/home/ann/classes/algebra.tly"},
        {{"/bio/period1.tly"}, SCHEME_COLOUR, "/bio/period1.tly"},
        {{"/lab.tly", "-B"}, SCHEME_B, "/lab.tly"},
        {{"/Lx", "/b"}, SCHEME_B, "/Lx"},
        // The name first or second, copied as given (no extension added).
        {{"class1"}, SCHEME_COLOUR, "class1"},
        {{"CLASS1.TLY", "-b"}, SCHEME_B, "CLASS1.TLY"},
        {{"/b", "sub/class1.tly"}, SCHEME_B, "sub/class1.tly"},
        {{"first", "second"}, SCHEME_COLOUR, "first"},
        {{"-x", "name"}, SCHEME_COLOUR, "-x"},
        // Arguments after the second are not looked at.
        {{"-x", "-x", "-L"}, SCHEME_COLOUR, "-x"},
        {{"-B", "-b", "name"}, SCHEME_B, ""},
        {{"name", "-B", "-L"}, SCHEME_B, "name"},
        {{"a", "b", "c"}, SCHEME_COLOUR, "a"},
    };
    for (const OptionCase& c : cases) {
        std::string shown;
        for (const char* a : c.args)
            shown += std::string(a) + " ";
        SCOPED_TRACE("arguments: " + shown);
        CommandLine cl = parse(c.args);
        EXPECT_EQ(cl.scheme, c.scheme);
        EXPECT_STREQ(cl.gradebook, c.gradebook);
        // Words such as "-x" or "/x" are names here and must not switch on help or version either.
        EXPECT_FALSE(cl.help);
        EXPECT_FALSE(cl.version);
    }
}

TEST(CommandLine, LongPathIsKeptWhole) {
    // 1 + 300 + 1 + 250 + 4 = 556 characters, with both the directory and the file name long.
    std::string name = "/" + std::string(300, 'd') + "/" + std::string(250, 'n') + ".tly";
    CommandLine cl = parse({name.c_str()});
    EXPECT_EQ(std::string(cl.gradebook), name);
    // As long as Linux allows a path.
    std::string longest(sizeof cl.gradebook - 1, 'p');
    // One byte less than the array, which leaves room for just the terminator; nothing may be cut
    // at this length.
    EXPECT_EQ(std::string(parse({longest.c_str()}).gradebook), longest);
}

TEST(CommandLine, LongNameIsKeptWholeAndOnlyCutBeyondTheLongestPath) {
    const std::string whole = std::string(120, 'd') + "/" + std::string(100, 'n') + ".tly";
    EXPECT_EQ(std::string(parse({whole.c_str()}).gradebook), whole);
    // Has to stay longer than the gradebook array, or nothing would be cut and the length check
    // below would fail.
    std::string name(5000, 'n');
    CommandLine cl = parse({name.c_str()});
    // The cut name fills the array up to its last byte, which holds the terminator, and it is the
    // start of the name that is kept.
    EXPECT_EQ(std::strlen(cl.gradebook), sizeof cl.gradebook - 1);
    EXPECT_EQ(std::string(cl.gradebook), name.substr(0, sizeof cl.gradebook - 1));
}

TEST(CommandLine, ShortHelpAndUnknownLongOptions) {
    struct Case {
        std::vector<const char*> args;
        bool help;
        const char* unknown; // nullptr: none
        const char* gradebook;
    };
    // Long options are looked for beyond the second argument, and the first unknown one is kept:
    // "--frobnicate" is third and is reported, "--x" after it is not. An unknown long option does
    // not become the gradebook name, while "-H" and a bare "--" do.
    const Case cases[] = {
        {{"-h"}, true, nullptr, ""},
        {{"class", "-h"}, true, nullptr, "class"},
        {{"--colour"}, false, "--colour", ""},
        {{"class", "-B", "--frobnicate", "--x"}, false, "--frobnicate", "class"},
        {{"-H"}, false, nullptr, "-H"},
        {{"--"}, false, nullptr, "--"},
    };
    for (const Case& c : cases) {
        CommandLine cl = parse(c.args);
        // Names the row by its first argument, so a row in this table needs at least one.
        SCOPED_TRACE(c.args[0]);
        EXPECT_EQ(cl.help, c.help);
        // A null pointer is turned into a word on both sides, so "no unknown option" is compared
        // and printed like any other text.
        EXPECT_STREQ(cl.unknown ? cl.unknown : "(none)", c.unknown ? c.unknown : "(none)");
        EXPECT_STREQ(cl.gradebook, c.gradebook);
    }
}

TEST(CommandLine, HelpAndVersionAnywhere) {
    EXPECT_TRUE(parse({"--help"}).help);
    EXPECT_TRUE(parse({"-B", "class", "--help"}).help);
    EXPECT_FALSE(parse({"-B", "class", "--help"}).version);
    EXPECT_TRUE(parse({"--version"}).version);
    // Fourth argument: the two-argument limit on schemes and names does not hold for the long
    // options.
    EXPECT_TRUE(parse({"a", "b", "c", "--version"}).version);
    // Spelled otherwise they are a path and an unknown option.
    CommandLine cl = parse({"-help", "--Version"});
    EXPECT_FALSE(cl.help);
    EXPECT_FALSE(cl.version);
    EXPECT_EQ(cl.scheme, SCHEME_COLOUR);
    EXPECT_STREQ(cl.gradebook, "-help");
    EXPECT_STREQ(cl.unknown, "--Version");
}

TEST(CommandLine, UsageNamesEveryOptionAndVariable) {
    const std::string usage = UsageText();
    for (const char* word : {"-B", "/B", "-L", "/L", "--help", "--version", "TALLYSLATE_MEMORY_KB",
                             "TALLYSLATE_LPT1", "TALLYSLATE_LPT2"})
        EXPECT_NE(usage.find(word), std::string::npos) << word;
    // The whole text is compared, so a change of version has to be made here too.
    EXPECT_STREQ(kVersionText, "TALLYSLATE version 2.23b");
}

struct BatchCase {
    std::vector<const char*> args;
    int command;
    std::vector<std::string> files;
    const char* error; // the start of the fault line, "" for none
};

TEST(CommandLine, BatchCommandsAndTheirFaults) {
    // The first command stays when a second one follows, and files are still collected after a
    // fault: "--average", "--export-csv", "a.tly" keeps BATCH_AVERAGE and a.tly beside the error.
    // A batch option alone, like "--dry-run", already makes the line a batch line with BATCH_NONE.
    // On such a line "-x" is an unknown option, not a name.
    const BatchCase cases[] = {
        {{"--export-csv", "c.tly"}, BATCH_EXPORT_CSV, {"c.tly"}, ""},
        {{"c.tly", "--export-csv", "out.csv"}, BATCH_EXPORT_CSV, {"c.tly", "out.csv"}, ""},
        {{"--import-roster", "r.csv", "c.tly"}, BATCH_IMPORT_ROSTER, {"r.csv", "c.tly"}, ""},
        {{"--average", "a.tly", "/abs/b.tly", "c"},
         BATCH_AVERAGE,
         {"a.tly", "/abs/b.tly", "c"},
         ""},
        // The colour-scheme words are ignored; "-" alone is a file.
        {{"-B", "--average", "/L", "a.tly", "-"}, BATCH_AVERAGE, {"a.tly", "-"}, ""},
        {{"--average", "--foo", "a.tly"}, BATCH_AVERAGE, {"a.tly"}, "unknown option --foo"},
        {{"--average", "-x"}, BATCH_AVERAGE, {}, "unknown option -x"},
        {{"--average", "--export-csv", "a.tly"},
         BATCH_AVERAGE,
         {"a.tly"},
         "--average and --export-csv cannot be given together"},
        {{"--dry-run", "a.tly"}, BATCH_NONE, {"a.tly"},
         "--dry-run goes with --average or --import-scores"},
        {{"--export-csv", "--dry-run", "a.tly"},
         BATCH_EXPORT_CSV,
         {"a.tly"},
         "--dry-run goes with --average or --import-scores, not --export-csv"},
        {{"--import-roster", "r.csv", "c.tly", "--columns"},
         BATCH_IMPORT_ROSTER,
         {"r.csv", "c.tly"},
         "--columns needs a value"},
        {{"--average", "--strip-marks"}, BATCH_AVERAGE, {}, "--strip-marks goes with --export-csv"},
    };
    for (const BatchCase& c : cases) {
        std::string shown;
        for (const char* a : c.args)
            shown += std::string(a) + " ";
        SCOPED_TRACE("arguments: " + shown);
        CommandLine cl = parse(c.args);
        EXPECT_EQ(cl.batch.command, c.command);
        // Copied into strings so that the comparison is by text, in the order given.
        std::vector<std::string> files(cl.batch.files.begin(), cl.batch.files.end());
        EXPECT_EQ(files, c.files);
        // Searching backwards from position 0 can match only at the very start, so this tests a
        // prefix.
        EXPECT_EQ(std::string(cl.batch.error).rfind(c.error, 0), 0u) << cl.batch.error;
        // An empty prefix fits any message, so a row without a fault needs this exact check as
        // well.
        if (!c.error[0]) {
            EXPECT_STREQ(cl.batch.error, "");
        }
    }
}

TEST(CommandLine, BatchOptions) {
    // Options count on either side of the file name.
    CommandLine cl = parse({"--export-csv", "--with-points", "c.tly", "--strip-marks"});
    EXPECT_TRUE(cl.batch.with_points);
    EXPECT_TRUE(cl.batch.strip_marks);
    EXPECT_FALSE(cl.batch.dry_run);
    cl = parse({"--average", "--dry-run", "c.tly"});
    EXPECT_TRUE(cl.batch.dry_run);
    EXPECT_FALSE(cl.batch.with_points);
    // The word after --columns is its value and not a file, which the count of two files confirms.
    cl = parse({"--import-roster", "--columns", "last,first", "r.csv", "c.tly"});
    EXPECT_STREQ(cl.batch.columns, "last,first");
    EXPECT_EQ(cl.batch.files.size(), 2u);
    cl = parse({"--import-roster", "--columns=name,id", "r.csv", "c.tly"});
    EXPECT_STREQ(cl.batch.columns, "name,id");
    // Both ways of giving a value are mixed with plain flags; the column stays text, "3", in the
    // result.
    cl = parse({"--import-scores", "--dry-run", "--match", "name", "--column=3", "--overwrite",
                "s.csv", "c.tly"});
    EXPECT_EQ(cl.batch.command, BATCH_IMPORT_SCORES);
    EXPECT_STREQ(cl.batch.error, "");
    EXPECT_TRUE(cl.batch.dry_run);
    EXPECT_TRUE(cl.batch.overwrite);
    EXPECT_STREQ(cl.batch.match, "name");
    EXPECT_STREQ(cl.batch.column, "3");
    EXPECT_EQ(cl.batch.files.size(), 2u);
    // --column is not --columns, and neither goes with the other's command.
    cl = parse({"--import-roster", "--column", "3", "r.csv", "c.tly"});
    EXPECT_STRNE(cl.batch.error, "");
    cl = parse({"--import-scores", "--columns", "name", "s.csv", "c.tly"});
    EXPECT_STREQ(cl.batch.error, "--columns goes with --import-roster, not --import-scores");
    // Without a batch word the line is the full-screen program's, as before.
    cl = parse({"--foo", "class"});
    EXPECT_EQ(cl.batch.command, BATCH_NONE);
    EXPECT_STREQ(cl.batch.error, "");
    EXPECT_STREQ(cl.gradebook, "class");
    EXPECT_STREQ(cl.unknown, "--foo");
}

TEST(CommandLine, UsageNamesEveryBatchOption) {
    const std::string usage = UsageText();
    // The search finds parts of words, so "--column" alone would be satisfied by "--columns"; the
    // " N" makes the usage name the shorter option itself.
    for (const char* word : {"--export-csv", "--import-roster", "--average", "--with-points",
                             "--strip-marks", "--dry-run", "--columns", "Exit status",
                             "--import-scores", "--match", "--column N", "--overwrite", "Ctrl-F",
                             "--raw"})
        EXPECT_NE(usage.find(word), std::string::npos) << word;
}

// --help is read on a terminal: it fits one screen, 24 lines of 80 columns.
TEST(CommandLine, UsageFitsOneScreen) {
    const std::string usage = UsageText();
    int lines = 0;
    std::size_t at = 0;
    while (at < usage.size()) {
        const std::size_t end = usage.find('\n', at);
        // Each line, the last included, must end in a newline. The test has to stop here: npos + 1
        // wraps to 0, and the loop would start again from the top without end.
        ASSERT_NE(end, std::string::npos);
        EXPECT_LE(end - at, 80u) << usage.substr(at, end - at);
        ++lines;
        at = end + 1;
    }
    EXPECT_LE(lines, 24);
}

TEST(EmergencyCopy, NameBesideTheGradebookWithItsTime) {
    // The time in the name is local time: the test reads it in UTC.
    const char* tz = std::getenv("TZ");
    // Copied before setenv, which may change the text getenv pointed to; afterwards tz is only
    // tested for null.
    const std::string old_tz = tz ? tz : "";
    setenv("TZ", "UTC0", 1);
    tzset();
    const long long when = 1797802205; // 2026-12-20 21:30:05 UTC
    // 26 characters, so in an 80-byte buffer the longest name that takes the stamp has 53: 53 + 26
    // + 1 for the terminator = 80.
    const std::string stamp = ".emergency-20261220-213005";
    const std::string long79 = std::string(75, 'd') + ".tly";
    // 6 + 71 = 77 characters. Adding ".tle" would make 81, so the name is cut to 75 first: 75 + 4
    // = 79, plus the terminator.
    const std::string long77 = "dir.d/" + std::string(71, 'n');
    // 66 characters, 70 with the four added in the table. The stamp would make 96, but ".tle"
    // makes 74, so it is added with nothing cut.
    const std::string short_one = "dir.d/" + std::string(60, 'n');
    const struct {
        std::string gradebook;
        // Serial 1 adds nothing to the name; from 2 on the number follows the stamp, as in "-2".
        int serial;
        int size;
        std::string copy;
    } cases[] = {
        {"CLASS1.tly", 1, 80, "CLASS1.tly" + stamp},
        {"CLASS1.tly", 2, 80, "CLASS1.tly" + stamp + "-2"},
        {"CLASS1.tly", 12, 80, "CLASS1.tly" + stamp + "-12"},
        {"sub/class.TLY", 1, 80, "sub/class.TLY" + stamp},
        {std::string(53, 'a'), 1, 80, std::string(53, 'a') + stamp},
        // No room for the long form: the extension is changed instead.
        {std::string(66, 'a') + ".tly", 1, 80, std::string(66, 'a') + ".tle"},
        {long79, 1, 80, std::string(75, 'd') + ".tle"},
        // No extension in the file name (the directory's dot does not count).
        {long77, 1, 80, long77.substr(0, 75) + ".tle"},
        {std::string(79, 'z'), 1, 80, std::string(75, 'z') + ".tle"},
        {short_one + std::string(4, 'm'), 1, 80, short_one + "mmmm.tle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gradebook + " " + std::to_string(c.serial));
        // Exactly size bytes and no zero among them, so the terminator must come from
        // EmergencyCopyName and fit inside.
        std::vector<char> out(static_cast<std::size_t>(c.size), '#');
        EmergencyCopyName(c.gradebook.c_str(), when, c.serial, out.data(), c.size);
        EXPECT_EQ(std::string(out.data()), c.copy);
        // A copy under the gradebook's own name would be written over the class file; this holds
        // the table's expected names to that rule too.
        EXPECT_NE(std::string(out.data()), c.gradebook);
    }
    // A TZ that was unset must be unset again: an empty TZ means UTC, not the system's zone.
    if (tz)
        setenv("TZ", old_tz.c_str(), 1);
    else
        unsetenv("TZ");
    // Makes the C library take up the restored zone for the tests that run after this one in the
    // same process.
    tzset();
}

} // namespace

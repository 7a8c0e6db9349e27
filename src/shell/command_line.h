// The command line: an optional gradebook path and the colour-scheme
// options (exactly -b -B /b /B -l -L /l /L); -h or --help and --version;
// the batch commands, which work on files without opening the display.
#pragma once
#include <vector>

enum : int {
    BATCH_NONE = 0,
    BATCH_EXPORT_CSV = 1,    // --export-csv CLASS.tly [OUT.csv]
    BATCH_IMPORT_ROSTER = 2, // --import-roster ROSTER.csv CLASS.tly
    BATCH_AVERAGE = 3,       // --average CLASS.tly...
    BATCH_IMPORT_SCORES = 4, // --import-scores SCORES.csv CLASS.tly
};

struct BatchRequest {
    int command = BATCH_NONE;
    bool with_points = false;       // --with-points (export)
    bool strip_marks = false;       // --strip-marks (export)
    bool raw = false;               // --raw (export): formulas not guarded
    bool dry_run = false;           // --dry-run (average, import scores)
    const char* columns = nullptr;  // --columns LIST (import)
    const char* match = nullptr;    // --match id|name (import scores)
    const char* column = nullptr;   // --column N (import scores)
    bool overwrite = false;         // --overwrite (import scores)
    std::vector<const char*> files; // the other arguments, in order
    char error[160] = {};           // a bad command line: the line to print
};

struct CommandLine {
    int scheme = 16;           // SCHEME_COLOUR, SCHEME_L or SCHEME_B
    char gradebook[4096] = {}; // empty when none was given; a path kept whole
    bool help = false;
    bool version = false;
    const char* unknown = nullptr; // the first unknown --word: usage, exit status 2
    BatchRequest batch;            // command BATCH_NONE: the full-screen program
};

// Reads up to two arguments after the program path; further ones are not
// examined (-h, --help, --version and an unknown --word are noticed
// anywhere). Only the eight scheme words are options: every other argument,
// "/home/ann/b.tly" or "-x" alike, is a gradebook path.
// When any argument is a batch word (a command or one of its options), the
// whole line is read as a batch command instead: the colour-scheme words are
// ignored, any other argument that starts with "-" is an unknown option, and
// the rest are files; a fault is described in batch.error.
void ParseCommandLine(int argc, const char* const* argv, CommandLine* out);

// The usage text of --help.
const char* UsageText();
extern const char* const kVersionText;

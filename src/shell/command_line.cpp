/*
 * Turns the argument vector into a CommandLine in two readings over shared word tables.
 * ParseCommandLine first looks for a batch word anywhere, then reads help, version, scheme and
 * gradebook; if a batch word was seen, ParseBatch reads the whole line again into the batch
 * request. Nothing is printed or opened here: a fault is left as text or a pointer in the result
 * for the caller to act on. The results point into argv and the static tables, so argv must
 * outlive them.
 */
#include "shell/command_line.h"

#include "ui/colour_table.h"

#include <cstdio>
#include <cstring>

const char* const kVersionText = "TALLYSLATE version 2.23b";

namespace {

// The batch words: a command, or an option of one command.
struct BatchWord {
    // A value option is also recognised with "=" and its value attached; a command or flag must
    // match the argument whole.
    const char* word;
    int command;                      // the command it is, or goes with
    bool is_command;                  //
    // Pointers to members let one loop set whichever field a row names. An option row has exactly
    // one of flag and value non-null, and a command row has neither.
    bool BatchRequest::*flag;         // an option that is a flag
    const char* BatchRequest::*value; // an option that takes a value
    int also = BATCH_NONE;            // a second command the option goes with
};

// A new option needs only a row here and a field in BatchRequest; the parsing loops stay as they
// are. --dry-run is the one row that fills also, since it goes with both --average and
// --import-scores.
const BatchWord kBatchWords[] = {
    {"--export-csv", BATCH_EXPORT_CSV, true, nullptr, nullptr},
    {"--import-roster", BATCH_IMPORT_ROSTER, true, nullptr, nullptr},
    {"--average", BATCH_AVERAGE, true, nullptr, nullptr},
    {"--with-points", BATCH_EXPORT_CSV, false, &BatchRequest::with_points, nullptr},
    {"--strip-marks", BATCH_EXPORT_CSV, false, &BatchRequest::strip_marks, nullptr},
    {"--raw", BATCH_EXPORT_CSV, false, &BatchRequest::raw, nullptr},
    {"--dry-run", BATCH_AVERAGE, false, &BatchRequest::dry_run, nullptr, BATCH_IMPORT_SCORES},
    {"--columns", BATCH_IMPORT_ROSTER, false, nullptr, &BatchRequest::columns},
    {"--import-scores", BATCH_IMPORT_SCORES, true, nullptr, nullptr},
    {"--match", BATCH_IMPORT_SCORES, false, nullptr, &BatchRequest::match},
    {"--column", BATCH_IMPORT_SCORES, false, nullptr, &BatchRequest::column},
    {"--overwrite", BATCH_IMPORT_SCORES, false, &BatchRequest::overwrite, nullptr},
};

// Used to build fault texts; a code without a command row gives an empty string, never null, so it
// can go straight to %s.
const char* CommandWord(int command) {
    for (const BatchWord& w : kBatchWords)
        if (w.is_command && w.command == command) return w.word;
    return "";
}

// The batch word of an argument ("--columns=LIST" counts as --columns), and
// where its value starts in it (null when none is attached).
const BatchWord* FindBatchWord(const char* arg, const char** attached) {
    *attached = nullptr;
    for (const BatchWord& w : kBatchWords) {
        // A matching prefix is not enough: "--columns" begins with "--column" (n = 8), but arg[8]
        // is 's', neither the end nor '=', so the search goes on. For "--columns=id", n is 9 and
        // the value starts at arg + 10.
        const std::size_t n = std::strlen(w.word);
        if (std::strncmp(arg, w.word, n) != 0) continue;
        if (arg[n] == '\0') return &w;
        if (arg[n] == '=' && w.value) {
            *attached = arg + n + 1;
            return &w;
        }
    }
    return nullptr;
}

bool IsSchemeWord(const char* a) {
    // strchr also finds the terminating zero of its string, so a lone "-" would pass without the
    // separate test of a[1].
    return (a[0] == '-' || a[0] == '/') && std::strchr("bBlL", a[1]) && a[1] && !a[2];
}

// Keeps the first fault only, so later ones that follow from it do not replace it. Text longer
// than the 160-byte buffer is cut, still terminated.
template <typename... Args> void Fault(BatchRequest* b, const char* format, Args... args) {
    if (!b->error[0]) std::snprintf(b->error, sizeof b->error, format, args...);
}

void ParseBatch(int argc, const char* const* argv, BatchRequest* b) {
    const BatchWord* first_option = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const char* attached = nullptr;
        const BatchWord* w = FindBatchWord(a, &attached);
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0 ||
            std::strcmp(a, "--version") == 0 || IsSchemeWord(a))
            continue;
        if (!w) {
            // A lone "-" has no second character and so counts as a file.
            if (a[0] == '-' && a[1])
                Fault(b, "unknown option %s", a);
            else
                b->files.push_back(a);
            continue;
        }
        if (w->is_command) {
            // The same command given twice is accepted; with two different ones the first stays in
            // force.
            if (b->command != BATCH_NONE && b->command != w->command)
                Fault(b, "%s and %s cannot be given together", CommandWord(b->command), w->word);
            if (b->command == BATCH_NONE) b->command = w->command;
            continue;
        }
        if (!first_option) first_option = w;
        if (w->flag) b->*(w->flag) = true;
        if (w->value) {
            // Without "=" the next argument is taken whatever it looks like, and ++i keeps it from
            // being read again as a file or option. At the end of the line the value stays null
            // and a fault is set.
            if (!attached) attached = i + 1 < argc ? argv[++i] : nullptr;
            if (!attached || !attached[0]) Fault(b, "%s needs a value", w->word);
            b->*(w->value) = attached;
        }
    }
    if (b->command == BATCH_NONE) {
        // first_option cannot be null here: the caller saw a batch word, and a command word is
        // passed over only when an option before it took it as its value.
        if (first_option->also != BATCH_NONE)
            Fault(b, "%s goes with %s or %s", first_option->word,
                  CommandWord(first_option->command), CommandWord(first_option->also));
        else
            Fault(b, "%s goes with %s", first_option->word, CommandWord(first_option->command));
        return;
    }
    // A second pass, because an option may stand before its command, as in "--dry-run --average
    // A.tly". The command is known by now and not BATCH_NONE, so an unused also never matches it.
    for (int i = 1; i < argc; ++i) {
        const char* attached = nullptr;
        const BatchWord* w = FindBatchWord(argv[i], &attached);
        if (w && !w->is_command && w->command != b->command && w->also != b->command) {
            if (w->also != BATCH_NONE)
                Fault(b, "%s goes with %s or %s, not %s", w->word, CommandWord(w->command),
                      CommandWord(w->also), CommandWord(b->command));
            else
                Fault(b, "%s goes with %s, not %s", w->word, CommandWord(w->command),
                      CommandWord(b->command));
        }
    }
}

} // namespace

namespace {

enum WordMeaning { WORD_B, WORD_L, WORD_HELP, WORD_VERSION };

// The full-screen program's option words, spelled exactly so.
const struct {
    const char* word;
    WordMeaning meaning;
    bool first_two_only; // only looked at among the first two arguments
} kOptionWords[] = {
    {"-b", WORD_B, true},
    {"-B", WORD_B, true},
    {"/b", WORD_B, true},
    {"/B", WORD_B, true},
    {"-l", WORD_L, true},
    {"-L", WORD_L, true},
    {"/l", WORD_L, true},
    {"/L", WORD_L, true},
    {"-h", WORD_HELP, false},
    {"--help", WORD_HELP, false},
    {"--version", WORD_VERSION, false},
};

// The result points into the static table; when it is null, first_two_only is left as the caller
// set it.
const WordMeaning* OptionWord(const char* a, bool* first_two_only) {
    for (const auto& w : kOptionWords)
        if (std::strcmp(a, w.word) == 0) {
            *first_two_only = w.first_two_only;
            return &w.meaning;
        }
    return nullptr;
}

} // namespace

void ParseCommandLine(int argc, const char* const* argv, CommandLine* out) {
    *out = CommandLine{};
    bool b = false, l = false, batch = false;
    // Must finish before the next loop, which reports an unknown "--" word only when no batch word
    // stands anywhere on the line.
    for (int i = 1; i < argc; ++i) {
        const char* attached = nullptr;
        if (FindBatchWord(argv[i], &attached)) batch = true;
    }
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        bool first_two_only = false;
        const WordMeaning* m = OptionWord(a, &first_two_only);
        if (m && *m == WORD_HELP) out->help = true;
        if (m && *m == WORD_VERSION) out->version = true;
        if (!m && !batch && !out->unknown && a[0] == '-' && a[1] == '-' && a[2]) out->unknown = a;
        // Past the second argument only the tests above apply. Help and version words stop here
        // too, so they are never taken as a gradebook.
        if (i > 2 || (m && !first_two_only)) continue;
        if (m && *m == WORD_B) b = true;
        if (m && *m == WORD_L) l = true;
        // The first fitting argument wins; a bare "--" fits, a longer "--" word does not.
        if (!m && !out->gradebook[0] && !(a[0] == '-' && a[1] == '-' && a[2]))
            std::snprintf(out->gradebook, sizeof out->gradebook, "%s", a);
    }
    // Order on the line does not matter: "-L -B" and "-B -L" both give SCHEME_L.
    out->scheme = l ? SCHEME_L : b ? SCHEME_B : SCHEME_COLOUR;
    if (batch) ParseBatch(argc, argv, &out->batch);
}

// The text already fills all 24 lines, so a new line has to replace or join another.
const char* UsageText() {
    // At most 24 lines of 80 columns: one screen of a terminal.
    return "Usage: tallyslate [-B | -L] [GRADEBOOK]\n"
           "       tallyslate --export-csv [--with-points] [--strip-marks] CLASS.tly [OUT]\n"
           "       tallyslate --import-roster [--columns LIST] ROSTER.csv CLASS.tly\n"
           "       tallyslate --average [--dry-run] CLASS.tly...\n"
           "       tallyslate --import-scores [--dry-run] [--overwrite] [--match id|name]\n"
           "                  [--column N] SCORES.csv CLASS.tly\n"
           "A teacher's gradebook for one class at a time (.tly is added to a bare name).\n"
           "  -B, /B  black and white   -L, /L  light (wins)   -h, --help   --version\n"
           "Batch commands (no display; messages on standard error):\n"
           "  --export-csv     the class as CSV on standard output or in OUT; --with-points\n"
           "                   adds the points and weights, --strip-marks drops drop marks,\n"
           "                   --raw leaves a cell's first = + - @ unguarded (no apostrophe)\n"
           "  --import-roster  adds a roster's students (Name or Last/First name, ID,\n"
           "                   Section); --columns LIST (name,id,section) when no header\n"
           "  --average        computes every average and saves; --dry-run only prints\n"
           "  --import-scores  a CSV's scores (an ID or name column, score columns by title)\n"
           "                   into columns of that title or free ones; --dry-run says what\n"
           "                   would change; --overwrite, --match id|name, --column N (1-24)\n"
           "Exit status: 0 done, 1 something refused, unmatched or failed, 2 a bad line.\n"
           "Keys: Ctrl-Enter also Ctrl-J; grey +/- the keypad +/- or Alt-= / Alt-minus;\n"
           "  Alt-letter: Esc, letter; Shift-Alt-N: Esc, N; undo Alt-Backspace (Esc, DEL);\n"
           "  redo Ctrl-Y; find a student Ctrl-F (F3 or Ctrl-F again: the next; Esc: back)\n"
           "Environment: TALLYSLATE_MEMORY_KB the memory budget in KB (default 640);\n"
           "  TALLYSLATE_LPT1 (\"|lp\"), TALLYSLATE_LPT2 (/dev/lp1): a device or \"|command\"\n";
}

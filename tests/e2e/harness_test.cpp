// The terminal harness checked against small shell programs: what they print
// must land in the right cells, keys must arrive as an xterm's bytes, waits
// must end when they should, and no child or descriptor may outlive a session.
#include "e2e/harness/terminal_session.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Reads the monotonic clock, so a change of the system's wall time cannot distort a measured span.
// The origin is arbitrary: only differences mean anything. The nanoseconds are cut to whole
// milliseconds (1 s and 2,999,999 ns give 1002), so a difference may be off by up to one
// millisecond.
long long now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// A temporary directory that lives as long as the object. If it cannot be made, path stays empty,
// so a test must check that before using it.
struct ScratchDir {
    std::string path;
    ScratchDir() {
        char tmpl[] = "/tmp/harness_test_XXXXXX";
        // mkdtemp replaces the six X characters in place, which is why tmpl is a writable array
        // and is copied to path only on success.
        if (mkdtemp(tmpl)) path = tmpl;
    }
    ~ScratchDir() {
        std::error_code ec;
        // The error_code overload reports a failed removal through ec, so a leftover file does not
        // make the destructor throw. The check for an empty path skips the removal when no
        // directory was made.
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

// Takes the options by value because it overwrites argv: the caller's copy stays as it was, and an
// argv set by the caller is ignored.
int start_sh(TerminalSession& s, const std::string& script, SessionOptions o = {}) {
    o.argv = {"/bin/sh", "-c", script};
    return start_session(s, o);
}

// Runs a program that writes payload byte for byte and ends.
int start_printing(TerminalSession& s, const std::string& payload) {
    SessionOptions o;
    // The word after the script becomes $0 and the payload $1. Printed through '%s', its
    // backslashes and percent signs are not interpreted, so escape sequences must already hold the
    // real Esc byte. As an argument string it cannot contain a NUL.
    o.argv = {"/bin/sh", "-c", "printf '%s' \"$1\"", "sh", payload};
    return start_session(s, o);
}

// Counts the entries of /proc/self/fd, which needs Linux. The descriptor that the iteration itself
// opens is counted too, but it is in each result alike, so comparing two counts is sound while a
// single count is not exact.
int open_fd_count() {
    int n = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd");
         it != std::filesystem::directory_iterator(); ++it)
        ++n;
    return n;
}

// A program that puts its terminal in raw mode, runs setup, says READY and
// prints the next count bytes it reads in hex (" 1b 5b 41").
std::string echo_keys(const std::vector<std::string>& keys, int count,
                      const std::string& setup = "") {
    // Failures come back as text in parentheses, not as an assertion: the caller compares the
    // result with the expected hex, so the reason and the screen show up in its failure message.
    TerminalSession s;
    // Raw mode comes before READY, so once READY is seen no key can be echoed, translated or
    // turned into a signal. The od command exits after count bytes, which ends the program. Each
    // byte takes three columns after the five of READY, so at most 25 bytes fit on an 80-column
    // row (5 + 25 * 3 = 80).
    std::string script =
        "stty raw -echo; " + setup + "printf READY; od -An -tx1 -v -w80 -N" + std::to_string(count);
    if (start_sh(s, script) != 1) return "(start failed)";
    if (!wait_for_text(s, "READY", 5000)) return "(no READY)\n" + dump_screen(s);
    for (const std::string& k : keys) {
        if (send_key(s, k) != 1) return "(cannot send " + k + ")";
    }
    int status = -1;
    if (!wait_for_exit(s, 5000, &status)) return "(still running)\n" + dump_screen(s);
    std::string line = row_text(s, 0, true);
    // Without READY at the start of the row the whole row is returned, so that the caller's
    // comparison shows what was there instead.
    return line.compare(0, 5, "READY") == 0 ? line.substr(5) : line;
}

// Each byte is printed as a space and two digits: " 1b 5b 41" has 9 characters, hence 3 bytes.
int hex_count(const std::string& hex) {
    return static_cast<int>(hex.size() / 3);
}

} // namespace

// --- Cells ----------------------------------------------------------------

TEST(TerminalHarness, PrintedSgrSequenceLandsInTheAddressedCells) {
    TerminalSession s;
    // Positions in the escape sequence are 1-based, so 3;5 addresses row 2, column 4 of this
    // interface. Colours 33 and 44 are palette entries 33 - 30 = 3 and 44 - 40 = 4.
    ASSERT_EQ(1, start_sh(s, "printf '\\033[3;5H\\033[1;33;44mHi'"));
    int status = -1;
    ASSERT_TRUE(wait_for_exit(s, 5000, &status));
    EXPECT_EQ(0, status);
    for (int col : {4, 5}) {
        ScreenCell c = screen_cell(s, 2, col);
        // The index stays 3 although the text is bold: bold must not turn the colour into its
        // bright variant, 11.
        EXPECT_EQ(3, c.fg_index) << col;
        EXPECT_EQ(4, c.bg_index) << col;
        EXPECT_TRUE(c.bold) << col;
        EXPECT_FALSE(c.reverse) << col;
        EXPECT_FALSE(c.fg_default);
    }
    EXPECT_EQ(U'H', screen_cell(s, 2, 4).ch);
    EXPECT_EQ(U'i', screen_cell(s, 2, 5).ch);
    // Neighbours were never written.
    for (auto [row, col] : {std::pair{2, 3}, std::pair{2, 6}, std::pair{1, 4}, std::pair{3, 5}}) {
        ScreenCell c = screen_cell(s, row, col);
        EXPECT_EQ(U' ', c.ch) << row << "," << col;
        EXPECT_TRUE(c.fg_default && c.bg_default) << row << "," << col;
        EXPECT_FALSE(c.bold) << row << "," << col;
    }
    EXPECT_EQ("    Hi", row_text(s, 2, true));
}

TEST(TerminalHarness, ColoursAndAttributesOfEachSgrForm) {
    struct Case {
        const char* sgr;
        int fg_index, bg_index;
        bool fg_default, bg_default, bold, reverse, underline, blink;
        long fg_rgb, bg_rgb; // -1: not checked
    };
    // The expected indexes follow from the SGR codes: 31 is entry 1, and the bright codes start at
    // entry 8, so 93 gives 93 - 90 + 8 = 11 and 100 gives 8. A direct colour has index -1 yet is
    // not the default; 10, 20, 30 packs to 0x0A141E. In the 256-colour cube 196 is pure red and 21
    // pure blue. Reverse leaves the colours themselves unswapped.
    const Case cases[] = {
        {"1;33;44", 3, 4, false, false, true, false, false, false, -1, -1},
        {"31", 1, -1, false, true, false, false, false, false, -1, -1},
        {"7", -1, -1, true, true, false, true, false, false, -1, -1},
        {"93;100", 11, 8, false, false, false, false, false, false, -1, -1},
        {"38;5;196;48;5;21", 196, 21, false, false, false, false, false, false, 0xFF0000, 0x0000FF},
        {"38;2;10;20;30;48;2;200;100;50", -1, -1, false, false, false, false, false, false,
         0x0A141E, 0xC86432},
        {"4;5", -1, -1, true, true, false, false, true, true, -1, -1},
        {"1;7;36;40", 6, 0, false, false, true, true, false, false, -1, -1},
        {"", -1, -1, true, true, false, false, false, false, -1, -1},
    };
    std::string payload;
    const int count = static_cast<int>(std::size(cases));
    // Case i is written at row i + 1, column 3 in terminal terms, which reads back as cell (i, 2).
    // The leading 0 in each sequence resets the attributes, so nothing carries over from the
    // previous case, and the letter 'A' + i shows which case filled the cell.
    for (int i = 0; i < count; ++i)
        payload += "\x1b[" + std::to_string(i + 1) + ";3H\x1b[0;" + cases[i].sgr + "m" +
                   static_cast<char>('A' + i);
    TerminalSession s;
    ASSERT_EQ(1, start_printing(s, payload));
    ASSERT_TRUE(wait_for_exit(s, 5000, nullptr));
    for (int i = 0; i < count; ++i) {
        const Case& k = cases[i];
        ScreenCell c = screen_cell(s, i, 2);
        SCOPED_TRACE(std::string("SGR ") + k.sgr);
        EXPECT_EQ(static_cast<char32_t>('A' + i), c.ch);
        EXPECT_EQ(k.fg_index, c.fg_index);
        EXPECT_EQ(k.bg_index, c.bg_index);
        EXPECT_EQ(k.fg_default, c.fg_default);
        EXPECT_EQ(k.bg_default, c.bg_default);
        EXPECT_EQ(k.bold, c.bold);
        EXPECT_EQ(k.reverse, c.reverse);
        EXPECT_EQ(k.underline, c.underline);
        EXPECT_EQ(k.blink, c.blink);
        // The RGB fields are signed and wider than a colour needs so that -1 can mean "skip". It
        // must be tested before the cast, which would turn -1 into a large unsigned value.
        if (k.fg_rgb >= 0) {
            EXPECT_EQ(static_cast<std::uint32_t>(k.fg_rgb), c.fg_rgb);
        }
        if (k.bg_rgb >= 0) {
            EXPECT_EQ(static_cast<std::uint32_t>(k.bg_rgb), c.bg_rgb);
        }
    }
    // Distinct palette entries give distinct RGB values.
    EXPECT_NE(screen_cell(s, 0, 2).fg_rgb, screen_cell(s, 0, 2).bg_rgb);
}

TEST(TerminalHarness, BoxDrawingCharactersReadBackAsTheirCodePoints) {
    TerminalSession s;
    // The payload has bare line feeds, yet each row is expected to start at column 0. That relies
    // on the pseudo-terminal's usual output processing, which sends a carriage return with each
    // line feed.
    ASSERT_EQ(1, start_printing(s, "┌─┐╔═╗\n│x│║░║\n└─┘╚▓╝█·■"));
    ASSERT_TRUE(wait_for_exit(s, 5000, nullptr));
    // The first two rows print only six characters, so their last three cells must read as blanks.
    const char32_t expected[3][9] = {
        {U'┌', U'─', U'┐', U'╔', U'═', U'╗', U' ', U' ', U' '},
        {U'│', U'x', U'│', U'║', U'░', U'║', U' ', U' ', U' '},
        {U'└', U'─', U'┘', U'╚', U'▓', U'╝', U'█', U'·', U'■'},
    };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 9; ++c)
            EXPECT_EQ(static_cast<std::uint32_t>(expected[r][c]),
                      static_cast<std::uint32_t>(screen_cell(s, r, c).ch))
                << r << "," << c;
    EXPECT_EQ("┌─┐╔═╗", row_text(s, 0, true));
    EXPECT_EQ("└─┘╚▓╝█·■", row_text(s, 2, true));
    // The length counts cells, not bytes: these three cells are nine bytes of UTF-8.
    EXPECT_EQ("─┘╚", text_at(s, 2, 1, 3));
    EXPECT_EQ(U'x', screen_cell(s, 1, 1).ch);
}

TEST(TerminalHarness, RowAndScreenTextKeepOrTrimBlanks) {
    TerminalSession s;
    // Three blanks are printed after the c. Trimming must drop these as well as the cells never
    // written, but keep the two blanks inside the text.
    ASSERT_EQ(1, start_printing(s, "ab  c   \r\n\r\n  z"));
    ASSERT_TRUE(wait_for_exit(s, 5000, nullptr));
    EXPECT_EQ("ab  c", row_text(s, 0, true));
    std::string full = row_text(s, 0, false);
    EXPECT_EQ(80u, full.size());
    EXPECT_EQ("ab  c" + std::string(75, ' '), full);
    EXPECT_EQ("", row_text(s, 1, true));
    EXPECT_EQ("  z", row_text(s, 2, true));

    std::string trimmed = screen_text(s);
    // Blank rows are kept as empty lines when trimming: 25 rows always joined by 24 line feeds.
    EXPECT_EQ(24, std::count(trimmed.begin(), trimmed.end(), '\n'));
    EXPECT_EQ(0u, trimmed.find("ab  c\n\n  z\n"));
    std::string kept = screen_text(s, false);
    // Every cell holds one ASCII byte here, so the size is 25 * 80 cells plus 24 separators, 2024
    // bytes.
    EXPECT_EQ(25u * 80u + 24u, kept.size());
    EXPECT_EQ("", row_text(s, 25, false)); // outside the screen
    EXPECT_EQ(U' ', screen_cell(s, 0, 80).ch);
}

TEST(TerminalHarness, CursorPositionAndVisibility) {
    TerminalSession s;
    // The pause holds the cursor at the first position long enough for the wait to observe it. The
    // hide sequence is sent before the '#', so once '#' is on the screen the cursor must already
    // be hidden.
    ASSERT_EQ(1, start_sh(s, "printf '\\033[5;10H'; sleep 0.2; printf '\\033[?25l\\033[12;3H#'; "
                             "sleep 5"));
    ASSERT_TRUE(wait_until(
        s,
        [](const TerminalSession& t) {
            int r, c;
            cursor_position(t, &r, &c);
            return r == 4 && c == 9;
        },
        5000))
        << dump_screen(s);
    EXPECT_TRUE(is_cursor_visible(s));
    ASSERT_TRUE(wait_for_text(s, 11, 2, "#", 5000)) << dump_screen(s);
    EXPECT_FALSE(is_cursor_visible(s));
    int row = -1, col = -1;
    cursor_position(s, &row, &col);
    EXPECT_EQ(11, row);
    // Writing '#' in column 2 moves the cursor one cell on.
    EXPECT_EQ(3, col);
}

TEST(TerminalHarness, TerminalModesBellsAndTheAlternateScreen) {
    TerminalSession s;
    // One sequence sets two modes (1006 and 1036), and a later one, ?1000l, is cut in two by a
    // pause so that its halves reach the scanner in separate reads. The text "alt" goes last in
    // the first batch, so seeing it proves the modes and both bells before it were handled.
    ASSERT_EQ(1, start_sh(s, "printf 'main'; printf '\\033[?1049h\\033[?1002h\\033[?1006;1036h\\a"
                             "\\a\\033[2;2Halt'; sleep 0.2; printf '\\033[?10'; sleep 0.2; "
                             "printf '00l\\a\\033[?1049l\\033[?1036l'"));
    ASSERT_TRUE(wait_for_text(s, 1, 1, "alt", 5000)) << dump_screen(s);
    EXPECT_TRUE(is_alt_screen(s));
    EXPECT_EQ(VTERM_PROP_MOUSE_DRAG, mouse_mode(s));
    EXPECT_EQ(1, private_mode(s, 1006));
    EXPECT_EQ(1, private_mode(s, 1036));
    EXPECT_EQ(1, private_mode(s, 1049));
    // Mode 1000 has not been named in the output yet, which must be told apart from having been
    // reset: -1 here, 0 after the split sequence arrives.
    EXPECT_EQ(-1, private_mode(s, 1000));
    EXPECT_EQ(2, bell_count(s));
    // "main" was written to the other screen, so the alternate one has an empty first row.
    EXPECT_EQ("", row_text(s, 0, true));

    ASSERT_TRUE(wait_for_exit(s, 5000, nullptr));
    EXPECT_FALSE(is_alt_screen(s));
    EXPECT_EQ("main", row_text(s, 0, true)); // the main screen is back
    EXPECT_EQ(0, private_mode(s, 1036));
    EXPECT_EQ(0, private_mode(s, 1000)); // its sequence came in two pieces
    EXPECT_EQ(3, bell_count(s));
    // A number beyond the table of 2100 modes must be answered with -1, not looked up.
    EXPECT_EQ(-1, private_mode(s, 99999));
}

// --- Waiting --------------------------------------------------------------

TEST(TerminalHarness, WaitForTextSeesLateTextAndTimesOutQuicklyOnAbsentText) {
    TerminalSession s;
    ASSERT_EQ(1, start_sh(s, "sleep 0.2; printf hello; sleep 5"));
    long long t0 = now_ms();
    ASSERT_TRUE(wait_for_text(s, "hello", 5000)) << dump_screen(s);
    // The bound is below the 200 ms sleep because the program may have started sleeping before t0
    // was taken.
    EXPECT_GE(now_ms() - t0, 150);

    t0 = now_ms();
    EXPECT_FALSE(wait_for_text(s, "absent", 300));
    long long took = now_ms() - t0;
    // Slightly under the 300 ms timeout, to allow for whole-millisecond rounding. The upper bound
    // is loose so that a busy machine does not fail the test.
    EXPECT_GE(took, 290);
    EXPECT_LT(took, 1500);
}

TEST(TerminalHarness, WaitForTextGivesUpWhenTheProgramHasEnded) {
    TerminalSession s;
    ASSERT_EQ(1, start_sh(s, "printf partial"));
    long long t0 = now_ms();
    // The timeout is far above the bound checked next: returning within 5 seconds shows the wait
    // ended because the program did, not because time ran out.
    EXPECT_FALSE(wait_for_text(s, "never shown", 20000));
    EXPECT_LT(now_ms() - t0, 5000);
    // The screen stays searchable after the program's end, so text already shown is still found.
    EXPECT_TRUE(wait_for_text(s, "partial", 100));
}

TEST(TerminalHarness, WaitForTextAtARowAndColumn) {
    TerminalSession s;
    ASSERT_EQ(1, start_printing(s, "\x1b[3;5Hhello\x1b[7;1H─═x"));
    ASSERT_TRUE(wait_for_exit(s, 5000, nullptr));
    struct Case {
        int row, col;
        const char* text;
        bool found;
    };
    // Row and column name the cell where the text starts: "hello" begins at column 4, so column 5
    // matches only "ello". Columns count cells, so 'x' is at 2 although two multi-byte characters
    // precede it. An empty text does not match at a position outside the 25 by 80 screen.
    const Case cases[] = {
        {2, 4, "hello", true},  {2, 5, "hello", false},  {2, 5, "ello", true},
        {2, -1, "hello", true}, {1, -1, "hello", false}, {6, 2, "x", true},
        {6, 1, "═x", true},     {6, 0, "x", false},      {25, 0, "", false},
        {2, 80, "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.found, wait_for_text(s, c.row, c.col, c.text, 50))
            << c.row << "," << c.col << " " << c.text;
}

TEST(TerminalHarness, WaitUntilAPredicateOnTheCells) {
    TerminalSession s;
    // The same letter is written twice in the same cell, first green (entry 2), then red (entry 1)
    // after a carriage return. Only the colour changes, so a wait on text could not tell the two
    // states apart.
    ASSERT_EQ(1, start_sh(s, "printf '\\033[32mR'; sleep 0.2; printf '\\r\\033[31mR'; sleep 5"));
    EXPECT_TRUE(wait_until(
        s, [](const TerminalSession& t) { return screen_cell(t, 0, 0).fg_index == 1; }, 5000))
        << dump_screen(s);
    long long t0 = now_ms();
    EXPECT_FALSE(wait_until(
        s, [](const TerminalSession& t) { return screen_cell(t, 0, 0).fg_index == 4; }, 200));
    EXPECT_LT(now_ms() - t0, 1500);
}

TEST(TerminalHarness, WaitQuietEndsOnceOutputPauses) {
    TerminalSession s;
    // The 150 ms pause is shorter than the 600 ms of quiet asked for, so the output of b must
    // restart the count. The final sleep keeps the program alive, so the wait has to end through
    // silence and not through the end of output.
    ASSERT_EQ(1, start_sh(s, "printf a; sleep 0.15; printf b; sleep 5"));
    long long t0 = now_ms();
    EXPECT_TRUE(wait_quiet(s, 600, 5000));
    long long took = now_ms() - t0;
    EXPECT_EQ("ab", row_text(s, 0, true)); // the short pause did not end the wait
    EXPECT_GE(took, 600);
    EXPECT_LT(took, 3000);
}

TEST(TerminalHarness, WaitQuietFailsWhileTheProgramKeepsWriting) {
    TerminalSession s;
    // A dot about every 50 ms never leaves 400 ms of silence, so the wait can only end at its 700
    // ms timeout. The loop has no end of its own: the session's destructor stops it.
    ASSERT_EQ(1, start_sh(s, "while :; do printf .; sleep 0.05; done"));
    ASSERT_TRUE(wait_for_text(s, ".", 5000));
    long long t0 = now_ms();
    EXPECT_FALSE(wait_quiet(s, 400, 700));
    long long took = now_ms() - t0;
    EXPECT_GE(took, 690);
    EXPECT_LT(took, 2000);
}

TEST(TerminalHarness, ExitStatusOfEachWayToEnd) {
    struct Case {
        const char* script;
        int status;
    };
    // $$ is the shell itself, so the signal ends the very process the session reaps. SIGTERM (15)
    // is reported as 143 and SIGKILL (9) as 137.
    const Case cases[] = {
        {"exit 3", 3},
        {"exit 0", 0},
        {"exit 255", 255},
        {"kill -TERM $$", 128 + SIGTERM},
        {"kill -KILL $$", 128 + SIGKILL},
    };
    for (const Case& c : cases) {
        TerminalSession s;
        ASSERT_EQ(1, start_sh(s, c.script));
        int status = -1;
        ASSERT_TRUE(wait_for_exit(s, 5000, &status)) << c.script;
        EXPECT_EQ(c.status, status) << c.script;
    }
}

TEST(TerminalHarness, WaitForExitTimesOutOnARunningProgramAndKeepsItsLastOutput) {
    TerminalSession s;
    ASSERT_EQ(1, start_sh(s, "sleep 0.5; printf 'last words'; exit 4"));
    long long t0 = now_ms();
    // A wait that times out must leave the session usable: the second wait still gets the exit
    // code and the text printed just before the end. The null pointer shows that the status is
    // optional.
    EXPECT_FALSE(wait_for_exit(s, 100, nullptr));
    EXPECT_LT(now_ms() - t0, 1000);
    int status = -1;
    ASSERT_TRUE(wait_for_exit(s, 5000, &status));
    EXPECT_EQ(4, status);
    EXPECT_EQ("last words", row_text(s, 0, true));
}

// --- Byte counts ----------------------------------------------------------

TEST(TerminalHarness, EveryOutputByteIsCounted) {
    TerminalSession s;
    // No line feed is printed, so the terminal adds no carriage returns and the count is exactly
    // 200000 + 3. The x's fill 200000 / 80 = 2500 whole rows, which puts END at the start of a new
    // row, right below a full row of x.
    ASSERT_EQ(1, start_sh(s, "head -c 200000 /dev/zero | tr '\\0' x; printf END"));
    ASSERT_TRUE(wait_for_exit(s, 20000, nullptr));
    EXPECT_EQ(200003u, total_bytes(s));
    EXPECT_EQ(200003u, bytes_since_reset(s));
    EXPECT_TRUE(wait_for_text(s, std::string(80, 'x') + "\nEND", 100)) << dump_screen(s);
}

TEST(TerminalHarness, ResettableCounterMeasuresOneAction) {
    TerminalSession s;
    // Each head takes exactly one byte, so each key releases one known piece of output. Raw mode
    // delivers the key without an Enter, and with echo off the key itself adds nothing to the
    // count.
    ASSERT_EQ(1, start_sh(s, "stty raw -echo; printf READY; head -c 1 >/dev/null; "
                             "printf 0123456789; head -c 1 >/dev/null; printf 'abc'; sleep 5"));
    ASSERT_TRUE(wait_for_text(s, "READY", 5000));
    // READY must be fully read and the line silent before the counter is reset, or leftover bytes
    // would be charged to the key.
    ASSERT_TRUE(wait_quiet(s, 50, 2000));
    std::uint64_t before = total_bytes(s);
    reset_byte_counter(s);
    EXPECT_EQ(0u, bytes_since_reset(s));
    ASSERT_EQ(1, send_key(s, "x"));
    ASSERT_TRUE(wait_for_text(s, "0123456789", 5000)) << dump_screen(s);
    EXPECT_EQ(10u, bytes_since_reset(s));
    EXPECT_EQ(before + 10, total_bytes(s));

    // Only the three bytes of "abc" count, since the call resets the counter itself. The running
    // total is not reset: 10 + 3 = 13 over the start.
    EXPECT_EQ(3, bytes_for_key(s, "y", "abc", 100, 5000));
    EXPECT_EQ(before + 13, total_bytes(s));
    EXPECT_EQ(-1, bytes_for_key(s, "NoSuchKey", "", 100, 1000));
    // The program is in its final sleep and prints nothing more, so the expected text cannot
    // appear.
    EXPECT_EQ(-1, bytes_for_key(s, "z", "never", 50, 300));
}

// --- Keys -----------------------------------------------------------------

TEST(TerminalHarness, KeyNamesGiveXtermBytes) {
    // The bytes are a std::string and not a C string because Ctrl-Space is a single NUL, which
    // must differ from the empty result for a refused name.
    struct Case {
        const char* name;
        bool app;
        std::string bytes;
    };
    // A modified key carries 1 plus Shift 1, Alt 2, Ctrl 4: Ctrl-Shift-Left has 1 + 4 + 1 = 6.
    // Application mode changes plain arrows, Home and End only; with a modifier they keep the CSI
    // form. Key names ignore case. The Alt-a literal is split in two because the a would otherwise
    // be read as another digit of the hex escape.
    const Case cases[] = {
        {"Esc", false, "\x1b"},
        {"Enter", false, "\r"},
        {"Ctrl-Enter", false, "\n"},
        {"Tab", false, "\t"},
        {"Shift-Tab", false, "\x1b[Z"},
        {"Backspace", false, "\x7f"},
        {"Ctrl-Backspace", false, "\x08"},
        {"Space", false, " "},
        {"Ctrl-Space", false, std::string(1, '\0')},
        {"Ins", false, "\x1b[2~"},
        {"Del", false, "\x1b[3~"},
        {"Ctrl-Del", false, "\x1b[3;5~"},
        {"Shift-Del", false, "\x1b[3;2~"},
        {"Up", false, "\x1b[A"},
        {"Down", false, "\x1b[B"},
        {"Right", false, "\x1b[C"},
        {"Left", false, "\x1b[D"},
        {"Up", true, "\x1bOA"},
        {"Left", true, "\x1bOD"},
        {"Ctrl-Up", false, "\x1b[1;5A"},
        {"Ctrl-Up", true, "\x1b[1;5A"},
        {"Shift-Down", false, "\x1b[1;2B"},
        {"Ctrl-Right", false, "\x1b[1;5C"},
        {"Ctrl-Shift-Left", false, "\x1b[1;6D"},
        {"Alt-Left", false, "\x1b[1;3D"},
        {"Home", false, "\x1b[H"},
        {"End", false, "\x1b[F"},
        {"Home", true, "\x1bOH"},
        {"End", true, "\x1bOF"},
        {"Ctrl-Home", false, "\x1b[1;5H"},
        {"Ctrl-End", true, "\x1b[1;5F"},
        {"PgUp", false, "\x1b[5~"},
        {"PgDn", true, "\x1b[6~"},
        {"Ctrl-PgUp", false, "\x1b[5;5~"},
        {"Ctrl-PgDn", false, "\x1b[6;5~"},
        {"F1", false, "\x1bOP"},
        {"F2", false, "\x1bOQ"},
        {"F3", false, "\x1bOR"},
        {"F4", false, "\x1bOS"},
        {"F5", false, "\x1b[15~"},
        {"F6", false, "\x1b[17~"},
        {"F7", false, "\x1b[18~"},
        {"F8", false, "\x1b[19~"},
        {"F9", false, "\x1b[20~"},
        {"F10", false, "\x1b[21~"},
        {"F11", false, "\x1b[23~"},
        {"F12", false, "\x1b[24~"},
        {"Shift-F1", false, "\x1b[1;2P"},
        {"Shift-F10", false, "\x1b[21;2~"},
        {"Ctrl-F4", false, "\x1b[1;5S"},
        {"Ctrl-F6", false, "\x1b[17;5~"},
        {"Alt-F1", false, "\x1b[1;3P"},
        {"Alt-a", false,
         "\x1b"
         "a"},
        {"Alt-z", false, "\x1bz"},
        {"Shift-Alt-N", false, "\x1bN"},
        {"Shift-Alt-n", false, "\x1bN"},
        {"Ctrl-Alt-N", false, "\x1b\x0e"},
        {"Alt-=", false, "\x1b="},
        {"Alt--", false, "\x1b-"},
        {"Alt-Backspace", false, "\x1b\x7f"},
        {"Grey+", false, "\x1bOk"},
        {"Grey-", false, "\x1bOm"},
        {"Grey*", false, "\x1bOj"},
        {"Grey/", false, "\x1bOo"},
        {"Ctrl-A", false, "\x01"},
        {"Ctrl-c", false, "\x03"},
        {"Ctrl-Z", false, "\x1a"},
        {"Ctrl-[", false, "\x1b"},
        {"a", false, "a"},
        {"Shift-a", false, "A"},
        {"-", false, "-"},
        {"é", false, "é"},
        {"up", false, "\x1b[A"},
        {"ESC", false, "\x1b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bytes, key_bytes(c.name, c.app)) << c.name << (c.app ? " (app)" : "");
}

TEST(TerminalHarness, NamesNoTerminalCanSendAreRefused) {
    // An empty result means refusal. The list covers an empty name, a prefix with no key, unknown
    // names, and modifiers on keys where they have no encoding here.
    for (const char* name :
         {"", "Ctrl-", "NoSuchKey", "F13", "Ctrl-Tab", "Shift-Enter", "Ctrl-1", "Shift-5",
          "Alt-Grey+", "Shift-Grey-", "Ctrl-Esc", "ab", "Ctrl-Shift-Backspace"})
        EXPECT_EQ("", key_bytes(name, false)) << name;
    TerminalSession s;
    ASSERT_EQ(1, start_sh(s, "sleep 5"));
    // A refused key must not reach the program even in part, so no input may be pending
    // afterwards.
    EXPECT_EQ(-1, send_key(s, "NoSuchKey"));
    EXPECT_EQ(0, pending_input(s));
}

TEST(TerminalHarness, KeysArriveAtTheProgramAsTheseBytes) {
    struct Case {
        std::vector<std::string> keys;
        std::string hex;
    };
    // The control keys in the third case would normally raise signals or pause output; they arrive
    // as bytes only because echo_keys sets raw mode. Raw mode also keeps Enter as 0d instead of
    // turning it into 0a. The expected hex also sets how many bytes are awaited.
    const std::vector<Case> cases = {
        {{"Up", "Ctrl-PgUp", "Shift-Tab"}, " 1b 5b 41 1b 5b 35 3b 35 7e 1b 5b 5a"},
        {{"Enter", "Ctrl-Enter", "Backspace", "Ctrl-Backspace", "Tab"}, " 0d 0a 7f 08 09"},
        {{"Ctrl-C", "Ctrl-Z", "Ctrl-S", "Ctrl-Q", "Ctrl-\\"}, " 03 1a 13 11 1c"},
        {{"Alt-x", "Shift-Alt-N", "Grey+", "Grey-"}, " 1b 78 1b 4e 1b 4f 6b 1b 4f 6d"},
        {{"F1", "F12", "Ctrl-F6"}, " 1b 4f 50 1b 5b 32 34 7e 1b 5b 31 37 3b 35 7e"},
        {{"Ctrl-Del", "Space"}, " 1b 5b 33 3b 35 7e 20"},
    };
    for (const Case& c : cases) {
        std::string label;
        for (const std::string& k : c.keys)
            label += k + " ";
        EXPECT_EQ(c.hex, echo_keys(c.keys, hex_count(c.hex))) << label;
    }
}

TEST(TerminalHarness, CursorKeysFollowTheProgramsCursorKeyMode) {
    // The mode is switched before READY is printed, so the session has seen it by the time keys
    // are sent. Up and Home take 3 bytes each in application form, while Ctrl-Down keeps its
    // 6-byte form: 12 in all.
    EXPECT_EQ(" 1b 4f 41 1b 4f 48 1b 5b 31 3b 35 42",
              echo_keys({"Up", "Home", "Ctrl-Down"}, 12, "printf '\\033[?1h'; "));
    EXPECT_EQ(" 1b 5b 41", echo_keys({"Up"}, 3, "printf '\\033[?1h\\033[?1l'; "));
    // A soft reset, CSI ! p, must also bring the cursor keys back to normal mode, without an
    // explicit ?1l.
    EXPECT_EQ(" 1b 5b 44", echo_keys({"Left"}, 3, "printf '\\033[?1h\\033[!p'; "));
}

TEST(TerminalHarness, TextAndRawBytesArriveUnchanged) {
    TerminalSession s;
    ASSERT_EQ(1, start_sh(s, "stty raw -echo; printf READY; od -An -tx1 -v -w80 -N7"));
    ASSERT_TRUE(wait_for_text(s, "READY", 5000));
    ASSERT_EQ(1, send_text(s, "é─"));
    // The length is given explicitly because the first byte is a NUL, where a plain C string would
    // end. With 2 bytes for é and 3 for the line character that makes the 7 that od waits for.
    ASSERT_EQ(1, send_bytes(s, std::string("\0\xff", 2)));
    ASSERT_TRUE(wait_for_exit(s, 5000, nullptr));
    EXPECT_EQ("READY c3 a9 e2 94 80 00 ff", row_text(s, 0, true));
}

TEST(TerminalHarness, LongInputIsDeliveredWhileTheProgramReadsSlowly) {
    TerminalSession s;
    // Nothing is read for the first 300 ms, so the input has to be held back or retried without
    // loss. If a single byte went missing, head would keep waiting for 20000 and wc would never
    // print.
    ASSERT_EQ(1, start_sh(s, "stty raw -echo; printf READY; sleep 0.3; head -c 20000 | wc -c"));
    ASSERT_TRUE(wait_for_text(s, "READY", 5000));
    ASSERT_EQ(1, send_text(s, std::string(20000, 'k')));
    ASSERT_TRUE(wait_for_text(s, "20000", 10000)) << dump_screen(s);
}

TEST(TerminalHarness, MouseClicksAndDragsInSgrForm) {
    TerminalSession s;
    // Esc is turned into E so that the reports show as text instead of being acted on by the
    // terminal. The left click takes two reports of 10 bytes and the right click two of 9, hence
    // 38.
    ASSERT_EQ(1, start_sh(s, "stty raw -echo; printf READY; head -c 38 | tr '\\033' E"));
    ASSERT_TRUE(wait_for_text(s, "READY", 5000));
    ASSERT_EQ(1, send_click(s, 4, 9));
    ASSERT_EQ(1, send_click(s, 0, 0, 2));
    ASSERT_TRUE(wait_for_exit(s, 5000, nullptr));
    // Reports are 1-based with the column first: cell (4, 9) becomes 10;5. A final M is a press, m
    // a release.
    EXPECT_EQ("READYE[<0;10;5ME[<0;10;5mE[<2;1;1ME[<2;1;1m", row_text(s, 0, true));
    EXPECT_EQ(-1, send_click(s, 0, 0)); // the program has ended

    TerminalSession d;
    ASSERT_EQ(1, start_sh(d, "stty raw -echo; printf READY; head -c 30 | tr '\\033' E"));
    ASSERT_TRUE(wait_for_text(d, "READY", 5000));
    ASSERT_EQ(1, send_drag(d, 1, 2, 3, 12));
    ASSERT_TRUE(wait_for_exit(d, 5000, nullptr));
    // Movement with the left button held adds 32 to the button number. The three reports are 9, 11
    // and 10 bytes long, the 30 that head reads.
    EXPECT_EQ("READYE[<0;3;2ME[<32;13;4ME[<0;13;4m", row_text(d, 0, true));
    EXPECT_EQ(-1, send_click(d, -1, 0));
}

TEST(TerminalHarness, TerminalQueriesAreAnswered) {
    // CSI 6n asks for the cursor position, and the reply ESC [ 3 ; 7 R must reach the program as
    // input though no key is sent. The last sequence moves the cursor home, so that READY lands on
    // row 0, where echo_keys looks.
    EXPECT_EQ(" 1b 5b 33 3b 37 52", echo_keys({}, 6, "printf '\\033[3;7H\\033[6n\\033[H'; "));
}

TEST(TerminalHarness, EscIsKeptApartFromTheNextKey) {
    TerminalSession s;
    s.esc_gap_ms = 80;
    // The sleep leaves the Esc unread for about half a second. The first head then swallows it, so
    // od can only print the byte sent after it.
    ASSERT_EQ(1, start_sh(s, "stty raw -echo; printf READY; sleep 0.5; head -c 1 >/dev/null; "
                             "printf ATE; od -An -tx1 -N1"));
    ASSERT_TRUE(wait_for_text(s, "READY", 5000));
    long long t0 = now_ms();
    ASSERT_EQ(1, send_key(s, "Esc"));
    EXPECT_TRUE(wait_until(
        s, [](const TerminalSession& t) { return pending_input(t) == 1; }, 1000))
        << "the Esc should wait unread while the program sleeps";
    ASSERT_EQ(1, send_key(s, "x")); // waits until the Esc was read, then a gap
    long long took = now_ms() - t0;
    // Most of the 500 ms sleep plus the 80 ms gap. The 100 ms of slack covers the time between the
    // program printing READY and t0 being taken.
    EXPECT_GE(took, 400 + 80);
    EXPECT_TRUE(wait_for_text(s, "ATE", 100)); // read before x was sent
    ASSERT_TRUE(wait_for_exit(s, 5000, nullptr));
    EXPECT_EQ("READYATE 78", row_text(s, 0, true));

    // Keys that do not end in Esc are sent at once.
    TerminalSession q;
    // Alt-a starts with Esc but ends in a, so it leaves no gap to wait out. The limit of 50 ms for
    // both keys lies below the default gap of 60 ms, so a wrongly applied gap would be noticed.
    ASSERT_EQ(1, start_sh(q, "stty raw -echo; printf READY; od -An -tx1 -N3"));
    ASSERT_TRUE(wait_for_text(q, "READY", 5000));
    t0 = now_ms();
    ASSERT_EQ(1, send_key(q, "Alt-a"));
    ASSERT_EQ(1, send_key(q, "b"));
    EXPECT_LT(now_ms() - t0, 50);
    ASSERT_TRUE(wait_for_exit(q, 5000, nullptr));
    EXPECT_EQ("READY 1b 61 62", row_text(q, 0, true));
}

// --- Environment and size -------------------------------------------------

TEST(TerminalHarness, ChildGetsACleanEnvironmentAndItsWorkingDirectory) {
    ScratchDir dir;
    ASSERT_FALSE(dir.path.empty());
    // Set in the test's own process to prove that the child does not inherit it.
    setenv("HARNESS_TEST_LEAK", "leaked", 1);
    SessionOptions o;
    o.working_dir = dir.path;
    o.cols = 200; // the line is longer than 80 columns
    // One entry for each use: adding a variable, removing one of the defaults by its bare name,
    // and adding another with a value.
    o.env = {"FOO=bar", "LANG", "TALLYSLATE_MEMORY_KB=64"};
    TerminalSession s;
    // The form ${LANG-unset} prints "unset" only for a variable that does not exist, not for an
    // empty one. PATH differs between machines, so it is only checked to be non-empty.
    ASSERT_EQ(1, start_sh(s,
                          "printf '%s|%s|%s|%s|%s|%s|%s|%s|' \"$TERM\" \"${LANG-unset}\" "
                          "\"$LC_ALL\" \"$HOME\" \"$(pwd)\" \"$FOO\" \"${HARNESS_TEST_LEAK-none}\" "
                          "\"$TALLYSLATE_MEMORY_KB\"; [ -n \"$PATH\" ] && printf PATH",
                          o));
    ASSERT_TRUE(wait_for_exit(s, 5000, nullptr));
    // The resolved path is what both HOME and pwd must give, since the working directory doubles
    // as the home directory.
    std::string real = std::filesystem::canonical(dir.path).string();
    EXPECT_EQ("xterm-256color|unset|C.UTF-8|" + real + "|" + real + "|bar|none|64|PATH",
              row_text(s, 0, true))
        << dump_screen(s);
    unsetenv("HARNESS_TEST_LEAK");

    TerminalSession t;
    SessionOptions v;
    // A caller's value must win over the session's own default for the same variable.
    v.env = {"TERM=vt100"};
    ASSERT_EQ(1, start_sh(t, "printf '%s' \"$TERM\"", v));
    ASSERT_TRUE(wait_for_text(t, "vt100", 5000));
    EXPECT_EQ("vt100", row_text(t, 0, true));
}

TEST(TerminalHarness, PtySizeIsSetBeforeTheProgramStarts) {
    struct Case {
        int rows, cols;
        const char* expect;
    };
    for (const Case& c : {Case{25, 80, "25 80"}, Case{30, 100, "30 100"}, Case{10, 40, "10 40"}}) {
        SessionOptions o;
        o.rows = c.rows;
        o.cols = c.cols;
        TerminalSession s;
        // stty size prints what the kernel reports, so it checks the pseudo-terminal. The checks
        // after it measure the emulator's rows and columns, which must agree.
        ASSERT_EQ(1, start_sh(s, "stty size", o));
        ASSERT_TRUE(wait_for_exit(s, 5000, nullptr));
        EXPECT_EQ(c.expect, row_text(s, 0, true));
        EXPECT_EQ(static_cast<size_t>(c.cols), row_text(s, 0, false).size());
        EXPECT_EQ(c.rows - 1, [&] {
            std::string t = screen_text(s);
            return static_cast<int>(std::count(t.begin(), t.end(), '\n'));
        }());
    }
}

TEST(TerminalHarness, ResizeReachesTheProgram) {
    TerminalSession s;
    // A shell runs a trap only after its current foreground command ends. The loop of short sleeps
    // therefore answers the size change within about 50 ms.
    ASSERT_EQ(1, start_sh(s, "trap 'stty size; exit 0' WINCH; printf 'READY\\n'; "
                             "while :; do sleep 0.05; done"));
    ASSERT_TRUE(wait_for_text(s, "READY", 5000));
    ASSERT_EQ(1, resize_session(s, 24, 70));
    ASSERT_TRUE(wait_for_text(s, "24 70", 5000)) << dump_screen(s);
    EXPECT_EQ(70u, row_text(s, 0, false).size());
    // A size with zero rows is refused.
    EXPECT_EQ(-1, resize_session(s, 0, 70));
}

// --- Starting and ending --------------------------------------------------

TEST(TerminalHarness, StartFailsCleanly) {
    int fds = open_fd_count();
    TerminalSession s;
    SessionOptions missing;
    missing.argv = {"/nonexistent/program"};
    // The program is missing here, the directory in the next start and argv in the last. All three
    // use the same session, so a failed start must leave it fit for another.
    EXPECT_EQ(-1, start_session(s, missing));
    SessionOptions nodir;
    nodir.argv = {"/bin/true"};
    nodir.working_dir = "/nonexistent/dir";
    EXPECT_EQ(-1, start_session(s, nodir));
    EXPECT_EQ(-1, start_session(s, SessionOptions{}));
    EXPECT_EQ(-1, send_key(s, "a"));
    EXPECT_FALSE(wait_for_text(s, "x", 50));
    EXPECT_EQ(fds, open_fd_count());
    errno = 0;
    // With -1 this asks about every child of the test process. ECHILD means there is none; a
    // result of 0 would mean one still running, a positive one an unreaped child. Children left by
    // earlier tests would show up here as well.
    EXPECT_EQ(-1, waitpid(-1, nullptr, WNOHANG)); // no child left behind
    EXPECT_EQ(ECHILD, errno);
}

TEST(TerminalHarness, CloseEndsTheProgramAndLeaksNothing) {
    int fds = open_fd_count();
    std::vector<pid_t> pids;
    {
        // The sessions live in an inner block so that their destructors have closed them before
        // the checks below. The process ids are saved because the sessions are gone by then.
        TerminalSession running;
        ASSERT_EQ(1, start_sh(running, "printf up; sleep 30"));
        ASSERT_TRUE(wait_for_text(running, "up", 5000));
        pids.push_back(running.pid);

        TerminalSession ended;
        ASSERT_EQ(1, start_sh(ended, "exit 0"));
        ASSERT_TRUE(wait_for_exit(ended, 5000, nullptr));
        pids.push_back(ended.pid);

        TerminalSession unread; // ended, its output never read
        ASSERT_EQ(1, start_sh(unread, "printf unread"));
        pids.push_back(unread.pid);

        TerminalSession stubborn;
        stubborn.term_grace_ms = 200;
        // The shell ignores SIGTERM, so only the SIGKILL after the 200 ms grace can end it. That
        // is why closing must take about that long and no less.
        ASSERT_EQ(1, start_sh(stubborn, "trap '' TERM; printf up; while :; do sleep 1; done"));
        ASSERT_TRUE(wait_for_text(stubborn, "up", 5000));
        pids.push_back(stubborn.pid);
        long long t0 = now_ms();
        close_session(stubborn);
        long long took = now_ms() - t0;
        EXPECT_GE(took, 190);
        EXPECT_LT(took, 2000);
        EXPECT_EQ(-1, send_key(stubborn, "a"));
        close_session(stubborn); // twice is harmless
    }
    for (pid_t pid : pids) {
        errno = 0;
        // Signal 0 sends nothing and only asks whether the process exists. An unreaped zombie
        // would still count as existing, so ESRCH shows that it was reaped, too.
        EXPECT_EQ(-1, kill(pid, 0)) << pid;
        EXPECT_EQ(ESRCH, errno) << pid;
    }
    EXPECT_EQ(fds, open_fd_count());
    errno = 0;
    EXPECT_EQ(-1, waitpid(-1, nullptr, WNOHANG));
    EXPECT_EQ(ECHILD, errno);
}

TEST(TerminalHarness, CloseAlsoEndsTheProgramsOwnChildren) {
    pid_t grandchild = -1;
    {
        TerminalSession s;
        // The grandchild ignores the hangup that ending its parent's session
        // sends: only a signal to the whole process group ends it.
        ASSERT_EQ(1, start_sh(s, "trap '' HUP; sleep 30 & printf 'child=%d.' $!; wait"));
        // The dot comes after the number, so seeing it means the whole process id has arrived.
        ASSERT_TRUE(wait_for_text(s, ".", 5000));
        std::string line = row_text(s, 0, true);
        ASSERT_EQ(0u, line.find("child="));
        // Skips the six characters of "child="; the conversion stops at the dot.
        grandchild = std::atoi(line.c_str() + 6);
        ASSERT_GT(grandchild, 0);
    }
    // Reparented, so someone else reaps it: it must be gone or a zombie.
    bool alive = false;
    // Polls for up to 100 * 20 ms, about 2 seconds, because the signal and the reaping happen
    // outside this process's control.
    for (int i = 0; i < 100; ++i) {
        std::ifstream stat("/proc/" + std::to_string(grandchild) + "/stat");
        std::string pid, name, state;
        // The third field of the stat file is the process state, Z for a zombie and X for dead. If
        // the process is gone the file cannot be opened, the reads fail and alive becomes false.
        alive = static_cast<bool>(stat >> pid >> name >> state) && state != "Z" && state != "X";
        if (!alive) break;
        usleep(20000);
    }
    EXPECT_FALSE(alive);
}

TEST(TerminalHarness, SessionsRunSideBySideIndependently) {
    TerminalSession a;
    TerminalSession b;
    ASSERT_EQ(1, start_sh(a, "stty raw -echo; printf alpha; head -c 1 >/dev/null; printf ' A'"));
    ASSERT_EQ(1, start_sh(b, "stty raw -echo; printf beta; head -c 1 >/dev/null; printf ' B'"));
    ASSERT_TRUE(wait_for_text(a, "alpha", 5000));
    ASSERT_TRUE(wait_for_text(b, "beta", 5000));
    // The key goes to b alone. Then a must stay silent and unchanged, which shows that neither
    // input nor output crosses between sessions.
    ASSERT_EQ(1, send_key(b, "x"));
    ASSERT_TRUE(wait_for_text(b, "beta B", 5000));
    EXPECT_TRUE(wait_quiet(a, 100, 2000));
    EXPECT_EQ("alpha", row_text(a, 0, true));
    ASSERT_EQ(1, send_key(a, "x"));
    ASSERT_TRUE(wait_for_text(a, "alpha A", 5000));
    EXPECT_EQ(std::string::npos, screen_text(a).find("beta"));
    EXPECT_EQ(std::string::npos, screen_text(b).find("alpha"));
}

TEST(TerminalHarness, DumpShowsRowsCursorAndState) {
    TerminalSession s;
    // The cursor is parked away from the text at 4;7, which the dump must give 0-based as row 3,
    // column 6.
    ASSERT_EQ(1, start_printing(s, "\x1b[2;1Hhello\x1b[4;7H"));
    ASSERT_TRUE(wait_for_exit(s, 5000, nullptr));
    std::string dump = dump_screen(s);
    // Rows are numbered from 0 in two columns and shown untrimmed between bars: 5 letters and 75
    // blanks make the full 80.
    EXPECT_NE(std::string::npos, dump.find("\n 1|hello" + std::string(75, ' ') + "|\n"));
    EXPECT_NE(std::string::npos, dump.find("cursor at row 3 col 6"));
    EXPECT_NE(std::string::npos, dump.find("ended (status 0)"));
    EXPECT_NE(std::string::npos, dump.find("\n24|"));
}

// Thousands of keys a teacher might hit, in random order, through the real
// program: whatever they open, change or close, the program must never crash,
// hang or go past a buffer (the sanitizers watch it), and when it ends it
// ends with status 0.
#include "e2e/harness/terminal_session.h"

#include <gtest/gtest.h>

#include <ostream>

#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <signal.h>
#include <stdlib.h>

namespace {

const char* const kKeys[] = {
    "Up",
    "Down",
    "Left",
    "Right",
    "Tab",
    "Shift-Tab",
    "Enter",
    "Esc",
    "Home",
    "End",
    "PgUp",
    "PgDn",
    "Ctrl-PgUp",
    "Ctrl-PgDn",
    "Backspace",
    "Del",
    "Ctrl-Backspace",
    "Ins",
    "Space",
    "F1",
    "F2",
    "F3",
    "F4",
    "F5",
    "F6",
    "Ctrl-F6",
    "F10",
    "Alt-c",
    "Alt-m",
    "Alt-d",
    "Alt-x",
    "Alt-f",
    "Alt-l",
    "Alt-o",
    "Alt-t",
    "Alt-p",
    "Alt-e",
    "Ctrl-Enter",
    "Ctrl-Left",
    "Ctrl-Right",
    "Ctrl-Up",
    "Ctrl-Down",
    "Grey+",
    "Alt-=",
    "Alt-n",
    "Alt-v",
};

const char* const kTexts[] = {"8", "5", "0", "9", ".", "A", "b", "+", "-", "X",
                              "*", "H", "L", "<", ">", "é", "─", "Ω", "z"};

struct Run {
    const char* name;
    unsigned seed;
};

// How a case is named in the test output.
void PrintTo(const Run& c, std::ostream* os) {
    *os << c.name << " (seed " << c.seed << ")";
}

class RandomKeysTest : public ::testing::TestWithParam<Run> {};

TEST_P(RandomKeysTest, NeitherCrashesNorHangs) {
    namespace fs = std::filesystem;
    char tmpl[] = "/tmp/tallyslate-random-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    fs::copy_file(std::string(TALLY_FIXTURES) + "/sheet_class.tly", dir + "/class.tly");

    TerminalSession s;
    SessionOptions o;
    o.argv = {TALLY_BINARY, "class.tly"};
    o.working_dir = dir;
    ASSERT_EQ(start_session(s, o), 1);
    ASSERT_TRUE(wait_for_text(s, "file: class.tly", 10000)) << dump_screen(s);

    std::mt19937 rng(GetParam().seed);
    const int keys = static_cast<int>(sizeof kKeys / sizeof kKeys[0]);
    const int texts = static_cast<int>(sizeof kTexts / sizeof kTexts[0]);
    bool ended = false;
    for (int i = 0; i < 1500 && !ended; ++i) {
        unsigned pick = rng() % 10;
        if (pick < 5) {
            send_key(s, kKeys[rng() % keys]);
        } else if (pick < 9) {
            send_text(s, kTexts[rng() % texts]);
        } else {
            send_click(s, static_cast<int>(rng() % 25), static_cast<int>(rng() % 80));
        }
        // Let the program keep up now and then, as a typing teacher does.
        if (i % 25 == 0) wait_quiet(s, 30, 3000);
        ended = s.eof || !s.running;
    }
    // Let the program take in the last keys before telling whether they
    // ended it: on a loaded machine a program on its way out (the last keys
    // chose Exit) may still be saving and restoring the terminal well after
    // the last key was sent. It is on its way out once it has left its
    // screen.
    wait_quiet(s, 100, 10000);
    ended = ended || s.eof || !s.running || !is_alt_screen(s);
    int status = -1;
    if (ended) {
        // It ended by itself (Exit or Save & Quit among the keys): with status 0.
        ASSERT_TRUE(wait_for_exit(s, 10000, &status)) << dump_screen(s);
        EXPECT_EQ(status, 0) << dump_screen(s);
    } else {
        // Still running on its screen: it must still be reading keys. A
        // termination signal is noted by the key loop, which writes the
        // emergency copy and ends with status 5; a program stuck anywhere
        // else would not end.
        ASSERT_EQ(kill(s.pid, SIGTERM), 0);
        ASSERT_TRUE(wait_for_exit(s, 10000, &status)) << dump_screen(s);
        EXPECT_EQ(status, 5) << dump_screen(s);
    }
    close_session(s);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomKeysTest,
                         ::testing::Values(Run{"first", 11u}, Run{"second", 2024u},
                                           Run{"third", 77777u}, Run{"fourth", 31337u},
                                           Run{"fifth", 4242u}, Run{"sixth", 3000u},
                                           Run{"seventh", 3009u}, Run{"eighth", 3024u}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

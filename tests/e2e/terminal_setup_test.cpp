// The terminal set up for the full screen and handed back, on the Linux
// console's entry, on vt100 and on xterm: the first screen right, the line
// settings raw while the screen is up, keys read, the screen again after a
// suspension and a resize, and on leaving the line settings as they were,
// the last row clear and the cursor at its start.
#include "e2e/harness/terminal_session.h"
#include "support/fixture_files.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <termios.h>
#include <time.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kWait = 10000;
constexpr int kFirstRow = 2; // the first student's screen row
constexpr int kNameCol = 17;

struct Entry {
    const char* term;
    bool alternate_screen; // the entry has smcup/rmcup
};

void PrintTo(const Entry& e, std::ostream* os) {
    *os << "TERM=" << e.term;
}

class TerminalSetupTest : public ::testing::TestWithParam<Entry> {
  protected:
    std::string dir;
    TerminalSession s;

    void SetUp() override {
        char tmpl[] = "/tmp/terminal_setup_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = fs::canonical(tmpl).string();
        write_file_bytes(dir + "/class.tly",
                         read_file_bytes(std::string(TALLY_FIXTURES) + "/sheet_class.tly"));
    }
    void TearDown() override {
        close_session(s);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    void settle() {
        for (int i = 0; i < 1000 && pending_input(s) > 0; ++i)
            pump(s, 5);
        wait_quiet(s, 80, 5000);
    }

    struct termios lines() const {
        struct termios t {};
        tcgetattr(s.master, &t);
        return t;
    }

    int cursor_row() const {
        int r, c;
        cursor_position(s, &r, &c);
        return r;
    }

    void expect_sheet_shown() {
        ASSERT_TRUE(wait_for_text(s, kFirstRow, kNameCol, "Adams, Ann", kWait)) << dump_screen(s);
        EXPECT_TRUE(wait_for_text(s, 0, 2, "File", kWait)) << dump_screen(s);
        EXPECT_TRUE(wait_for_text(s, 1, 0, "┌", kWait)) << dump_screen(s);
        EXPECT_TRUE(wait_for_text(s, 24, -1, "file: class.tly", kWait)) << dump_screen(s);
    }
};

TEST_P(TerminalSetupTest, SetUpForTheScreenAndHandedBackAsFound) {
    const Entry e = GetParam();
    SessionOptions o;
    o.argv = {TALLY_BINARY, "class.tly"};
    o.working_dir = dir;
    o.env = {std::string("TERM=") + e.term};
    ASSERT_EQ(start_session(s, o), 1);
    expect_sheet_shown();
    settle();
    if (e.alternate_screen) {
        EXPECT_TRUE(is_alt_screen(s));
    }

    // Keys one by one, no echo, no signals from the keyboard, Return as CR,
    // newlines written without a carriage return.
    const struct termios up = lines();
    EXPECT_EQ(up.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(up.c_iflag & (ICRNL | IXON), 0u);
    EXPECT_EQ(up.c_oflag & ONLCR, 0u);
    EXPECT_EQ(up.c_cc[VMIN], 1);

    ASSERT_EQ(send_key(s, "Down"), 1);
    settle();
    EXPECT_EQ(cursor_row(), kFirstRow + 1);

    // Ctrl-Z, and the shell's fg: the terminal set up again and the whole
    // screen drawn again over what the shell left.
    ASSERT_EQ(send_key(s, "Ctrl-Z"), 1);
    kill(s.pid, SIGCONT);
    settle();
    scribble_screen(s, "$ fg");
    ASSERT_EQ(send_key(s, "Ctrl-L"), 1);
    expect_sheet_shown();
    EXPECT_EQ(screen_text(s).find("$ fg"), std::string::npos) << dump_screen(s);
    EXPECT_EQ(lines().c_lflag & (ICANON | ECHO), 0u);
    ASSERT_EQ(send_key(s, "Up"), 1);
    settle();
    EXPECT_EQ(cursor_row(), kFirstRow);

    // A larger terminal and back: the sheet stays at the top, keys work.
    ASSERT_EQ(resize_session(s, 30, 90), 1);
    settle();
    expect_sheet_shown();
    ASSERT_EQ(send_key(s, "Down"), 1);
    settle();
    EXPECT_EQ(cursor_row(), kFirstRow + 1);
    ASSERT_EQ(resize_session(s, 25, 80), 1);
    settle();
    expect_sheet_shown();

    // Leaving: the line settings the program found; the alternate screen
    // left where there is one, and where there is none the screen kept
    // with the cursor at the start of the last row, for the shell.
    ASSERT_EQ(send_key(s, "Alt-Q"), 1);
    int status = -1;
    ASSERT_TRUE(wait_for_exit(s, kWait, &status)) << dump_screen(s);
    EXPECT_EQ(status, 0);
    const struct termios back = lines();
    EXPECT_EQ(back.c_lflag & (ICANON | ECHO | ISIG), static_cast<tcflag_t>(ICANON | ECHO | ISIG));
    EXPECT_NE(back.c_iflag & ICRNL, 0u);
    EXPECT_NE(back.c_oflag & ONLCR, 0u);
    if (e.alternate_screen) {
        EXPECT_FALSE(is_alt_screen(s));
    } else {
        int r = -1, c = -1;
        cursor_position(s, &r, &c);
        EXPECT_EQ(r, 24);
        EXPECT_EQ(c, 0);
        EXPECT_EQ(text_at(s, kFirstRow, kNameCol, 10), "Adams, Ann") << dump_screen(s);
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, TerminalSetupTest,
                         ::testing::Values(Entry{"linux", false}, Entry{"vt100", false},
                                           Entry{"xterm-256color", true}),
                         [](const ::testing::TestParamInfo<Entry>& info) {
                             std::string n = info.param.term;
                             for (char& ch : n)
                                 if (ch == '-') ch = '_';
                             return n;
                         });

} // namespace

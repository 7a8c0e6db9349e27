// The screen on a pseudo-terminal of its own, in this process: the output's
// file status flags while the screen is up and after it is closed, and the
// locale it takes from the environment.
#include "screen/display.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <string>

namespace {

// Standard input and output on the slave side of a new pseudo-terminal for
// the test's length (the master's bytes read and thrown away), given back
// as they were afterwards.
class OwnTerminal {
  public:
    OwnTerminal() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        const char* name = ptsname(master_);
        if (!name) return;
        slave_ = open(name, O_RDWR | O_NOCTTY);
        if (slave_ < 0) return;
        struct winsize ws {};
        ws.ws_row = 25;
        ws.ws_col = 80;
        ioctl(slave_, TIOCSWINSZ, &ws);
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        const char* term = std::getenv("TERM");
        had_term_ = term != nullptr;
        if (term) term_ = term;
        setenv("TERM", "xterm-256color", 1);
        std::fflush(stdout);
        saved_in_ = dup(STDIN_FILENO);
        saved_out_ = dup(STDOUT_FILENO);
        ok_ = saved_in_ >= 0 && saved_out_ >= 0 && dup2(slave_, STDIN_FILENO) >= 0 &&
              dup2(slave_, STDOUT_FILENO) >= 0;
    }
    ~OwnTerminal() {
        std::fflush(stdout);
        if (saved_out_ >= 0) dup2(saved_out_, STDOUT_FILENO);
        if (saved_in_ >= 0) dup2(saved_in_, STDIN_FILENO);
        for (int fd : {saved_in_, saved_out_, slave_, master_})
            if (fd >= 0) close(fd);
        if (had_term_)
            setenv("TERM", term_.c_str(), 1);
        else
            unsetenv("TERM");
    }
    OwnTerminal(const OwnTerminal&) = delete;
    OwnTerminal& operator=(const OwnTerminal&) = delete;
    bool ok() const { return ok_; }
    void drain() {
        char buf[4096];
        while (read(master_, buf, sizeof buf) > 0) {
        }
    }

  private:
    int master_ = -1, slave_ = -1, saved_in_ = -1, saved_out_ = -1;
    bool ok_ = false, had_term_ = false;
    std::string term_;
};

// While the screen is up its output never blocks (a stalled terminal does
// not hold the program); closing the screen gives the terminal back with
// its flags as they were found, so that the shell reads and writes it as
// before.
TEST(DisplayOutput, IsNonBlockingWhileTheScreenIsUpAndGivenBackAsItWasFound) {
    int before = -1, open_result = -1, while_up = -1, after_update = -1, after = -1;
    {
        OwnTerminal t;
        ASSERT_TRUE(t.ok());
        before = fcntl(STDOUT_FILENO, F_GETFL);
        open_result = display_open(0);
        t.drain();
        while_up = fcntl(STDOUT_FILENO, F_GETFL);
        display_redraw_all();
        beep_sound(0, 0);
        t.drain();
        after_update = fcntl(STDOUT_FILENO, F_GETFL);
        display_close();
        t.drain();
        after = fcntl(STDOUT_FILENO, F_GETFL);
    }
    ASSERT_EQ(open_result, DISPLAY_OPEN);
    ASSERT_GE(before, 0);
    EXPECT_EQ(before & O_NONBLOCK, 0);
    EXPECT_NE(while_up & O_NONBLOCK, 0);
    EXPECT_NE(after_update & O_NONBLOCK, 0);
    EXPECT_EQ(after, before);
}

// The screen takes the environment's character type (whether the terminal
// takes UTF-8) and nothing else of its locale: numbers keep the C locale's
// decimal point, on the screen and in the files written while it is up.
TEST(DisplayOutput, TakesOnlyTheCharacterTypeFromTheEnvironmentsLocale) {
    const std::string ctype_before = std::setlocale(LC_CTYPE, nullptr);
    const std::string numeric_before = std::setlocale(LC_NUMERIC, nullptr);
    const char* all = std::getenv("LC_ALL");
    const bool had_all = all != nullptr;
    const std::string all_before = all ? all : "";
    setenv("LC_ALL", "C.UTF-8", 1);
    std::string codeset, ctype, numeric, time, messages, collate;
    int open_result = -1;
    {
        OwnTerminal t;
        ASSERT_TRUE(t.ok());
        open_result = display_open(0);
        t.drain();
        codeset = nl_langinfo(CODESET);
        ctype = std::setlocale(LC_CTYPE, nullptr);
        numeric = std::setlocale(LC_NUMERIC, nullptr);
        time = std::setlocale(LC_TIME, nullptr);
        messages = std::setlocale(LC_MESSAGES, nullptr);
        collate = std::setlocale(LC_COLLATE, nullptr);
        display_close();
        t.drain();
    }
    if (had_all)
        setenv("LC_ALL", all_before.c_str(), 1);
    else
        unsetenv("LC_ALL");
    std::setlocale(LC_CTYPE, ctype_before.c_str());
    std::setlocale(LC_NUMERIC, numeric_before.c_str());
    ASSERT_EQ(open_result, DISPLAY_OPEN);
    EXPECT_EQ(codeset, "UTF-8");
    EXPECT_EQ(ctype, "C.UTF-8");
    EXPECT_EQ(numeric, "C");
    EXPECT_EQ(time, "C");
    EXPECT_EQ(messages, "C");
    EXPECT_EQ(collate, "C");
}

} // namespace

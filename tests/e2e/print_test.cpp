// Printing through the real program: the destinations (printer devices,
// printer commands, print files, the editor), the printer faults, the five
// reports, the distribution screen's Print and the preferences file. The
// printer variables point at files, FIFOs and small commands in a scratch
// directory; what arrives is compared byte for byte with fixtures written
// by hand (tests/fixtures/print).
//
// Each class runs the program through a link in its own directory, so that
// the preferences file beside "the program" is that directory's own.
#include "e2e/harness/gradebook_text.h"
#include "e2e/harness/terminal_session.h"
#include "support/fixture_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kWait = 8000;

// One student line of a gradebook file (the widths the program writes).
std::string student(const std::string& avg, const std::string& grade, const std::string& name,
                    const std::string& id, const std::string& sec, const std::string& slot,
                    const std::map<int, std::string>& scores) {
    auto field = [](const std::string& t, std::size_t w) {
        std::string s = t.substr(0, w);
        s.resize(w, ' ');
        return s;
    };
    std::string line = field(avg, 7) + field(grade, 3) + field(name, 26) + field(id, 26) +
                       field(sec, 3) + field(slot, 5);
    for (int c = 1; c <= 24; ++c) {
        auto it = scores.find(c);
        std::string cell = it == scores.end() ? "" : it->second;
        if (cell.size() < 6) cell = std::string(6 - cell.size(), ' ') + cell;
        line += field(cell, 7);
    }
    return line;
}

// The three students of most tests; column 7 is the highest in use.
std::vector<std::string> three_students(int seventh = 7) {
    return {
        student("  87.5", "B+", "Adams, Ann", "100-200", "01", "0",
                {{1, "90"}, {2, "78"}, {3, "65.5"}, {seventh, "88"}}),
        student("  91.0", "A-", "Bartholomew, Wilhelmina", "100-201", "02", "0x1a",
                {{1, "95"}, {4, "X"}, {seventh, "100"}}),
        student("   err", "", "Chen, Cora", "100-202", "01", "0", {{2, "70"}}),
    };
}

struct PrintClass {
    std::string dir;
    explicit PrintClass(const std::vector<std::string>& students,
                        const std::string& preferences = "0 0 0 0 0 -1 ") {
        char tmpl[] = "/tmp/print_test_XXXXXX";
        if (!mkdtemp(tmpl)) return;
        dir = fs::canonical(tmpl).string();
        write_file_bytes(file("class.tly"), gradebook_text(students));
        write_file_bytes(file("class.TLN"), "");
        if (!preferences.empty()) write_file_bytes(file("TLY.PDF"), preferences);
        fs::create_symlink(TALLY_BINARY, file("tallyslate"));
    }
    ~PrintClass() {
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
    std::string file(const std::string& name) const { return dir + "/" + name; }
};

std::string fixture(const std::string& name) {
    return read_file_bytes(fixture_path("print/" + name));
}

::testing::AssertionResult shows(TerminalSession& s, const std::string& text) {
    if (wait_for_text(s, text, kWait)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << text << "\" not shown\n" << dump_screen(s);
}

::testing::AssertionResult gone(TerminalSession& s, const std::string& text) {
    bool ok = wait_until(
        s, [&](const TerminalSession& t) { return screen_text(t).find(text) == std::string::npos; },
        kWait);
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << text << "\" still shown\n" << dump_screen(s);
}

::testing::AssertionResult keys(TerminalSession& s, const std::vector<std::string>& names) {
    for (const std::string& k : names)
        if (send_key(s, k) != 1) return ::testing::AssertionFailure() << "cannot send " << k;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult start(TerminalSession& s, const PrintClass& c,
                                 const std::vector<std::string>& env = {}) {
    if (c.dir.empty()) return ::testing::AssertionFailure() << "no scratch directory";
    SessionOptions o;
    o.argv = {c.file("tallyslate"), "class.tly"};
    o.working_dir = c.dir;
    o.env = env;
    if (std::find_if(env.begin(), env.end(), [](const std::string& e) {
            return e.rfind("TALLYSLATE_LPT1", 0) == 0;
        }) == env.end())
        o.env.push_back("TALLYSLATE_LPT1=" + c.file("no-printer-here"));
    if (start_session(s, o) != 1) return ::testing::AssertionFailure() << "cannot start";
    return shows(s, "Adams, Ann");
}

// A Print menu item by its hot letter.
::testing::AssertionResult print_menu(TerminalSession& s, const std::string& letter) {
    auto ok = keys(s, {"Esc", "p"});
    if (!ok) return ok;
    ok = shows(s, "Printer Options");
    if (!ok) return ok;
    ok = keys(s, {letter});
    if (!ok) return ok;
    return gone(s, "Printer Options");
}

// The destination dialog: 0 Printer, 1 File, 2 Editor, 3 Cancel.
::testing::AssertionResult destination(TerminalSession& s, int which) {
    auto ok = shows(s, "Send print output to:");
    if (!ok) return ok;
    for (int i = 0; i < which; ++i)
        if (!(ok = keys(s, {"Tab"}))) return ok;
    ok = keys(s, {"Enter"});
    if (!ok) return ok;
    return gone(s, "Send print output to:");
}

// The print file's name in the prompt.
::testing::AssertionResult file_name(TerminalSession& s, const std::string& name) {
    auto ok = shows(s, "[ Print File ]");
    if (!ok) return ok;
    if (send_text(s, name) != 1 || send_key(s, "Enter") != 1)
        return ::testing::AssertionFailure() << "cannot type";
    return gone(s, "[ Print File ]");
}

// Waits until the job has ended (the progress window is gone).
::testing::AssertionResult printed(TerminalSession& s) {
    wait_quiet(s, 200);
    return gone(s, "Printing.....");
}

::testing::AssertionResult same_bytes(const std::string& got, const std::string& want) {
    if (got == want) return ::testing::AssertionSuccess();
    std::size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i])
        ++i;
    auto show = [](const std::string& t, std::size_t from) {
        std::string out;
        for (std::size_t k = from; k < t.size() && k < from + 60; ++k) {
            unsigned char c = static_cast<unsigned char>(t[k]);
            if (c < 32 || c >= 127) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02x", c);
                out += hex;
            } else {
                out += static_cast<char>(c);
            }
        }
        return out;
    };
    std::size_t from = i > 20 ? i - 20 : 0;
    return ::testing::AssertionFailure()
           << "differ at byte " << i << " (got " << got.size() << " bytes, want " << want.size()
           << ")\n got:  " << show(got, from) << "\n want: " << show(want, from);
}

::testing::AssertionResult quits(TerminalSession& s) {
    if (send_key(s, "Alt-q") != 1) return ::testing::AssertionFailure() << "cannot send Alt-q";
    int status = -1;
    if (!wait_for_exit(s, 10000, &status))
        return ::testing::AssertionFailure() << "still running\n" << dump_screen(s);
    if (status != 0) return ::testing::AssertionFailure() << "exit status " << status;
    return ::testing::AssertionSuccess();
}

// ---- The grade sheet to each kind of destination

TEST(PrintSheet, ToAFileIsUtf8WithLineFeedsAndAContinuationLineFromColumn7) {
    PrintClass c(three_students());
    TerminalSession s;
    ASSERT_TRUE(start(s, c));
    ASSERT_TRUE(print_menu(s, "t"));
    ASSERT_TRUE(destination(s, 1));
    ASSERT_TRUE(file_name(s, "sheet.txt"));
    ASSERT_TRUE(printed(s));
    EXPECT_TRUE(same_bytes(read_file_bytes(c.file("sheet.txt")), fixture("sheet_file.txt")));
    EXPECT_TRUE(quits(s));
}

TEST(PrintSheet, ToAPrinterDeviceSendsCrFirstAndCrLfBeforeEachLine) {
    PrintClass c(three_students());
    write_file_bytes(c.file("lpt1"), "");
    write_file_bytes(c.file("lpt2"), "");
    TerminalSession s;
    ASSERT_TRUE(start(s, c, {"TALLYSLATE_LPT1=" + c.file("lpt1"),
                             "TALLYSLATE_LPT2=" + c.file("lpt2")}));
    ASSERT_TRUE(print_menu(s, "t"));
    ASSERT_TRUE(destination(s, 0));
    ASSERT_TRUE(printed(s));
    EXPECT_TRUE(same_bytes(read_file_bytes(c.file("lpt1")), fixture("sheet_printer.bin")));
    EXPECT_EQ(read_file_bytes(c.file("lpt2")), "");
    EXPECT_TRUE(quits(s));
}

} // namespace

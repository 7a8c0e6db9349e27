// Score entry and the undo history through the real program: each score
// typed in the entry window is a step of its own, named for its student, and
// is in the change journal as soon as it is accepted, so that a program
// killed while the window is open gives the accepted scores back at the next
// start.
#include "e2e/harness/class_session.h"

#include <signal.h>

using namespace class_session;

namespace {

const std::vector<std::string> kClass = {
    student("Adams, Ann", "A1", "01", {{0, "    90"}}),
    student("Baker, Bill", "B2", "02", {{0, "    80"}}),
    student("Chen, Cora", "C3", "01", {{0, "    70"}}),
    student("Diaz, Dan", "D4", "02", {{0, "    60"}}),
};
constexpr int kColumn = 1; // the first column without scores

class EntryStepsTest : public ClassSession {
  protected:
    // Enter scores, Numerical: the title typed, the dialog accepted, the
    // entry window shown.
    void open_entry(const std::string& title) {
        press_all({"Alt-t", "e", "n"});
        ASSERT_TRUE(shows("Adder:")) << dump_screen(s);
        type(title);
        press("Ctrl-Enter");
        ASSERT_TRUE(shows("   Done   ")) << dump_screen(s);
    }
    void type_scores(const std::vector<std::string>& scores) {
        for (const std::string& score : scores) {
            type(score);
            press("Enter");
        }
    }
    void wait_gone(const std::string& text) {
        ASSERT_TRUE(wait_until(
            s,
            [&](const TerminalSession& t) {
                return screen_text(t).find(text) == std::string::npos;
            },
            5000))
            << dump_screen(s);
    }
    std::vector<std::string> column_scores(const std::string& bytes) {
        std::vector<std::string> out;
        for (const std::string& line : student_lines(bytes))
            out.push_back(score_in(line, kColumn));
        return out;
    }
};

TEST_F(EntryStepsTest, ThreeScoresTypedAreThreeStepsAndUndoTakesBackOnlyTheLast) {
    start_students(kClass, "Adams, Ann");
    open_entry("Quiz 2");
    type_scores({"81", "72", "93"});
    press_all({"Esc", "Enter"}); // to Done, and Done
    wait_gone("   Done   ");

    press("Alt-Backspace");
    ASSERT_TRUE(wait_status("Undone: Score for Chen, Cora")) << dump_screen(s);
    std::string bytes = save();
    EXPECT_EQ(column_scores(bytes),
              (std::vector<std::string>{"    81", "    72", "      ", "      "}));
    EXPECT_NE(column_line(bytes, kColumn).find("Quiz 2"), std::string::npos)
        << "the column's settings are a step of their own";

    press("Ctrl-Y");
    ASSERT_TRUE(wait_status("Redone: Score for Chen, Cora")) << dump_screen(s);
    EXPECT_EQ(column_scores(save()),
              (std::vector<std::string>{"    81", "    72", "    93", "      "}));

    // Back through the other two and the settings, to the file as loaded.
    for (const char* step : {"Score for Chen, Cora", "Score for Baker, Bill",
                             "Score for Adams, Ann", "Enter numerical scores"}) {
        press("Alt-Backspace");
        ASSERT_TRUE(wait_status(std::string("Undone: ") + step)) << dump_screen(s);
    }
    EXPECT_EQ(save(), original);
}

TEST_F(EntryStepsTest, TwoScoresAcceptedBeforeAKillAreRecovered) {
    start_students(kClass, "Adams, Ann");
    open_entry("Lab");
    type_scores({"81", "72"});
    type("9"); // being typed on the third row: not yet a score
    ASSERT_TRUE(shows("    9 ")) << dump_screen(s);
    ASSERT_EQ(kill(s.pid, SIGKILL), 0);
    int status = -1;
    ASSERT_TRUE(wait_for_exit(s, 5000, &status));
    close_session(s);
    EXPECT_EQ(read_file_bytes(file), original) << "never saved";

    SessionOptions o;
    o.argv = {TALLY_BINARY, "class.tly"};
    o.working_dir = dir;
    ASSERT_EQ(start_session(s, o), 1);
    ASSERT_TRUE(shows("unsaved change", 10000)) << dump_screen(s);
    press("Enter");
    ASSERT_TRUE(shows("Recover unsaved changes?")) << dump_screen(s);
    press("Enter"); // Yes
    ASSERT_TRUE(wait_for_text(s, kFirstRow, kNameCol, "Adams, Ann", 10000)) << dump_screen(s);
    wait_gone("Recover unsaved changes?");
    const std::string bytes = save();
    EXPECT_EQ(column_scores(bytes),
              (std::vector<std::string>{"    81", "    72", "      ", "      "}));
    EXPECT_NE(column_line(bytes, kColumn).find("Lab"), std::string::npos)
        << column_line(bytes, kColumn);
}

} // namespace

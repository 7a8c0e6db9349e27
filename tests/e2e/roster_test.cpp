// The roster commands through the real program: adding a batch of students,
// inserting and deleting one, and the four sorts, each checked on the screen
// and in the gradebook the program saves.
#include "e2e/harness/class_session.h"

using namespace class_session;

namespace {

// Clicks the middle of a text shown on the screen (a button's label).
void click_on(TerminalSession& s, const std::string& label) {
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c + static_cast<int>(label.size()) <= 80; ++c)
            if (text_at(s, r, c, static_cast<int>(label.size())) == label) {
                ASSERT_EQ(send_click(s, r, c + static_cast<int>(label.size()) / 2), 1);
                return;
            }
    FAIL() << "no " << label << " on the screen\n" << dump_screen(s);
}

class RosterTest : public ClassSession {
  protected:
    void open_add_students() {
        press_all({"Alt-o", "n"});
        ASSERT_TRUE(shows("[ Add Students ]")) << dump_screen(s);
    }
    // The message box's text, then OK.
    void expect_message(const std::string& text) {
        ASSERT_TRUE(shows(text)) << dump_screen(s);
        press("Enter");
        ASSERT_TRUE(wait_until(
            s,
            [&](const TerminalSession& t) {
                return screen_text(t).find(text) == std::string::npos;
            },
            3000))
            << dump_screen(s);
    }
};

const std::vector<std::string> kThree = {student("Adams, Ann", "A1", "01"),
                                         student("Baker, Bill", "B2", "02"),
                                         student("Chen, Cora", "C3", "01")};

TEST_F(RosterTest, AddStudentsOffersTheFreeRoomUpToFifty) {
    struct {
        int students;
        const char* last_row;
        const char* beyond;
    } cases[] = {{260, " 40)", " 41)"}, {10, " 50)", " 51)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.students);
        close_session(s);
        start(numbered_class(c.students), "Student 001");
        open_add_students();
        EXPECT_TRUE(shows("  1)")) << dump_screen(s);
        for (int i = 0; i < 10; ++i)
            press("PgDn");
        EXPECT_TRUE(shows(c.last_row)) << dump_screen(s);
        EXPECT_EQ(screen_text(s).find(c.beyond), std::string::npos) << dump_screen(s);
        press_all({"Esc", "Esc"}); // out of the list, out of the dialog
        ASSERT_TRUE(wait_until(
            s,
            [](const TerminalSession& t) {
                return screen_text(t).find("Add Students") == std::string::npos;
            },
            3000));
        EXPECT_EQ(static_cast<int>(saved_students().size()), c.students);
    }
}

TEST_F(RosterTest, AddedStudentsStandAboveTheCursorInDialogOrder) {
    start_students(kThree, "Adams");
    press("Down"); // Baker
    open_add_students();
    type("New, Nora");
    press("Tab");
    type("N-1");
    press("Tab");
    type("07");
    press("Enter"); // the next row's name
    press("Tab");
    type("ID only");
    press_all({"Enter", "Enter"}); // the third row's name
    press_all({"Tab", "Tab"});
    type("09"); // only a section: not added
    press("Enter");
    press("Tab");
    type("Last-ID");
    press("Ctrl-Enter");
    ASSERT_TRUE(wait_until(
        s,
        [](const TerminalSession& t) {
            return screen_text(t).find("Add Students") == std::string::npos;
        },
        3000));
    EXPECT_EQ(name_at(1), "New, Nora");
    EXPECT_EQ(name_at(4), "Baker, Bill");
    std::vector<std::string> lines = saved_students();
    ASSERT_EQ(lines.size(), 6u);
    const char* names[] = {"Adams, Ann", "New, Nora", "", "", "Baker, Bill", "Chen, Cora"};
    const char* ids[] = {"A1", "N-1", "ID only", "Last-ID", "B2", "C3"};
    const char* sections[] = {"01", "07", "", "", "02", "01"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(name_in(lines[i]), names[i]) << i;
        EXPECT_EQ(id_in(lines[i]), ids[i]) << i;
        EXPECT_EQ(section_in(lines[i]), sections[i]) << i;
    }
}

TEST_F(RosterTest, AddStudentsToAnEmptyClassDropsItsBlankRecord) {
    start_students({student("")}, "");
    open_add_students();
    type("Zed, Zoe");
    press_all({"Enter", "Enter", "Enter"}); // ID, section, the next row's name
    type("Young, Yan");
    press("Ctrl-Enter");
    ASSERT_TRUE(wait_for_text(s, kFirstRow, kNameCol, "Zed, Zoe", 3000)) << dump_screen(s);
    EXPECT_EQ(saved_names(), (std::vector<std::string>{"Zed, Zoe", "Young, Yan"}));
}

// With a row typed, leaving by Cancel or Esc asks first: No goes back to the
// dialog with the row kept (the focus where it was), Yes adds nobody.
TEST_F(RosterTest, CancelAndEscAddNobody) {
    struct Way {
        const char* name;
        std::vector<std::string> leave; // from the list
        std::vector<std::string> again; // from where No left the focus
    };
    const Way ways[] = {
        {"Cancel", {"Esc", "Tab", "Enter"}, {"Enter"}}, // to Accept, on to Cancel
        {"Esc", {"Esc", "Esc"}, {"Esc"}},               // out of the list, out of the dialog
    };
    start_students(kThree, "Adams");
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        open_add_students();
        type("Nobody");
        press_all(way.leave);
        ASSERT_TRUE(shows("Cancel Operation?")) << dump_screen(s); // a row was typed
        press_all({"Right", "Enter"}); // No: the dialog goes on, the row kept
        ASSERT_TRUE(wait_until(
            s,
            [](const TerminalSession& t) {
                return screen_text(t).find("Cancel Operation?") == std::string::npos;
            },
            3000))
            << dump_screen(s);
        EXPECT_TRUE(shows("Nobody")) << dump_screen(s);
        EXPECT_TRUE(shows("[ Add Students ]")) << dump_screen(s);
        press_all(way.again);
        ASSERT_TRUE(shows("Cancel Operation?")) << dump_screen(s);
        press("Enter"); // Yes
        ASSERT_TRUE(wait_until(
            s,
            [](const TerminalSession& t) {
                return screen_text(t).find("Add Students") == std::string::npos;
            },
            3000))
            << dump_screen(s);
    }
    EXPECT_EQ(saved_names(), (std::vector<std::string>{"Adams, Ann", "Baker, Bill", "Chen, Cora"}));
}

// With nothing typed, Cancel and Esc leave at once.
TEST_F(RosterTest, CancelAndEscWithNothingTypedAskNothing) {
    start_students(kThree, "Adams");
    for (const std::vector<std::string>& keys :
         {std::vector<std::string>{"Esc", "Esc"}, std::vector<std::string>{"Esc", "Tab", "Enter"}}) {
        open_add_students();
        press_all(keys);
        ASSERT_TRUE(wait_until(
            s,
            [](const TerminalSession& t) {
                return screen_text(t).find("Add Students") == std::string::npos;
            },
            3000))
            << dump_screen(s);
        EXPECT_EQ(screen_text(s).find("Cancel Operation?"), std::string::npos);
    }
}

// Up on the first row stays there: the Enter after it is the list's, not a
// button's, and the typed row is added.
TEST_F(RosterTest, UpOnTheFirstAddStudentsRowStays) {
    start_students(kThree, "Adams");
    for (const char* up : {"Up", "Ctrl-Up"}) {
        SCOPED_TRACE(up);
        open_add_students();
        type("Kept, Kay");
        press(up);
        press("Enter"); // to the ID field
        type("K-9");
        EXPECT_TRUE(shows("[ Add Students ]")) << dump_screen(s);
        press("Ctrl-Enter");
        ASSERT_TRUE(wait_for_text(s, kFirstRow, kNameCol, "Kept, Kay", 3000)) << dump_screen(s);
    }
    EXPECT_EQ(saved_names(), (std::vector<std::string>{"Kept, Kay", "Kept, Kay", "Adams, Ann",
                                                       "Baker, Bill", "Chen, Cora"}));
}

// A click on Accept or Cancel chooses it while the focus is in the list.
TEST_F(RosterTest, AClickOnAnAddStudentsButtonChoosesItFromTheList) {
    start_students(kThree, "Adams");
    open_add_students();
    type("Clicked, Carl");
    click_on(s, "Accept");
    ASSERT_TRUE(wait_for_text(s, kFirstRow, kNameCol, "Clicked, Carl", 3000)) << dump_screen(s);
    open_add_students();
    type("Never, Nell");
    click_on(s, "Cancel");
    ASSERT_TRUE(shows("Cancel Operation?")) << dump_screen(s);
    press("Enter"); // Yes
    ASSERT_TRUE(wait_until(
        s,
        [](const TerminalSession& t) {
            return screen_text(t).find("Add Students") == std::string::npos;
        },
        3000))
        << dump_screen(s);
    EXPECT_EQ(saved_names(), (std::vector<std::string>{"Clicked, Carl", "Adams, Ann", "Baker, Bill",
                                                       "Chen, Cora"}));
}

TEST_F(RosterTest, InsertAtTwoHundredNinetyNineWorksOnceThenTheTableIsFull) {
    start(numbered_class(299), "Student 001");
    press("Down");
    press_all({"Alt-o", "i"});
    ASSERT_TRUE(wait_for_text(s, kFirstRow + 2, kNameCol, "Student 002", 3000)) << dump_screen(s);
    EXPECT_EQ(name_at(1), "");
    press_all({"Alt-o", "i"});
    expect_message("Too many students!");
    press_all({"Alt-o", "n"});
    expect_message("Too many students!");
    std::vector<std::string> names = saved_names();
    ASSERT_EQ(names.size(), 300u);
    EXPECT_EQ(names[0], "Student 001");
    EXPECT_EQ(names[1], "");
    EXPECT_EQ(names[2], "Student 002");
    EXPECT_EQ(names[299], "Student 299");
}

TEST_F(RosterTest, DeleteAsksThenRemovesTheStudent) {
    start_students(kThree, "Adams");
    press("Down");
    press_all({"Alt-o", "d"});
    ASSERT_TRUE(shows("Delete the student:")) << dump_screen(s);
    EXPECT_TRUE(shows("Baker, Bill"));
    EXPECT_TRUE(shows("B2"));
    press_all({"Tab", "Enter"}); // Cancel
    ASSERT_TRUE(wait_until(
        s,
        [](const TerminalSession& t) {
            return screen_text(t).find("Delete the") == std::string::npos;
        },
        3000));
    EXPECT_EQ(name_at(1), "Baker, Bill");
    press_all({"Alt-o", "d"});
    ASSERT_TRUE(shows("Delete the student:")) << dump_screen(s);
    press("Enter"); // Do it
    ASSERT_TRUE(wait_for_text(s, kFirstRow + 1, kNameCol, "Chen, Cora", 3000)) << dump_screen(s);
    EXPECT_EQ(saved_names(), (std::vector<std::string>{"Adams, Ann", "Chen, Cora"}));
}

// The note goes when the deletion is saved, not before.
TEST_F(RosterTest, DeletingAStudentDeletesTheStudentsNoteWhenSaved) {
    write_file_bytes(dir + "/class.TLN", "");
    start_students(kThree, "Adams");
    press("Down");
    press("Alt-n");
    ASSERT_TRUE(shows(" Name:")) << dump_screen(s);
    type("Moved away.");
    press("Ctrl-Enter");
    ASSERT_TRUE(wait_for_text(s, kFirstRow + 1, 16, "*", 5000)) << dump_screen(s);
    const std::string before = read_file_bytes(dir + "/class.TLN");
    ASSERT_NE(before.find("\n1 <"), std::string::npos) << before;
    press_all({"Alt-o", "d"});
    ASSERT_TRUE(shows("Delete the student:")) << dump_screen(s);
    press("Enter");
    ASSERT_TRUE(wait_for_text(s, kFirstRow + 1, kNameCol, "Chen, Cora", 3000)) << dump_screen(s);
    EXPECT_EQ(read_file_bytes(dir + "/class.TLN"), before); // not saved yet
    std::vector<std::string> lines = saved_students();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(name_in(lines[1]), "Chen, Cora");
    const std::string after = read_file_bytes(dir + "/class.TLN");
    EXPECT_EQ(after.find("\n1 <"), std::string::npos) << after; // the slot is released
}

TEST_F(RosterTest, DeletingTheOnlyStudentLeavesOneEmptyRow) {
    start_students({student("Solo, Sam", "S1", "01", {{0, "    90"}})}, "Solo");
    press_all({"Alt-o", "d"});
    ASSERT_TRUE(shows("Solo, Sam")) << dump_screen(s);
    press("Enter");
    ASSERT_TRUE(wait_for_text(s, kFirstRow, kNameCol, "                ", 3000)) << dump_screen(s);
    EXPECT_EQ(text_at(s, kFirstRow, 1, 4), "  1)");
    std::vector<std::string> lines = saved_students();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(name_in(lines[0]), "");
    EXPECT_EQ(score_in(lines[0], 0), "      ");
}

// The sorts, each on a fresh copy of a class with the edge cases: names that
// differ only in case, an empty average, a column holding a dropped 70, 95,
// B+ and A, and students whose keys compare equal.
struct SortCase {
    const char* name;
    std::vector<std::string> keys;
    std::vector<std::string> order;
};

// How a case is named in the test output.
void PrintTo(const SortCase& c, std::ostream* os) {
    *os << c.name;
}

class SortTest : public RosterTest, public ::testing::WithParamInterface<SortCase> {};

const std::vector<std::string> kSortClass = {
    student("adams", "C3", "02", {{0, "  L=70"}}, "  88.5"),
    student("Baker", "A1", "01", {{0, "    95"}}, ""),
    student("ADAMS", "B2", "02", {{0, "    B+"}}, "    92"),
    student("Cole", "A1", "01", {{0, "     A"}}, "    92"),
};

TEST_P(SortTest, OrdersTheRoster) {
    const SortCase& c = GetParam();
    start_students(kSortClass, "adams");
    for (const std::string& k : c.keys)
        if (k == "(score 1)")
            go_to_score(0);
        else
            press(k);
    for (std::size_t i = 0; i < c.order.size(); ++i)
        EXPECT_TRUE(wait_for_text(s, kFirstRow + static_cast<int>(i), kNameCol,
                                  pad(c.order[i], 16).substr(0, c.order[i].empty() ? 0 : 16), 3000))
            << i << "\n"
            << dump_screen(s);
    press("Alt-x"); // names again, whatever the case showed
    std::vector<std::string> names = saved_names();
    EXPECT_EQ(names, c.order);
}

INSTANTIATE_TEST_SUITE_P(
    Sorts, SortTest,
    ::testing::Values(
        // Both forms of Adams before Baker, in the order they had.
        SortCase{"alphabetize", {"Alt-a"}, {"adams", "ADAMS", "Baker", "Cole"}},
        // The empty average first, then 92 (two students, in their order), then 88.5.
        SortCase{"rank_by_average", {"Alt-r"}, {"Baker", "ADAMS", "Cole", "adams"}},
        // The letter grades first (A, then B+), then 95, then the dropped 70.
        SortCase{"sort_by_score", {"(score 1)", "Alt-o", "s"}, {"Cole", "ADAMS", "Baker", "adams"}},
        SortCase{"group_by_section", {"Alt-g"}, {"Baker", "Cole", "adams", "ADAMS"}},
        // With IDs shown: A1 (two students, in their order), B2, C3.
        SortCase{
            "alphabetize_ids", {"Alt-x", "Alt-a", "Alt-x"}, {"Baker", "Cole", "ADAMS", "adams"}},
        SortCase{"group_by_section_ids",
                 {"Alt-x", "Alt-g", "Alt-x"},
                 {"Baker", "Cole", "ADAMS", "adams"}}),
    [](const ::testing::TestParamInfo<SortCase>& i) { return std::string(i.param.name); });

TEST_F(RosterTest, SortByScoreOutsideAScoreColumnOnlyAlerts) {
    start_students(kSortClass, "adams");
    int bells = bell_count(s);
    press_all({"Alt-o", "s"}); // the cursor is on the name
    EXPECT_TRUE(wait_status("Cursor is not in a score column.")) << dump_screen(s);
    EXPECT_GT(bell_count(s), bells);
    pause(1100);
    press("F3"); // the roster layout
    ASSERT_TRUE(wait_until(
        s, [](const TerminalSession& t) { return text_at(t, 3, 8, 5) == "adams"; }, 3000))
        << dump_screen(s);
    press("F4");
    ASSERT_TRUE(wait_for_text(s, kFirstRow, kNameCol, "adams", 3000)) << dump_screen(s);
    EXPECT_EQ(saved_names(), (std::vector<std::string>{"adams", "Baker", "ADAMS", "Cole"}));
}

} // namespace

// Finding a student with Ctrl-F on a class of 300, and scores brought in
// from a CSV file through the File menu, through the real program in a
// pseudo-terminal.
//
// Find: two characters reach a student far down the roster, in the column
// the cursor was in; case and accents do not count; F3 and Ctrl-F go to the
// next one and round to the first with a message; Esc puts the cursor back;
// no student matching says so; nothing in the class changes.
//
// Import: the counts and the lines of what would change are shown, the
// question is asked, the cells are written and shown, and one undo takes
// them all back to the loaded file byte for byte.
#include "e2e/harness/class_session.h"

using namespace class_session;

namespace {

constexpr int kMarkerCol = 15;
const char* const kMarker = "\u25BA";

class FindImportTest : public ClassSession {
  protected:
    // The student name on the row the view's marker is on ("" when none is
    // shown).
    std::string marked_name() {
        for (int r = kFirstRow; r < 23; ++r)
            if (text_at(s, r, kMarkerCol, 1) == kMarker) return trimmed(text_at(s, r, kNameCol, 16));
        return "";
    }
    bool marker_on(const std::string& name) {
        return wait_until(
            s, [&](const TerminalSession&) { return marked_name() == name; }, 5000);
    }
    bool prompt_open() { return text_at(s, 1, 2, 14) == " Find student:"; }
    void open_prompt() {
        press("Ctrl-F");
        ASSERT_TRUE(wait_until(
            s, [&](const TerminalSession&) { return prompt_open(); }, 5000))
            << dump_screen(s);
    }
    void close_with(const std::string& key) {
        press(key);
        ASSERT_TRUE(wait_until(
            s, [&](const TerminalSession&) { return !prompt_open(); }, 5000))
            << dump_screen(s);
    }
    void type_utf8(const std::string& text) {
        ASSERT_EQ(send_text(s, text), 1);
        settle();
    }
};

// 300 students "Student 001" ...; at row 11 "Zola Brown", at row 120 "José
// Ramírez" (é and í in PC bytes), at row 250 "Zoë Quinn".
std::string big_class() {
    std::vector<std::string> students;
    for (int i = 1; i <= 300; ++i) {
        char name[32], id[32];
        std::snprintf(name, sizeof name, "Student %03d", i);
        std::snprintf(id, sizeof id, "ID-%04d", i);
        std::string n = name;
        if (i == 11) n = "Zola Brown";
        if (i == 120) n = "Jos\x82 Ram\xA1rez";
        if (i == 250) n = "Zo\x89 Quinn";
        students.push_back(student(n, id, "01", {{2, "    7" + std::to_string(i % 10)}}));
    }
    return gradebook_text(students);
}

TEST_F(FindImportTest, FindReachesAStudentInTwoKeysAndLeavesTheClassAsItWas) {
    start(big_class(), "Student 001");
    go_to_score(2);
    const int col = cursor_col();

    // Two characters reach row 250; Enter keeps it, in the same column.
    open_prompt();
    type("qu");
    ASSERT_TRUE(marker_on("Zo\u00EB Quinn")) << dump_screen(s);
    EXPECT_EQ(text_at(s, 1, 17, 2), "qu");
    EXPECT_EQ(cursor_row(), 1);
    EXPECT_EQ(cursor_col(), 19) << "the cursor after the text typed";
    close_with("Enter");
    EXPECT_EQ(trimmed(text_at(s, cursor_row(), kNameCol, 16)), "Zo\u00EB Quinn") << dump_screen(s);
    EXPECT_EQ(text_at(s, cursor_row(), 1, 4), "250)");
    EXPECT_EQ(cursor_col(), col);

    // Case does not count: "ZO" is Zola first, from the top; F3 the next,
    // then round to the first again with a message; Esc goes back.
    open_prompt();
    type("ZO");
    ASSERT_TRUE(marker_on("Zola Brown")) << dump_screen(s);
    press("F3");
    ASSERT_TRUE(marker_on("Zo\u00EB Quinn")) << dump_screen(s);
    press("Ctrl-F");
    ASSERT_TRUE(marker_on("Zola Brown")) << dump_screen(s);
    EXPECT_TRUE(wait_status("Round to the first student again")) << dump_screen(s);
    close_with("Esc");
    EXPECT_EQ(trimmed(text_at(s, cursor_row(), kNameCol, 16)), "Zo\u00EB Quinn") << dump_screen(s);
    EXPECT_EQ(cursor_col(), col);

    // Accents do not count either way: "zoé" finds Zoë, "RAMIREZ" finds
    // Ramírez; Backspace takes a character back.
    open_prompt();
    type("zox");
    press("Backspace");
    type_utf8("\u00E9");
    ASSERT_TRUE(marker_on("Zo\u00EB Quinn")) << dump_screen(s);
    for (int i = 0; i < 3; ++i)
        press("Backspace");
    type("RAMIREZ");
    ASSERT_TRUE(marker_on("Jos\u00E9 Ram\u00EDrez")) << dump_screen(s);
    // An ID is found as well.
    for (int i = 0; i < 7; ++i)
        press("Backspace");
    type("id-0007");
    ASSERT_TRUE(marker_on("Student 007")) << dump_screen(s);
    close_with("Enter");
    EXPECT_EQ(cursor_col(), col);

    // None matches: said on the status line, with a beep.
    const int bells = bell_count(s);
    open_prompt();
    type("xq");
    EXPECT_TRUE(wait_status("No student matches")) << dump_screen(s);
    EXPECT_GT(bell_count(s), bells);
    close_with("Esc");
    EXPECT_EQ(trimmed(text_at(s, cursor_row(), kNameCol, 16)), "Student 007");

    // Nothing was changed: the class saved is the class loaded.
    EXPECT_EQ(save(), original);
}

// The class of four: column 1 "Homework", column 2 "Course total", the
// others without a title.
std::string four_students() {
    std::string text = gradebook_text({student("Lee, Ann", "S1001", "", {{0, "    10"}, {1, "    23"}}),
                                       student("Garc\241a, Jos\202", "S1002"),
                                       student("O'Brien, Liam", "S1003"),
                                       student("Chen, Wei", "S1004", "", {{1, "   100"}})});
    std::string out;
    std::size_t at = 0;
    int column = 0;
    bool scores = false;
    while (at < text.size()) {
        std::size_t end = text.find("\r\n", at);
        std::string l = text.substr(at, end - at);
        at = end + 2;
        if (l == "#Student records") scores = false;
        if (scores) {
            ++column;
            char head[16];
            std::snprintf(head, sizeof head, "%12.12s",
                          column == 1 ? "Homework" : column == 2 ? "Course total" : " ");
            l.replace(0, 12, head);
        }
        if (l == "#Score information") scores = true;
        out += l + "\r\n";
    }
    return out;
}

TEST_F(FindImportTest, ImportFromTheFileMenuShowsAsksWritesAndIsOneUndoStep) {
    start(four_students(), "Lee, Ann");
    std::filesystem::copy_file(fixture_path("scores/classroom_tool.csv"), dir + "/scores.csv");
    const std::string cell_before = score_at(0, 2);
    menu("Alt-f", "i");
    ASSERT_TRUE(shows("[ Import scores ]")) << dump_screen(s);
    type("scores.csv");
    press("Enter");
    ASSERT_TRUE(shows("5 written, 0 unchanged, 1 refused, 1 unmatched")) << dump_screen(s);
    EXPECT_TRUE(shows("row 3: Lee, Ann, column 3 \"Spelling test\": (empty) -> 18")) << dump_screen(s);
    EXPECT_TRUE(shows("row 5: \"OBrien, Liam\" matches no student")) << dump_screen(s);
    press("Esc");
    ASSERT_TRUE(shows("Write 5 scores?")) << dump_screen(s);
    press("Enter"); // YES
    ASSERT_TRUE(wait_status("5 scores written")) << dump_screen(s);
    EXPECT_TRUE(wait_until(
        s, [&](const TerminalSession&) { return score_at(0, 2) == "    18"; }, 5000))
        << dump_screen(s);
    EXPECT_EQ(score_at(0, 3), "    10");
    EXPECT_EQ(score_at(1, 2), "    17");
    EXPECT_EQ(score_at(3, 2), "    19");
    pause(1100); // the message's second
    const std::string written = save();
    EXPECT_NE(column_line(written, 2).find("Spelling tes"), std::string::npos)
        << column_line(written, 2);
    EXPECT_EQ(score_in(student_lines(written)[1], 3), "     9");

    // One undo takes every cell and both column titles back.
    press("Alt-Backspace");
    ASSERT_TRUE(wait_status("Import scores")) << dump_screen(s);
    EXPECT_TRUE(wait_until(
        s, [&](const TerminalSession&) { return score_at(0, 2) == cell_before; }, 5000))
        << dump_screen(s);
    pause(1100);
    EXPECT_EQ(save(), original);
}

// Esc at the question writes nothing; a file refused whole says why and
// changes nothing; locked score columns take no import.
TEST_F(FindImportTest, ImportAnsweredNoOrRefusedChangesNothing) {
    start(four_students(), "Lee, Ann");
    write_file_bytes(dir + "/good.csv", "ID,Quiz\nS1001,5\n");
    write_file_bytes(dir + "/bad.csv", "ID,Quiz\nS1001,\"5\n");
    menu("Alt-f", "i");
    ASSERT_TRUE(shows("[ Import scores ]")) << dump_screen(s);
    type("good.csv");
    press("Enter");
    ASSERT_TRUE(shows("1 written, 0 unchanged, 0 refused, 0 unmatched")) << dump_screen(s);
    press("Esc");
    ASSERT_TRUE(shows("Write 1 score?")) << dump_screen(s);
    press("Esc"); // NO
    ASSERT_TRUE(wait_until(
        s, [&](const TerminalSession& t) { return screen_text(t).find("Write 1") == std::string::npos; },
        5000));
    menu("Alt-f", "i");
    ASSERT_TRUE(shows("[ Import scores ]")) << dump_screen(s);
    type("bad.csv");
    press("Enter");
    ASSERT_TRUE(shows("row 2: a quoted field is never closed")) << dump_screen(s);
    ASSERT_TRUE(shows("Nothing was changed.")) << dump_screen(s);
    press("Esc");
    EXPECT_EQ(score_at(0, 2), "      ");
    pause(1100);
    // With the score columns locked the import only says so.
    press("Ctrl-F6");
    ASSERT_TRUE(wait_status("Score columns are now LOCKED")) << dump_screen(s);
    pause(1100);
    menu("Alt-f", "i");
    EXPECT_TRUE(wait_status("Score columns are LOCKED")) << dump_screen(s);
    press("F5");
    ASSERT_TRUE(wait_status("All fields are now UNLOCKED")) << dump_screen(s);
    pause(1100);
    EXPECT_EQ(save(), original);
}

} // namespace

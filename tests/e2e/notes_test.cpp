// The note commands through the real program: a note typed in the student
// note dialog, the class note, viewing, deleting, and what stays on disk.
// The student dialog's window stands at row 4, column 14; its text area's
// text starts at row 7, column 16.
#include "e2e/harness/terminal_session.h"
#include "support/fixture_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

constexpr char kSep = 0x0F;

class NotesTest : public ::testing::Test {
  protected:
    TempDir dir;
    TerminalSession s;

    std::string gradebook() { return dir.file("class.tly"); }
    std::string notes() { return dir.file("class.TLN"); }

    void start() {
        SessionOptions o;
        o.argv = {TALLY_BINARY, "class.tly"};
        o.working_dir = dir.path;
        ASSERT_EQ(start_session(s, o), 1);
        ASSERT_TRUE(wait_for_text(s, 2, 17, "Adams", 10000)) << dump_screen(s);
        ASSERT_TRUE(wait_quiet(s, 100));
    }
    void SetUp() override {
        write_file_bytes(gradebook(), read_file_bytes(fixture_path("sheet_class.tly")));
        write_file_bytes(notes(), "");
    }
    void press(const std::string& key) {
        ASSERT_EQ(send_key(s, key), 1) << key;
        wait_quiet(s, 50, 5000);
    }
    void type(const std::string& text) {
        ASSERT_EQ(send_text(s, text), 1);
        wait_quiet(s, 50, 5000);
    }
    bool gone(const std::string& text) {
        return wait_until(
            s,
            [&](const TerminalSession& t) {
                return screen_text(t).find(text) == std::string::npos;
            },
            5000);
    }
    // Starts after a run that quit without saving: the change journal's
    // offer is declined, so the class is the file as saved.
    void start_declining_recovery() {
        SessionOptions o;
        o.argv = {TALLY_BINARY, "class.tly"};
        o.working_dir = dir.path;
        ASSERT_EQ(start_session(s, o), 1);
        ASSERT_TRUE(wait_for_text(s, "unsaved change", 10000)) << dump_screen(s);
        press("Enter");
        ASSERT_TRUE(wait_for_text(s, "Recover unsaved changes?", 5000)) << dump_screen(s);
        press("Right");
        press("Enter"); // No
        ASSERT_TRUE(wait_for_text(s, 2, 17, "Adams", 5000)) << dump_screen(s);
    }
    // Exit without saving, through the File menu.
    void exit_without_saving() {
        press("Esc");
        press("f");
        press("x");
        ASSERT_TRUE(wait_for_text(s, "Quit WITHOUT Saving?", 5000)) << dump_screen(s);
        press("Enter");
        int status = -1;
        ASSERT_TRUE(wait_for_exit(s, 5000, &status)) << dump_screen(s);
        EXPECT_EQ(status, 0);
        close_session(s);
    }
};

TEST_F(NotesTest, ANoteAcceptedThenExitWithoutSavingIsStillTheStudentsNextTime) {
    start();
    press("Alt-n");
    ASSERT_TRUE(wait_for_text(s, 5, 15, " Name:", 5000)) << dump_screen(s);
    EXPECT_EQ(text_at(s, 5, 22, 10), "Adams, Ann");
    type("Called parent.");
    ASSERT_TRUE(wait_for_text(s, 8, 28, "Called parent.", 5000)) << dump_screen(s);
    press("Ctrl-Enter"); // accepted at once
    ASSERT_TRUE(gone("Accept")) << dump_screen(s);
    const std::string file = read_file_bytes(notes());
    EXPECT_NE(file.find(std::string(1, kSep) + "\n1 <Adams> \n"), std::string::npos) << file;
    EXPECT_NE(file.find(": Called parent."), std::string::npos) << file;
    // The note flag shows, and the saved gradebook links the student to slot 1.
    EXPECT_NE(read_file_bytes(gradebook()).find("0x1 "), std::string::npos);
    exit_without_saving();

    start();
    press("Alt-v");
    ASSERT_TRUE(wait_for_text(s, "Called parent.", 5000)) << dump_screen(s);
    EXPECT_TRUE(wait_for_text(s, "[ Adams, Ann ]", 1000)) << dump_screen(s);
    press("Esc");
    ASSERT_TRUE(gone("Called parent."));
}

TEST_F(NotesTest, EscInTheTextMovesToAcceptAndASecondEscOnlyBeeps) {
    start();
    press("Alt-n");
    ASSERT_TRUE(wait_for_text(s, 5, 15, " Name:", 5000)) << dump_screen(s);
    type("x");
    press("Esc");
    int before = bell_count(s);
    press("Esc");
    ASSERT_TRUE(wait_until(
        s, [&](const TerminalSession& t) { return bell_count(t) > before; }, 3000));
    EXPECT_TRUE(wait_for_text(s, 5, 15, " Name:", 500)); // still open
    press("Enter");                                      // Accept is the current field
    ASSERT_TRUE(gone("Accept")) << dump_screen(s);
    EXPECT_NE(read_file_bytes(notes()).find(": x"), std::string::npos);
}

TEST_F(NotesTest, EachEditAddsOneDateStampAndDeleteKeepsTheTextUnderSlotZero) {
    start();
    press("Alt-n");
    ASSERT_TRUE(wait_for_text(s, 5, 15, " Name:", 5000)) << dump_screen(s);
    press("Esc"); // to Accept, then Cancel: nothing written
    press("Tab");
    press("Enter");
    ASSERT_TRUE(gone("Accept")) << dump_screen(s);
    EXPECT_EQ(read_file_bytes(notes()), "");
    press("Alt-n");
    ASSERT_TRUE(wait_for_text(s, 5, 15, " Name:", 5000)) << dump_screen(s);
    type("first");
    press("Ctrl-Enter");
    ASSERT_TRUE(gone("Accept")) << dump_screen(s);
    press("Alt-n");
    ASSERT_TRUE(wait_for_text(s, 5, 15, " Name:", 5000)) << dump_screen(s);
    // Two stamps now: the first edit's and this one's, each once.
    type("second");
    press("Ctrl-Enter");
    ASSERT_TRUE(gone("Accept")) << dump_screen(s);
    std::string file = read_file_bytes(notes());
    std::size_t text = file.find("\n1 <Adams> \n");
    ASSERT_NE(text, std::string::npos) << file;
    std::string note = file.substr(text + 12);
    EXPECT_EQ(note.size(), 13u + 5u + 13u + 6u) << note;
    EXPECT_EQ(note.substr(13, 5), "first");
    EXPECT_EQ(note.substr(31), "second");
    // Delete, confirmed.
    press("Alt-n");
    ASSERT_TRUE(wait_for_text(s, 5, 15, " Name:", 5000)) << dump_screen(s);
    press("Esc");
    press("Tab");
    press("Tab");
    press("Enter");
    ASSERT_TRUE(wait_for_text(s, "Delete note?", 5000)) << dump_screen(s);
    press("Enter");
    ASSERT_TRUE(gone("Accept")) << dump_screen(s);
    file = read_file_bytes(notes());
    EXPECT_NE(file.find(std::string(1, kSep) + " 0 <Adams>"), std::string::npos) << file;
    EXPECT_NE(file.find("second"), std::string::npos);
    press("Alt-v");
    ASSERT_TRUE(wait_for_text(s, 24, -1, "No note available.", 5000)) << dump_screen(s);
}

TEST_F(NotesTest, TheClassNote) {
    write_file_bytes(notes(), "Field trip Friday." + std::string(1, kSep) + "\n2 <Baker> \nkept\n");
    start();
    press("Shift-Alt-v");
    ASSERT_TRUE(wait_for_text(s, "[ Class Note ]", 5000)) << dump_screen(s);
    EXPECT_TRUE(wait_for_text(s, "Field trip Friday.", 1000));
    press("Esc");
    ASSERT_TRUE(gone("[ Class Note ]"));
    press("Shift-Alt-n");
    ASSERT_TRUE(wait_for_text(s, " Class Note:", 5000)) << dump_screen(s);
    type("Bus at 8.");
    press("Ctrl-Enter");
    ASSERT_TRUE(gone(" Class Note:")) << dump_screen(s);
    const std::string file = read_file_bytes(notes());
    EXPECT_EQ(file.substr(0, 18), "Field trip Friday.");
    EXPECT_NE(file.find(": Bus at 8.\n" + std::string(1, kSep) + "\n2 <Baker> \nkept\n"),
              std::string::npos)
        << file;
    EXPECT_EQ(read_file_bytes(dir.file("class.bkn")),
              "Field trip Friday." + std::string(1, kSep) + "\n2 <Baker> \nkept\n");
}

// The key that opens the dialog, a click into its text and a letter, typed
// ahead in one write: the dialog reads the click before it was ever drawn,
// and the click still lands in the text (past the last row's text: on the
// last row, under the click's column), not anywhere else.
TEST_F(NotesTest, AClickTypedAheadWithTheDialogLandsInItsText) {
    start();
    char click[40];
    std::snprintf(click, sizeof click, "\x1b[<0;%d;%dM\x1b[<0;%d;%dm", 21, 13, 21, 13);
    ASSERT_EQ(send_bytes(s, key_bytes("Alt-n", false) + click + "Z"), 1);
    // The date stamp's row: "Www Mmm dd: ", the Z after the day's name.
    ASSERT_TRUE(wait_for_text(s, 8, 20, "Z", 5000)) << dump_screen(s);
    EXPECT_EQ(text_at(s, 8, 27, 2), ": ") << dump_screen(s);
    press("Ctrl-Enter");
    ASSERT_TRUE(gone("Accept")) << dump_screen(s);
    const std::string file = read_file_bytes(notes());
    EXPECT_NE(file.find(" Z"), std::string::npos) << file;
}

// A deleted student's note outlives the deletion until it is saved: quitting
// without saving keeps the note with its student, an undone deletion gives
// it back, and only a saved deletion marks it deleted in the note file.
TEST_F(NotesTest, ADeletedStudentsNoteStaysUntilTheDeletionIsSaved) {
    start();
    press("Alt-n");
    ASSERT_TRUE(wait_for_text(s, 5, 15, " Name:", 5000)) << dump_screen(s);
    type("Keep me.");
    press("Ctrl-Enter");
    ASSERT_TRUE(gone("Accept")) << dump_screen(s);
    const std::string noted = read_file_bytes(notes());
    ASSERT_NE(noted.find(std::string(1, kSep) + "\n1 <Adams> \n"), std::string::npos) << noted;
    auto delete_adams = [&] {
        press("Alt-o");
        press("d");
        ASSERT_TRUE(wait_for_text(s, "Delete the student:", 5000)) << dump_screen(s);
        press("Enter"); // Do it
        ASSERT_TRUE(gone("Adams, Ann")) << dump_screen(s);
    };
    auto view_adams = [&] {
        ASSERT_TRUE(wait_for_text(s, 2, 17, "Adams", 5000)) << dump_screen(s);
        press("Alt-v");
        ASSERT_TRUE(wait_for_text(s, "Keep me.", 5000)) << dump_screen(s);
        press("Esc");
        ASSERT_TRUE(gone("Keep me.")) << dump_screen(s);
    };

    // Deleted, not saved, quit: the note and the student's link to it stay.
    delete_adams();
    EXPECT_EQ(read_file_bytes(notes()), noted);
    exit_without_saving();
    start_declining_recovery();
    view_adams();

    // Deleted, then undone: the note is the student's again.
    delete_adams();
    press("Alt-Backspace");
    view_adams();
    EXPECT_EQ(read_file_bytes(notes()), noted);

    // Deleted and saved: now the note is deleted (its text kept under 0).
    delete_adams();
    press("Alt-s");
    ASSERT_TRUE(wait_for_text(s, "File Saved.", 5000)) << dump_screen(s);
    const std::string after = read_file_bytes(notes());
    EXPECT_NE(after.find(std::string(1, kSep) + " 0 <Adams>"), std::string::npos) << after;
    EXPECT_NE(after.find("Keep me."), std::string::npos) << after;
    EXPECT_EQ(read_file_bytes(gradebook()).find("Adams"), std::string::npos);
}

} // namespace

#include "shell/command_dispatcher.h"

#include "core/class_record.h"
#include "core/student_table.h"
#include "screen/inspection.h"
#include "screen/keyboard.h"
#include "screen/list.h"
#include "sheet/grid_view.h"
#include "support/fixture_files.h"
#include "ui/command_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

// Each code belongs to one command: two commands claiming the same code
// would leave one of them unreachable.
TEST(CommandTables, NoCodeIsClaimedTwice) {
    std::map<int, int> seen;
    for (const CommandEntry& e : CommandTable()) {
        EXPECT_NE(e.run, nullptr) << "code " << e.code;
        EXPECT_EQ(++seen[e.code], 1) << "code " << e.code;
    }
}

TEST(CommandTables, TheMenusCodesAreFoundAndOthersAreNot) {
    const int carried_out[] = {0,   101, 102, 103, 104, 105, 107, 201, 202, 203, 204, 205, 206,
                               207, 208, 209, 210, 211, 302, 303, 304, 305, 306, 307, 308, 309,
                               310, 311, 312, 313, 314, 315, 601, 602, 701, 702, 703, 704, 800};
    for (int code : carried_out)
        EXPECT_NE(FindCommand(code), nullptr) << "code " << code;
    for (int code : {-1, 1, 100, 999, 99})
        EXPECT_EQ(FindCommand(code), nullptr) << "code " << code;
}

TEST(CommandTables, OnlyTheScrollButtonsLeaveTheDispatcherWithZero) {
    for (const CommandEntry& e : CommandTable()) {
        const bool scroll = e.code >= 701 && e.code <= 704;
        EXPECT_EQ(e.dispatched, scroll ? 0 : 1) << "code " << e.code;
    }
}

// ---- the dispatcher and the view it stores and refills

namespace {

// A class of two students in the spreadsheet view of a Session connected as
// the program connects it, its gradebook a new file in a directory of its own.
class DispatcherViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (StudentCount(cls) < 0) {
            ASSERT_EQ(AllocateTable(cls, nullptr), 1);
        }
        ClearTable(cls);
        ResetClassRecord(cls);
        const char* names[] = {"Ann", "Bob"};
        for (int i = 0; i < 2; ++i) {
            StudentRecord r;
            ClearRecord(&r);
            std::snprintf(r.name, sizeof r.name, "%s", names[i]);
            ASSERT_EQ(i == 0 ? PutRecord(cls, 0, r) : AppendRecord(cls, r, nullptr), 1);
        }
        ConnectSession(s);
        std::snprintf(s.gradebook.gradebook_name, kGradebookNameSize, "%s",
                      dir.file("class.tly").c_str());
        ASSERT_EQ(OpenGridView(s), 1);
        ASSERT_EQ(FillGrid(s), 1);
    }
    void TearDown() override {
        key_feed_bytes("", 0);
        CloseGridView(s);
        ReleaseTable(cls);
    }
    // Runs the view on keys, as the main loop does, until a command ends it.
    void edit(const std::string& keys) {
        key_feed_bytes(keys.data(), static_cast<int>(keys.size()));
        s.pending_command = 0;
        EditGrid(s);
    }
    TempDir dir;
    Session s;
    ClassData& cls = s.cls; // the class the commands work on
};

// Alt-S typed while a name is being edited: the command is Save, the view is
// stored once (the cell being edited finished once) and the file holds the
// edit, and the view is refilled from the table after.
TEST_F(DispatcherViewTest, ASaveStoresTheViewOnceWithTheCellBeingEdited) {
    edit("Z\x1bs");
    ASSERT_EQ(s.pending_command, CodeOf(Command::SaveFile));
    const int stores = s.view.stores, finishes = s.view.finishes;
    EXPECT_EQ(CommandDispatcher(s), 1);
    EXPECT_EQ(s.view.stores - stores, 1);
    EXPECT_EQ(s.view.finishes - finishes, 1);
    char name[26] = {};
    GetNameText(cls, 0, name, 25);
    EXPECT_EQ(std::string(name).substr(0, 3), "Znn");
    EXPECT_NE(read_file_bytes(s.gradebook.gradebook_name).find("Znn"), std::string::npos);
}

// Every command of the menus is carried out with one store of the view; a
// command one feature runs for another (the data box's note, the roster's
// Delete) stores nothing more.
TEST_F(DispatcherViewTest, EachCommandStoresOnceAndACommandRunInsideStoresNothing) {
    for (int code :
         {CodeOf(Command::SaveFile), CodeOf(Command::ExchangeNameId), CodeOf(Command::Alphabetize),
          CodeOf(Command::ScrollRight), CodeOf(Command::UnlockFields)}) {
        SCOPED_TRACE(code);
        s.pending_command = code;
        const int stores = s.view.stores;
        CommandDispatcher(s);
        EXPECT_EQ(s.view.stores - stores, 1);
    }
    const int stores = s.view.stores;
    EXPECT_EQ(RunCommand(s, CodeOf(Command::SaveFile)), 1);
    EXPECT_EQ(RunCommandOnRow(s, CodeOf(Command::DeleteStudentNote), 1), 1);
    EXPECT_EQ(s.view.stores, stores);
    EXPECT_EQ(s.argument.row, -1);
}

// Exchange name: the dispatcher's refill after the command shows the IDs.
TEST_F(DispatcherViewTest, TheViewIsRefilledAfterTheCommand) {
    StudentRecord r;
    GetRecord(cls, 0, &r);
    std::snprintf(r.id, sizeof r.id, "ID-1");
    PutRecord(cls, 0, r);
    ASSERT_EQ(FillGrid(s), 1);
    s.pending_command = CodeOf(Command::ExchangeNameId);
    EXPECT_EQ(CommandDispatcher(s), 1);
    char cell[32] = {};
    list_get_cell(s.view.view.window, 0, GF_NAME, cell, sizeof cell);
    EXPECT_EQ(std::string(cell).substr(0, 4), "ID-1");
}

} // namespace

/*
 * Checks the lock level and the scores-changed mark of a ClassData, together with the flags and
 * messages that changing them sends out. The fixture resets both, so a test starts unlocked and
 * unmarked. Where a test compares the recorded log it compares it whole, so an extra message or a
 * wrong order fails as well.
 */
#include "sheet/field_lock.h"
#include "core/class_data.h"

#include "support/core_inspection.h"
#include "support/recorded_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class FieldLockTest : public ::testing::Test {
  protected:
    ClassData cls; // the class the test works on

    void SetUp() override {
        ResetAccessLevel(cls);
        ClearScoresChanged(cls);
        // Cleared last, because the two resets above send flags of their own, which would
        // otherwise stand at the front of a test's log.
        recorded_messages().clear();
    }
};

TEST_F(FieldLockTest, LevelsDecideWhatMayBeEditedAndShowTheirFlag) {
    struct {
        int level;
        int stored;
        char flag;
        int numeric;
        int text;
    } cases[] = {
        {ACCESS_ALL_LOCKED, 0, 'L', 0, 0},
        {ACCESS_SCORES_LOCKED, 1, 'S', 0, 1},
        {ACCESS_UNLOCKED, 2, ' ', 1, 1},
        {7, 2, ' ', 1, 1}, // unknown levels count as unlocked
        {-1, 2, ' ', 1, 1},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.level);
        recorded_messages().clear();
        SetAccessLevel(cls, c.level);
        EXPECT_EQ(GetAccessLevel(cls), c.stored);
        EXPECT_EQ(recorded_messages().log,
                  std::vector<std::string>{std::string("flag2:") + c.flag});
        EXPECT_EQ(NumericFieldsEditable(cls, false), c.numeric);
        EXPECT_EQ(TextFieldsEditable(cls, false), c.text);
        // The student data box unlocks everything while it is open.
        EXPECT_EQ(NumericFieldsEditable(cls, true), 1);
        EXPECT_EQ(TextFieldsEditable(cls, true), 1);
        // Passing true changes the answer for that call only: the stored level is still the same,
        // and asking with false again must give the table's values.
        EXPECT_EQ(GetAccessLevel(cls), c.stored);
        EXPECT_EQ(NumericFieldsEditable(cls, false), c.numeric);
        EXPECT_EQ(TextFieldsEditable(cls, false), c.text);
    }
}

TEST_F(FieldLockTest, ResetUnlocksEverything) {
    SetAccessLevel(cls, ACCESS_ALL_LOCKED);
    ASSERT_EQ(recorded_messages().flag2, 'L');
    ResetAccessLevel(cls);
    EXPECT_EQ(GetAccessLevel(cls), ACCESS_UNLOCKED);
    EXPECT_EQ(recorded_messages().flag2, ' ');
    EXPECT_EQ(NumericFieldsEditable(cls, false), 1);
}

TEST_F(FieldLockTest, ScoresChangedMarkFollowsTheFlag) {
    EXPECT_EQ(ScoresChanged(cls), 0);
    MarkScoresChanged(cls);
    EXPECT_EQ(ScoresChanged(cls), 1);
    EXPECT_EQ(recorded_messages().flag1, '*');
    MarkScoresChanged(cls);
    EXPECT_EQ(ScoresChanged(cls), 1);
    ClearScoresChanged(cls);
    EXPECT_EQ(ScoresChanged(cls), 0);
    // The second mark sends its flag again although the mark was already set, hence two stars
    // before the blank.
    EXPECT_EQ(recorded_messages().log, (std::vector<std::string>{"flag1:*", "flag1:*", "flag1: "}));
    // The lock level does not touch the mark.
    MarkScoresChanged(cls);
    SetAccessLevel(cls, ACCESS_ALL_LOCKED);
    EXPECT_EQ(ScoresChanged(cls), 1);
    EXPECT_EQ(recorded_messages().flag1, '*');
}

TEST_F(FieldLockTest, LockCommandsSetTheLevelAndSaySo) {
    struct {
        int code;
        int level;
        const char* flag;
        const char* message;
    } cases[] = {
        {314, ACCESS_ALL_LOCKED, "flag2:L", "status1:All fields are now LOCKED"},
        {315, ACCESS_SCORES_LOCKED, "flag2:S", "status1:Score columns are now LOCKED"},
        {313, ACCESS_UNLOCKED, "flag2: ", "status1:All fields are now UNLOCKED"},
        {315, ACCESS_SCORES_LOCKED, "flag2:S", "status1:Score columns are now LOCKED"},
        {314, ACCESS_ALL_LOCKED, "flag2:L", "status1:All fields are now LOCKED"},
    };
    // Each row starts from the level the one before it left, and that level is never its own, so a
    // command that did nothing would fail on the level too.
    for (auto c : cases) {
        SCOPED_TRACE(c.code);
        recorded_messages().clear();
        RunLockCommand(cls, c.code);
        EXPECT_EQ(GetAccessLevel(cls), c.level);
        EXPECT_EQ(recorded_messages().log, (std::vector<std::string>{c.flag, c.message}));
    }
}

TEST_F(FieldLockTest, OtherCodesChangeNothing) {
    // A level other than the reset one is set first, so a code that wrongly unlocked the fields
    // would show. 312 and 316 lie just outside the lock codes 313 to 315.
    SetAccessLevel(cls, ACCESS_SCORES_LOCKED);
    recorded_messages().clear();
    for (int code : {312, 316, 0, -1, 101})
        RunLockCommand(cls, code);
    EXPECT_EQ(GetAccessLevel(cls), ACCESS_SCORES_LOCKED);
    EXPECT_TRUE(recorded_messages().log.empty());
}

} // namespace

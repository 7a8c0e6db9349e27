/*
 * Checks opening and saving a gradebook together with what the user is shown: message boxes,
 * yes/no questions and the name on the status line. Each test copies a fixture into a temporary
 * directory, makes the call on a fresh class and compares its result with the recorded messages.
 * The recorder is shared by the tests and also supplies the yes/no answer, so it is cleared before
 * each run and the answer is set after that.
 */
#include "files/gradebook_on_screen.h"
#include "core/class_data.h"

#include "core/class_record.h"
#include "core/gradebook_file.h"
#include "core/gradebook_name.h"
#include "core/student_table.h"
#include "support/fixture_files.h"
#include "support/recorded_messages.h"
#include "system/file_system.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

class GradebookOnScreenTest : public ::testing::Test {
  protected:
    ClassData cls; // the class the test works on

    void SetUp() override {
        // A negative count means the class has no table yet; it must have one before it can be
        // cleared.
        if (StudentCount(cls) < 0) {
            ASSERT_EQ(AllocateTable(cls, nullptr), 1);
        }
        ClearTable(cls);
        ResetClassRecord(cls);
        recorded_messages().clear();
    }
    std::string Copy(const std::string& fixture, const std::string& as) {
        const std::string path = dir.file(as);
        write_file_bytes(path, read_file_bytes(fixture_path(fixture)));
        return path;
    }
    // Gives 1 for a loaded class, 0 when the name or the user's answer stops the open, and -1 when
    // the load itself fails.
    int Open(const std::string& path) {
        std::snprintf(name, sizeof name, "%s", path.c_str());
        return OpenGradebookOnScreen(cls, &current, name, sizeof name);
    }
    TempDir dir;
    char name[kGradebookNameSize] = {};
    GradebookFile current{}; // as the program's Session holds it
};

TEST_F(GradebookOnScreenTest, AnOpenedClassIsNamedOnTheStatusLine) {
    Copy("class_v200.tly", "Class.tly");
    // The name is typed in lower case without its extension, yet the status line must show it as
    // the disk spells it.
    EXPECT_EQ(Open(dir.file("class")), 1);
    EXPECT_EQ(recorded_messages().file_name, "Class.tly");
    EXPECT_TRUE(recorded_messages().boxes().empty());
    EXPECT_EQ(StudentCount(cls), 3);
}

TEST_F(GradebookOnScreenTest, ARefusedNameOrAFailedLoadNamesNothing) {
    EXPECT_EQ(Open(dir.file("report.txt")), 0);
    EXPECT_EQ(Open(dir.file("nobody")), 0);
    EXPECT_EQ(Open(Copy("missing_student.tly", "missing_student.tly")), -1);
    EXPECT_EQ(recorded_messages().boxes(),
              (std::vector<std::string>{"File extension must be .TLY!", "Can't locate file. ",
                                        "A file error has occured"}));
    EXPECT_FALSE(recorded_messages().has("file:missing_student.tly"));
    EXPECT_TRUE(recorded_messages().file_name.empty());
}

TEST_F(GradebookOnScreenTest, AClassInUseIsOpenedOnlyOnYes) {
    const std::string path = Copy("class_v200.tly", "held.tly");
    int lock = -1;
    int holder = 0;
    ASSERT_EQ(sys_lock_file(path.c_str(), &lock, &holder), 1);
    // No comes first: the count of 1 is the fresh class's, and after a yes the class would already
    // hold the fixture's 3 students.
    for (int answer : {0, 1}) {
        SCOPED_TRACE(answer);
        recorded_messages().clear();
        recorded_messages().yes_no_answer = answer;
        EXPECT_EQ(Open(path), answer);
        const std::vector<std::string>& log = recorded_messages().log;
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log[0].rfind("box:In use by ", 0), 0u) << log[0];
        EXPECT_EQ(log[1], "ask:Open it anyway?");
        EXPECT_EQ(StudentCount(cls), answer ? 3 : 1);
        EXPECT_EQ(recorded_messages().file_name, answer ? "held.tly" : "");
    }
    sys_unlock(lock);
}

TEST_F(GradebookOnScreenTest, ASaveOverAChangedFileReplacesItOnlyOnYes) {
    const std::string path = Copy("class_v200.tly", "class.tly");
    const std::string before = read_file_bytes(path);
    // Only the name is set, nothing is loaded, so the file on the disk counts as changed and the
    // save must ask.
    std::snprintf(current.gradebook_name, kGradebookNameSize, "%s", path.c_str());
    for (int answer : {0, 1}) {
        SCOPED_TRACE(answer);
        recorded_messages().clear();
        recorded_messages().yes_no_answer = answer;
        EXPECT_EQ(SaveGradebookOnScreen(cls, &current), answer);
        EXPECT_EQ(recorded_messages().log,
                  std::vector<std::string>{"ask:File changed: replace it?"});
        EXPECT_EQ(read_file_bytes(path) == before, answer == 0);
    }
    recorded_messages().clear();
    EXPECT_EQ(SaveGradebookOnScreen(cls, &current), 1);
    EXPECT_TRUE(recorded_messages().log.empty()) << "the file saved is the one on the disk";
}

} // namespace

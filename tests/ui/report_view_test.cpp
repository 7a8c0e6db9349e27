/*
 * Checks how a report's collected notices reach the screen, using a message output table whose
 * functions write down what they were asked to show. A test fills a Report, shows it, and compares
 * the global record with the expected calls in order. The record and the prepared answer are
 * shared by the tests, so the fixture resets both and installs the table before each one. Showing
 * a report also empties it, which the tests check alongside the output.
 */
#include "ui/report_view.h"

#include "ui/messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the screen was asked to show, in order.
std::vector<std::string> g_shown;
// What Ask returns as the user's reply; a test sets it before showing the report.
int g_answer = 1;

int Box(const char* text) {
    g_shown.push_back(std::string("box:") + text);
    return 1;
}
int Ask(const char* text) {
    g_shown.push_back(std::string("ask:") + text);
    return g_answer;
}
void Memory() {
    g_shown.push_back("memory");
}
// The type goes into the record, so a status line shown with the wrong type fails the comparison.
int Status(const char* text, int type) {
    g_shown.push_back("status" + std::to_string(type) + ":" + text);
    return 1;
}
// Flag and Name leave no trace in the record, so calls to them would go unnoticed by these tests.
void Flag(int, char) {}
void Name(const char*) {}
void Beep(int tone, int duration) {
    g_shown.push_back("beep:" + std::to_string(tone) + "," + std::to_string(duration));
}
// The entries are matched by position and must follow the order of the members in MessageOutput.
const MessageOutput kShown = {Box, Ask, Memory, Status, Flag, Name, Beep};

class ReportViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_shown.clear();
        g_answer = 1;
        SetMessageOutput(&kShown);
    }
    void TearDown() override { SetMessageOutput(nullptr); }
};

TEST_F(ReportViewTest, EachNoticeIsShownAsItsKindInOrderAndTheReportIsEmptied) {
    Report report;
    report.Message("File error: No backup!");
    report.MemoryWarning();
    report.StatusAlert("No Scores!");
    report.Beep(1500, 1);
    report.Message("Total points too low on score 3.", {3});
    ShowReport(&report);
    EXPECT_EQ(g_shown, (std::vector<std::string>{
                           "box:File error: No backup!", "memory",
                           "status" + std::to_string(STATUS_ALERT) + ":No Scores!", "beep:1500,1",
                           "box:Total points too low on score 3."}));
    EXPECT_TRUE(report.notices.empty());
    // The second showing must add nothing, so the record stays at the five entries of the first.
    ShowReport(&report);
    EXPECT_EQ(g_shown.size(), 5u) << "a notice is shown once";
}

TEST_F(ReportViewTest, TheQuestionIsAskedAfterTheNoticesAndItsAnswerGiven) {
    for (int answer : {1, 0}) {
        SCOPED_TRACE(answer);
        // SetUp runs once for the whole test, not for each pass, so the record is cleared here.
        g_shown.clear();
        g_answer = answer;
        Report report;
        report.Message("In use by someone");
        report.Ask(Question::open_class_in_use, "Open it anyway?");
        EXPECT_EQ(ShowReportAndAsk(&report), answer);
        EXPECT_EQ(g_shown,
                  (std::vector<std::string>{"box:In use by someone", "ask:Open it anyway?"}));
        EXPECT_EQ(report.question, Question::none);
    }
    g_shown.clear();
    Report none;
    none.Message("Can't open file");
    // With no question set, the result is 0 and the record holds the box alone, with no ask entry.
    EXPECT_EQ(ShowReportAndAsk(&none), 0);
    EXPECT_EQ(g_shown, std::vector<std::string>{"box:Can't open file"});
}

TEST_F(ReportViewTest, AScreenReportIsShownBeforeTheDiskErrorQuestion) {
    ScreenReport report;
    ASSERT_NE(report.before_disk_question, nullptr);
    report.Message("No backup can be kept in this folder");
    // The hook is called through the pointer with its own report, as code that knows nothing of
    // the screen could do.
    report.before_disk_question(&report);
    EXPECT_EQ(g_shown, std::vector<std::string>{"box:No backup can be kept in this folder"});
    EXPECT_TRUE(report.notices.empty());
}

} // namespace

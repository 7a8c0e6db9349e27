/*
 * Checks how a distribution chart drawn in line-graphics characters is turned into text a plain
 * printer can show. One chart line becomes two printed lines, an upper and a lower half, first
 * tested per character and then per line. The PrintedPage tests then fill a class of four, compute
 * its distribution page into a shared line buffer and compare the print steps for both printer
 * kinds, written as short texts so that whole sequences can be compared.
 */
#include "core/chart_print.h"
#include "core/class_data.h"

#include "core/gradebook_fixture.h"
#include "core/statistics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ChartConversion, EachCharacterKind) {
    const struct {
        unsigned char c;
        char upper;
        char lower;
    } cases[] = {
        {219, '#', '#'}, {223, '#', '-'}, {220, ' ', '#'}, {'0', ' ', '0'}, {'5', ' ', '5'},
        {'9', ' ', '9'}, {194, ' ', '+'}, {218, ' ', '+'}, {196, ' ', '-'}, {180, '|', '|'},
        {197, '|', '|'}, {195, '|', '|'}, {179, ' ', ' '}, {200, ' ', ' '}, {128, ' ', ' '},
        {255, ' ', ' '}, {127, ' ', ' '}, {31, ' ', ' '},  {1, ' ', ' '},   {' ', ' ', ' '},
        {'A', 'A', 'A'}, {'+', '+', '+'}, {'-', '-', '-'}, {'|', '|', '|'}, {'~', '~', '~'},
    };
    for (const auto& c : cases) {
        // The cast makes a failure show the character code as a number instead of a raw byte.
        SCOPED_TRACE(static_cast<int>(c.c));
        EXPECT_EQ(ChartUpperChar(c.c), c.upper);
        EXPECT_EQ(ChartLowerChar(c.c), c.lower);
    }
}

TEST(ChartConversion, WholeLines) {
    // A scale line with a full bar and a half bar, and an axis line.
    std::string scale = Pc("   ├───██──▄▄──┼ 10");
    // Both results keep the input's length, 19 characters here, so columns stay aligned. A full
    // block gives "#" on both lines, a lower half block only on the lower one, and the "10" is
    // printed once, below.
    EXPECT_EQ(ChartUpperLine(scale.c_str()), "   |   ##      |   ");
    EXPECT_EQ(ChartLowerLine(scale.c_str()), "   |---##--##--| 10");
    std::string axis = Pc("   ├──┬▀▀┬──┤   ");
    EXPECT_EQ(ChartUpperLine(axis.c_str()), "   |   ##   |   ");
    EXPECT_EQ(ChartLowerLine(axis.c_str()), "   |--+--+--|   ");
    std::string top = Pc("   ┌─────┬ 36");
    EXPECT_EQ(ChartUpperLine(top.c_str()), "             ");
    EXPECT_EQ(ChartLowerLine(top.c_str()), "   +-----+ 36");
    EXPECT_EQ(ChartUpperLine(""), "");
    EXPECT_EQ(ChartLowerLine(nullptr), "");
}

// A step as text: "T:<text>", "E<count>" (line ends) or "P<count>" (new page).
std::string T(const std::string& text) {
    std::string out = "T:";
    out.append(text);
    return out;
}

std::vector<std::string> Texts(const std::vector<PrintStep>& steps) {
    std::vector<std::string> out;
    for (const PrintStep& s : steps) {
        if (s.kind == PRINT_TEXT)
            out.push_back(T(s.text));
        else if (s.kind == PRINT_LINE_ENDS)
            out.push_back(std::string(1, 'E').append(std::to_string(s.count)));
        else
            out.push_back(std::string(1, 'P').append(std::to_string(s.count)));
    }
    return out;
}

class PrintedPage : public ::testing::Test {
  protected:
    ClassData cls; // the class the test works on

    void SetUp() override {
        NewClass(cls, 4);
        SetTotalPoints(cls, 100.0);
        const char* averages[] = {" 60.00", " 70.00", " 80.00", " 90.00"};
        for (int i = 0; i < 4; ++i)
            SetAverage(cls, i, averages[i]);
        // A failure here is fatal in SetUp, so the test body does not run on an unfilled buffer.
        ASSERT_EQ(ComputeDistributionPage(cls, kAveragePage, -1, lines), 1);
    }
    char lines[14][80];
};

TEST_F(PrintedPage, WithLineGraphics) {
    // With line graphics the page lines go out unchanged, in groups of 2, 3 and 8.
    std::vector<std::string> expected = {"E5", "T:     Distribution", "E2"};
    for (int i : {0, 1})
        expected.push_back(T(lines[i]));
    expected.push_back("E2");
    for (int i : {2, 3, 4})
        expected.push_back(T(lines[i]));
    expected.push_back("E2");
    for (int i = 5; i <= 12; ++i)
        expected.push_back(T(lines[i]));
    expected.push_back("P1");
    EXPECT_EQ(Texts(DistributionPrintSteps(lines, 1)), expected);
}

TEST_F(PrintedPage, WithoutLineGraphics) {
    std::vector<std::string> got = Texts(DistributionPrintSteps(lines, 0));
    ASSERT_EQ(got.size(), 3u + 2u + 1u + 3u + 1u + 14u + 1u + 1u);
    EXPECT_EQ(got[0], "E5");
    EXPECT_EQ(got[1], "T:Distribution");
    EXPECT_EQ(got[2], "E2");
    EXPECT_EQ(got[3], "T:     Normalized Average");
    EXPECT_EQ(got[4], "T: ");
    EXPECT_EQ(got[5], "E2");
    EXPECT_EQ(got[6], "T:     Average:  75.00          Shown:   4");
    EXPECT_EQ(got[9], "E2");
    // Line 5: nothing on the upper line, the frame on the lower one.
    EXPECT_EQ(got[10], T(std::string(67, ' ')));
    EXPECT_EQ(got[11], T("   +" + std::string(59, '-') + "+ 12"));
    // Line 10 (the "2" scale line): upper "|" at both ends.
    EXPECT_EQ(got[20], T("   |" + std::string(59, ' ') + "|   "));
    EXPECT_EQ(got[21], T("   |" + std::string(59, '-') + "|  2"));
    // The axis line: the bars of 60, 70, 80 and 90 percent.
    std::string upper(67, ' ');
    std::string lower = "   |";
    // Twenty cells of two dashes with 19 separators make the 59 characters between the frame ends.
    // Cell k starts at column 4 + 3 * k.
    for (int k = 0; k < 20; ++k)
        lower += std::string("--") + (k < 19 ? "+" : "|");
    lower += "   ";
    upper[3] = '|';
    upper[63] = '|';
    // Cell k ends at 5 * (k + 1) percent: 60 gives 11, column 37. The half block hangs from the
    // axis, so only the upper line has "#".
    for (int k : {11, 13, 15, 17}) {
        upper[4 + 3 * k] = upper[5 + 3 * k] = '#';
        lower[4 + 3 * k] = lower[5 + 3 * k] = '-';
    }
    EXPECT_EQ(got[22], T(upper));
    EXPECT_EQ(got[23], T(lower));
    EXPECT_EQ(got[24], T(lines[12]));
    EXPECT_EQ(got[25], "P1");
}

TEST_F(PrintedPage, BarsAboveTheAxisOnAPlainPrinter) {
    for (int i = 0; i < 4; ++i)
        SetAverage(cls, i, "100.00"); // bar 19 of height 3
    ASSERT_EQ(ComputeDistributionPage(cls, kAveragePage, -1, lines), 1);
    std::vector<std::string> got = Texts(DistributionPrintSteps(lines, 0));
    // Line 10 holds a full block at 61 and 62, line 9 nothing: "##" over "##".
    EXPECT_EQ(got[20].substr(2 + 61, 2), "##");
    EXPECT_EQ(got[21].substr(2 + 61, 2), "##");
    EXPECT_EQ(got[18].substr(2 + 61, 2), "  ");
    EXPECT_EQ(got[19].substr(2 + 61, 2), "--");
}

} // namespace

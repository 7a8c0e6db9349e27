// The texts the grade dialogs show for the class settings, and the way the
// texts left in them go back into the class record.
#include "core/settings_texts.h"
#include "core/class_data.h"

#include "core/averaging.h"
#include "core/score_cell.h"
#include "core/nth_choice.h"
#include "core/gradebook_fixture.h"
#include "support/core_inspection.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Strips blanks at both ends, so that texts padded to different widths can be compared; tabs and
// other white space stay.
std::string Trimmed(const char* text) {
    std::string t = text;
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    std::size_t start = t.find_first_not_of(' ');
    // A text of blanks alone is already empty here and the search finds nothing; passing npos to
    // substr would throw, so the empty string is returned directly.
    return start == std::string::npos ? std::string() : t.substr(start);
}

TEST(FormatRealCell, FitsTheValueInFiveCharacters) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {100.0, "100"},     {50.0, "50"},         {4.25, "4.25"},      {2.0, "2"},
        {0.0, "0"},         {-1.5, "-1.5"},       {0.333333, "0.333"}, {12.3456, "12.35"},
        {99999.0, "99999"}, {123456.0, "1e+05"},  {2.75, "2.75"},      {0.75, "0.75"},
        {1e-7, "1e-07"},    {-12345.0, "-1e+04"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        char out[32];
        int n = FormatRealCell(c.value, kRealCellWidth, out);
        // The expected text of -12345 is the only one longer than the cell: "-1e+04" has six
        // characters, so "-1e+0" must come out. Such a cut text no longer reads as the value it
        // came from.
        if (std::string(c.text).size() <= kRealCellWidth) {
            EXPECT_STREQ(out, c.text);
        } else {
            // Nothing fits: the text is cut to the cell.
            EXPECT_EQ(std::string(out), std::string(c.text).substr(0, kRealCellWidth));
        }
        // The result is the length of the text written, not the cell width: 100 gives 3, with no
        // padding counted.
        EXPECT_EQ(n, static_cast<int>(std::strlen(out)));
        EXPECT_LE(n, kRealCellWidth);
    }
}

// The width alone decides the form: 123456, put in exponent form in the narrow cell, is written
// out in eight places, and 7.0 fits in one place because no decimal point is added.
TEST(FormatRealCell, WiderCellsKeepMoreDigits) {
    char out[32];
    FormatRealCell(0.333333, 8, out);
    EXPECT_STREQ(out, "0.333333");
    FormatRealCell(123456.0, 8, out);
    EXPECT_STREQ(out, "123456");
    FormatRealCell(7.0, 1, out);
    EXPECT_STREQ(out, "7");
}

// Blanks in front are skipped and reading stops at the first character that cannot belong to the
// number, so "  85x" gives 85. Text that holds no number returns 0.
TEST(ReadRealCell, ReadsLikeTheNumberFields) {
    double v = -1;
    EXPECT_EQ(ReadRealCell("  85x", &v), 1);
    EXPECT_DOUBLE_EQ(v, 85.0);
    EXPECT_EQ(ReadRealCell("3.5  ", &v), 1);
    EXPECT_DOUBLE_EQ(v, 3.5);
    // A marker value: the three failed reads below must leave the caller's variable alone, which
    // lets a caller keep its old number.
    v = 7;
    EXPECT_EQ(ReadRealCell("abc", &v), 0);
    EXPECT_EQ(ReadRealCell("     ", &v), 0);
    EXPECT_EQ(ReadRealCell("", &v), 0);
    EXPECT_DOUBLE_EQ(v, 7.0);
}

// Any flag other than 0 shows as "Yes", so -3 comes back as 1 after a trip through the text.
// Blanks after the word do no harm, and a null text counts as no.
TEST(DropTexts, YesAndNo) {
    EXPECT_STREQ(DropText(1), "Yes");
    EXPECT_STREQ(DropText(-3), "Yes");
    EXPECT_STREQ(DropText(0), "No");
    EXPECT_EQ(DropFromText("Yes"), 1);
    EXPECT_EQ(DropFromText("Y"), 1);
    EXPECT_EQ(DropFromText("No "), 0);
    EXPECT_EQ(DropFromText("yes"), 0); // only a capital Y
    EXPECT_EQ(DropFromText(""), 0);
    EXPECT_EQ(DropFromText(nullptr), 0);
    // Each choice of the drop field stands for the flag it names.
    char item[81];
    ASSERT_EQ(NthChoice(kDropChoices, 0, item), 1);
    EXPECT_EQ(DropFromText(item), 1);
    ASSERT_EQ(NthChoice(kDropChoices, 1, item), 1);
    EXPECT_EQ(DropFromText(item), 0);
    EXPECT_EQ(ChoiceCount(kDropChoices), 2);
}

TEST(MethodChoices, EachChoiceGivesItsMethodAndTheDialogTextFindsIt) {
    ASSERT_EQ(ChoiceCount(kMethodChoices), 4);
    // The order must follow that of kMethodChoices, since choice i is checked against codes[i].
    const short codes[4] = {METHOD_TOTAL_POINTS, METHOD_NORMALIZED, METHOD_WEIGHTED,
                            METHOD_GRADEPOINT};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        char item[81];
        ASSERT_EQ(NthChoice(kMethodChoices, i, item), 1);
        EXPECT_EQ(std::strlen(item), 25u) << "each choice fills the method field";
        EXPECT_EQ(AveragingMethodFromText(item), codes[i]);
        // The text the dialog starts with is the same choice, so the pop-up
        // opens on the class's method.
        EXPECT_EQ(Trimmed(AveragingMethodText(codes[i])), Trimmed(item));
    }
}

TEST(TypeChoices, LetAndNum) {
    char item[81];
    ASSERT_EQ(NthChoice(kTypeChoices, 0, item), 1);
    EXPECT_STREQ(item, "Let");
    ASSERT_EQ(NthChoice(kTypeChoices, 1, item), 1);
    EXPECT_STREQ(item, "Num");
}

// Each test gets its own class. The table is released in TearDown, so it is given back even when
// an ASSERT leaves the test early.
class ColumnRows : public ::testing::Test {
  protected:
    ClassData cls; // the class the test works on

    void SetUp() override { NewClass(cls, 2); }
    void TearDown() override { ReleaseTable(cls); }
};

// Rows are asked for by index from 0 but numbered from 1, right-aligned in two places: index 0
// shows " 1" and index 23 shows "24". Indexes outside 0 to 23 return -1.
TEST_F(ColumnRows, ShowTheColumnAsTheListShowsIt) {
    Column(cls, 0, "Num", 50.0, 2.0, 0, "Quiz 1");
    EditColumn(cls, 0, [](ScoreColumn& c) { std::snprintf(c.date, sizeof c.date, "09/12/94"); });
    ColumnRowTexts r;
    ASSERT_EQ(GetColumnRow(cls, 0, &r), 1);
    EXPECT_STREQ(r.number, " 1");
    EXPECT_STREQ(r.title, "Quiz 1");
    EXPECT_STREQ(r.date, "09/12/94");
    EXPECT_STREQ(r.type, "Num");
    EXPECT_STREQ(r.drop, "No");
    EXPECT_STREQ(r.points, "50");
    EXPECT_STREQ(r.weight, "2");
    ASSERT_EQ(GetColumnRow(cls, 23, &r), 1);
    EXPECT_STREQ(r.number, "24");
    EXPECT_STREQ(r.drop, "Yes"); // a new class may drop every column
    EXPECT_STREQ(r.points, "100");
    EXPECT_EQ(GetColumnRow(cls, 24, &r), -1);
    EXPECT_EQ(GetColumnRow(cls, -1, &r), -1);
}

TEST_F(ColumnRows, StoreTheTextsLeftInTheRow) {
    ColumnRowTexts r;
    ASSERT_EQ(GetColumnRow(cls, 5, &r), 1);
    std::snprintf(r.title, sizeof r.title, "Essay       ");
    std::snprintf(r.date, sizeof r.date, "Oct 3   ");
    std::snprintf(r.type, sizeof r.type, "Let");
    std::snprintf(r.drop, sizeof r.drop, "No ");
    std::snprintf(r.points, sizeof r.points, "4.5  ");
    std::snprintf(r.weight, sizeof r.weight, " 0.25");
    ASSERT_EQ(PutColumnRow(cls, 5, r), 1);
    // A reference into the live record, not a copy, so the checks after the second PutColumnRow
    // see the new values through it.
    const ScoreColumn& c = cls.record().columns[5];
    EXPECT_STREQ(c.title, "Essay");
    EXPECT_STREQ(c.date, "Oct 3");
    EXPECT_STREQ(c.type, "Let");
    EXPECT_EQ(c.drop, 0);
    EXPECT_DOUBLE_EQ(c.points, 4.5);
    EXPECT_DOUBLE_EQ(c.weight, 0.25);
    // A title with blanks in front (as loaded from a file) keeps them.
    std::snprintf(r.title, sizeof r.title, "        Quiz");
    std::snprintf(r.drop, sizeof r.drop, "Yes");
    ASSERT_EQ(PutColumnRow(cls, 5, r), 1);
    EXPECT_STREQ(c.title, "        Quiz");
    EXPECT_EQ(c.drop, 1);
    EXPECT_EQ(PutColumnRow(cls, 24, r), -1);
}

// A row shows fewer digits than the record holds, so storing it blindly would turn 33.333... into
// 33.33 just by opening the dialog. A number is replaced only when its text reads as a number and
// differs from what the stored value shows.
TEST_F(ColumnRows, NumbersThatDoNotReadOrAreOnlyShownShortenedKeepTheirValue) {
    Column(cls, 2, "Num", 100.0 / 3.0, 1.0 / 3.0);
    ColumnRowTexts r;
    ASSERT_EQ(GetColumnRow(cls, 2, &r), 1);
    EXPECT_STREQ(r.points, "33.33");
    EXPECT_STREQ(r.weight, "0.333");
    ASSERT_EQ(PutColumnRow(cls, 2, r), 1); // looked at, not changed
    EXPECT_DOUBLE_EQ(cls.record().columns[2].points, 100.0 / 3.0);
    EXPECT_DOUBLE_EQ(cls.record().columns[2].weight, 1.0 / 3.0);
    std::snprintf(r.points, sizeof r.points, "  abc");
    std::snprintf(r.weight, sizeof r.weight, "     ");
    // The result is 1 although neither number could be read; it does not tell whether a number was
    // taken.
    ASSERT_EQ(PutColumnRow(cls, 2, r), 1);
    EXPECT_DOUBLE_EQ(cls.record().columns[2].points, 100.0 / 3.0);
    EXPECT_DOUBLE_EQ(cls.record().columns[2].weight, 1.0 / 3.0);
    // The stored value shows as "33.33", so "33.3" counts as typed and replaces it.
    std::snprintf(r.points, sizeof r.points, "33.3 ");
    ASSERT_EQ(PutColumnRow(cls, 2, r), 1);
    EXPECT_DOUBLE_EQ(cls.record().columns[2].points, 33.3);
}

// The result counts the columns whose points changed, not the letter columns found: of the two
// here, only the one at 5.0 counts in the first call, and a repeated call gives 0.
TEST_F(ColumnRows, LetterColumnsTakeTheTopGradeValueAsPoints) {
    Column(cls, 0, "Let", 5.0);
    Column(cls, 3, "Let", 4.0);
    Column(cls, 4, "Num", 7.0);
    EXPECT_EQ(SetLetterColumnPoints(cls), 1) << "column 4 of 4.0 already holds the top value";
    EXPECT_DOUBLE_EQ(cls.record().columns[0].points, 4.0);
    EXPECT_DOUBLE_EQ(cls.record().columns[3].points, 4.0);
    EXPECT_DOUBLE_EQ(cls.record().columns[4].points, 7.0);
    EXPECT_DOUBLE_EQ(cls.record().columns[1].points, 100.0);
    EXPECT_EQ(SetLetterColumnPoints(cls), 0);
    // With the top grade set to 1 the top value rises from 4.0 to 4.25, so both letter columns
    // change.
    SetTopGrade(cls, 1);
    EXPECT_EQ(SetLetterColumnPoints(cls), 2);
    EXPECT_DOUBLE_EQ(cls.record().columns[0].points, 4.25);
    // Only a type beginning with "L" takes the top grade value.
    Column(cls, 7, "xyz", 9.0);
    EXPECT_EQ(SetLetterColumnPoints(cls), 0);
    EXPECT_DOUBLE_EQ(cls.record().columns[7].points, 9.0);
}

// The first character decides, with case and leading blanks counting: "Lxx" is taken, "let" and "
// L" are not.
TEST_F(ColumnRows, OnlyTypesBeginningWithLTakeTheTopGradeValue) {
    struct Case {
        const char* type;
        double points_after;
    } cases[] = {{"Let", 4.0}, {"L", 4.0},   {"Lxx", 4.0}, {"Xyz", 9.0},
                 {"let", 9.0}, {"Num", 9.0}, {"", 9.0},    {" L", 9.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("[") + c.type + "]");
        ResetClassRecord(cls);
        Column(cls, 2, c.type, 9.0);
        // The 9.0 set above differs from the top value of 4.0, so a column that is taken must
        // count as one change and any other as none.
        EXPECT_EQ(SetLetterColumnPoints(cls), c.points_after == 9.0 ? 0 : 1);
        EXPECT_DOUBLE_EQ(cls.record().columns[2].points, c.points_after);
    }
}

// Only 1 stands for "A+"; other flags, such as 5, fall back to "A " with its blank. The choices
// are listed so that the index of each equals its flag.
TEST_F(ColumnRows, TopGradeChoice) {
    EXPECT_STREQ(TopGradeChoiceText(1), "A+");
    EXPECT_STREQ(TopGradeChoiceText(0), "A ");
    EXPECT_STREQ(TopGradeChoiceText(5), "A ");
    EXPECT_EQ(TopGradeFromChoice("A+"), 1);
    EXPECT_EQ(TopGradeFromChoice("A "), 0);
    EXPECT_EQ(TopGradeFromChoice("+"), 0);
    EXPECT_EQ(TopGradeFromChoice(""), 0);
    EXPECT_EQ(TopGradeFromChoice(nullptr), 0);
    char item[81];
    ASSERT_EQ(NthChoice(kTopGradeChoices, 0, item), 1);
    EXPECT_EQ(TopGradeFromChoice(item), 0);
    ASSERT_EQ(NthChoice(kTopGradeChoices, 1, item), 1);
    EXPECT_EQ(TopGradeFromChoice(item), 1);
    EXPECT_STREQ(TopGradeChoiceText(TopGradeFromChoice(item)), item);
}

TEST_F(ColumnRows, GradeValues) {
    const char* shown[kGradeCount] = {"4.25", "4",    "3.75", "3.25", "3",    "2.75", "2.25",
                                      "2",    "1.75", "1.25", "0.75", "0.25", "0"};
    for (int i = 0; i < kGradeCount; ++i) {
        char text[16];
        ASSERT_EQ(GetGradeValueText(cls, i, text, sizeof text), 1);
        EXPECT_STREQ(text, shown[i]) << i;
    }
    // Filled beforehand to show that a bad index empties the caller's text instead of leaving the
    // old one in it.
    char text[16] = "x";
    EXPECT_EQ(GetGradeValueText(cls, 13, text, sizeof text), -1);
    EXPECT_STREQ(text, "");
    ASSERT_EQ(PutGradeValueText(cls, 3, "3.5  "), 1);
    EXPECT_FLOAT_EQ(GetGradeValue(cls, 3), 3.5f);
    // Unreadable text still returns 1 and the 3.5 stays; -1 is kept for an index outside the 13
    // grades.
    ASSERT_EQ(PutGradeValueText(cls, 3, "  ?  "), 1);
    EXPECT_FLOAT_EQ(GetGradeValue(cls, 3), 3.5f);
    ASSERT_EQ(PutGradeValueText(cls, 12, "-1"), 1); // stored as typed, not checked
    EXPECT_FLOAT_EQ(GetGradeValue(cls, 12), -1.0f);
    EXPECT_EQ(PutGradeValueText(cls, -1, "1"), -1);
    EXPECT_EQ(PutGradeValueText(cls, 13, "1"), -1);
}

// SelectedColumns lists the selected indexes in rising order and returns how many there are;
// ApplyColumnTicks needs that same list and count to bring the ticks back to the right flags.
TEST(ColumnTicks, ListTheSelectedColumnsAndTakeTheTicksBack) {
    short selection[24] = {};
    selection[1] = selection[4] = selection[23] = 1;
    selection[7] = 2; // only a flag of 1 is a selected column
    int columns[24];
    ASSERT_EQ(SelectedColumns(selection, columns), 3);
    EXPECT_EQ(columns[0], 1);
    EXPECT_EQ(columns[1], 4);
    EXPECT_EQ(columns[2], 23);
    const char tick[2] = {kTickMark, '\0'};
    EXPECT_EQ(TickCellIsMarked(tick), 1);
    EXPECT_EQ(TickCellIsMarked(" "), 0);
    EXPECT_EQ(TickCellIsMarked(""), 0);
    EXPECT_EQ(TickCellIsMarked(nullptr), 0);
    // Runs parallel to the list, not to the 24 flags: entry 1 belongs to columns[1], which is
    // column index 4, so that one stays selected while 1 and 23 are cleared.
    const int ticked[3] = {0, 1, 0};
    ApplyColumnTicks(selection, columns, ticked, 3);
    EXPECT_EQ(selection[1], 0);
    EXPECT_EQ(selection[4], 1);
    EXPECT_EQ(selection[23], 0);
    EXPECT_EQ(selection[7], 2) << "a column not listed keeps its flag";
    short none[24] = {};
    EXPECT_EQ(SelectedColumns(none, columns), 0);
}

} // namespace

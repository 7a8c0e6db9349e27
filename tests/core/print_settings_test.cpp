// The custom print selection of the reports.
#include "core/print_settings.h"

#include "core/report_log.h"

#include <gtest/gtest.h>

namespace {

// Columns are picked in turn into one selection, each pick writing its 1-based place into the
// caller's label; a repeat is refused with a beep, leaving its label empty and the count at 2.
TEST(CustomSelection, NameAverageThenNameAgainBeepsAndKeepsTwo) {
    Told() = Report{};
    CustomSelection s;
    ClearSelection(&s);
    char name[8] = "", average[8] = "", again[8] = "";
    EXPECT_EQ(SelectColumn(&s, ELEMENT_NAME, name, &Told()), 1);
    EXPECT_EQ(SelectColumn(&s, ELEMENT_AVERAGE, average, &Told()), 1);
    EXPECT_EQ(SelectColumn(&s, ELEMENT_NAME, again, &Told()), 0);
    EXPECT_STREQ(name, "(1>");
    EXPECT_STREQ(average, "(2>");
    EXPECT_STREQ(again, "");
    EXPECT_TRUE(Has(Told(), "beep:1500"));
    EXPECT_EQ(s.count, 2);
    EXPECT_EQ(SelectionEntry(s, 0), ELEMENT_NAME);
    EXPECT_EQ(SelectionEntry(s, 1), ELEMENT_AVERAGE);
    EXPECT_EQ(SelectionEntry(s, 2), -1);
    // Both values lie just outside 0 to 37, the indexes of labels below.
    EXPECT_EQ(SelectColumn(&s, -1, nullptr, &Told()), 0);
    EXPECT_EQ(SelectColumn(&s, 38, nullptr, &Told()), 0);
    char labels[38][8];
    // labels starts uninitialised, so the call itself must write the empty text expected for the
    // unselected grade.
    LabelSelection(s, labels);
    EXPECT_STREQ(labels[ELEMENT_NAME], "(1>");
    EXPECT_STREQ(labels[ELEMENT_AVERAGE], "(2>");
    EXPECT_STREQ(labels[ELEMENT_GRADE], "");
}

} // namespace

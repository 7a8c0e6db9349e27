/*
 * Checks the comparisons and sorts that order the students of a class. The fixture fills a
 * Session's table with one student per name and can put a test value into one chosen field; a sort
 * then runs on the table, and the new order is read back through the names. The comparisons are
 * also called directly on copied records, and in the randomised test they supply the order the
 * sorts have to match.
 */
#include "sheet/roster_sort.h"

#include "core/student_table.h"
#include "ui/session.h"

#include <gtest/gtest.h>

#include <functional>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// Reduces a comparison result to -1, 0 or 1, so the tests depend on its sign and not on its size.
int sign(int v) {
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

// The '[' and '_' rows fix the direction of folding: folded to small letters instead, '[' (91)
// would come before 'a' (97) and '_' (95) before 'z' (122), turning both results round. The last
// row has a null text equal to an empty one.
TEST(CompareNoCase, FoldsOnlyLettersAndComparesUnsignedBytes) {
    struct {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"adams", "ADAMS", 0},
        {"adams", "Baker", -1},
        {"ADAMS", "baker", -1},
        {"Baker", "adams", 1},
        {"", "", 0},
        {"", "a", -1}, // a prefix compares lower
        {"Ann", "Anna", -1},
        {"Anna", "ann", 1},
        {"[", "a", 1},    // '[' (91) is not folded: above 'A' (65)
        {"_", "z", 1},    // '_' (95) against 'Z' (90)
        {"\xE4", "z", 1}, // bytes above 127 are unsigned, not folded
        {"\x80", "\x7F", 1},
        {"a1", "A2", -1},
        {nullptr, "", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sign(CompareNoCase(c.a, c.b)), c.expected)
            << (c.a ? c.a : "(null)") << " vs " << c.b;
}

class RosterSortTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(AllocateTable(cls, nullptr), 1);
        // Alphabetize sorts by names or by IDs depending on this setting, so tests start with
        // names and the ID test sets it to 0.
        session.view.grid.show_names = 1;
    }
    void TearDown() override {
        ReleaseTable(cls);
        session.view.grid.show_names = 1;
    }
    Session session;
    ClassData& cls = session.cls; // the class the commands work on

    // One student per entry: the name, and the field the test is about.
    void fill(const std::vector<std::string>& names, char* (*field)(StudentRecord&),
              const std::vector<std::string>& values) {
        ClearTable(cls);
        for (std::size_t i = 0; i < names.size(); ++i) {
            StudentRecord r;
            ClearRecord(&r);
            std::snprintf(r.name, sizeof r.name, "%s", names[i].c_str());
            // Writes at most six characters and the terminator. With a null field, values is not
            // read, so callers may pass it empty; otherwise it needs an entry for each name.
            if (field) std::snprintf(field(r), 7, "%s", values[i].c_str());
            // The first record goes into row 0 and the others are appended, so row i holds
            // names[i]. Tests that later read or change records by index rely on this.
            if (i == 0)
                PutRecord(cls, 0, r);
            else
                AppendRecord(cls, r, nullptr);
        }
    }

    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (int i = 0; i < StudentCount(cls); ++i) {
            char n[26];
            GetNameText(cls, i, n, sizeof n);
            out.push_back(n);
        }
        return out;
    }
};

char* average_of(StudentRecord& r) {
    return r.average;
}
char* score_2_of(StudentRecord& r) {
    return r.scores[2];
}

TEST_F(RosterSortTest, AlphabetizeIgnoresCaseAndKeepsEqualNamesInOrder) {
    // adams, ADAMS and Adams compare equal, so they must come out in the order of their rows 0, 2
    // and 4, after the empty name and before Baker.
    fill({"adams", "Baker", "ADAMS", "", "Adams"}, nullptr, {});
    EXPECT_EQ(Alphabetize(session), 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"", "adams", "ADAMS", "Adams", "Baker"}));
}

TEST_F(RosterSortTest, AlphabetizeSortsByIdWhenIdsAreShown) {
    fill({"Cora", "Ann", "Bill"}, nullptr, {});
    StudentRecord r;
    const char* ids[] = {"A-1", "C-3", "B-2"};
    // Each record is read, changed and put back whole, so the name stays with its new ID. In ID
    // order A-1, B-2, C-3 the names read Cora, Bill, Ann.
    for (int i = 0; i < 3; ++i) {
        GetRecord(cls, i, &r);
        std::snprintf(r.id, sizeof r.id, "%s", ids[i]);
        PutRecord(cls, i, r);
    }
    session.view.grid.show_names = 0;
    Alphabetize(session);
    EXPECT_EQ(names(), (std::vector<std::string>{"Cora", "Bill", "Ann"}));
}

TEST_F(RosterSortTest, GroupBySectionThenByName) {
    // The section decides first, with the empty one ahead of 01 and 02. Inside 02, ann comes
    // before Dan although 'a' is the higher byte, so the names are compared without case.
    fill({"Dan", "ann", "Cora", "Bill", "Eve"}, nullptr, {});
    const char* sections[] = {"02", "02", "", "01", "01"};
    StudentRecord r;
    for (int i = 0; i < 5; ++i) {
        GetRecord(cls, i, &r);
        std::snprintf(r.section, sizeof r.section, "%s", sections[i]);
        PutRecord(cls, i, r);
    }
    GroupBySection(session);
    EXPECT_EQ(names(), (std::vector<std::string>{"Cora", "Bill", "Eve", "ann", "Dan"}));
}

TEST_F(RosterSortTest, RankByAverageNonNumbersFirstThenHighestFirst) {
    struct {
        std::vector<std::string> averages;
        std::vector<std::string> order;
    } cases[] = {
        // The empty average first, then 92, then 88.5.
        {{"  88.5", "", "    92"}, {"s1:", "s2:    92", "s0:  88.5"}},
        // Equal numbers keep their order; non-numbers in reverse text order
        // ("nan" is not taken as a number).
        {{"    90", "   err", "  90.0", "     *", "   100", "   nan"},
         {"s5:   nan", "s1:   err", "s3:     *", "s4:   100", "s0:    90", "s2:  90.0"}},
        // Only the first six characters are read.
        {{"   7.5", "  10.0"}, {"s1:  10.0", "s0:   7.5"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> ns;
        for (std::size_t i = 0; i < c.averages.size(); ++i) {
            char n[32];
            // The row number in the name shows where a record started, so the order of ties can be
            // checked: "    90" in row 0 and "  90.0" in row 2 must come out as s0, then s2.
            std::snprintf(n, sizeof n, "s%zu:%s", i, c.averages[i].c_str());
            ns.push_back(n);
        }
        fill(ns, average_of, c.averages);
        EXPECT_EQ(RankByAverage(session), 1);
        EXPECT_EQ(names(), c.order); // each name carries its average
    }
}

TEST_F(RosterSortTest, CompareByScoreOrdersTheCellsOfOneColumn) {
    // A dropped 70, 95, B+ and A: the letter grades first (A, then B+), then
    // 95, then the dropped 70. Empty cells and marks stand with the texts.
    fill({"L70", "95", "B+", "A", "blank", "H 80", "X", "a-", "88", "88b"}, score_2_of,
         {"  L=70", "    95", "    B+", "     A", "      ", "  H 80", "     X", "    a-", "    88",
          "  88  "});
    StudentRecord r[10];
    for (int i = 0; i < 10; ++i)
        GetRecord(cls, i, &r[i]);
    // Takes two row numbers of the fill above; -1 means that the first of them stands earlier in
    // the sorted column.
    auto cmp = [&](int a, int b) { return sign(CompareByScore(&r[a], &r[b], 2)); };
    EXPECT_EQ(cmp(3, 2), -1); // A before B+
    EXPECT_EQ(cmp(2, 1), -1); // letter grades before numbers
    EXPECT_EQ(cmp(1, 0), -1); // 95 before the dropped 70
    EXPECT_EQ(cmp(5, 1), 1);  // H 80 reads 80
    EXPECT_EQ(cmp(8, 9), 0);  // equal numbers whatever their alignment
    EXPECT_EQ(cmp(4, 3), -1); // an empty cell before a grade
    EXPECT_EQ(cmp(7, 2), -1); // A- before B+
    EXPECT_EQ(cmp(3, 7), -1); // A before A-
    EXPECT_EQ(cmp(6, 3), 1);  // the mark X after the grades of A (by its text)
    // Column 24 is past the last score column, 23; two records compare equal there although their
    // cells in column 2 differ.
    EXPECT_EQ(CompareByScore(&r[0], &r[1], 24), 0);
}

// Every comparison is a strict weak ordering over a mix of cells that the
// plain rules would order in a circle ("A+", "A", "A*" among them).
TEST_F(RosterSortTest, ComparisonsAreConsistentOrders) {
    const std::vector<std::string> cells = {
        "    A+", "     A", "    A*", "    A-", "    B+", "     F", "    F-", "      ",
        "     X", "    XX", "     *", "   err", "    95", "  L=70", "  H=95", "    95",
        "   nan", "    -3", "   inf", "  0x10", "    Z1", "  100.", "     z", "    b "};
    std::vector<std::string> ns;
    for (std::size_t i = 0; i < cells.size(); ++i)
        ns.push_back(std::to_string(i));
    fill(ns, score_2_of, cells);
    int n = StudentCount(cls);
    std::vector<StudentRecord> r(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        GetRecord(cls, i, &r[static_cast<std::size_t>(i)]);
        std::snprintf(r[static_cast<std::size_t>(i)].average, 7, "%s", cells[i].c_str());
        // The cells are six characters long, so + 4 stays inside the text and takes the last two:
        // "    A+" gives the section "A+", and "   err" gives "rr".
        std::snprintf(r[static_cast<std::size_t>(i)].section, 3, "%.2s", cells[i].c_str() + 4);
    }
    using Cmp = int (*)(const StudentRecord*, const StudentRecord*);
    // Lambdas without captures convert to a plain function pointer, so comparisons that need a
    // further argument can share one array with CompareByAverage.
    const Cmp comparisons[] = {
        [](const StudentRecord* a, const StudentRecord* b) { return CompareByScore(a, b, 2); },
        CompareByAverage,
        [](const StudentRecord* a, const StudentRecord* b) { return CompareBySection(a, b, 0); },
        [](const StudentRecord* a, const StudentRecord* b) { return CompareByName(a, b, 1); },
    };
    for (Cmp c : comparisons)
        for (int a = 0; a < n; ++a)
            for (int b = 0; b < n; ++b) {
                const StudentRecord* pa = &r[static_cast<std::size_t>(a)];
                const StudentRecord* pb = &r[static_cast<std::size_t>(b)];
                int ab = sign(c(pa, pb));
                // Swapping the records must turn the sign round. When a equals b this also demands
                // 0 for a record against itself.
                ASSERT_EQ(ab, -sign(c(pb, pa))) << cells[a] << " / " << cells[b];
                for (int k = 0; k < n; ++k) {
                    const StudentRecord* pk = &r[static_cast<std::size_t>(k)];
                    int bk = sign(c(pb, pk));
                    int ak = sign(c(pa, pk));
                    if (ab < 0 && bk < 0) {
                        ASSERT_LT(ak, 0) << cells[a] << cells[b] << cells[k];
                    }
                    // Ties must carry over too. If a tied with b and b with k while a and k were
                    // ordered, the result of a sort could depend on the order it started from.
                    if (ab == 0 && bk == 0) {
                        ASSERT_EQ(ak, 0) << cells[a] << cells[b] << cells[k];
                    }
                }
            }
}

// The sorts read each cell once into a key; the order must be the one a
// stable sort by the record comparisons gives, on cells of every shape.
TEST_F(RosterSortTest, SortsByKeysReadOnceOrderAsTheRecordComparisons) {
    const char* const shapes[] = {"",       "   err", "    A+", "     A", "    B-", "     F",
                                  "  L=70", "  H 95", " H=100", "  L=A ", "    ab", "   nan",
                                  "  -3.5", " 1e3  ", "    85", "  85.0", "   100", "     0",
                                  "  7.25", "   abc", "    Zz", "   inf", "      ", "    C "};
    // The fixed seed produces the same numbers on each run, so a failing trial can be repeated.
    std::mt19937 rng(11);
    for (int trial = 0; trial < 40; ++trial) {
        // The remainder is 0 to 59, so n lies between 2 and 61. With 24 shapes to draw from,
        // larger classes must repeat some, which puts the order of ties to the test.
        const int n = 2 + static_cast<int>(rng() % 60);
        std::vector<std::string> ns, cells, averages;
        for (int i = 0; i < n; ++i) {
            ns.push_back(std::to_string(i));
            cells.push_back(shapes[rng() % std::size(shapes)]);
            averages.push_back(shapes[rng() % std::size(shapes)]);
        }
        struct {
            const char* name;
            std::vector<std::string>* values;
            std::function<int(const StudentRecord*, const StudentRecord*)> compare;
            std::function<int()> sort;
        } sorts[] = {
            {"average", &averages, CompareByAverage, [&] { return RankByAverage(session); }},
            {"score", &cells,
             [](const StudentRecord* a, const StudentRecord* b) { return CompareByScore(a, b, 2); },
             [&] { return SortByScoreColumn(cls, 2); }},
        };
        for (auto& sort : sorts) {
            // The table is filled afresh for each sort because the one before has reordered it.
            // The address in values tells which field to fill: score column 2 for cells, the
            // average otherwise.
            fill(ns, sort.values == &cells ? score_2_of : average_of, *sort.values);
            std::vector<StudentRecord> r(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i)
                GetRecord(cls, i, &r[static_cast<std::size_t>(i)]);
            std::vector<std::string> expected;
            // The reference sort moves pointers and leaves r as it is. They are taken once r has
            // its final size, so they stay valid. The expected names are complete before the table
            // itself is sorted.
            std::vector<const StudentRecord*> order;
            for (const StudentRecord& x : r)
                order.push_back(&x);
            std::stable_sort(order.begin(), order.end(),
                             [&](const StudentRecord* a, const StudentRecord* b) {
                                 return sort.compare(a, b) < 0;
                             });
            for (const StudentRecord* x : order)
                expected.push_back(x->name);
            ASSERT_EQ(sort.sort(), 1);
            ASSERT_EQ(names(), expected) << sort.name << ", trial " << trial;
        }
    }
}

TEST_F(RosterSortTest, SortByScoreOutsideAScoreColumnOnlyAlerts) {
    fill({"b", "a"}, nullptr, {});
    // 0 reports that nothing was sorted, where Alphabetize and RankByAverage give 1 after a sort.
    EXPECT_EQ(SortByScore(session), 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"b", "a"}));
}

} // namespace

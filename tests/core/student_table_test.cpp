/*
 * Checks the table of student records: its creation and release, adding, inserting, deleting and
 * sorting records, reading and writing single fields, and the rule for which records count as
 * blank. The fixture gives each test a fresh table with one blank record, and Fill builds named
 * rows on it. Tests then compare the row order through Names, the memory held through the tagged
 * memory counters, and the messages through the report shared by Told. Some tests lower the memory
 * budget to force failures, so TearDown puts it back before it releases the table.
 */
#include "core/student_table.h"

#include "core/class_data.h"
#include "core/report_log.h"
#include "support/core_inspection.h"
#include "system/inspection.h"
#include "system/tagged_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// Clearing the record first gives the fields other than the name a known content, which the
// comparisons of whole records rely on.
StudentRecord Named(const char* name) {
    StudentRecord r;
    ClearRecord(&r);
    std::snprintf(r.name, sizeof r.name, "%s", name);
    return r;
}

std::string NameAt(ClassData& cls, int row) {
    char buf[64];
    GetNameText(cls, row, buf, sizeof buf);
    return buf;
}

std::vector<std::string> Names(ClassData& cls) {
    std::vector<std::string> out;
    for (int i = 0; i < StudentCount(cls); ++i)
        out.push_back(NameAt(cls, i));
    return out;
}

// Compares every byte with a freshly cleared record, so a leftover in any field, even behind the
// end of a text, makes the record count as not blank. This is stricter than RecordInUse, which
// ignores the section.
bool IsBlank(const StudentRecord& r) {
    StudentRecord blank;
    ClearRecord(&blank);
    return std::memcmp(&r, &blank, sizeof r) == 0;
}

// Makes the next allocation of bytes or more fail.
void LeaveOnly(std::size_t bytes) {
    // Budget minus free bytes is what is in use now, so the new budget leaves exactly the given
    // number of bytes. A request of that size still fits; one byte more does not. Call it again
    // after memory use has changed.
    memory_set_budget(memory_budget_bytes() - memory_free_bytes() + bytes);
}

// StudentCount returns -1 when there is no table, and both SetUp and TearDown use that to decide
// whether there is something to release. Tests may therefore release the table themselves.
class StudentTableTest : public ::testing::Test {
  protected:
    ClassData cls; // the class the test works on

    void SetUp() override {
        saved_budget_ = memory_budget_bytes();
        if (StudentCount(cls) != -1) ReleaseTable(cls);
        ASSERT_EQ(AllocateTable(cls, &Told()), 1);
        // The report is shared between tests, so it is emptied here; otherwise a message from an
        // earlier test would show up in this one's log.
        Told() = Report{};
    }
    void TearDown() override {
        // The budget goes back first so that a lowered limit does not carry over to the next test.
        memory_set_budget(saved_budget_);
        if (StudentCount(cls) != -1) ReleaseTable(cls);
    }
    // Expects the table as SetUp leaves it. The blank record 0 already exists, so the first name
    // overwrites it and only the others are appended; appending them all would leave a blank row
    // in front. A failed ASSERT here leaves Fill, not the calling test.
    void Fill(std::initializer_list<const char*> names) {
        bool first = true;
        for (const char* n : names) {
            if (first)
                ASSERT_EQ(PutRecord(cls, 0, Named(n)), 1);
            else
                ASSERT_EQ(AppendRecord(cls, Named(n), &Told()), 1);
            first = false;
        }
    }
    std::size_t saved_budget_ = 0;
};

TEST_F(StudentTableTest, FreshTableHoldsOneBlankRecord) {
    int count = -5;
    EXPECT_EQ(StudentCount(cls, &count), 1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(StudentCount(cls), 1);
    StudentRecord r;
    // Filled with junk so that the record can only be blank if GetRecord wrote all of it.
    std::memset(&r, 'q', sizeof r);
    ASSERT_EQ(GetRecord(cls, 0, &r), 1);
    EXPECT_TRUE(IsBlank(r));
    // The array of references is allocated at full size, for kMaxStudents rows, while the records
    // themselves are allocated one at a time. Growing the table thus never moves the array or an
    // existing record.
    EXPECT_EQ(memory_in_use(TAG_STUDENT_ARRAY), sizeof(StudentRecord*) * kMaxStudents);
    EXPECT_EQ(memory_in_use(TAG_STUDENT_RECORD), sizeof(StudentRecord));
}

TEST_F(StudentTableTest, ReleaseGivesEverythingBackAndLeavesNoTable) {
    Fill({"a", "b", "c"});
    EXPECT_EQ(ReleaseTable(cls), 1);
    EXPECT_EQ(StudentCount(cls), -1);
    EXPECT_FALSE(cls.has_table());
    EXPECT_EQ(memory_in_use(TAG_STUDENT_ARRAY), 0u);
    EXPECT_EQ(memory_in_use(TAG_STUDENT_RECORD), 0u);
    // A second release finds no table and reports -1 instead of giving the same memory back twice.
    EXPECT_EQ(ReleaseTable(cls), -1);
}

TEST_F(StudentTableTest, EveryOperationFailsWithoutATable) {
    ASSERT_EQ(ReleaseTable(cls), 1);
    StudentRecord r = Named("x");
    char buf[32];
    int n = 99;
    // Every entry is called with arguments that would be in range for a fresh table, so the
    // missing table is what makes it fail. The lambdas share r, n and buf by reference.
    const std::vector<std::pair<const char*, std::function<int()>>> ops = {
        {"ClearTable", [&] { return ClearTable(cls); }},
        {"StudentCount", [&] { return StudentCount(cls, &n); }},
        {"StudentCount()", [&] { return StudentCount(cls); }},
        {"GetRecord", [&] { return GetRecord(cls, 0, &r); }},
        {"PutRecord", [&] { return PutRecord(cls, 0, r); }},
        {"AppendRecord", [&] { return AppendRecord(cls, r, &Told()); }},
        {"InsertRecord", [&] { return InsertRecord(cls, 0, r, &Told()); }},
        {"DeleteRecord", [&] { return DeleteRecord(cls, 0); }},
        {"SortRecords",
         [&] {
             return SortRecords(cls, [](const StudentRecord*, const StudentRecord*) { return 0; });
         }},
        {"DropBlankRecords", [&] { return DropBlankRecords(cls); }},
        {"LowestFreeNoteSlot", [&] { return LowestFreeNoteSlot(cls, &n); }},
        {"GetAverageText", [&] { return GetAverageText(cls, 0, buf, sizeof buf); }},
        {"GetGradeText", [&] { return GetGradeText(cls, 0, buf, sizeof buf); }},
        {"GetNameText", [&] { return GetNameText(cls, 0, buf, sizeof buf); }},
        {"GetIdText", [&] { return GetIdText(cls, 0, buf, sizeof buf); }},
        {"GetSectionText", [&] { return GetSectionText(cls, 0, buf, sizeof buf); }},
        {"GetScoreText", [&] { return GetScoreText(cls, 0, 0, buf, 6); }},
        {"SetAverageText", [&] { return SetAverageText(cls, 0, "1"); }},
        {"SetScoreText", [&] { return SetScoreText(cls, 0, 0, "1"); }},
        {"GetNoteSlot", [&] { return GetNoteSlot(cls, 0, &n); }},
        {"SetNoteSlot", [&] { return SetNoteSlot(cls, 0, 1); }},
    };
    for (const auto& [name, op] : ops) {
        // The text getters must empty the buffer even when they fail, so it gets a known content
        // before each call. GetRecord and GetNoteSlot do not write to buf and are left out of that
        // check.
        std::strcpy(buf, "junk");
        EXPECT_EQ(op(), -1) << name;
        // No operation may create a table as a side effect, so the count must still be -1 after
        // each one.
        EXPECT_EQ(StudentCount(cls), -1) << name;
        if (std::strncmp(name, "Get", 3) == 0 && std::strcmp(name, "GetRecord") != 0 &&
            std::strcmp(name, "GetNoteSlot") != 0) {
            EXPECT_STREQ(buf, "") << name;
        }
    }
    EXPECT_EQ(memory_in_use(TAG_STUDENT_RECORD), 0u);
    EXPECT_TRUE(Log(Told()).empty());
}

// Allocation takes the reference array first and record 0 second, and the two failures differ. One
// byte short for the array gives -1 in silence; one byte short for the record gives -1 with a
// memory message, and the array is given back. Exactly enough for both succeeds.
TEST_F(StudentTableTest, AllocationFailuresAreReportedAsTheTableSays) {
    ASSERT_EQ(ReleaseTable(cls), 1);
    // No room for the reference array: -1 and no message.
    LeaveOnly(sizeof(StudentRecord*) * kMaxStudents - 1);
    EXPECT_EQ(AllocateTable(cls, &Told()), -1);
    EXPECT_TRUE(Log(Told()).empty());
    EXPECT_EQ(StudentCount(cls), -1);

    // Room for the array but not for record 0: the warning, and nothing kept.
    LeaveOnly(sizeof(StudentRecord*) * kMaxStudents + sizeof(StudentRecord) - 1);
    EXPECT_EQ(AllocateTable(cls, &Told()), -1);
    EXPECT_EQ(Log(Told()), std::vector<std::string>{"memory"});
    EXPECT_EQ(StudentCount(cls), -1);
    EXPECT_EQ(memory_in_use(TAG_STUDENT_ARRAY), 0u);

    LeaveOnly(sizeof(StudentRecord*) * kMaxStudents + sizeof(StudentRecord));
    EXPECT_EQ(AllocateTable(cls, &Told()), 1);
    EXPECT_EQ(StudentCount(cls), 1);
}

// One byte too few for a record makes both calls fail, each with its own memory message. The
// insert at row 0 must not have moved any rows by then, so the names stay a, b.
TEST_F(StudentTableTest, AppendAndInsertOutOfMemoryLeaveTheTableAlone) {
    Fill({"a", "b"});
    LeaveOnly(sizeof(StudentRecord) - 1);
    EXPECT_EQ(AppendRecord(cls, Named("c"), &Told()), -1);
    EXPECT_EQ(InsertRecord(cls, 0, Named("d"), &Told()), -1);
    EXPECT_EQ(Log(Told()), (std::vector<std::string>{"memory", "memory"}));
    EXPECT_EQ(Names(cls), (std::vector<std::string>{"a", "b"}));
}

// Valid positions run from 0 to the count. Starting from b, d, the inserts give b d e, then a b d
// e, then a b c d e. With five records, position 6 is refused without a message and without
// changing the count.
TEST_F(StudentTableTest, InsertPositions) {
    Fill({"b", "d"});
    EXPECT_EQ(InsertRecord(cls, 2, Named("e"), &Told()), 1); // position count appends
    EXPECT_EQ(InsertRecord(cls, 0, Named("a"), &Told()), 1);
    EXPECT_EQ(InsertRecord(cls, 2, Named("c"), &Told()), 1);
    EXPECT_EQ(Names(cls), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(InsertRecord(cls, 6, Named("z"), &Told()), -1); // count + 1
    EXPECT_EQ(InsertRecord(cls, -1, Named("z"), &Told()), -1);
    EXPECT_EQ(StudentCount(cls), 5);
    EXPECT_TRUE(Log(Told()).empty());
}

// A full table is an ordinary refusal, not a memory failure, so there is no message. The unchanged
// byte count shows that no record stays allocated for the refused row, and the first and last
// names show that nothing was shifted.
TEST_F(StudentTableTest, FullTableRefusesMoreWithoutAMessage) {
    Fill({"s0"});
    for (int i = 1; i < kMaxStudents; ++i)
        ASSERT_EQ(AppendRecord(cls, Named(("s" + std::to_string(i)).c_str()), &Told()), 1);
    ASSERT_EQ(StudentCount(cls), kMaxStudents);
    const std::size_t held = memory_in_use(TAG_STUDENT_RECORD);
    EXPECT_EQ(AppendRecord(cls, Named("over"), &Told()), -1);
    EXPECT_EQ(InsertRecord(cls, 0, Named("over"), &Told()), -1);
    EXPECT_EQ(StudentCount(cls), kMaxStudents);
    EXPECT_EQ(memory_in_use(TAG_STUDENT_RECORD), held);
    EXPECT_EQ(NameAt(cls, 0), "s0");
    EXPECT_EQ(NameAt(cls, kMaxStudents - 1), "s299");
    EXPECT_TRUE(Log(Told()).empty());
}

// Rows above the deleted one move down by one, so row numbers kept from before a delete are no
// longer valid for them. After two deletes row 2 equals the count and is refused. The memory of a
// deleted record is given back.
TEST_F(StudentTableTest, DeleteMovesLaterRecordsDown) {
    Fill({"a", "b", "c", "d"});
    EXPECT_EQ(DeleteRecord(cls, 1), 1);
    EXPECT_EQ(Names(cls), (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_EQ(DeleteRecord(cls, 2), 1);
    EXPECT_EQ(Names(cls), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(DeleteRecord(cls, 2), -1);
    EXPECT_EQ(DeleteRecord(cls, -1), -1);
    EXPECT_EQ(memory_in_use(TAG_STUDENT_RECORD), 2 * sizeof(StudentRecord));
}

// A table keeps at least one record, so deleting the last one blanks it in place and still returns
// 1. The note slot and a score are set first to show that more than the name is wiped.
TEST_F(StudentTableTest, DeletingTheOnlyRecordLeavesOneBlankRecord) {
    StudentRecord r = Named("only");
    r.note_slot = 3;
    std::strcpy(r.scores[5], "  95");
    ASSERT_EQ(PutRecord(cls, 0, r), 1);
    EXPECT_EQ(DeleteRecord(cls, 0), 1);
    EXPECT_EQ(StudentCount(cls), 1);
    ASSERT_EQ(GetRecord(cls, 0, &r), 1);
    EXPECT_TRUE(IsBlank(r));
}

TEST_F(StudentTableTest, ClearTableKeepsOneBlankRecord) {
    Fill({"a", "b", "c"});
    EXPECT_EQ(ClearTable(cls), 1);
    EXPECT_EQ(StudentCount(cls), 1);
    StudentRecord r;
    ASSERT_EQ(GetRecord(cls, 0, &r), 1);
    EXPECT_TRUE(IsBlank(r));
    EXPECT_EQ(memory_in_use(TAG_STUDENT_RECORD), sizeof(StudentRecord));
}

// Records are copied in and out whole, which the byte comparison confirms. The note slot of 200
// would not fit a signed byte, and score 23 is the last column. Row 2 equals the count and is
// refused, as is a null target.
TEST_F(StudentTableTest, PutAndGetCopyWholeRecords) {
    Fill({"a", "b"});
    StudentRecord r = Named("Smith, Jane");
    std::strcpy(r.id, "ID-7");
    std::strcpy(r.section, "2B");
    std::strcpy(r.grade, "A-");
    std::strcpy(r.average, " 91.50");
    std::strcpy(r.scores[23], "  100");
    r.note_slot = 200;
    ASSERT_EQ(PutRecord(cls, 1, r), 1);
    StudentRecord back;
    ASSERT_EQ(GetRecord(cls, 1, &back), 1);
    EXPECT_EQ(std::memcmp(&r, &back, sizeof r), 0);
    EXPECT_EQ(PutRecord(cls, 2, r), -1);
    EXPECT_EQ(GetRecord(cls, 2, &back), -1);
    EXPECT_EQ(GetRecord(cls, 0, nullptr), -1);
    EXPECT_EQ(NameAt(cls, 0), "a");
}

// For these getters length is the size of the buffer, terminator included: 10 gives 9 characters,
// and 1 gives an empty text that still counts as success. A length beyond the field, such as 100,
// gives the field's text and no more.
TEST_F(StudentTableTest, FieldGettersCutToBufferAndField) {
    StudentRecord r = Named("ABCDEFGHIJKLMNOPQRSTUVWXY"); // 25 characters
    std::strcpy(r.id, "0123456789012345678901234");
    std::strcpy(r.average, "123456");
    std::strcpy(r.grade, "B+");
    std::strcpy(r.section, "12");
    std::strcpy(r.scores[0], "abcdef");
    ASSERT_EQ(PutRecord(cls, 0, r), 1);
    using Getter = int (*)(const ClassData&, int, char*, int);
    struct Case {
        const char* what;
        Getter get;
        int length;
        const char* expected;
    } cases[] = {
        {"name 10", GetNameText, 10, "ABCDEFGHI"},
        {"name 100", GetNameText, 100, "ABCDEFGHIJKLMNOPQRSTUVWXY"},
        {"name 1", GetNameText, 1, ""},
        {"id 5", GetIdText, 5, "0123"},
        {"id 100", GetIdText, 100, "0123456789012345678901234"},
        {"average 100", GetAverageText, 100, "123456"},
        {"average 4", GetAverageText, 4, "123"},
        {"grade 100", GetGradeText, 100, "B+"},
        {"grade 2", GetGradeText, 2, "B"},
        {"section 100", GetSectionText, 100, "12"},
    };
    for (const auto& c : cases) {
        char buf[128];
        std::memset(buf, 'z', sizeof buf);
        EXPECT_EQ(c.get(cls, 0, buf, c.length), 1) << c.what;
        EXPECT_STREQ(buf, c.expected) << c.what;
        std::strcpy(buf, "junk");
        // Only row 0 exists, so row 1 is the first bad row. The buffer is emptied although the
        // call fails, and a null buffer is refused.
        EXPECT_EQ(c.get(cls, 1, buf, c.length), -1) << c.what; // bad row
        EXPECT_STREQ(buf, "") << c.what;
        EXPECT_EQ(c.get(cls, 0, nullptr, c.length), -1) << c.what;
    }
}

// Here length counts characters without the terminator, unlike in the other getters: 3 gives
// \"abc\", so the caller's buffer needs one byte more. Anything above 6 still gives at most six
// characters. An empty cell succeeds with an empty text, while columns -1 and 24 fail and also
// empty the buffer.
TEST_F(StudentTableTest, ScoreGetterTakesLengthCharacters) {
    ASSERT_EQ(SetScoreText(cls, 0, 4, "abcdef"), 1);
    struct {
        int column;
        int length;
        int result;
        const char* expected;
    } cases[] = {{4, 3, 1, "abc"}, {4, 6, 1, "abcdef"}, {4, 7, 1, "abcdef"}, {4, 50, 1, "abcdef"},
                 {4, 0, 1, ""},    {3, 6, 1, ""},       {24, 6, -1, ""},     {-1, 6, -1, ""}};
    for (auto c : cases) {
        char buf[64];
        std::strcpy(buf, "junk");
        EXPECT_EQ(GetScoreText(cls, 0, c.column, buf, c.length), c.result)
            << c.column << "/" << c.length;
        EXPECT_STREQ(buf, c.expected) << c.column << "/" << c.length;
    }
    char buf[8] = "junk";
    EXPECT_EQ(GetScoreText(cls, 1, 4, buf, 6), -1);
    EXPECT_STREQ(buf, "");
}

// Longer texts are cut after six characters, not refused and not rounded: \"  87.254\" becomes \"
// 87.2\". Columns run from 0 to 23. A refused call, such as one with a null text, leaves the old
// \"9\" in the cell.
TEST_F(StudentTableTest, ScoreAndAverageSettersKeepSixCharacters) {
    char buf[16];
    EXPECT_EQ(SetScoreText(cls, 0, 23, "123456789"), 1);
    GetScoreText(cls, 0, 23, buf, 7);
    EXPECT_STREQ(buf, "123456");
    EXPECT_EQ(SetScoreText(cls, 0, 0, "9"), 1);
    GetScoreText(cls, 0, 0, buf, 7);
    EXPECT_STREQ(buf, "9");
    EXPECT_EQ(SetScoreText(cls, 0, 24, "1"), -1);
    EXPECT_EQ(SetScoreText(cls, 0, -1, "1"), -1);
    EXPECT_EQ(SetScoreText(cls, 1, 0, "1"), -1);
    EXPECT_EQ(SetScoreText(cls, 0, 0, nullptr), -1);
    GetScoreText(cls, 0, 0, buf, 7);
    EXPECT_STREQ(buf, "9");

    EXPECT_EQ(SetAverageText(cls, 0, "  87.254"), 1);
    GetAverageText(cls, 0, buf, sizeof buf);
    EXPECT_STREQ(buf, "  87.2");
    EXPECT_EQ(SetAverageText(cls, 0, nullptr), -1);
    EXPECT_EQ(SetAverageText(cls, 1, "1"), -1);
    // The neighbours of a score cell are untouched by a long text.
    StudentRecord r;
    GetRecord(cls, 0, &r);
    EXPECT_STREQ(r.scores[22], "");
    EXPECT_STREQ(r.average, "  87.2");
}

// Slot 255 must read back as 255, not as a negative number. For a bad row the output is set to 0
// rather than left at 9, so the caller must look at the result and not at the slot.
TEST_F(StudentTableTest, NoteSlots) {
    Fill({"a", "b"});
    int slot = -1;
    EXPECT_EQ(SetNoteSlot(cls, 1, 255), 1);
    EXPECT_EQ(GetNoteSlot(cls, 1, &slot), 1);
    EXPECT_EQ(slot, 255);
    slot = 9;
    EXPECT_EQ(GetNoteSlot(cls, 2, &slot), -1);
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(GetNoteSlot(cls, 0, nullptr), -1);
    EXPECT_EQ(SetNoteSlot(cls, 2, 1), -1);
}

// Slots 1 to 255 can be taken and 0 means a record has no note. With 1, 2 and 4 in use in any row
// order, the answer is 3. When all 255 are taken, the result is 0 and so is the slot, as opposed
// to -1 for a null output.
TEST_F(StudentTableTest, LowestFreeNoteSlot) {
    struct Case {
        const char* what;
        std::vector<int> slots;
        int result;
        int expected;
    };
    std::vector<int> to_200, all;
    for (int i = 1; i <= 200; ++i)
        to_200.push_back(i);
    for (int i = 1; i <= 255; ++i)
        all.push_back(i);
    std::vector<int> all_but_254 = all;
    // Slot numbers start at 1 and positions at 0, so the element at 253 is slot 254.
    all_but_254.erase(all_but_254.begin() + 253);
    const std::vector<Case> cases = {
        {"no notes", {0, 0, 0}, 1, 1},
        {"1 2 4", {1, 0, 2, 4}, 1, 3},
        {"gap at 1", {2, 3}, 1, 1},
        {"1 to 200", to_200, 1, 201},
        {"high slots honoured", {1, 128, 2, 129, 3, 255}, 1, 4},
        {"only 254 free", all_but_254, 1, 254},
        {"all taken", all, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // ClearTable leaves one blank record, so the first slot goes to row 0 and a record is
        // appended only for the others.
        ASSERT_EQ(ClearTable(cls), 1);
        for (std::size_t i = 0; i < c.slots.size(); ++i) {
            if (i > 0) {
                ASSERT_EQ(AppendRecord(cls, Named("x"), &Told()), 1);
            }
            ASSERT_EQ(SetNoteSlot(cls, static_cast<int>(i), c.slots[i]), 1);
        }
        int slot = -1;
        EXPECT_EQ(LowestFreeNoteSlot(cls, &slot), c.result);
        EXPECT_EQ(slot, c.expected);
    }
    EXPECT_EQ(LowestFreeNoteSlot(cls, nullptr), -1);
}

// A record is in use if it has a note slot or a character other than a blank in its average,
// grade, name, id or one of its scores. The section alone does not count. In name and id only the
// first 20 characters are looked at: after 19 blanks the S of Smith is the 20th and counts, after
// 20 blanks it is not seen.
TEST_F(StudentTableTest, RecordInUseLooksAtTheFirstTwentyCharacters) {
    struct Case {
        const char* what;
        std::function<void(StudentRecord&)> fill;
        bool in_use;
    };
    const std::vector<Case> cases = {
        {"blank", [](StudentRecord&) {}, false},
        {"note slot", [](StudentRecord& r) { r.note_slot = 1; }, true},
        {"note slot 255", [](StudentRecord& r) { r.note_slot = 255; }, true},
        {"average", [](StudentRecord& r) { std::strcpy(r.average, " 90.00"); }, true},
        {"grade", [](StudentRecord& r) { std::strcpy(r.grade, "A"); }, true},
        {"name", [](StudentRecord& r) { std::strcpy(r.name, "Lee"); }, true},
        {"id", [](StudentRecord& r) { std::strcpy(r.id, "  7"); }, true},
        {"last score", [](StudentRecord& r) { std::strcpy(r.scores[23], "    1"); }, true},
        {"first score", [](StudentRecord& r) { std::strcpy(r.scores[0], "X"); }, true},
        {"section only", [](StudentRecord& r) { std::strcpy(r.section, "3A"); }, false},
        {"blanks everywhere",
         [](StudentRecord& r) {
             std::strcpy(r.average, "      ");
             std::strcpy(r.grade, "  ");
             std::strcpy(r.name, "                         ");
             std::strcpy(r.id, "    ");
             for (auto& s : r.scores)
                 std::strcpy(s, "      ");
         },
         false},
        {"name after 20 blanks",
         [](StudentRecord& r) { std::strcpy(r.name, "                    Smith"); }, false},
        {"name after 19 blanks",
         [](StudentRecord& r) { std::strcpy(r.name, "                   Smith"); }, true},
        {"id after 20 blanks",
         [](StudentRecord& r) { std::strcpy(r.id, "                    12345"); }, false},
    };
    for (const auto& c : cases) {
        StudentRecord r;
        ClearRecord(&r);
        c.fill(r);
        EXPECT_EQ(RecordInUse(r), c.in_use) << c.what;
    }
}

// Seven records go in and three stay. The two empty ones, the one with only a section and the one
// whose name starts after 20 blanks are dropped, so their data is lost. The nameless record stays
// because of its note slot, which must move with it to row 2.
TEST_F(StudentTableTest, DropBlankRecordsKeepsRecordsInUseInOrder) {
    StudentRecord section_only = Named("");
    std::strcpy(section_only.section, "1");
    StudentRecord late_name = Named("                    Late");
    StudentRecord with_note = Named("");
    with_note.note_slot = 7;
    ASSERT_EQ(PutRecord(cls, 0, Named("")), 1);
    ASSERT_EQ(AppendRecord(cls, Named("Ann"), &Told()), 1);
    ASSERT_EQ(AppendRecord(cls, section_only, &Told()), 1);
    ASSERT_EQ(AppendRecord(cls, Named("Bob"), &Told()), 1);
    ASSERT_EQ(AppendRecord(cls, late_name, &Told()), 1);
    ASSERT_EQ(AppendRecord(cls, with_note, &Told()), 1);
    ASSERT_EQ(AppendRecord(cls, Named(""), &Told()), 1);
    EXPECT_EQ(DropBlankRecords(cls), 1);
    EXPECT_EQ(Names(cls), (std::vector<std::string>{"Ann", "Bob", ""}));
    int slot = 0;
    GetNoteSlot(cls, 2, &slot);
    EXPECT_EQ(slot, 7);
    EXPECT_EQ(memory_in_use(TAG_STUDENT_RECORD), 3 * sizeof(StudentRecord));
}

// All six records are blank by the rule, but the table can't become empty, so one remains.
TEST_F(StudentTableTest, DropBlankRecordsOfAllBlankTableLeavesOne) {
    StudentRecord section_only = Named("");
    std::strcpy(section_only.section, "9");
    ASSERT_EQ(PutRecord(cls, 0, section_only), 1);
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(AppendRecord(cls, Named(""), &Told()), 1);
    EXPECT_EQ(DropBlankRecords(cls), 1);
    EXPECT_EQ(StudentCount(cls), 1);
    StudentRecord r;
    GetRecord(cls, 0, &r);
    EXPECT_TRUE(IsBlank(r)); // the last one left was cleared, section and all
}

// With a single record the call returns -1 before it changes anything, so a section survives here
// that would be cleared if a second blank record existed.
TEST_F(StudentTableTest, DropBlankRecordsNeedsTwoRecords) {
    StudentRecord section_only = Named("");
    std::strcpy(section_only.section, "9");
    ASSERT_EQ(PutRecord(cls, 0, section_only), 1);
    EXPECT_EQ(DropBlankRecords(cls), -1);
    StudentRecord r;
    GetRecord(cls, 0, &r);
    EXPECT_STREQ(r.section, "9"); // nothing was done
}

int ByName(const StudentRecord* a, const StudentRecord* b) {
    return std::strcmp(a->name, b->name);
}
// Where the table's records stand in memory.
std::set<const StudentRecord*> RecordAddresses(ClassData& cls) {
    // A set ignores row order, so two of them are equal exactly when the table holds the same
    // records in whatever order.
    std::set<const StudentRecord*> addresses;
    for (int row = 0; row < StudentCount(cls); ++row)
        addresses.insert(&cls.student(row));
    return addresses;
}
int ByNameDescending(const StudentRecord* a, const StudentRecord* b) {
    return -ByName(a, b);
}

// Sorting swaps the references in the array and leaves each record where it is in memory. The
// address taken from row 1 is found in row 0 afterwards, so a pointer to a record still leads to
// the same student, while a row number does not. A null comparison function is refused.
TEST_F(StudentTableTest, SortReordersReferencesNotRecords) {
    Fill({"delta", "alpha", "echo", "charlie", "bravo"});
    std::set<const StudentRecord*> before = RecordAddresses(cls);
    const StudentRecord* alpha = &cls.student(1);
    EXPECT_EQ(SortRecords(cls, ByName), 1);
    EXPECT_EQ(Names(cls), (std::vector<std::string>{"alpha", "bravo", "charlie", "delta", "echo"}));
    EXPECT_EQ(&cls.student(0), alpha);
    std::set<const StudentRecord*> after = RecordAddresses(cls);
    EXPECT_EQ(before, after);
    EXPECT_EQ(SortRecords(cls, ByNameDescending), 1);
    EXPECT_EQ(Names(cls), (std::vector<std::string>{"echo", "delta", "charlie", "bravo", "alpha"}));
    EXPECT_EQ(SortRecords(cls, nullptr), -1);
}

// Allocating again gives back the old array and its three records, so the counters show exactly
// one array and one record. The old names are gone after this call.
TEST_F(StudentTableTest, AllocateOverAnExistingTableDoesNotLeak) {
    Fill({"a", "b", "c"});
    EXPECT_EQ(AllocateTable(cls, &Told()), 1);
    EXPECT_EQ(StudentCount(cls), 1);
    EXPECT_EQ(memory_in_use(TAG_STUDENT_RECORD), sizeof(StudentRecord));
    EXPECT_EQ(memory_in_use(TAG_STUDENT_ARRAY), sizeof(StudentRecord*) * kMaxStudents);
}

} // namespace

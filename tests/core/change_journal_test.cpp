/*
 * Makes changes to a filled class, turns them into bytes and back, and checks that the result
 * moves a second class between the same states. Classes are compared through ClassBytes, and
 * FillClass gives the same starting state each time, so a change recorded on one class can be
 * reapplied to another. The first tests cover one change's bytes, the next the header and numbered
 * records of a journal held in memory, and the JournalFile tests a journal on the disk in a
 * temporary folder. There the order is begin, append, then close, save or resume, with recovery
 * reading the file into a class loaded afresh. Injected write and sync errors must be cleared
 * again, since later steps use the same calls.
 */
#include "core/change_journal.h"

#include "core/averaging.h"
#include "core/class_data.h"
#include "core/dropping.h"
#include "core/gradebook_file.h"
#include "core/roster_import.h"
#include "support/disk_faults.h"
#include "support/fixture_files.h"

#include "system/clock.h"
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <ostream>
#include <set>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every byte of the class that means something (each field of the record,
// not the padding between them, the students, the level and the mark).
template <typename T> void Put(std::string* out, const T& value) {
    // An array argument binds by reference, so T is the array type and sizeof covers the whole
    // field, bytes after a terminator included. Passing a pointer here would append the address
    // instead of the text.
    out->append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The fields go out in a fixed order with nothing between them, so two results are equal only when
// the fields written here hold the same bytes. A setting left out of this function could change
// without a test noticing, so a new field of the record needs a line here.
std::string ClassBytes(const ClassData& cls) {
    std::string out;
    const ClassRecord& r = cls.record();
    Put(&out, r.total_points);
    Put(&out, r.method);
    Put(&out, r.selection);
    // The columns are written field by field because a whole ScoreColumn may have padding, whose
    // bytes are not set by assignments to the fields and could make equal classes compare as
    // different.
    for (const ScoreColumn& c : r.columns) {
        Put(&out, c.title);
        Put(&out, c.date);
        Put(&out, c.type);
        Put(&out, c.drop);
        Put(&out, c.points);
        Put(&out, c.weight);
    }
    Put(&out, r.grades.values);
    Put(&out, r.grades.top_grade);
    Put(&out, r.default_layout);
    // The number of students goes ahead of their records, so a student added or removed shows in
    // the count as well as in the length.
    Put(&out, cls.count());
    for (int row = 0; row < cls.count(); ++row)
        Put(&out, cls.student(row));
    // The level and the mark lie outside the class record. Without these two lines the lock level
    // and mark operations would seem to change nothing and fail the test that before and after
    // differ.
    Put(&out, cls.access_level());
    Put(&out, cls.scores_changed());
    return out;
}

// The record is cleared first, so the bytes that snprintf leaves alone have known values and two
// calls with the same arguments give the same record. The second score is filled in when there is
// a name, which keeps the student with the empty name without scores.
StudentRecord Student(const char* name, const char* id, const char* score0, int slot) {
    StudentRecord r;
    ClearRecord(&r);
    std::snprintf(r.name, sizeof r.name, "%s", name);
    std::snprintf(r.id, sizeof r.id, "%s", id);
    std::snprintf(r.scores[0], sizeof r.scores[0], "%s", score0);
    std::snprintf(r.scores[1], sizeof r.scores[1], "%s", name[0] ? "    70" : "");
    // Bytes after the terminators come back too.
    r.name[24] = 'q';
    // The cast keeps the low eight bits, so a slot from 0 to 255 comes through unchanged.
    r.note_slot = static_cast<unsigned char>(slot);
    return r;
}

// A class with something in every setting; the third student is blank.
void FillClass(ClassData& cls) {
    // The rows end up as Young, Adams, blank, Moss: out of name order, so a sort has something to
    // move, and with a blank row for the dropping of blanks to find. An ASSERT that fails in here
    // ends this function and not the test that called it.
    ASSERT_EQ(AllocateTable(cls, nullptr), 1);
    ResetClassRecord(cls);
    // Row 0 is put, not appended, since the reset class already has that row; the three appends
    // that follow make rows 1 to 3.
    ASSERT_EQ(PutRecord(cls, 0, Student("Young, Yves", "1004", "    80", 3)), 1);
    ASSERT_EQ(AppendRecord(cls, Student("Adams, Ann", "1001", "    95", 0), nullptr), 1);
    ASSERT_EQ(AppendRecord(cls, Student("", "", "", 0), nullptr), 1);
    ASSERT_EQ(AppendRecord(cls, Student("Moss, May", "1002", "  L=50", 7), nullptr), 1);
    // The column is copied, edited and put back, so the fields not named here keep the values the
    // reset gave them.
    ScoreColumn c = cls.record().columns[0];
    std::snprintf(c.title, sizeof c.title, "Quiz 1");
    c.weight = 2.5;
    ASSERT_EQ(PutColumn(cls, 0, c), 1);
    // The two ones select columns 0 and 1; the rest of the array is zero by initialization.
    short selection[kColumnCount] = {1, 1};
    SetColumnSelection(cls, selection);
    SetTotalPoints(cls, 93.25);
    SetGradeValue(cls, 4, 3.1f);
}

// The comparison is by byte value, so capitals come before small letters and an empty name ranks
// below any other. Just the sign of the result has meaning.
int ByName(const StudentRecord* a, const StudentRecord* b) {
    return std::strcmp(a->name, b->name);
}

// One row of the table: the operation changes the class it is given, records what it did in the
// Change and returns 1 when it succeeds. The rows hold lambdas, so nothing runs, and no fixture
// path is looked up, until a test calls one.
struct OpCase {
    const char* what;
    std::function<int(ClassData&, Change*)> operation;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OpCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const OpCase& c, std::ostream* os) {
    *os << c.what;
}

// Operations that take every kind of step between them.
const OpCase kOperations[] = {
    {"score cell", [](ClassData& c, Change* ch) { return SetScoreText(c, 1, 3, "  77", ch); }},
    {"name cell", [](ClassData& c, Change* ch) { return SetNameText(c, 0, "Ng, Ola", ch); }},
    {"note slot", [](ClassData& c, Change* ch) { return SetNoteSlot(c, 1, 200, ch); }},
    {"put student",
     [](ClassData& c, Change* ch) { return PutRecord(c, 2, Student("Zed", "7", "1", 9), ch); }},
    {"insert student",
     [](ClassData& c, Change* ch) {
         return InsertRecord(c, 1, Student("Zed", "7", "1", 9), nullptr, ch);
     }},
    {"delete student", [](ClassData& c, Change* ch) { return DeleteRecord(c, 3, ch); }},
    {"sort by name", [](ClassData& c, Change* ch) { return SortRecords(c, ByName, ch); }},
    {"drop blank students", [](ClassData& c, Change* ch) { return DropBlankRecords(c, ch); }},
    {"column",
     [](ClassData& c, Change* ch) {
         // The column is copied before the edit, so the change differs from the old settings in
         // the type and the points alone.
         ScoreColumn col = c.record().columns[23];
         std::snprintf(col.type, sizeof col.type, "Let");
         col.points = 4.0;
         return PutColumn(c, 23, col, ch);
     }},
    {"method", [](ClassData& c, Change* ch) { return SetAveragingMethod(c, METHOD_GRADEPOINT, ch); }},
    {"total points", [](ClassData& c, Change* ch) { return SetTotalPoints(c, 0.1, ch); }},
    {"selection",
     [](ClassData& c, Change* ch) {
         // Set against the selection FillClass leaves (columns 0 and 1), this clears 0, keeps 1
         // and adds 3 and 23, so the step has to carry bits turned off as well as bits turned on.
         short selection[kColumnCount] = {0, 1, 0, 1};
         selection[23] = 1;
         return SetColumnSelection(c, selection, ch);
     }},
    {"grade value", [](ClassData& c, Change* ch) { return SetGradeValue(c, 12, 0.5f, ch); }},
    {"top grade", [](ClassData& c, Change* ch) { return SetTopGrade(c, 1, ch); }},
    {"layout", [](ClassData& c, Change* ch) { return SetDefaultLayout(c, LAYOUT_ROSTER, ch); }},
    {"lock level",
     [](ClassData& c, Change* ch) {
         // The call's own result is not used. The 1 meets the check on the operation's return, and
         // the comparison of the class before and after is what shows that the level changed.
         SetAccessLevel(c, ACCESS_ALL_LOCKED, ch);
         return 1;
     }},
    {"mark",
     [](ClassData& c, Change* ch) {
         // As with the lock level, the 1 is supplied here and the bytes of the class are the real
         // evidence.
         MarkScoresChanged(c, ch);
         return 1;
     }},
    {"averaging", [](ClassData& c, Change* ch) { return RunAveraging(c, nullptr, ch); }},
    {"drop low scores", [](ClassData& c, Change* ch) { return DropLowScores(c, nullptr, ch); }},
    {"clear the class", [](ClassData& c, Change* ch) { return ClearTable(c, ch); }},
    {"new table", [](ClassData& c, Change* ch) { return AllocateTable(c, nullptr, ch); }},
    {"table released", [](ClassData& c, Change* ch) { return ReleaseTable(c, ch); }},
    {"load from a file",
     [](ClassData& c, Change* ch) {
         GradebookFile file{};
         std::snprintf(file.gradebook_name, sizeof file.gradebook_name, "%s",
                       fixture_path("class_v200.tly").c_str());
         return ReadGradebookOnly(c, &file, nullptr, ch);
     }},
    {"roster students",
     [](ClassData& c, Change* ch) {
         // The counts and refusals are outputs the call needs room for; this row does not look at
         // them, since the recorded change is what is under test. The list holds one student.
         RosterStudent s;
         s.name = "New, Nan";
         s.id = "2001";
         RosterCounts counts;
         std::vector<std::string> refusals;
         return AddRosterStudents(c, {s}, &counts, &refusals, nullptr, ch);
     }},
};

// Carries one row of kOperations as its parameter; the class and the change are made inside the
// test, so rows share nothing.
class ChangeBytes : public ::testing::TestWithParam<OpCase> {};

// The change read back from its bytes is the same change: the same bytes
// again, its name, and it takes a class of the state before to the state
// after and back, byte for byte.
TEST_P(ChangeBytes, ReadBackTakesTheClassForthAndBackLikeTheOriginal) {
    ClassData cls;
    FillClass(cls);
    const std::string before = ClassBytes(cls);
    Change change;
    // The label holds a control byte and a byte above 0x7F, so an encoder that took labels for
    // printable ASCII text would not give it back.
    change.label = "Label \x01\xff";
    ASSERT_EQ(GetParam().operation(cls, &change), 1);
    const std::string after = ClassBytes(cls);
    // An operation that did nothing would pass the rest of the test trivially, because going forth
    // and back from an unchanged class proves nothing. The test stops here in that case.
    ASSERT_NE(after, before);

    const std::string bytes = EncodeChange(change);
    Change read;
    // Decoding has to succeed before anything in read is used. The step counts are asserted equal
    // for the same reason: the loop below indexes both lists with one counter.
    ASSERT_EQ(DecodeChange(bytes.data(), bytes.size(), &read), 1);
    EXPECT_EQ(read.kind, change.kind);
    EXPECT_EQ(read.label, change.label);
    ASSERT_EQ(read.steps.size(), change.steps.size());
    for (std::size_t i = 0; i < read.steps.size(); ++i)
        EXPECT_EQ(read.steps[i].index(), change.steps[i].index()) << "step " << i;
    // The index check compares only which kind each step is; encoding again compares what the
    // steps hold, without needing an equality operator for every step type.
    EXPECT_EQ(EncodeChange(read), bytes);

    // A second class in the same starting state takes the decoded change, so nothing the first
    // class or the original Change still holds can help. Reapplying needs the state before the
    // change and reversing the state after it, which fixes the order of the two calls.
    ClassData other;
    FillClass(other);
    ASSERT_EQ(ReapplyChange(other, read), 1);
    EXPECT_EQ(ClassBytes(other), after);
    ASSERT_EQ(ReverseChange(other, read), 1);
    EXPECT_EQ(ClassBytes(other), before);
}

// Each row of the table becomes a test of its own, so a row added above is run with no further
// code.
INSTANTIATE_TEST_SUITE_P(EveryStepKind, ChangeBytes, ::testing::ValuesIn(kOperations));

// The table above takes every kind of step there is.
TEST(ChangeBytesTable, TakesEveryKindOfStep) {
    // Gathers the variant index of the steps the operations record. A set is used because many
    // operations share a kind of step, and a repeated index must count once.
    std::set<std::size_t> kinds;
    for (const OpCase& c : kOperations) {
        ClassData cls;
        // A fresh class for each row keeps one operation from spoiling the next: after the release
        // of the table, for instance, there would be no students to sort or delete.
        FillClass(cls);
        Change change;
        // The result is left unchecked here because the parameterized test above already asserts
        // it for the same rows.
        c.operation(cls, &change);
        for (const ChangeStep& step : change.steps)
            kinds.insert(step.index());
    }
    // Variant indexes run from 0 to the size less one, so as many different indexes as there are
    // alternatives means none is missing. A new step type makes this fail until an operation that
    // takes it joins the table.
    EXPECT_EQ(kinds.size(), std::variant_size_v<ChangeStep>);
}

// Bytes that are not one whole change are refused: every cut of a change's
// bytes, one byte more, and rows, columns and fields out of range.
TEST(ChangeBytesRefused, CutLongerAndOutOfRange) {
    ClassData cls;
    FillClass(cls);
    Change change;
    ASSERT_EQ(SetScoreText(cls, 1, 3, "  77", &change), 1);
    ASSERT_EQ(SortRecords(cls, ByName, &change), 1);
    const std::string bytes = EncodeChange(change);
    Change read;
    // The cuts begin at no bytes at all, which is refused like the others and not read as an empty
    // change, and stop one byte short of the whole.
    for (std::size_t n = 0; n < bytes.size(); ++n)
        EXPECT_EQ(DecodeChange(bytes.data(), n, &read), -1) << "cut at " << n;
    // A refused decode must not leave the steps it managed to read, or a caller that overlooked
    // the -1 could apply half a change.
    EXPECT_TRUE(read.steps.empty());
    // The temporary string lives until the end of the full expression, so the pointer from data()
    // is still valid while DecodeChange reads it.
    EXPECT_EQ(DecodeChange((bytes + "x").data(), bytes.size() + 1, &read), -1);

    // Wraps one step in an otherwise ordinary change, so that a refusal below comes from the step.
    // The kind stays set_cell whatever the step is; the accepted order at the end of the test
    // shows that this mismatch is not a reason to refuse.
    auto one_step = [](ChangeStep step) {
        Change c;
        c.kind = ChangeKind::set_cell;
        c.steps.push_back(std::move(step));
        return EncodeChange(c);
    };
    // The values stand just outside their ranges: rows and columns count from 0, so kMaxStudents,
    // kScoreColumns and kColumnCount are each one past the last. An order of two entries has to
    // name 0 and 1 once each, and {0, 2} names a row that is not there.
    const struct {
        const char* what;
        std::string bytes;
    } bad[] = {
        {"row", one_step(change_step::Cell{kMaxStudents, CELL_NAME, 0, {}, {}})},
        {"negative row", one_step(change_step::Removed{-1, {}})},
        {"score column", one_step(change_step::Cell{0, CELL_SCORE, kScoreColumns, {}, {}})},
        {"field", one_step(change_step::Cell{0, static_cast<CellField>(7), 0, {}, {}})},
        {"column index", one_step(change_step::Column{kColumnCount, {}, {}})},
        {"order", one_step(change_step::Order{{0, 2}})},
    };
    for (const auto& b : bad)
        EXPECT_EQ(DecodeChange(b.bytes.data(), b.bytes.size(), &read), -1) << b.what;
    // The control for the order case: {1, 0} has the same shape as the refused {0, 2} but is a
    // true rearrangement, so it must be accepted.
    const std::string good = one_step(change_step::Order{{1, 0}});
    EXPECT_EQ(DecodeChange(good.data(), good.size(), &read), 1);
}

// --- The journal's bytes -----------------------------------------------------


struct Journaled {
    // There is one more state than there are changes: states[i] is the class before changes[i] and
    // states[i + 1] the class after it. With three changes, states[2] is what recovering the first
    // two must give.
    std::vector<std::string> states; // the class before any change, after each
    std::vector<Change> changes;
};

// Three changes to a class: a cell, a sort, a delete.
Journaled ThreeChanges(ClassData& cls) {
    Journaled j;
    j.states.push_back(ClassBytes(cls));
    // The order matters: the sort moves rows, so the row deleted by the third operation is
    // whichever student the sort put first. Replaying the changes in another order would give
    // another class.
    const std::function<int(ClassData&, Change*)> ops[] = {
        [](ClassData& c, Change* ch) { return SetScoreText(c, 1, 3, "  77", ch); },
        [](ClassData& c, Change* ch) { return SortRecords(c, ByName, ch); },
        [](ClassData& c, Change* ch) { return DeleteRecord(c, 0, ch); },
    };
    for (const auto& op : ops) {
        Change change;
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void.
        EXPECT_EQ(op(cls, &change), 1);
        j.changes.push_back(std::move(change));
        j.states.push_back(ClassBytes(cls));
    }
    return j;
}

// The fields are nonzero and differ from one another, so one that is dropped or swapped shows up
// when the identity is read back. The last two do not fit in 32 bits, so a narrowed field shows
// too.
JournalIdentity SomeIdentity() {
    return JournalIdentity{3, 12345, 2048, 1700000000123456789LL, 0x0123456789abcdefull};
}

// --- Checksums and the cell writer -----------------------------------------

// CRC-32 of zlib and PNG one bit at a time, the plain way, to hold the
// journal's own against.
std::uint32_t ReferenceCrc32(const std::string& bytes) {
    // The register starts as all ones and is inverted at the end, as CRC-32 defines; for an empty
    // string the two cancel and the result is 0.
    std::uint32_t c = 0xFFFFFFFFu;
    // The loop variable is unsigned char so that a byte such as 0xFF enters as 255. A signed char
    // would be extended to 32 bits and disturb the upper part of the register.
    for (unsigned char b : bytes) {
        c ^= b;
        // One round for each bit, lowest first. The expression 0u - (c & 1u) is all ones when the
        // low bit is set and 0 otherwise, so the polynomial is mixed in exactly when a one is
        // shifted out, with no branch.
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

// Reads the last four bytes with the lowest first: 26 39 F4 CB gives 0xCBF43926. The string must
// have at least four bytes, or the subtraction wraps round and the index is out of range; the
// caller asserts this first.
std::uint32_t TrailingU32(const std::string& bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[bytes.size() - 4 + i]))
             << (8 * i);
    return v;
}

// The kind is set to set_cell whatever steps are passed, so tests can also build changes of marks
// alone or of mixed steps. Both arguments are taken by value and moved into the result.
Change CellChange(std::string label, std::vector<ChangeStep> steps) {
    Change c;
    c.kind = ChangeKind::set_cell;
    c.label = std::move(label);
    c.steps = std::move(steps);
    return c;
}

// The empty braces zero both text fields before snprintf fills them, so the bytes after the
// terminator are known. Text too long for a field is cut and still terminated; a test that wants
// other bytes there writes them afterwards.
change_step::Cell Cell(int row, CellField field, int column, const char* before,
                       const char* after) {
    change_step::Cell c{row, field, column, {}, {}};
    std::snprintf(c.before, sizeof c.before, "%s", before);
    std::snprintf(c.after, sizeof c.after, "%s", after);
    return c;
}

// Records of every length (labels of 0 to 3 bytes more move the end across
// the checksum's four-byte steps), header and records: each ends in the
// CRC-32 of what precedes it.
TEST(JournalChecksums, EveryRecordAndTheHeaderEndInTheCrc32OfWhatPrecedesIt) {
    // The reference is held against the well-known check value first and the test stops if it
    // differs, since the comparisons below would then say nothing about the journal.
    ASSERT_EQ(ReferenceCrc32("123456789"), 0xCBF43926u) << "the reference's check value";
    std::vector<std::string> records = {EncodeJournalHeader(SomeIdentity()),
                                        EncodeJournalHeader(JournalIdentity{})};
    ClassData cls;
    FillClass(cls);
    Change sort;
    ASSERT_EQ(SortRecords(cls, ByName, &sort), 1);
    // Eight lengths in a row pass through each remainder modulo four twice, for a sort and for a
    // cell change alike, so whatever the checksum does with one to three bytes left over is
    // reached.
    for (std::size_t extra = 0; extra < 8; ++extra) {
        sort.label = std::string(extra, 'x');
        records.push_back(EncodeJournalRecord(static_cast<unsigned>(extra + 1), 77, sort));
        records.push_back(EncodeJournalRecord(
            9, -1, CellChange(std::string(extra, 'y'), {Cell(2, CELL_SCORE, 5, "", "  91")})));
    }
    for (const std::string& r : records) {
        // Both TrailingU32 and the substr below subtract four from the size, so a shorter record
        // has to stop the test before they run.
        ASSERT_GT(r.size(), 4u);
        EXPECT_EQ(TrailingU32(r), ReferenceCrc32(r.substr(0, r.size() - 4))) << r.size();
    }
}

// The cell writer makes the bytes of the whole writer, in place, and not a
// byte more; a change with a step of another kind is not its to write.
TEST(CellRecords, MadeInPlaceTheyAreTheBytesOfTheWholeWriter) {
    ClassData cls;
    FillClass(cls);
    Change typed_score, typed_name;
    ASSERT_EQ(SetScoreText(cls, 1, 3, "  77", &typed_score), 1);
    ASSERT_EQ(SetNameText(cls, 3, "Moss, Mary Ann", &typed_name), 1);
    // The last row and the last score column are used, the highest values the decoder accepts for
    // them.
    change_step::Cell padded = Cell(kMaxStudents - 1, CELL_SCORE, kScoreColumns - 1, "1", "2");
    // With no terminator in the field, a writer that measured the text with a string function
    // would run past its end. The whole fixed size has to be copied, and so do the bytes after the
    // terminator set in the other field.
    std::memset(padded.after, 'z', sizeof padded.after); // every byte, no terminator
    padded.before[20] = 'q';                             // bytes after the terminator
    // The cases push the variable parts to their ends: a label of no bytes and one of 300, more
    // than a single byte can count; the largest sequence number; and times that are negative, zero
    // and the largest there is. Marks come before, between and after cells, and alone.
    const struct {
        const char* what;
        Change change;
        unsigned sequence;
        long long time;
    } cases[] = {
        {"a score typed", typed_score, 1, 1700000000},
        {"a name typed", typed_name, 2, 1700000001},
        {"the mark with the cell", CellChange("Cell edit", {change_step::Mark{0, 1},
                                                            Cell(0, CELL_SCORE, 0, "", "  80")}),
         3, 0},
        {"no label", CellChange("", {Cell(1, CELL_ID, 0, "1001", "1009")}), 4, -5},
        {"a long label", CellChange(std::string(300, 'L'), {Cell(0, CELL_NAME, 0, "a", "b")}),
         0xFFFFFFFFu, 0x7FFFFFFFFFFFFFFFLL},
        {"every byte of the field", CellChange("Score entry", {padded}), 77, 123},
        {"the note slot", CellChange("Cell edit", {Cell(2, CELL_NOTE_SLOT, 0, "\x03", "")}), 5, 6},
        {"cells and marks", CellChange("Score entry", {Cell(0, CELL_SCORE, 1, "", "1"),
                                                       change_step::Mark{1, 0},
                                                       Cell(1, CELL_GRADE, 0, "A", "B+"),
                                                       change_step::Mark{0, 1}}),
         8, 9},
        {"a mark alone", CellChange("Cell edit", {change_step::Mark{1, 0}}), 10, 11},
    };
    for (const auto& c : cases) {
        const std::string whole = EncodeJournalRecord(c.sequence, c.time, c.change);
        // The size is asked for before anything is written, because the writer is given a bare
        // pointer and no length. It has to be exact, not an upper bound, since the caller makes
        // room by it.
        const std::size_t n = CellRecordSize(c.change);
        ASSERT_EQ(n, whole.size()) << c.what;
        // Eight guard bytes stand on both sides of the record: if n is 100, the room is 116 bytes,
        // the record takes 8 to 107, and 0 to 7 and 108 to 115 must still be 0xAA. The filling
        // also shows up a byte inside the record that the writer leaves unset, which zeros might
        // hide.
        std::string room(n + 16, '\xAA');
        WriteCellRecord(room.data() + 8, c.sequence, c.time, c.change);
        EXPECT_EQ(room.substr(8, n), whole) << c.what;
        EXPECT_EQ(room.substr(0, 8), std::string(8, '\xAA')) << c.what << ": before it";
        EXPECT_EQ(room.substr(8 + n), std::string(8, '\xAA')) << c.what << ": after it";
        // Read back as the first record of a journal.
        std::string first(n, '\0');
        // Written again with sequence 1, because a journal's first record must carry that number;
        // with the case's own, such as 77, the reader would stop before it.
        WriteCellRecord(first.data(), 1, c.time, c.change);
        JournalContents read;
        ASSERT_EQ(ReadJournalBytes(EncodeJournalHeader(SomeIdentity()) + first, &read), 1)
            << c.what;
        ASSERT_EQ(read.records.size(), 1u) << c.what;
        EXPECT_EQ(read.records[0].time, c.time) << c.what;
        // The changes are compared through their encoded bytes, which covers the label, the kind
        // and the full text fields at once.
        EXPECT_EQ(EncodeChange(read.records[0].change), EncodeChange(c.change)) << c.what;
    }

    // Four changes whose steps are not cells or marks. A size of 0 tells the caller to use the
    // whole writer instead.
    Change sort, removed, column;
    ASSERT_EQ(SortRecords(cls, ByName, &sort), 1);
    ASSERT_EQ(DeleteRecord(cls, 0, &removed), 1);
    ScoreColumn settings = cls.record().columns[2];
    settings.weight = 4;
    ASSERT_EQ(PutColumn(cls, 2, settings, &column), 1);
    Change student;
    ASSERT_EQ(PutRecord(cls, 0, Student("Ng, Ola", "7", "  60", 0), &student), 1);
    for (const Change* other : {&sort, &removed, &column, &student})
        EXPECT_EQ(CellRecordSize(*other), 0u) << ChangeText(*other);
    // The first step is one the cell writer can handle and the second is not, so the size function
    // has to look at the steps beyond the first before it answers.
    Change mixed = CellChange("Cell edit", {Cell(0, CELL_NAME, 0, "a", "b")});
    mixed.steps.push_back(change_step::Layout{0, 1});
    EXPECT_EQ(CellRecordSize(mixed), 0u) << "a cell with a step of another kind";
}


TEST(JournalBytes, HeaderAndRecordsReadBackInOrder) {
    ClassData cls;
    FillClass(cls);
    const Journaled j = ThreeChanges(cls);
    std::string bytes = EncodeJournalHeader(SomeIdentity());
    EXPECT_EQ(bytes.size(), kJournalHeaderSize);
    // Sequence numbers start at 1 and go up by one. The times differ from record to record, so
    // records given back in the wrong order would be seen.
    for (std::size_t i = 0; i < j.changes.size(); ++i)
        bytes += EncodeJournalRecord(static_cast<unsigned>(i + 1), 1000 + i, j.changes[i]);
    JournalContents contents;
    ASSERT_EQ(ReadJournalBytes(bytes, &contents), 1);
    EXPECT_TRUE(SameJournalIdentity(contents.identity, SomeIdentity()));
    EXPECT_FALSE(contents.torn);
    // With nothing torn, the count of whole bytes reaches the end of the input; a resumed journal
    // would go on from there.
    EXPECT_EQ(contents.whole_bytes, bytes.size());
    ASSERT_EQ(contents.records.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(contents.records[i].sequence, i + 1);
        EXPECT_EQ(contents.records[i].time, static_cast<long long>(1000 + i));
        EXPECT_EQ(EncodeChange(contents.records[i].change), EncodeChange(j.changes[i]));
    }
}

// Cut at every byte of the last record, or with any one byte of it changed,
// the journal gives the records before it, and recovering them gives the
// class as it was after the change before the last.
TEST(JournalBytes, ATornOrDamagedLastRecordIsIgnoredAndTheRestRecovers) {
    ClassData cls;
    FillClass(cls);
    const Journaled j = ThreeChanges(cls);
    std::string whole = EncodeJournalHeader(SomeIdentity());
    // The first two records have time 50 and the third 60, so the recovered last time tells
    // whether the third was taken.
    for (std::size_t i = 0; i < 2; ++i)
        whole += EncodeJournalRecord(static_cast<unsigned>(i + 1), 50, j.changes[i]);
    // The offset at which the third record begins, and so the number of whole bytes expected in
    // every case below.
    const std::size_t last = whole.size();
    whole += EncodeJournalRecord(3, 60, j.changes[2]);

    // Holds what must be true however the third record is spoiled. An ASSERT in here leaves the
    // lambda and not the test, so the loops go on to the next cut and the text in why tells which
    // one failed.
    auto recovers_two = [&](const std::string& bytes, const std::string& why) {
        JournalContents contents;
        ASSERT_EQ(ReadJournalBytes(bytes, &contents), 1) << why;
        ASSERT_EQ(contents.records.size(), 2u) << why;
        EXPECT_EQ(contents.whole_bytes, last) << why;
        // Torn is expected when some byte after the second record is not zero. A cut exactly at
        // last leaves nothing there, so the search finds nothing and the journal counts as whole.
        EXPECT_EQ(contents.torn, bytes.find_first_not_of('\0', last) != std::string::npos)
            << why;
        // Recovery starts from a class as it was before the first change, so reaching states[2]
        // proves that both changes were applied, in order.
        ClassData loaded;
        FillClass(loaded);
        JournalRecovery recovery;
        ASSERT_EQ(RecoverChanges(loaded, contents, &recovery), 1) << why;
        EXPECT_EQ(recovery.changes, 2) << why;
        EXPECT_EQ(recovery.last_time, 50) << why;
        EXPECT_EQ(ClassBytes(loaded), j.states[2]) << why;
    };
    // The same with the zero bytes an open journal keeps after its records
    // (a kill -9 leaves them there): passed over, never a torn record.
    const std::string room(5000, '\0');
    for (std::size_t cut = last; cut < whole.size(); ++cut) {
        recovers_two(whole.substr(0, cut), "cut at " + std::to_string(cut));
        recovers_two(whole.substr(0, cut) + room, "cut at " + std::to_string(cut) + ", room");
    }
    for (std::size_t at = last; at < whole.size(); ++at) {
        std::string damaged = whole;
        // The exclusive or with 0x20 flips one bit, so the byte is sure to differ from what it
        // was, and a CRC-32 detects any single flipped bit.
        damaged[at] = static_cast<char>(damaged[at] ^ 0x20);
        recovers_two(damaged, "byte " + std::to_string(at) + " changed");
        recovers_two(damaged + room, "byte " + std::to_string(at) + " changed, room");
    }
    // The undamaged journal with the same zero bytes behind it: all three records are read and the
    // whole bytes stop before the zeros, so the refusals above came from the damage and not from
    // the room.
    JournalContents contents;
    ASSERT_EQ(ReadJournalBytes(whole + room, &contents), 1);
    EXPECT_EQ(contents.records.size(), 3u);
    EXPECT_EQ(contents.whole_bytes, whole.size());
    EXPECT_FALSE(contents.torn) << "the room is no torn record";
}

TEST(JournalBytes, ARecordOutOfSequenceEndsTheJournal) {
    ClassData cls;
    FillClass(cls);
    const Journaled j = ThreeChanges(cls);
    // The numbers run 1, 3, 2. Reading ends at the 3 because 2 was due, and it does not go on to
    // look for the 2 behind it: a gap means a change is missing, and later changes were made on
    // top of it.
    const std::string bytes = EncodeJournalHeader(SomeIdentity()) +
                              EncodeJournalRecord(1, 1, j.changes[0]) +
                              EncodeJournalRecord(3, 1, j.changes[1]) +
                              EncodeJournalRecord(2, 1, j.changes[2]);
    JournalContents contents;
    ASSERT_EQ(ReadJournalBytes(bytes, &contents), 1);
    EXPECT_EQ(contents.records.size(), 1u);
    EXPECT_TRUE(contents.torn);
}

TEST(JournalBytes, AHeaderCutShortIsEmptyAndAnotherFileIsNoJournal) {
    const std::string header = EncodeJournalHeader(SomeIdentity());
    JournalContents contents;
    // A part of a real header, down to no bytes, gives 0: a journal that holds nothing yet. That
    // differs from the -1 for bytes that belong to something else.
    for (std::size_t cut = 0; cut < header.size(); ++cut)
        EXPECT_EQ(ReadJournalBytes(header.substr(0, cut), &contents), 0) << cut;
    // These nine bytes are shorter than a header too, so being short is not enough for the 0
    // above; the bytes also have to agree with how a header begins.
    EXPECT_EQ(ReadJournalBytes("1\r\n2.00\r\n", &contents), -1);
    std::string damaged = header;
    // One bit changed in a header of full length: its checksum no longer agrees, and it is refused
    // instead of being taken for one cut short.
    damaged[20] ^= 1;
    EXPECT_EQ(ReadJournalBytes(damaged, &contents), -1);
    EXPECT_EQ(ReadJournalBytes(header, &contents), 1);
    EXPECT_TRUE(contents.records.empty());
    // Zero bytes alone: the room of a journal whose header never reached
    // the disk holds no change, and is no other file either.
    for (std::size_t n : {std::size_t{1}, kJournalHeaderSize, std::size_t{70000}})
        EXPECT_EQ(ReadJournalBytes(std::string(n, '\0'), &contents), 0) << n;
    // A single byte other than zero is enough to make it some other file's contents.
    EXPECT_EQ(ReadJournalBytes(std::string(60, '\0') + "x", &contents), -1);
}

// A change that does not fit the class leaves the class as it was.
TEST(JournalRecovery, AChangeThatDoesNotFitLeavesTheClassAsItWas) {
    ClassData cls;
    FillClass(cls);
    Journaled j = ThreeChanges(cls);
    JournalContents contents;
    for (std::size_t i = 0; i < 3; ++i)
        contents.records.push_back({static_cast<unsigned>(i + 1), 1, j.changes[i]});
    Change misfit;
    // The misfit names row 0, which the class has, before row 250, which it does not. Refusing it
    // has to leave no trace of this change or of the three good ones recovered ahead of it.
    misfit.steps.push_back(change_step::Cell{0, CELL_NAME, 0, "x", "y"});
    misfit.steps.push_back(change_step::Removed{250, {}});
    contents.records.push_back({4, 1, misfit});
    ClassData loaded;
    FillClass(loaded);
    const std::string before = ClassBytes(loaded);
    // Filled with sevens beforehand, so the 0 expected below shows that a failed recovery resets
    // the count and does not just leave it alone.
    JournalRecovery recovery{7, 7};
    EXPECT_EQ(RecoverChanges(loaded, contents, &recovery), -1);
    EXPECT_EQ(ClassBytes(loaded), before);
    EXPECT_EQ(recovery.changes, 0);
}

// --- The journal file ------------------------------------------------------------

class JournalFile : public ::testing::Test {
  protected:
    void SetUp() override {
        gradebook = dir.file("class.tly");
        write_file_bytes(gradebook, read_file_bytes(fixture_path("class_v200.tly")));
        // The mode is set outright, since the one a new file gets depends on the umask. A later
        // test expects the journal to have this same mode.
        ASSERT_EQ(chmod(gradebook.c_str(), 0640), 0);
        // The tests work out this path for themselves; the journal's functions are given the
        // gradebook's path alone.
        journal_path = dir.file("class.TLJ");
        Load(loaded);
    }
    void TearDown() override {
        // A test that stops at a failed ASSERT does not reach its own reset, and writes would then
        // go on failing in the tests after it.
        sys_fail_writes_after(-1);
    }
    void Load(ClassData& cls) {
        GradebookFile file{};
        std::snprintf(file.gradebook_name, sizeof file.gradebook_name, "%s", gradebook.c_str());
        // The table is made when the class has none, so this can also be called on a class loaded
        // before.
        if (!cls.has_table()) {
            ASSERT_EQ(AllocateTable(cls, nullptr), 1);
        }
        ASSERT_EQ(ReadGradebookOnly(cls, &file, nullptr), 1);
    }
    // Three changes written to the journal, with the class after each.
    Journaled Write(Journal& journal) {
        // These are EXPECT checks because the function returns a value. The caller owns the
        // journal and gets it back still open, while the changes have also been made to the member
        // class loaded.
        EXPECT_EQ(JournalBegin(journal, gradebook.c_str(), nullptr), 1);
        EXPECT_FALSE(file_exists(journal_path)) << "made before the first change";
        Journaled j = ThreeChanges(loaded);
        for (const Change& c : j.changes)
            EXPECT_EQ(JournalAppend(journal, c), 1);
        return j;
    }
    // The journal looked for and recovered into a class loaded afresh.
    JournalFound Recover(ClassData& cls, JournalRecovery* recovery, Report* report) {
        // The class is read from the disk before the journal is looked for, because the changes
        // apply to the gradebook as saved. Applied to a class that already has them, they would
        // not fit or would count twice.
        Load(cls);
        JournalContents contents;
        const JournalFound found = FindJournal(gradebook.c_str(), &contents, report);
        // FindJournal only gathers the records; this call applies them. In the other outcomes the
        // recovery argument is left as the caller passed it.
        if (found == JournalFound::changes) {
            EXPECT_EQ(RecoverChanges(cls, contents, recovery), 1);
        }
        return found;
    }
    TempDir dir;
    std::string gradebook;
    std::string journal_path;
    ClassData loaded;
};

TEST_F(JournalFile, MadeAtTheFirstChangeWithTheGradebooksModeAndRecovered) {
    // Taken before the journal exists, as the lower bound for the time of its last record.
    const long long start = static_cast<long long>(time(nullptr));
    Journal journal;
    const Journaled j = Write(journal);
    struct stat st;
    // With lstat a symbolic link would show as a link, so the test for a regular file is about the
    // name itself and not what it leads to.
    ASSERT_EQ(lstat(journal_path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // Read while the program still has it open (as after a kill -9).
    ClassData recovered;
    JournalRecovery recovery;
    Report report;
    ASSERT_EQ(Recover(recovered, &recovery, &report), JournalFound::changes);
    EXPECT_TRUE(report.notices.empty());
    EXPECT_EQ(recovery.changes, 3);
    EXPECT_GE(recovery.last_time, start);
    // The journal's own clock: time() may stand a second behind it.
    EXPECT_LE(recovery.last_time, WallClockSeconds());
    EXPECT_EQ(ClassBytes(recovered), j.states[3]);
}

TEST_F(JournalFile, CutAtEveryByteOfItsLastRecordRecoversTheChangesBefore) {
    Journaled j;
    {
        Journal journal;
        j = Write(journal);
    }
    const std::string whole = read_file_bytes(journal_path);
    JournalContents contents;
    ASSERT_EQ(ReadJournalBytes(whole, &contents), 1);
    ASSERT_EQ(contents.records.size(), 3u);
    // The start of the last record is counted back from the end of the file, which is right
    // because a closed journal has nothing after its records. The record is encoded again with the
    // time read from the file, as the clock's value is not known here.
    const std::size_t last =
        whole.size() - EncodeJournalRecord(3, contents.records[2].time, j.changes[2]).size();
    for (std::size_t cut = last; cut < whole.size(); ++cut) {
        ASSERT_EQ(truncate(journal_path.c_str(), static_cast<off_t>(cut)), 0);
        ClassData recovered;
        JournalRecovery recovery;
        ASSERT_EQ(Recover(recovered, &recovery, nullptr), JournalFound::changes) << cut;
        EXPECT_EQ(recovery.changes, 2) << cut;
        EXPECT_EQ(ClassBytes(recovered), j.states[2]) << cut;
    }
}

// Resumed after a recovery, the torn record is cut off and the next change
// follows the last whole one.
TEST_F(JournalFile, ResumedAfterATornRecordGoesOnFromTheLastWholeOne) {
    Journaled j;
    {
        Journal journal;
        j = Write(journal);
    }
    const std::string whole = read_file_bytes(journal_path);
    // Three bytes less leave the third record incomplete and the first two whole.
    ASSERT_EQ(truncate(journal_path.c_str(), static_cast<off_t>(whole.size() - 3)), 0);
    ClassData cls;
    Load(cls);
    JournalContents contents;
    ASSERT_EQ(FindJournal(gradebook.c_str(), &contents, nullptr), JournalFound::changes);
    ASSERT_EQ(RecoverChanges(cls, contents, nullptr), 1);
    Journal journal;
    // Resuming takes the contents that were just recovered, since they tell where the whole
    // records end. The order is find, recover, resume, and then changes to that same class.
    ASSERT_EQ(JournalResume(journal, gradebook.c_str(), contents, nullptr), 1);
    Change change;
    ASSERT_EQ(SetNameText(cls, 0, "Later, Lee", &change), 1);
    ASSERT_EQ(JournalAppend(journal, change), 1);
    JournalClose(journal);

    ClassData recovered;
    JournalRecovery recovery;
    ASSERT_EQ(Recover(recovered, &recovery, nullptr), JournalFound::changes);
    // Two whole records and the new one. The reader stops at a number out of sequence, so the
    // count of three also shows that the new record took the torn one's place in the numbering.
    EXPECT_EQ(recovery.changes, 3);
    EXPECT_EQ(ClassBytes(recovered), ClassBytes(cls));
}

TEST_F(JournalFile, ASaveTakesItAwayAndTheNextChangeBeginsOneForTheSavedFile) {
    Journal journal;
    Write(journal);
    // The class saved: the gradebook replaced by what the class holds now.
    GradebookFile file{};
    std::snprintf(file.gradebook_name, sizeof file.gradebook_name, "%s", gradebook.c_str());
    ASSERT_EQ(sys_file_identity(gradebook.c_str(), &file.disk), 1);
    ASSERT_EQ(SaveGradebook(loaded, &file, nullptr), 1);
    // The file given to the save has no journal set, so the test reports the save to the journal
    // itself. In the next test file.journal is set and the save does this on its own.
    ASSERT_EQ(JournalSaved(journal, nullptr), 1);
    EXPECT_FALSE(file_exists(journal_path));

    // Nothing to recover: the class is the one saved.
    ClassData cls;
    JournalRecovery recovery;
    EXPECT_EQ(Recover(cls, &recovery, nullptr), JournalFound::none);

    Change change;
    // The class loaded from the saved gradebook is the one changed here, while the journal object
    // is still the old one: after a save it goes on in use, without another JournalBegin.
    ASSERT_EQ(SetIdText(cls, 0, "42", &change), 1);
    ASSERT_EQ(JournalAppend(journal, change), 1);
    ClassData again;
    ASSERT_EQ(Recover(again, &recovery, nullptr), JournalFound::changes);
    // One and not four: the new journal starts afresh and keeps none of the changes that are
    // already in the saved file.
    EXPECT_EQ(recovery.changes, 1);
    EXPECT_EQ(ClassBytes(again), ClassBytes(cls));
}

// A save empties the journal only once the saved file's folder is on the
// disk too: with the folder's sync failing, the journal stays as it was (it
// names the file before the save, so it is kept aside, never applied); the
// next save that syncs empties it.
TEST_F(JournalFile, ASaveWhoseFolderIsNotSyncedKeepsTheJournal) {
    Journal journal;
    Write(journal);
    const std::string before = read_file_bytes(journal_path);
    GradebookFile file{};
    std::snprintf(file.gradebook_name, sizeof file.gradebook_name, "%s", gradebook.c_str());
    // Ties the journal to the file, so the save decides whether to empty it; the test makes no
    // call to JournalSaved.
    file.journal = &journal;
    ASSERT_EQ(sys_file_identity(gradebook.c_str(), &file.disk), 1);
    sys_inject_sync_error_after(1, 2, EIO); // the file's own sync passes, the folder's fails
    EXPECT_EQ(SaveGradebook(loaded, &file, nullptr), 1) << "the file itself is saved";
    // The fault is cleared before the checks, so that the second save can sync its folder.
    sys_inject_sync_error(0, 0);
    ASSERT_TRUE(file_exists(journal_path));
    EXPECT_EQ(read_file_bytes(journal_path), before);
    {
        ClassData cls;
        JournalRecovery recovery;
        EXPECT_EQ(Recover(cls, &recovery, nullptr), JournalFound::other_version);
    }
    ASSERT_EQ(SaveGradebook(loaded, &file, nullptr), 1);
    EXPECT_FALSE(file_exists(journal_path));
    file.journal = nullptr;
}

TEST_F(JournalFile, ForAnotherVersionOfTheGradebookItIsToldAndKeptAsideNeverApplied) {
    {
        Journal journal;
        Write(journal);
    }
    const std::string journal_bytes = read_file_bytes(journal_path);
    // The gradebook on the disk is another now (one byte more).
    write_file_bytes(gradebook, read_file_bytes(gradebook) + "\r\n");
    ClassData cls;
    Load(cls);
    const std::string before = ClassBytes(cls);
    JournalContents contents;
    Report report;
    EXPECT_EQ(FindJournal(gradebook.c_str(), &contents, &report), JournalFound::other_version);
    // No records are handed back for another version, so a caller that recovered them regardless
    // would change nothing.
    EXPECT_TRUE(contents.records.empty());
    EXPECT_EQ(report.Messages(),
              std::vector<std::string>{"The change journal class.TLJ was written for another "
                                       "version of this class: it is kept aside and not applied."});
    EXPECT_EQ(ClassBytes(cls), before);

    // Kept aside under a new name, never over another kept before.
    write_file_bytes(journal_path + ".1", "kept before");
    std::string kept;
    // The first free number is used: .1 is taken, so the journal goes to .2. The path chosen comes
    // back in kept, and the name the journal had is free again for a new one.
    ASSERT_EQ(KeepJournalAside(journal_path.c_str(), &kept, nullptr), 1);
    EXPECT_EQ(kept, journal_path + ".2");
    EXPECT_EQ(read_file_bytes(kept), journal_bytes);
    EXPECT_EQ(read_file_bytes(journal_path + ".1"), "kept before");
    EXPECT_FALSE(file_exists(journal_path));
}

// What stands at the journal's name and is not a journal of this user is
// refused, never followed, opened or waited on, and the class stays as
// loaded; a journal begun then does not write through it.
struct Planted {
    // One thing to find at the journal's name. The function that plants it is also given the path
    // of a real journal, for the cases that link to it or copy it, and the message is the exact
    // one the report must hold.
    const char* what;
    std::function<void(const std::string& journal, const std::string& elsewhere)> plant;
    const char* message;
};

void PrintTo(const Planted& p, std::ostream* os) {
    *os << p.what;
}

// The parameter comes through WithParamInterface because JournalFile is already a Test;
// TestWithParam would bring in a second Test base.
class PlantedAtTheName : public JournalFile, public ::testing::WithParamInterface<Planted> {};

TEST_P(PlantedAtTheName, IsRefusedNotFollowedAndTheClassStaysAsLoaded) {
    // The text must match the row's name in kPlanted exactly. If that row is renamed, the skip no
    // longer takes effect and its chown fails for an ordinary user.
    if (std::string(GetParam().what) == "another user's file" && geteuid() != 0)
        GTEST_SKIP() << "only root can make a file of another user";
    // A real journal of this gradebook, elsewhere: following the name would
    // find changes.
    const std::string elsewhere = dir.file("elsewhere.TLJ");
    {
        Journal journal;
        Write(journal);
    }
    // Moving the journal frees its name for the planted thing and leaves a journal whose records
    // still belong to this gradebook.
    ASSERT_EQ(rename(journal_path.c_str(), elsewhere.c_str()), 0);
    const std::string elsewhere_bytes = read_file_bytes(elsewhere);
    GetParam().plant(journal_path, elsewhere);

    ClassData cls;
    Load(cls);
    const std::string before = ClassBytes(cls);
    JournalContents contents;
    Report report;
    EXPECT_EQ(FindJournal(gradebook.c_str(), &contents, &report), JournalFound::refused);
    EXPECT_EQ(report.Messages(), std::vector<std::string>{GetParam().message});
    EXPECT_TRUE(contents.records.empty());
    EXPECT_EQ(ClassBytes(cls), before);

    Journal journal;
    // Beginning succeeds even with the name taken, because the file is not made until the first
    // change. The refusal therefore comes from the append below.
    ASSERT_EQ(JournalBegin(journal, gradebook.c_str(), nullptr), 1);
    Change change;
    ASSERT_EQ(SetNameText(cls, 0, "Ng, Ola", &change), 1);
    Report append_report;
    EXPECT_EQ(JournalAppend(journal, change, &append_report), -1);
    EXPECT_EQ(append_report.Messages(),
              std::vector<std::string>{"Changes are not being kept in the change journal "
                                       "class.TLJ."});
    // After the -1 the journal is off: the same append now gives 0 and adds no notice, so a user
    // who goes on typing is not told at every change.
    EXPECT_EQ(JournalAppend(journal, change, &append_report), 0) << "told once, then off";
    EXPECT_EQ(append_report.notices.size(), 1u);
    // The real journal must be byte for byte as it was, which shows that the append did not write
    // through a link.
    EXPECT_EQ(read_file_bytes(elsewhere), elsewhere_bytes);
}

const Planted kPlanted[] = {
    {"symbolic link",
     [](const std::string& journal, const std::string& elsewhere) {
         ASSERT_EQ(symlink(elsewhere.c_str(), journal.c_str()), 0);
     },
     "The change journal class.TLJ is a link: it is not used."},
    {"FIFO",
     [](const std::string& journal, const std::string&) {
         // Opening a FIFO for reading normally waits for a writer and none will come, so an
         // ordinary open would hang the test at this case.
         ASSERT_EQ(mkfifo(journal.c_str(), 0600), 0);
     },
     "The change journal class.TLJ is not a regular file: it is not used."},
    {"directory",
     [](const std::string& journal, const std::string&) {
         ASSERT_EQ(mkdir(journal.c_str(), 0700), 0);
     },
     "The change journal class.TLJ is not a regular file: it is not used."},
    {"another user's file",
     [](const std::string& journal, const std::string& elsewhere) {
         // The bytes are a valid journal of this very gradebook, so its owner is the one thing
         // left to refuse it for.
         write_file_bytes(journal, read_file_bytes(elsewhere));
         ASSERT_EQ(chown(journal.c_str(), 65534, 65534), 0);
     },
     "The change journal class.TLJ belongs to another user: it is not used."},
    {"a file that is no journal",
     [](const std::string& journal, const std::string&) {
         write_file_bytes(journal, "1\r\n2.00\r\n");
     },
     "The change journal class.TLJ is not a change journal: it is not used."},
};

INSTANTIATE_TEST_SUITE_P(EveryKind, PlantedAtTheName, ::testing::ValuesIn(kPlanted));

TEST_F(JournalFile, NothingToRecoverFromAnEmptyJournal) {
    write_file_bytes(journal_path, "");
    // An empty journal is told apart from none at all. The contents and the report may both be
    // null when the caller wants just the outcome.
    EXPECT_EQ(FindJournal(gradebook.c_str(), nullptr, nullptr), JournalFound::empty);
    Journal journal;
    ASSERT_EQ(JournalBegin(journal, gradebook.c_str(), nullptr), 1);
    {
        Change change;
        ASSERT_EQ(SetNameText(loaded, 0, "Ng, Ola", &change), 1);
        // The empty file is taken away first, so the append makes a new journal with its header.
        ASSERT_EQ(remove(journal_path.c_str()), 0);
        ASSERT_EQ(JournalAppend(journal, change), 1);
    }
    JournalClose(journal);
    // Header only: the journal was begun and no change is whole.
    const std::string bytes = read_file_bytes(journal_path);
    write_file_bytes(journal_path, bytes.substr(0, kJournalHeaderSize));
    EXPECT_EQ(FindJournal(gradebook.c_str(), nullptr, nullptr), JournalFound::empty);
}

// A change of no step writes nothing; a write that fails is told once and
// the journal is then off.
TEST_F(JournalFile, AFailedWriteIsToldOnceAndNothingElseIsWritten) {
    Journal journal;
    ASSERT_EQ(JournalBegin(journal, gradebook.c_str(), nullptr), 1);
    // A change with no steps gives 0 but does not turn the journal off: the real change below is
    // still written. The same 0 after a failure means that the journal is off.
    EXPECT_EQ(JournalAppend(journal, Change{}), 0);
    EXPECT_FALSE(file_exists(journal_path));
    Change change;
    ASSERT_EQ(SetNameText(loaded, 0, "Ng, Ola", &change), 1);
    ASSERT_EQ(JournalAppend(journal, change), 1);
    const std::string written = read_file_bytes(journal_path);
    // Zero means that the very next write fails.
    sys_fail_writes_after(0);
    Report report;
    EXPECT_EQ(JournalAppend(journal, change, &report), -1);
    EXPECT_EQ(report.notices.size(), 1u);
    sys_fail_writes_after(-1);
    // Writes would work again by now, yet the result is 0: a journal that failed once does not
    // start again by itself, as the change lost in between would leave a gap in it.
    EXPECT_EQ(JournalAppend(journal, change, &report), 0);
    EXPECT_EQ(report.notices.size(), 1u);
    // The failed record has left no part of itself behind in the file.
    EXPECT_EQ(read_file_bytes(journal_path), written);
}

// Typed cells go into the file's room by the cell writer, other changes by
// the whole writer: the file holds the bytes the whole writer gives for
// each, in order, at once (before any sync, past the room's first pages)
// and alone once it is closed.
TEST_F(JournalFile, CellsWrittenInTheRoomAreTheRecordsOfTheWholeWriter) {
    Journal journal;
    ASSERT_EQ(JournalBegin(journal, gradebook.c_str(), nullptr), 1);
    std::vector<Change> changes;
    for (int i = 0; i < 120; ++i) {
        Change c;
        // True for 39, 79 and 119, so three column changes lie among 117 cells and the two writers
        // take turns in one file. The weight is set to i, so each of the three really changes the
        // column.
        if (i % 40 == 39) {
            ScoreColumn settings = loaded.record().columns[1];
            settings.weight = i;
            ASSERT_EQ(PutColumn(loaded, 1, settings, &c), 1);
        } else {
            char text[12];
            std::snprintf(text, sizeof text, "%6d", i);
            ASSERT_EQ(SetScoreText(loaded, i % 3, i % kScoreColumns, text, &c), 1);
        }
        // Appended before the move below, which would leave nothing in c to write.
        ASSERT_EQ(JournalAppend(journal, c), 1) << i;
        changes.push_back(std::move(c));
    }
    const std::string header = EncodeJournalHeader(journal.identity);
    // Run once on the open file and once on the closed one. The expected bytes use the times read
    // back, since the clock's values are not known beforehand; everything else comes from the
    // changes kept in the test.
    auto expect_records = [&](const std::string& bytes, bool closed) {
        JournalContents contents;
        ASSERT_EQ(ReadJournalBytes(bytes, &contents), 1) << closed;
        ASSERT_EQ(contents.records.size(), changes.size()) << closed;
        EXPECT_FALSE(contents.torn) << closed;
        std::string expected = header;
        for (std::size_t i = 0; i < changes.size(); ++i)
            expected += EncodeJournalRecord(static_cast<unsigned>(i + 1), contents.records[i].time,
                                            changes[i]);
        EXPECT_EQ(bytes.substr(0, expected.size()), expected) << closed;
        // Once closed, the file ends with the last record. While it is open more bytes may follow,
        // but they have to be zero.
        if (closed) {
            EXPECT_EQ(bytes.size(), expected.size());
        } else {
            EXPECT_EQ(bytes.find_first_not_of('\0', expected.size()), std::string::npos);
        }
    };
    expect_records(read_file_bytes(journal_path), false);
    JournalClose(journal);
    expect_records(read_file_bytes(journal_path), true);
}

// A record's time is the wall clock's when the change is made, whatever the
// idle hook last read: the program may have waited for the key a long time.
TEST_F(JournalFile, ARecordsTimeIsTheWallClocksWhenTheChangeIsMade) {
    Journal journal;
    ASSERT_EQ(JournalBegin(journal, gradebook.c_str(), nullptr), 1);
    const long long start = WallClockSeconds();
    int typed = 0;
    // Each call types the next number, so the cell really changes and there is a step to record.
    auto append = [&] {
        char text[12];
        std::snprintf(text, sizeof text, "%6d", ++typed);
        Change c;
        ASSERT_EQ(SetScoreText(loaded, 0, 0, text, &c), 1);
        ASSERT_EQ(JournalAppend(journal, c), 1);
    };
    append();
    // Idle passes on a steady clock far from the wall's, two minutes apart.
    constexpr long long kIdle = 5000000;
    EXPECT_EQ(JournalIdle(journal, kIdle), 1);
    append();
    // Exactly 1000 after the last sync, which is enough for another one. The pass at 121000 finds
    // nothing to sync although far more time has gone by.
    EXPECT_EQ(JournalIdle(journal, kIdle + 1000), 1);
    EXPECT_EQ(JournalIdle(journal, kIdle + 121000), 0) << "nothing pending: no sync";
    append();
    EXPECT_EQ(JournalIdle(journal, kIdle + 122000), 1);
    append();
    const long long end = WallClockSeconds();
    JournalContents contents;
    ASSERT_EQ(ReadJournalBytes(read_file_bytes(journal_path), &contents), 1);
    ASSERT_EQ(contents.records.size(), 4u);
    // The idle clock stands near 5000 seconds, far below the wall clock, so a record that took its
    // time from the last idle pass would fall outside these bounds.
    for (int i = 0; i < 4; ++i) {
        EXPECT_GE(contents.records[i].time, start) << i;
        EXPECT_LE(contents.records[i].time, end) << i;
    }
}

// The idle hook syncs at most once a second, and only while changes are
// pending.
TEST_F(JournalFile, TheIdleHookSyncsAtMostOnceASecondWhileChangesArePending) {
    Journal journal;
    ASSERT_EQ(JournalBegin(journal, gradebook.c_str(), nullptr), 1);
    EXPECT_EQ(JournalIdle(journal, 5000), 0) << "no journal file yet";
    Change change;
    ASSERT_EQ(SetNameText(loaded, 0, "Ng, Ola", &change), 1);
    ASSERT_EQ(JournalAppend(journal, change), 1);
    // The earlier pass at this same 5000 did no sync, so it does not hold this one back.
    EXPECT_EQ(JournalIdle(journal, 5000), 1);
    EXPECT_EQ(JournalIdle(journal, 7000), 0) << "nothing pending";
    ASSERT_EQ(JournalAppend(journal, change), 1);
    EXPECT_EQ(JournalIdle(journal, 5999), 0) << "within the second";
    // The interval counts from the last sync at 5000, so 5999 is too early and 6000 is due. The
    // pass at 7000 that found nothing pending did not move that starting point, or this call would
    // have to wait.
    EXPECT_EQ(JournalIdle(journal, 6000), 1);
    ASSERT_EQ(JournalAppend(journal, change), 1);
    sys_inject_sync_error(1, EIO);
    // A failed sync gives -1 but leaves the changes pending and the journal on. The attempt still
    // starts a new interval: 7500 does nothing and 8000 tries again and succeeds, since the
    // injected error was for one sync.
    EXPECT_EQ(JournalIdle(journal, 7000), -1);
    EXPECT_EQ(JournalIdle(journal, 7500), 0) << "tried again a second later";
    EXPECT_EQ(JournalIdle(journal, 8000), 1);
    sys_inject_sync_error(0, 0);
}

} // namespace

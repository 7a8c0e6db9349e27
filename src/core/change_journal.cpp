/*
 * Keeps the changes made to a class since its gradebook was last saved as checksummed records in a
 * journal file, and replays them. Writing goes from JournalBegin, which ties the journal to the
 * gradebook's identity, through JournalAppend, which creates the file at the first change, to
 * JournalIdle or JournalSync, which push it to the disk; JournalSaved starts over. Reading goes
 * from FindJournal to RecoverChanges, and JournalResume can then go on writing behind the last
 * whole record. Both directions share one byte layout: the Put functions and StepWriter must match
 * the Get functions and ReadStep field for field.
 */
#include "core/change_journal.h"

#include "core/class_data.h"
#include "core/file_names.h"
#include "system/clock.h"
#include "system/file_system.h"
#include "system/record_file.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace {
// The largest change journal read: hundreds of thousands of changes, far
// more than a class takes between two saves; a larger file is not read whole.
constexpr std::size_t kMaxJournalBytes = 64u << 20;
} // namespace

namespace {

// --- Bytes in and out -----------------------------------------------------

class Out {
  public:
    explicit Out(std::string* s) : s_(s) {}
    void U8(std::uint8_t v) { s_->push_back(static_cast<char>(v)); }
    void U16(std::uint16_t v) { Le(v, 2); }
    void U32(std::uint32_t v) { Le(v, 4); }
    void U64(std::uint64_t v) { Le(v, 8); }
    void I16(short v) { U16(static_cast<std::uint16_t>(v)); }
    void I32(int v) { U32(static_cast<std::uint32_t>(v)); }
    void I64(long long v) { U64(static_cast<std::uint64_t>(v)); }
    void F32(float v) { U32(std::bit_cast<std::uint32_t>(v)); }
    void F64(double v) { U64(std::bit_cast<std::uint64_t>(v)); }
    void Bytes(const void* p, std::size_t n) { s_->append(static_cast<const char*>(p), n); }

  private:
    // Lowest byte first, whatever the machine's own order: 300 (0x012C) as U16 goes out as 2C 01.
    // n is at most 8, the size of b.
    void Le(std::uint64_t v, int n) {
        char b[8];
        for (int i = 0; i < n; ++i)
            b[i] = static_cast<char>((v >> (8 * i)) & 0xff);
        s_->append(b, static_cast<std::size_t>(n));
    }
    std::string* s_;
};

// Reads what Out wrote, with a failure that sticks: once a read asks for more than is left, ok()
// stays false, the position stays put and later reads give zeros. A run of fields can so be read
// without a test after each, provided ok() is asked before the values are relied on.
class In {
  public:
    In(const char* p, std::size_t n) : p_(reinterpret_cast<const unsigned char*>(p)), n_(n) {}
    bool ok() const { return ok_; }
    bool at_end() const { return at_ == n_; }
    std::size_t left() const { return n_ - at_; }
    void Fail() { ok_ = false; }
    std::uint8_t U8() { return static_cast<std::uint8_t>(Le(1)); }
    std::uint16_t U16() { return static_cast<std::uint16_t>(Le(2)); }
    std::uint32_t U32() { return static_cast<std::uint32_t>(Le(4)); }
    std::uint64_t U64() { return Le(8); }
    short I16() { return static_cast<short>(U16()); }
    int I32() { return static_cast<int>(U32()); }
    long long I64() { return static_cast<long long>(U64()); }
    float F32() { return std::bit_cast<float>(U32()); }
    double F64() { return std::bit_cast<double>(U64()); }
    void Bytes(void* out, std::size_t n) {
        if (!Need(n)) {
            std::memset(out, 0, n);
            return;
        }
        std::memcpy(out, p_ + at_, n);
        at_ += n;
    }

  private:
    bool Need(std::size_t n) {
        // n is compared with what is left, not at_ + n with n_, because that sum could wrap for a
        // huge n; at_ never passes n_, so the subtraction cannot.
        if (!ok_ || n > n_ - at_) ok_ = false;
        return ok_;
    }
    std::uint64_t Le(int n) {
        if (!Need(static_cast<std::size_t>(n))) return 0;
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= static_cast<std::uint64_t>(p_[at_ + static_cast<std::size_t>(i)]) << (8 * i);
        at_ += static_cast<std::size_t>(n);
        return v;
    }
    const unsigned char* p_;
    std::size_t n_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

// --- Checksums ------------------------------------------------------------

// CRC-32 (the polynomial of zlib and PNG) four bytes at a time, each byte's
// share looked up a nibble at a time: eight tables of 16 entries, 512 bytes
// (eight cache lines side by side), which a record's checksum finds at hand
// even when the program has been waiting for keys a while, with the four
// bytes' lookups independent of each other. byte[k][i] is the share of a
// byte i that has k more bytes after it in the word; lo and hi split it by
// the byte's nibbles (a CRC of x ^ y is the CRCs' xor).
struct CrcTables {
    std::uint32_t lo[4][16];
    std::uint32_t hi[4][16];
};
constexpr CrcTables MakeCrcTables() {
    std::uint32_t byte[4][256]{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        byte[0][i] = c;
    }
    for (int k = 1; k < 4; ++k)
        for (std::uint32_t i = 0; i < 256; ++i)
            byte[k][i] = (byte[k - 1][i] >> 8) ^ byte[0][byte[k - 1][i] & 0xff];
    CrcTables t{};
    for (int k = 0; k < 4; ++k)
        for (std::uint32_t i = 0; i < 16; ++i) {
            // The byte 0xA7 is 0xA0 ^ 0x07, so its share is hi[k][0xA] ^ lo[k][7].
            t.lo[k][i] = byte[k][i];
            t.hi[k][i] = byte[k][i << 4];
        }
    return t;
}
alignas(64) constexpr CrcTables kCrc = MakeCrcTables();

inline std::uint32_t CrcShare(int k, std::uint32_t b) {
    return kCrc.lo[k][b & 0xf] ^ kCrc.hi[k][(b >> 4) & 0xf];
}

// The running value starts and ends complemented, as in zlib; the nine characters "123456789" give
// 0xCBF43926.
[[gnu::hot]] std::uint32_t Crc32(const char* data, std::size_t n) {
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    std::uint32_t c = 0xFFFFFFFFu;
    for (; n >= 4; n -= 4, p += 4) {
        // The running value is folded into the next four bytes before the lookups. The first byte,
        // lowest in w, has three bytes after it and takes table 3; the last one takes table 0.
        const std::uint32_t w = c ^ (static_cast<std::uint32_t>(p[0]) |
                                     static_cast<std::uint32_t>(p[1]) << 8 |
                                     static_cast<std::uint32_t>(p[2]) << 16 |
                                     static_cast<std::uint32_t>(p[3]) << 24);
        c = CrcShare(3, w & 0xff) ^ CrcShare(2, (w >> 8) & 0xff) ^ CrcShare(1, (w >> 16) & 0xff) ^
            CrcShare(0, w >> 24);
    }
    for (; n > 0; --n, ++p)
        c = (c >> 8) ^ CrcShare(0, (c ^ *p) & 0xff);
    return c ^ 0xFFFFFFFFu;
}

// Goes on from the hash in *h, so a file hashed in chunks gives the same value wherever the chunks
// are cut. The product wraps modulo 2^64.
void Fnv1a(std::uint64_t* h, const char* data, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        *h ^= static_cast<unsigned char>(data[i]);
        *h *= 0x100000001b3ull;
    }
}
constexpr std::uint64_t kFnvStart = 0xcbf29ce484222325ull;

// --- The parts of a class -------------------------------------------------

void PutStudent(Out& o, const StudentRecord& r) {
    // Text fields go out at their full array size, bytes after the terminator included, so each
    // student takes the same kStudentBytes. A field added here needs its bytes in GetStudent and
    // in kStudentBytes too.
    o.Bytes(r.average, sizeof r.average);
    o.Bytes(r.grade, sizeof r.grade);
    o.Bytes(r.name, sizeof r.name);
    o.Bytes(r.id, sizeof r.id);
    o.Bytes(r.section, sizeof r.section);
    o.Bytes(r.scores, sizeof r.scores);
    o.U8(r.note_slot);
}
void GetStudent(In& in, StudentRecord* r) {
    std::memset(r, 0, sizeof *r);
    in.Bytes(r->average, sizeof r->average);
    in.Bytes(r->grade, sizeof r->grade);
    in.Bytes(r->name, sizeof r->name);
    in.Bytes(r->id, sizeof r->id);
    in.Bytes(r->section, sizeof r->section);
    in.Bytes(r->scores, sizeof r->scores);
    r->note_slot = in.U8();
}

void PutColumn(Out& o, const ScoreColumn& c) {
    o.Bytes(c.title, sizeof c.title);
    o.Bytes(c.date, sizeof c.date);
    o.Bytes(c.type, sizeof c.type);
    o.I16(c.drop);
    o.F64(c.points);
    o.F64(c.weight);
}
void GetColumn(In& in, ScoreColumn* c) {
    std::memset(c, 0, sizeof *c);
    in.Bytes(c->title, sizeof c->title);
    in.Bytes(c->date, sizeof c->date);
    in.Bytes(c->type, sizeof c->type);
    c->drop = in.I16();
    c->points = in.F64();
    c->weight = in.F64();
}

void PutGrades(Out& o, const LetterGradeTable& g) {
    for (float v : g.values)
        o.F32(v);
    o.I16(g.top_grade);
}
void GetGrades(In& in, LetterGradeTable* g) {
    std::memset(g, 0, sizeof *g);
    for (float& v : g->values)
        v = in.F32();
    g->top_grade = in.I16();
}

void PutSelection(Out& o, const short (&s)[kColumnCount]) {
    for (short v : s)
        o.I16(v);
}
void GetSelection(In& in, short (&s)[kColumnCount]) {
    for (short& v : s)
        v = in.I16();
}

// The numbers of columns, selection flags and grade values are not written: they are fixed by the
// arrays, and another count would shift everything that follows in the file.
void PutRecord(Out& o, const ClassRecord& r) {
    o.F64(r.total_points);
    o.I16(r.method);
    PutSelection(o, r.selection);
    for (const ScoreColumn& c : r.columns)
        PutColumn(o, c);
    PutGrades(o, r.grades);
    o.I16(r.default_layout);
}
void GetRecord(In& in, ClassRecord* r) {
    std::memset(r, 0, sizeof *r);
    r->total_points = in.F64();
    r->method = in.I16();
    GetSelection(in, r->selection);
    for (ScoreColumn& c : r->columns)
        GetColumn(in, &c);
    GetGrades(in, &r->grades);
    r->default_layout = in.I16();
}

constexpr std::size_t kStudentBytes = 7 + 3 + 26 + 26 + 3 + kScoreColumns * 7 + 1;

void PutSnapshot(Out& o, const std::shared_ptr<const ClassSnapshot>& s) {
    o.U8(s ? 1 : 0);
    if (!s) return;
    PutRecord(o, s->record);
    o.U8(s->has_table ? 1 : 0);
    o.U32(static_cast<std::uint32_t>(s->students.size()));
    for (const StudentRecord& r : s->students)
        PutStudent(o, r);
    o.I32(s->access_level);
    o.I32(s->scores_changed);
}
// Null means an absent snapshot or a bad one. Only in.ok() tells the two apart, which is why a
// refusal here also marks the reader as failed.
std::shared_ptr<const ClassSnapshot> GetSnapshot(In& in) {
    const std::uint8_t present = in.U8();
    if (present > 1) in.Fail();
    if (present != 1 || !in.ok()) return nullptr;
    auto s = std::make_shared<ClassSnapshot>();
    GetRecord(in, &s->record);
    const std::uint8_t has_table = in.U8();
    if (has_table > 1) in.Fail();
    s->has_table = has_table == 1;
    const std::uint32_t count = in.U32();
    // The count is held to kMaxStudents and to the bytes there are before the resize, so a damaged
    // count cannot ask for a huge vector.
    if (count > static_cast<std::uint32_t>(kMaxStudents) || count * kStudentBytes > in.left()) {
        in.Fail();
        return nullptr;
    }
    s->students.resize(count);
    for (StudentRecord& r : s->students)
        GetStudent(in, &r);
    s->access_level = in.I32();
    s->scores_changed = in.I32();
    return s;
}

bool RowInRange(int row) {
    return row >= 0 && row < kMaxStudents;
}

// --- The steps --------------------------------------------------------------

// A step's tag is its place in ChangeStep; the file keeps these numbers.
static_assert(std::variant_size_v<ChangeStep> == 14, "a new kind of step needs its bytes here");

// std::visit picks the overload for the step held, and a kind without one does not compile. The
// caller has written the tag; an overload writes what follows it, in the order ReadStep takes it
// back. Cell and Mark are also written by WriteCellRecord, which must change with them.
struct StepWriter {
    Out& o;
    void operator()(const change_step::Cell& s) const {
        o.I32(s.row);
        o.U8(s.field);
        o.I32(s.column);
        o.Bytes(s.before, sizeof s.before);
        o.Bytes(s.after, sizeof s.after);
    }
    void operator()(const change_step::Student& s) const {
        o.I32(s.row);
        PutStudent(o, s.before);
        PutStudent(o, s.after);
    }
    void operator()(const change_step::Inserted& s) const {
        o.I32(s.row);
        PutStudent(o, s.record);
    }
    void operator()(const change_step::Removed& s) const {
        o.I32(s.row);
        PutStudent(o, s.record);
    }
    void operator()(const change_step::Order& s) const {
        o.U32(static_cast<std::uint32_t>(s.order.size()));
        for (short v : s.order)
            o.I16(v);
    }
    void operator()(const change_step::Column& s) const {
        o.I32(s.index);
        PutColumn(o, s.before);
        PutColumn(o, s.after);
    }
    void operator()(const change_step::Method& s) const {
        o.I16(s.before);
        o.I16(s.after);
    }
    void operator()(const change_step::TotalPoints& s) const {
        o.F64(s.before);
        o.F64(s.after);
    }
    void operator()(const change_step::Selection& s) const {
        PutSelection(o, s.before);
        PutSelection(o, s.after);
    }
    void operator()(const change_step::Grades& s) const {
        PutGrades(o, s.before);
        PutGrades(o, s.after);
    }
    void operator()(const change_step::Layout& s) const {
        o.I16(s.before);
        o.I16(s.after);
    }
    void operator()(const change_step::Level& s) const {
        o.I32(s.before);
        o.I32(s.after);
    }
    void operator()(const change_step::Mark& s) const {
        o.I32(s.before);
        o.I32(s.after);
    }
    void operator()(const change_step::Whole& s) const {
        PutSnapshot(o, s.before);
        PutSnapshot(o, s.after);
    }
};

// False means an unknown tag or a value out of range. A step cut short can still give true, since
// missing bytes read as zeros that may pass the range tests, so the caller also asks in.ok().
bool ReadStep(In& in, std::size_t tag, ChangeStep* out) {
    using namespace change_step;
    switch (tag) {
    case 0: {
        Cell s{};
        s.row = in.I32();
        const std::uint8_t field = in.U8();
        s.column = in.I32();
        in.Bytes(s.before, sizeof s.before);
        in.Bytes(s.after, sizeof s.after);
        // The field is tested as a plain byte before the cast, so no value beyond the last
        // CellField gets through. The column is tested for a score only; for other fields it is
        // kept as read.
        if (field > CELL_NOTE_SLOT || !RowInRange(s.row)) return false;
        if (field == CELL_SCORE && (s.column < 0 || s.column >= kScoreColumns)) return false;
        s.field = static_cast<CellField>(field);
        *out = s;
        return true;
    }
    case 1: {
        Student s{};
        s.row = in.I32();
        GetStudent(in, &s.before);
        GetStudent(in, &s.after);
        *out = s;
        return RowInRange(s.row);
    }
    case 2: {
        Inserted s{};
        s.row = in.I32();
        GetStudent(in, &s.record);
        *out = s;
        return RowInRange(s.row);
    }
    case 3: {
        Removed s{};
        s.row = in.I32();
        GetStudent(in, &s.record);
        *out = s;
        return RowInRange(s.row);
    }
    case 4: {
        Order s;
        const std::uint32_t n = in.U32();
        // n is held to kMaxStudents first, which keeps n * 2 from wrapping in 32 bits.
        if (n > static_cast<std::uint32_t>(kMaxStudents) || n * 2 > in.left()) return false;
        s.order.resize(n);
        for (short& v : s.order) {
            v = in.I16();
            if (v < 0 || static_cast<std::uint32_t>(v) >= n) return false;
        }
        *out = std::move(s);
        return true;
    }
    case 5: {
        Column s{};
        s.index = in.I32();
        GetColumn(in, &s.before);
        GetColumn(in, &s.after);
        *out = s;
        return s.index >= 0 && s.index < kColumnCount;
    }
    case 6: {
        Method s{};
        s.before = in.I16();
        s.after = in.I16();
        *out = s;
        return true;
    }
    case 7: {
        TotalPoints s{};
        s.before = in.F64();
        s.after = in.F64();
        *out = s;
        return true;
    }
    case 8: {
        Selection s{};
        GetSelection(in, s.before);
        GetSelection(in, s.after);
        *out = s;
        return true;
    }
    case 9: {
        Grades s{};
        GetGrades(in, &s.before);
        GetGrades(in, &s.after);
        *out = s;
        return true;
    }
    case 10: {
        Layout s{};
        s.before = in.I16();
        s.after = in.I16();
        *out = s;
        return true;
    }
    case 11: {
        Level s{};
        s.before = in.I32();
        s.after = in.I32();
        *out = s;
        return true;
    }
    case 12: {
        Mark s{};
        s.before = in.I32();
        s.after = in.I32();
        *out = s;
        return true;
    }
    case 13: {
        Whole s;
        // No range test is needed here: a bad snapshot has already marked the reader as failed,
        // and null is a proper value for either side.
        s.before = GetSnapshot(in);
        s.after = GetSnapshot(in);
        *out = std::move(s);
        return true;
    }
    default:
        return false;
    }
}

// --- The file ---------------------------------------------------------------

constexpr char kHeaderMagic[8] = {'T', 'L', 'Y', 'J', 'R', 'N', 'L', '\n'};
// Opens each record, so the zero bytes of the file's spare room are never taken for one.
constexpr char kRecordMagic[4] = {'T', 'L', 'J', 'R'};
// A file with another number is refused even when its checksum fits. A change to the layout of a
// step or field needs a new number, or older journals would be misread.
constexpr std::uint32_t kJournalVersion = 1;
// magic, sequence, length, time; then the payload and its CRC.
constexpr std::size_t kRecordHead = 4 + 4 + 4 + 8;
// A record longer than this is not one the program writes (a whole class of
// 300 students on both sides is about 150 KB).
constexpr std::uint32_t kMaxPayload = 16u << 20;
constexpr int kPathNameSize = 4096; // as long as Linux allows, with the terminator

std::string BareName(const std::string& path) {
    char bare[kPathNameSize];
    if (BareFileName(path.c_str(), bare, sizeof bare) != 1) return path;
    return bare;
}

} // namespace

// --- A change as bytes ------------------------------------------------------

namespace {

// The payload is the kind, the label's length and bytes, the step count, then each step as its tag
// and fields. No step carries its own length, so a reader must know every tag to find the next
// step.
void AppendChange(std::string* bytes, const Change& change) {
    Out o(bytes);
    o.U8(static_cast<std::uint8_t>(change.kind));
    o.U32(static_cast<std::uint32_t>(change.label.size()));
    o.Bytes(change.label.data(), change.label.size());
    o.U32(static_cast<std::uint32_t>(change.steps.size()));
    for (const ChangeStep& step : change.steps) {
        o.U8(static_cast<std::uint8_t>(step.index()));
        std::visit(StepWriter{o}, step);
    }
}

// One record at the end of bytes, made in place.
void AppendJournalRecord(std::string* bytes, unsigned sequence, long long time,
                         const Change& change) {
    const std::size_t start = bytes->size();
    bytes->append(kRecordMagic, sizeof kRecordMagic);
    Out o(bytes);
    o.U32(sequence);
    o.U32(0); // the payload's length, below
    o.I64(time);
    AppendChange(bytes, change);
    // Known only now that the payload is in: everything since start less the 20 bytes of the head.
    // It replaces the zero written above, 8 bytes after start, behind the magic and the sequence.
    const std::size_t length = bytes->size() - start - kRecordHead;
    for (int i = 0; i < 4; ++i)
        (*bytes)[start + 8 + static_cast<std::size_t>(i)] =
            static_cast<char>((length >> (8 * i)) & 0xff);
    // Taken after the length is in place, over head and payload together, so a damaged length or
    // time is caught as well as a damaged step.
    o.U32(Crc32(bytes->data() + start, bytes->size() - start));
}

// Bytes written at a place known to hold them: the cell writer's.
class Raw {
  public:
    explicit Raw(char* p) : p_(p) {}
    char* at() const { return p_; }
    void U8(std::uint8_t v) { *p_++ = static_cast<char>(v); }
    void U32(std::uint32_t v) { Le(v); }
    void I32(int v) { Le(static_cast<std::uint32_t>(v)); }
    void I64(long long v) { Le(static_cast<std::uint64_t>(v)); }
    void Bytes(const void* b, std::size_t n) {
        std::memcpy(p_, b, n);
        p_ += n;
    }

  private:
    template <class T> void Le(T v) {
        if constexpr (std::endian::native == std::endian::little) {
            // Copied, because p_ may stand at any address and a direct store could be misaligned.
            // On a little-endian machine the value's own bytes are already in the file's order.
            std::memcpy(p_, &v, sizeof v);
        } else {
            for (std::size_t i = 0; i < sizeof v; ++i)
                p_[i] = static_cast<char>((v >> (8 * i)) & 0xff);
        }
        p_ += sizeof v;
    }
    char* p_;
};

// The steps' tags (their places in ChangeStep) and bytes, as StepWriter
// writes them.
constexpr std::uint8_t kCellTag = 0;
constexpr std::uint8_t kMarkTag = 12;
static_assert(std::is_same_v<std::variant_alternative_t<kCellTag, ChangeStep>, change_step::Cell>);
static_assert(std::is_same_v<std::variant_alternative_t<kMarkTag, ChangeStep>, change_step::Mark>);
constexpr std::size_t kCellStepBytes = 1 + 4 + 1 + 4 + 2 * sizeof change_step::Cell::before;
constexpr std::size_t kMarkStepBytes = 1 + 4 + 4;

} // namespace

// The path of a typed cell's record is kept together with the other code
// of a keystroke's path (hot), so that it takes no page of its own to be
// found again after each wait for keys.
[[gnu::hot]] std::size_t CellRecordSize(const Change& change) {
    // Head, kind, label length, label, step count and checksum come to 33 bytes plus the label;
    // one Mark step with an empty label gives 33 + 9 = 42. A result of 0 means that another kind
    // of step is present and the record must go through AppendJournalRecord.
    std::size_t n = kRecordHead + 1 + 4 + change.label.size() + 4 + 4;
    for (const ChangeStep& step : change.steps) {
        if (std::holds_alternative<change_step::Cell>(step))
            n += kCellStepBytes;
        else if (std::holds_alternative<change_step::Mark>(step))
            n += kMarkStepBytes;
        else
            return 0;
    }
    return n;
}

// Puts out the same bytes as AppendJournalRecord, but straight into the caller's memory with no
// string between. CellRecordSize(change) must not be 0 and that many bytes must be free at the
// start address: Raw keeps no count of the room.
[[gnu::hot]] void WriteCellRecord(char* at, unsigned sequence, long long time,
                                  const Change& change) {
    Raw o(at);
    o.Bytes(kRecordMagic, sizeof kRecordMagic);
    o.U32(sequence);
    // The length is known beforehand here, so nothing is patched later: a record of 42 bytes less
    // the head's 20 and the checksum's 4 has a payload of 18.
    o.U32(static_cast<std::uint32_t>(CellRecordSize(change) - kRecordHead - 4));
    o.I64(time);
    o.U8(static_cast<std::uint8_t>(change.kind));
    o.U32(static_cast<std::uint32_t>(change.label.size()));
    o.Bytes(change.label.data(), change.label.size());
    o.U32(static_cast<std::uint32_t>(change.steps.size()));
    for (const ChangeStep& step : change.steps) {
        if (const auto* c = std::get_if<change_step::Cell>(&step)) {
            o.U8(kCellTag);
            o.I32(c->row);
            o.U8(c->field);
            o.I32(c->column);
            o.Bytes(c->before, sizeof c->before);
            o.Bytes(c->after, sizeof c->after);
        } else if (const auto* m = std::get_if<change_step::Mark>(&step)) {
            o.U8(kMarkTag);
            o.I32(m->before);
            o.I32(m->after);
        }
    }
    o.U32(Crc32(at, static_cast<std::size_t>(o.at() - at)));
}

std::string EncodeChange(const Change& change) {
    std::string bytes;
    AppendChange(&bytes, change);
    return bytes;
}

// Returns 1 or -1. The result is emptied first and filled only once all of the input has been read
// and accepted, so a failure never leaves half a change.
int DecodeChange(const char* data, std::size_t n, Change* out) {
    if (!out) return -1;
    *out = Change{};
    if (!data && n > 0) return -1;
    In in(data, n);
    Change change;
    const std::uint8_t kind = in.U8();
    // clear_note_slots is the highest kind taken: one placed after it in the enum would be refused
    // here until this bound moves.
    if (kind > static_cast<std::uint8_t>(ChangeKind::clear_note_slots)) return -1;
    change.kind = static_cast<ChangeKind>(kind);
    const std::uint32_t label = in.U32();
    if (!in.ok() || label > in.left()) return -1;
    change.label.resize(label);
    in.Bytes(change.label.data(), label);
    const std::uint32_t steps = in.U32();
    // Each step takes at least its tag and two bytes.
    if (!in.ok() || steps > in.left() / 3) return -1;
    change.steps.reserve(steps);
    for (std::uint32_t i = 0; i < steps; ++i) {
        ChangeStep step;
        if (!ReadStep(in, in.U8(), &step) || !in.ok()) return -1;
        change.steps.push_back(std::move(step));
    }
    // Bytes left over refuse the change too: the payload's length and its contents must agree
    // exactly.
    if (!in.ok() || !in.at_end()) return -1;
    *out = std::move(change);
    return 1;
}

// --- The file's format --------------------------------------------------------

bool SameJournalIdentity(const JournalIdentity& a, const JournalIdentity& b) {
    return a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.mtime_ns == b.mtime_ns && a.hash == b.hash;
}

// The hash covers every byte of the file, so an edit that keeps both size and time still shows.
// The fields are set only after the whole file has been read; on failure the identity stays
// cleared.
int GradebookIdentity(const char* path, JournalIdentity* out) {
    if (!path || !out) return -1;
    *out = JournalIdentity{};
    SysFileIdentity id;
    if (sys_file_identity(path, &id) != 1) return -1;
    SysFile* f = sys_open_read(path);
    if (!f) return -1;
    std::uint64_t hash = kFnvStart;
    char buf[16384];
    int n = 0;
    while ((n = sys_read_chunk(f, buf, sizeof buf)) > 0)
        Fnv1a(&hash, buf, static_cast<std::size_t>(n));
    sys_close(f);
    // A failed read ends the loop just as the end of the file does; without this test the hash of
    // the part read would pass for that of the whole file.
    if (n < 0) return -1;
    out->device = id.device;
    out->inode = id.inode;
    out->size = id.size;
    out->mtime_ns = id.mtime_ns;
    out->hash = hash;
    return 1;
}

// 8 bytes of magic, 4 of version, five times 8 of identity and 4 of checksum make 56. The reader
// takes kJournalHeaderSize bytes and looks for the checksum in the last four, so the two must
// agree.
std::string EncodeJournalHeader(const JournalIdentity& identity) {
    std::string bytes(kHeaderMagic, sizeof kHeaderMagic);
    Out o(&bytes);
    o.U32(kJournalVersion);
    o.U64(identity.device);
    o.U64(identity.inode);
    o.I64(identity.size);
    o.I64(identity.mtime_ns);
    o.U64(identity.hash);
    o.U32(Crc32(bytes.data(), bytes.size()));
    return bytes;
}

std::string EncodeJournalRecord(unsigned sequence, long long time, const Change& change) {
    std::string bytes;
    AppendJournalRecord(&bytes, sequence, time, change);
    return bytes;
}

// Returns 1 when the header is good, with the whole records that follow it; 0 when there is no
// complete header and so no change; -1 when this is not a journal of this version. A damaged
// record is no error: reading stops there and the records before it count.
int ReadJournalBytes(const std::string& bytes, JournalContents* out) {
    if (!out) return -1;
    *out = JournalContents{};
    const std::size_t magic =
        bytes.size() < sizeof kHeaderMagic ? bytes.size() : sizeof kHeaderMagic;
    // A journal is given room after its last record in zero bytes; one that
    // holds nothing else lost its header's bytes (a power failure before
    // they reached the disk) and holds no change.
    const auto zeros = [&](std::size_t from) {
        return bytes.find_first_not_of('\0', from) == std::string::npos;
    };
    if (!bytes.empty() && bytes[0] == '\0' && zeros(0)) return 0;
    // Only the bytes there are get compared, so a file cut off inside the magic passes here and
    // gives 0 below instead of being called foreign.
    if (std::memcmp(bytes.data(), kHeaderMagic, magic) != 0) return -1;
    if (bytes.size() < kJournalHeaderSize) return 0;
    In head(bytes.data() + sizeof kHeaderMagic, kJournalHeaderSize - sizeof kHeaderMagic);
    const std::uint32_t version = head.U32();
    out->identity.device = head.U64();
    out->identity.inode = head.U64();
    out->identity.size = head.I64();
    out->identity.mtime_ns = head.I64();
    out->identity.hash = head.U64();
    const std::uint32_t crc = head.U32();
    if (version != kJournalVersion || crc != Crc32(bytes.data(), kJournalHeaderSize - 4)) {
        *out = JournalContents{};
        return -1;
    }
    std::size_t at = kJournalHeaderSize;
    unsigned expected = 1;
    while (at < bytes.size()) {
        const std::size_t left = bytes.size() - at;
        // A head and a checksum, 24 bytes, must be left at the least; this also keeps left -
        // kRecordHead - 4 below from wrapping under 0.
        if (left < kRecordHead + 4 || std::memcmp(bytes.data() + at, kRecordMagic, 4) != 0) break;
        In rec(bytes.data() + at + 4, kRecordHead - 4);
        JournalRecord record;
        record.sequence = rec.U32();
        const std::uint32_t length = rec.U32();
        record.time = rec.I64();
        // Records are numbered 1, 2, 3 without gaps. The length is tested against the bytes left
        // before the checksum is looked for at the place it gives.
        if (record.sequence != expected || length > kMaxPayload ||
            length > left - kRecordHead - 4)
            break;
        const std::size_t body = kRecordHead + length;
        In tail(bytes.data() + at + body, 4);
        if (tail.U32() != Crc32(bytes.data() + at, body)) break;
        if (DecodeChange(bytes.data() + at + kRecordHead, length, &record.change) != 1) break;
        out->records.push_back(std::move(record));
        at += body + 4;
        ++expected;
    }
    // The offset just behind the last good record, where JournalResume cuts the file. Zeros from
    // here on are spare room; anything else is a record that is broken or not fully written, and
    // sets torn.
    out->whole_bytes = at;
    out->torn = !zeros(at);
    return 1;
}

int JournalName(const char* gradebook, std::string* out) {
    if (!gradebook || !*gradebook || !out) return -1;
    char name[kPathNameSize];
    if (DerivedFileName(gradebook, ".TLJ", name, sizeof name) != 1) return -1;
    *out = name;
    return 1;
}

// --- Recovery -------------------------------------------------------------------

JournalFound FindJournal(const char* gradebook, JournalContents* out, Report* report) {
    Report scratch;
    Report& told = ReportOr(report, scratch);
    // The caller's contents are filled only for JournalFound::changes; with every other answer
    // they stay empty, so a refused journal leaves nothing to apply.
    JournalContents contents;
    if (out) *out = JournalContents{};
    std::string path;
    if (JournalName(gradebook, &path) != 1) return JournalFound::none;
    const std::string name = BareName(path);
    auto refuse = [&](const char* why) {
        told.Message("The change journal " + name + " " + why + ": it is not used.");
        return JournalFound::refused;
    };
    SysRecordFile* file = nullptr;
    switch (sys_record_open(path.c_str(), &file)) {
    case SysFileCheck::ok:
        break;
    case SysFileCheck::missing:
        return JournalFound::none;
    case SysFileCheck::link:
        return refuse("is a link");
    case SysFileCheck::not_regular:
        return refuse("is not a regular file");
    case SysFileCheck::other_owner:
        return refuse("belongs to another user");
    case SysFileCheck::failed:
        return refuse("cannot be read");
    }
    std::string bytes;
    const int read = sys_record_read_all(file, &bytes, kMaxJournalBytes);
    sys_record_close(file);
    if (read == 0) return refuse("is larger than any change journal");
    if (read != 1) return refuse("cannot be read");
    const int r = ReadJournalBytes(bytes, &contents);
    if (r < 0) return refuse("is not a change journal");
    if (r == 0) return JournalFound::empty;
    JournalIdentity now;
    // Compared before the records are counted, so a journal of another version is told as such
    // even if it holds none. Changes name rows by number, and in another version the same number
    // could be another student.
    if (GradebookIdentity(gradebook, &now) != 1 || !SameJournalIdentity(now, contents.identity)) {
        told.Message("The change journal " + name +
                     " was written for another version of this class: it is kept aside and "
                     "not applied.");
        return JournalFound::other_version;
    }
    if (contents.records.empty()) return JournalFound::empty;
    if (out) *out = std::move(contents);
    return JournalFound::changes;
}

int RecoverChanges(ClassData& cls, const JournalContents& contents, JournalRecovery* out) {
    if (out) *out = JournalRecovery{};
    JournalRecovery recovery;
    // A change that does not fit the class (a step that cannot be taken)
    // gives the class back as it was given, whole.
    change_step::Whole given{std::make_shared<const ClassSnapshot>(TakeSnapshot(cls)), nullptr};
    for (const JournalRecord& record : contents.records) {
        // The order of the file is kept, since each change was made on the class as the changes
        // before it left it.
        if (ReapplyChange(cls, record.change) != 1) {
            // The step now has the class as given on one side and the class as the failed replay
            // left it on the other, so reversing it leads back to the start.
            given.after = std::make_shared<const ClassSnapshot>(TakeSnapshot(cls));
            Change back;
            back.steps.push_back(std::move(given));
            ReverseChange(cls, back);
            return -1;
        }
        ++recovery.changes;
        recovery.last_time = record.time;
    }
    if (out) *out = recovery;
    return 1;
}

int KeepJournalAside(const char* journal, std::string* kept, Report* report) {
    Report scratch;
    Report& told = ReportOr(report, scratch);
    if (!journal || !*journal) return -1;
    // CLASS.TLJ becomes CLASS.TLJ.1, then .2 is tried and so on up to .999. A rename result of 0
    // goes on to the next number; a negative one gives up at once.
    for (int n = 1; n < 1000; ++n) {
        const std::string to = std::string(journal) + "." + std::to_string(n);
        const int r = sys_rename_unused(journal, to.c_str());
        if (r == 1) {
            if (kept) *kept = to;
            return 1;
        }
        if (r < 0) break;
    }
    told.Message("The change journal " + BareName(journal) + " could not be kept aside.");
    return -1;
}

// --- Writing ------------------------------------------------------------------

Journal::~Journal() {
    // Closing syncs first, so changes appended since the last sync are still sent to the disk when
    // the journal object goes away.
    JournalClose(*this);
}

namespace {

// Goes back to a journal with nothing begun. held_elsewhere is left as it is, because JournalBegin
// asks it next, and clearing failed gives a journal that was turned off a new start.
void Reset(Journal& journal) {
    JournalClose(journal);
    journal.path.clear();
    journal.gradebook.clear();
    journal.identity = JournalIdentity{};
    journal.next_sequence = 1;
    journal.pending = false;
    journal.last_sync_ms = 0;
    journal.failed = false;
}

// Stops the journal until the next Reset: once failed is set, JournalAppend does nothing. The
// message is given at the first failure only, so a lasting fault does not bring one for each
// change.
int TurnOff(Journal& journal, Report* report) {
    if (!journal.failed && report)
        report->Message("Changes are not being kept in the change journal " +
                        BareName(journal.path) + ".");
    journal.failed = true;
    return -1;
}

} // namespace

// Creates no file: that waits for the first change in JournalAppend, so a class that is only
// looked at leaves none. With held_elsewhere set the path stays empty, and JournalAppend then
// takes no change.
int JournalBegin(Journal& journal, const char* gradebook, Report* report) {
    Reset(journal);
    if (journal.held_elsewhere) return 0;
    if (!gradebook || !*gradebook) return -1;
    journal.gradebook = gradebook;
    if (JournalName(gradebook, &journal.path) != 1 ||
        GradebookIdentity(gradebook, &journal.identity) != 1)
        return TurnOff(journal, report);
    return 1;
}

int JournalResume(Journal& journal, const char* gradebook, const JournalContents& contents,
                  Report* report) {
    if (JournalBegin(journal, gradebook, report) != 1) return -1;
    SysRecordFile* file = nullptr;
    if (sys_record_open(journal.path.c_str(), &file) != SysFileCheck::ok)
        return TurnOff(journal, report);
    journal.file = file;
    // What follows the last whole record is cut off; otherwise a new record would stand behind
    // bytes at which a reader stops, and would never be found.
    if (sys_record_truncate(file, static_cast<long long>(contents.whole_bytes)) != 1)
        return TurnOff(journal, report);
    // After 3 records the next is number 4. The 1 that JournalBegin set would make
    // ReadJournalBytes end at the first new record.
    journal.next_sequence = static_cast<unsigned>(contents.records.size()) + 1;
    journal.pending = contents.torn;
    return 1;
}

// Returns 1 when the change is recorded, 0 when there is nothing to do (no journal begun, turned
// off, or no steps), and -1 when this call turned the journal off.
[[gnu::hot]] int JournalAppend(Journal& journal, const Change& change, Report* report) {
    if (journal.path.empty() || journal.failed || change.steps.empty()) return 0;
    // The wall clock is read here, not taken from the idle hook's last
    // reading: the program may have waited for this key for a minute.
    const long long time = WallClockSeconds();
    // A typed cell's record is made where it goes, in the file's room.
    if (const std::size_t n = journal.file ? CellRecordSize(change) : 0) {
        char* at = nullptr;
        const int room = sys_record_room(journal.file, n, &at);
        if (room < 0) return TurnOff(journal, report);
        if (room == 1) {
            // The bytes come first, then the commit of the same n, and the sequence last, so a
            // number is used up only by a record that went into the file.
            WriteCellRecord(at, journal.next_sequence, time, change);
            sys_record_commit(journal.file, n);
            ++journal.next_sequence;
            journal.pending = true;
            return 1;
        }
    }
    // The record is made in the journal's own buffer, whose room is kept
    // from one record to the next.
    std::string& bytes = journal.buffer;
    bytes.clear();
    // The first change creates the file, and header and record then go out in one append. This is
    // also why the direct path above asks for an open file: the header must come first.
    if (!journal.file) {
        int err = 0;
        journal.file = sys_record_create(journal.path.c_str(), journal.gradebook.c_str(), &err);
        if (!journal.file) return TurnOff(journal, report);
        bytes = EncodeJournalHeader(journal.identity);
    }
    AppendJournalRecord(&bytes, journal.next_sequence, time, change);
    if (sys_record_append(journal.file, bytes.data(), bytes.size()) != 1)
        return TurnOff(journal, report);
    ++journal.next_sequence;
    journal.pending = true;
    return 1;
}

// Syncs at most once a second: with the last try at 5000, a call at 5999 does nothing and one at
// 6000 syncs. A last_sync_ms of 0 stands for no try yet, so the first one is made at once.
int JournalIdle(Journal& journal, long long now_ms) {
    if (!journal.file || !journal.pending) return 0;
    if (journal.last_sync_ms != 0 && now_ms - journal.last_sync_ms < 1000) return 0;
    // Set before the sync is tried, so a failing disk is asked once a second and not at every
    // call; pending stays true, and the try is repeated.
    journal.last_sync_ms = now_ms;
    if (sys_record_sync(journal.file) != 1) return -1;
    journal.pending = false;
    return 1;
}

int JournalSync(Journal& journal) {
    if (!journal.file || !journal.pending) return 0;
    if (sys_record_sync(journal.file) != 1) return -1;
    journal.pending = false;
    return 1;
}

int JournalSaved(Journal& journal, Report* report) {
    // A copy, because the Reset inside JournalBegin clears journal.gradebook before the name
    // passed to it is used.
    const std::string gradebook = journal.gradebook;
    if (gradebook.empty()) return 0;
    // The saved gradebook now holds these changes, so the file is closed without a sync and
    // removed. Its header has the identity from before the save and would no longer match.
    if (journal.file) {
        sys_record_close(journal.file);
        journal.file = nullptr;
        sys_remove(journal.path.c_str());
    }
    // Takes the identity afresh from the file on disk, so the save must be complete before this is
    // called.
    return JournalBegin(journal, gradebook.c_str(), report);
}

// A second call finds no file and does nothing, which Reset and the destructor count on. The sync
// needs the open file and so comes before the close; pending is cleared even if it failed, as no
// file is left to sync.
void JournalClose(Journal& journal) {
    if (!journal.file) return;
    JournalSync(journal);
    sys_record_close(journal.file);
    journal.file = nullptr;
    journal.pending = false;
}

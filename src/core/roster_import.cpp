/*
 * Turns the text of a CSV roster into students and adds them to a class in two passes. ReadRoster
 * has libcsv split the text into rows and makes each row a student or a one-line refusal, with the
 * columns taken from the header row or from a list read by ParseRosterColumns. AddRosterStudents
 * then compares those students with the class and writes the new ones. It relies on the first pass
 * for texts already trimmed, converted and held to their widths. Row numbers travel with the
 * students so that both passes can name the row they refuse.
 */
#include "core/csv_rows.h"
#include "core/roster_import.h"

#include "core/csv_export.h"
#include "core/shown_text.h"

#include "core/student_table.h"
#include "core/class_data_internal.h"
#include "core/cp437.h"

#include <csv.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_set>

namespace {

constexpr std::size_t kNameWidth = 25;
constexpr std::size_t kIdWidth = 25;
constexpr std::size_t kSectionWidth = 2;

enum Role { ROLE_NONE, ROLE_NAME, ROLE_LAST, ROLE_FIRST, ROLE_ID, ROLE_SECTION };

struct RoleName {
    const char* word; // lower case, without blanks, "_" or "-"
    Role role;
};

// The words must be spelled as Normalised leaves them, or they can never match: "Last Name",
// "last_name" and "LAST-NAME" all arrive as "lastname".
const RoleName kRoleNames[] = {
    {"name", ROLE_NAME},     {"student", ROLE_NAME},    {"studentname", ROLE_NAME},
    {"fullname", ROLE_NAME}, {"lastname", ROLE_LAST},   {"last", ROLE_LAST},
    {"surname", ROLE_LAST},  {"familyname", ROLE_LAST}, {"firstname", ROLE_FIRST},
    {"first", ROLE_FIRST},   {"givenname", ROLE_FIRST}, {"id", ROLE_ID},
    {"studentid", ROLE_ID},  {"idnumber", ROLE_ID},     {"section", ROLE_SECTION},
    {"sec", ROLE_SECTION},
};

// Only A to Z are lowered, by hand, so the result does not depend on the locale and the bytes of
// longer UTF-8 characters pass through unchanged.
std::string Normalised(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c == ' ' || c == '\t' || c == '_' || c == '-') continue;
        out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
    }
    return out;
}

Role RoleOf(const std::string& header) {
    const std::string word = Normalised(header);
    for (const RoleName& r : kRoleNames)
        if (word == r.word) return r.role;
    return ROLE_NONE;
}

// Sets the role's column; false when it was set already.
bool Assign(RosterColumns* c, Role role, int index) {
    int* slot = nullptr;
    switch (role) {
    case ROLE_NAME:
        slot = &c->name;
        break;
    case ROLE_LAST:
        slot = &c->last;
        break;
    case ROLE_FIRST:
        slot = &c->first;
        break;
    case ROLE_ID:
        slot = &c->id;
        break;
    case ROLE_SECTION:
        slot = &c->section;
        break;
    // Has to return here, because slot is still null for a column without a role.
    case ROLE_NONE:
        return true;
    }
    // The first column given a role keeps it. ParseRosterColumns makes the false an error;
    // ReadRoster ignores it, so under a header "Name,Student" the name comes from column 0.
    if (*slot >= 0) return false;
    *slot = index;
    return true;
}

bool HasNameColumn(const RosterColumns& c) {
    return c.name >= 0 || c.last >= 0 || c.first >= 0;
}

std::string Trim(const std::string& s) {
    const std::size_t first = s.find_first_not_of(" \t");
    // A blank text must leave here: substr throws when its start is npos.
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// A refused text as it is shown in its one-line message: its control
// characters escaped, and cut well past the widest field it could fill.
constexpr std::size_t kShownCharacters = 40;
std::string Shown(const std::string& text) {
    return ShownText(text, kShownCharacters);
}

std::string Row(int row) {
    return "row " + std::to_string(row) + ": ";
}

// The UTF-8 text in the PC character set. false with the reason when a
// character has no PC byte, is a control character, or is one of the bytes
// that would end a gradebook line.
bool ToCp437(const std::string& utf8, std::string* out, std::string* why) {
    out->clear();
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    std::size_t i = 0;
    // Printable ASCII is its own PC byte.
    while (i < utf8.size() && s[i] >= 0x20 && s[i] < 0x7F)
        ++i;
    out->assign(utf8, 0, i);
    // Goes on from the first character outside the plain range; from there ASCII characters take
    // the decoder too. Text that is all plain ASCII never enters the loop.
    while (i < utf8.size()) {
        char32_t cp = 0;
        const int n = utf8_decode_one(s + i, utf8.size() - i, &cp);
        if (n <= 0) { // checked for the whole file before; kept safe here
            *why = "is not UTF-8 text";
            return false;
        }
        i += static_cast<std::size_t>(n);
        // The code is written out only for a character that is refused.
        auto code = [cp] {
            char text[16];
            std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(cp));
            return std::string(text);
        };
        if (cp < 0x20 || cp == 0x7F) {
            *why = "holds a control character (" + code() + ")";
            return false;
        }
        const int byte = cp437_from_unicode(cp);
        if (byte < 0) {
            *why = "holds a character the PC character set has no byte for (" + code() + ")";
            return false;
        }
        // Control characters are gone by now, but code page 437 has pictures at these bytes as
        // well, such as the note U+266A at 13, so an ordinary character can still land on one.
        if (byte == 0 || byte == '\n' || byte == '\r') {
            *why = "holds a character a gradebook line cannot keep (" + code() + ")";
            return false;
        }
        *out += static_cast<char>(byte);
    }
    return true;
}

std::string Field(const std::vector<std::string>& fields, int index) {
    // A column that was not named (-1) and a row too short to reach the column both read as an
    // empty field.
    if (index < 0 || index >= static_cast<int>(fields.size())) return {};
    // A field a spreadsheet would take for a formula comes from the export
    // with an apostrophe before it, which is taken off again.
    return CsvFormulaUnguarded(Trim(fields[static_cast<std::size_t>(index)]));
}

// One row into a student, or the reason it is refused. 0 for a row whose
// fields are all blank (passed over).
int TakeRow(const std::vector<std::string>& fields, const RosterColumns& c, int row,
            RosterStudent* out, std::string* refusal) {
    bool any = false;
    // Looks at the ignored columns too: a row with text only in one of those is not passed over
    // but refused below for having no name.
    for (const std::string& f : fields)
        if (f.find_first_not_of(" \t") != std::string::npos) any = true;
    if (!any) return 0;
    std::string name;
    if (c.name >= 0) {
        name = Field(fields, c.name);
    } else {
        const std::string last = Field(fields, c.last);
        const std::string first = Field(fields, c.first);
        // The comma is put in only when both halves are there: "Lee" and "Ann" give "Lee, Ann",
        // "Lee" alone stays "Lee". A full-name column, when there is one, wins over both.
        name = last.empty() ? first : first.empty() ? last : last + ", " + first;
    }
    struct Part {
        const char* what;
        std::string text;
        std::size_t width;
        std::string* into;
    };
    Part parts[] = {{"name", name, kNameWidth, &out->name},
                    {"ID", Field(fields, c.id), kIdWidth, &out->id},
                    {"section", Field(fields, c.section), kSectionWidth, &out->section}};
    // Stops at the first part that fails, so a row gets one refusal at most. The student may then
    // be half filled; ReadRoster keeps it only on 1.
    for (Part& p : parts) {
        std::string why;
        if (!ToCp437(p.text, p.into, &why)) {
            *refusal = Row(row) + p.what + " \"" + Shown(p.text) + "\" " + why;
            return -1;
        }
        // Measured after the conversion, in PC bytes: a name of 25 letters with one e acute is 26
        // bytes of UTF-8 but fits.
        if (p.into->size() > p.width) {
            *refusal = Row(row) + p.what + " \"" + Shown(p.text) + "\" is " +
                       std::to_string(p.into->size()) + " characters long; the field holds " +
                       std::to_string(p.width);
            return -1;
        }
    }
    if (out->name.empty()) {
        *refusal = Row(row) + "no name";
        return -1;
    }
    out->row = row;
    return 1;
}

// Brings a stored field to the form Field gives roster texts, so that the two can be compared byte
// for byte.
std::string TrimmedField(const char* text) {
    return Trim(text);
}

} // namespace

int ParseRosterColumns(const char* list, RosterColumns* out, std::string* error) {
    *out = RosterColumns{};
    if (!list) {
        *error = "no column names";
        return 0;
    }
    std::string all = list;
    int index = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = all.find(',', start);
        const std::string word =
            Trim(all.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!word.empty() && word != "-") {
            const Role role = RoleOf(word);
            if (role == ROLE_NONE) {
                *error = "unknown column name \"" + word + "\" (name, last, first, id, section, -)";
                return 0;
            }
            if (!Assign(out, role, index)) {
                *error = "column name \"" + word + "\" given twice";
                return 0;
            }
        }
        // Skipped words count as columns too: "last,first,-,id" puts the id at 3.
        ++index;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (!HasNameColumn(*out)) {
        *error = "no name column (name, or last and first)";
        return 0;
    }
    return 1;
}

int ReadRoster(const std::string& input, const RosterColumns* columns, RosterRead* result) {
    *result = RosterRead{};
    std::string what;
    if (const int line = FirstLineNotUtf8(input, &what)) {
        result->error = "not a CSV text file: line " + std::to_string(line) + " holds " + what;
        return -1;
    }
    // Left in, the mark would become part of the first field, and a first heading "Name" would not
    // be recognised.
    const std::size_t skip = input.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    csv_parser parser;
    // CSV_STRICT makes a misplaced quote an error, and CSV_STRICT_FINI makes csv_fini fail on a
    // quote still open at the end.
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_APPEND_NULL) != 0) {
        result->error = "out of memory";
        return -1;
    }
    CsvRows parse;
    const std::size_t length = input.size() - skip;
    // The parser grows its field buffer by a fixed block: a block of an
    // eighth of the file keeps a field of megabytes from being copied
    // thousands of times over as it grows.
    csv_set_blk_size(&parser, std::max<std::size_t>(4096, length / 8));
    const std::size_t taken =
        csv_parse(&parser, input.data() + skip, length, CsvRowsOnField, CsvRowsOnRow, &parse);
    int status = 0;
    // csv_parse takes fewer bytes than it was given only on an error, whose code is positive; -1
    // is kept for a failing csv_fini. That call also delivers a last row that has no line end.
    if (taken != length)
        status = csv_error(&parser);
    else if (csv_fini(&parser, CsvRowsOnField, CsvRowsOnRow, &parse) != 0)
        status = -1;
    csv_free(&parser);
    // The row being read when parsing stopped: with 4 rows finished the fault is in row 5.
    const int open_row = static_cast<int>(parse.rows.size()) + 1;
    if (status == CSV_ENOMEM || status == CSV_ETOOBIG) {
        result->error = "out of memory";
        return -1;
    }
    if (status > 0) {
        result->error = Row(open_row) + "a quote out of place (a quote inside a field that "
                                        "does not start with one, or text after a closing quote)";
        return -1;
    }
    if (status < 0) {
        result->error = Row(open_row) + "a quoted field is never closed (unterminated quote)";
        return -1;
    }
    RosterColumns c;
    std::size_t first = 0;
    if (columns) {
        c = *columns;
    } else {
        if (!parse.rows.empty()) {
            const auto& header = parse.rows[0];
            for (std::size_t i = 0; i < header.size(); ++i)
                Assign(&c, RoleOf(header[i]), static_cast<int>(i));
        }
        // An empty file without a column list ends here as well. With a list it gives 1 and no
        // students.
        if (!HasNameColumn(c)) {
            result->error = "row 1: the header names no name column (Name, or Last name and "
                            "First name); name the columns with --columns";
            return -1;
        }
        first = 1;
    }
    for (std::size_t i = first; i < parse.rows.size(); ++i) {
        RosterStudent s;
        std::string refusal;
        // The header keeps its number, so the first student below it is row 2. A refused row does
        // not stop the ones after it.
        const int taken_row = TakeRow(parse.rows[i], c, static_cast<int>(i) + 1, &s, &refusal);
        if (taken_row == 1) result->students.push_back(std::move(s));
        if (taken_row < 0) result->refusals.push_back(refusal);
    }
    return 1;
}

namespace {

// text into a field of size bytes, cut to size - 1 and terminated.
void CopyCut(char* field, std::size_t size, const std::string& text) {
    // size must be at least 1, since size - 1 would wrap at 0. With size 26, a text of 30 bytes
    // keeps 25.
    const std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

} // namespace

int AddRosterStudents(ClassData& cls, const std::vector<RosterStudent>& students,
                      RosterCounts* counts, std::vector<std::string>* refusals, Report* report,
                      Change* change) {
    BeginChange(change, ChangeKind::add_roster_students);
    const int count = StudentCount(cls);
    if (count < 1) return -1;
    std::unordered_set<std::string> ids, names;
    ids.reserve(static_cast<std::size_t>(count) + students.size());
    names.reserve(static_cast<std::size_t>(count) + students.size());
    bool only_blank = false;
    for (int row = 0; row < count; ++row) {
        StudentRecord r;
        GetRecord(cls, row, &r);
        if (!RecordInUse(r)) {
            // Only a table of exactly one unused record is filled in place; unused records in a
            // longer table are passed over and stay as they are.
            if (count == 1) only_blank = true;
            continue;
        }
        const std::string id = TrimmedField(r.id);
        if (!id.empty()) ids.insert(id);
        names.insert(TrimmedField(r.name));
    }
    for (const RosterStudent& s : students) {
        // An ID decides alone: a student with a new ID is added even if the name is already there.
        // Without an ID the name is looked up among all students, those with IDs included. Case
        // counts in both.
        const bool known = s.id.empty() ? names.count(s.name) > 0 : ids.count(s.id) > 0;
        if (known) {
            ++counts->skipped;
            continue;
        }
        StudentRecord r;
        ClearRecord(&r);
        CopyCut(r.name, sizeof r.name, s.name);
        CopyCut(r.id, sizeof r.id, s.id);
        CopyCut(r.section, sizeof r.section, s.section);
        int done;
        if (only_blank) {
            done = PutRecord(cls, 0, r, change);
            // The count is read again for each student because every append raises it. The loop
            // goes on when the class is full, so later students already known still count as
            // skipped.
            only_blank = false;
        } else if (StudentCount(cls) >= kMaxStudents) {
            refusals->push_back(Row(s.row) + "the class is full (" + std::to_string(kMaxStudents) +
                                " students)");
            ++counts->refused;
            continue;
        } else {
            done = AppendRecord(cls, r, report, change);
        }
        if (done != 1) {
            refusals->push_back(Row(s.row) + "no memory left for the student");
            ++counts->refused;
            continue;
        }
        ++counts->added;
        // Remembered only once the record is stored, so a later row with the same ID is tried
        // again if this one failed.
        if (!s.id.empty()) ids.insert(s.id);
        names.insert(s.name);
    }
    // Also the answer when every student was skipped or refused; the counts tell what happened.
    return 1;
}

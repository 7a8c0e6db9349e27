/*
 * Turns the bytes of a CSV grade file into score changes for a class, in two steps.
 * PlanScoreImport parses the text, learns from the header which columns identify students and
 * which hold scores, finds a class column for each score column and sorts the scores into written,
 * unchanged or refused, all without touching the class. ApplyScoreImport then carries the plan
 * out. The plan holds row and column numbers, so students and columns must keep their places
 * between the two calls. File text is UTF-8 and class text is code page 437, so both are brought
 * to a common form before they are compared.
 */
#include "core/csv_rows.h"
#include "core/score_import.h"

#include "core/class_record.h"
#include "core/cp437.h"
#include "core/field_access.h"
#include "core/score_cell.h"
#include "core/search_fold.h"
#include "core/student_table.h"

#include <csv.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

namespace {

constexpr std::size_t kTitleWidth = 12;
constexpr std::size_t kScoreWidth = 6;

enum Role { ROLE_SCORE, ROLE_NAME, ROLE_LAST, ROLE_FIRST, ROLE_ID, ROLE_INFO };

struct RoleName {
    const char* word; // lower case, without blanks, "_" or "-"
    Role role;
};

// Words must stand here in the form RoleOf produces, or they can never match. The ROLE_INFO
// entries matter although nothing reads those columns: without its entry, "Section" would count as
// a score column and could take up a free class column.
const RoleName kRoleNames[] = {
    {"name", ROLE_NAME},
    {"student", ROLE_NAME},
    {"studentname", ROLE_NAME},
    {"fullname", ROLE_NAME},
    {"lastname", ROLE_LAST},
    {"surname", ROLE_LAST},
    {"familyname", ROLE_LAST},
    {"firstname", ROLE_FIRST},
    {"givenname", ROLE_FIRST},
    {"id", ROLE_ID},
    {"studentid", ROLE_ID},
    {"sisuserid", ROLE_ID},
    {"idnumber", ROLE_ID},
    {"section", ROLE_INFO},
    {"sec", ROLE_INFO},
    {"sisloginid", ROLE_INFO},
    {"loginid", ROLE_INFO},
    {"email", ROLE_INFO},
    {"emailaddress", ROLE_INFO},
    {"username", ROLE_INFO},
    {"institution", ROLE_INFO},
    {"department", ROLE_INFO},
    {"lastdownloadedfromthiscourse", ROLE_INFO},
};

// Only ASCII letters are lowered; bytes from 0x80 up pass unchanged, so UTF-8 sequences stay
// whole. A NUL byte is dropped whatever drop holds, because strchr also finds the terminator.
std::string Lower(const std::string& text, const char* drop) {
    std::string out;
    for (unsigned char c : text) {
        if (std::strchr(drop, c)) continue;
        out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
    }
    return out;
}

// "SIS User ID" becomes "sisuserid" and is an ID column; "Quiz 1" becomes "quiz1", is not in the
// table and so is a score column. An empty header also comes out as ROLE_SCORE, which is why
// PlanScoreImport tests the title for being empty.
Role RoleOf(const std::string& header) {
    const std::string word = Lower(header, " \t_-");
    for (const RoleName& r : kRoleNames)
        if (word == r.word) return r.role;
    return ROLE_SCORE;
}

// A column title compared without regard to case or blanks.
std::string TitleKey(const std::string& title) {
    // "_" and "-" are kept here, unlike in RoleOf, so "Quiz-1" and "Quiz 1" remain two different
    // titles.
    return Lower(title, " \t");
}

std::string Trim(const std::string& s) {
    const std::size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// A file text in the PC character set, for comparing and for the lines
// the teacher reads (a character without a PC byte is "?", a control
// character too).
std::string Pc(const std::string& utf8) {
    std::string out = cp437_from_utf8(utf8.c_str());
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return out;
}

std::string Quoted(const std::string& cp437) {
    return "\"" + cp437 + "\"";
}

// A folded name with its runs of blanks made one and the ends trimmed.
std::string Squeezed(const std::string& folded) {
    std::string out;
    for (char c : folded) {
        if (c == ' ' || c == '\t') {
            // Writing no blank while out is empty is what trims the front; the loop below has at
            // most one blank left to remove at the end.
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// A name of the class compared without regard to case, accents or runs of
// blanks.
std::string NameKey(const std::string& cp437) {
    return Squeezed(FoldForSearch(cp437));
}

// The same for a name of the file (UTF-8).
std::string FileNameKey(const std::string& utf8) {
    return Squeezed(FoldUtf8ForSearch(utf8));
}

// The names a name is also known by: "Lee, Ann" is also "Ann Lee" and
// "Lee Ann".
std::vector<std::string> NameForms(const std::string& name) {
    // A name without a comma has itself as its only form. "Ann Lee" in the file still finds "Lee,
    // Ann" in the class, because ClassStudents files that student under the swapped forms too.
    // Only the first comma splits the name.
    std::vector<std::string> forms = {name};
    const std::size_t comma = name.find(',');
    if (comma != std::string::npos) {
        forms.push_back(Trim(name.substr(comma + 1)) + " " + Trim(name.substr(0, comma)));
        forms.push_back(Trim(name.substr(0, comma)) + " " + Trim(name.substr(comma + 1)));
    }
    return forms;
}

// The rows of the file, or the reason it is refused.
bool ParseCsv(const std::string& input, CsvRows* parse, std::string* error) {
    std::string what;
    if (const int line = FirstLineNotUtf8(input, &what)) {
        *error = "not a CSV text file: line " + std::to_string(line) + " holds " + what;
        return false;
    }
    // Left in place, the UTF-8 byte order mark would become part of the first header, and a
    // leading "ID" would no longer be found in kRoleNames.
    const std::size_t skip = input.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    csv_parser parser;
    // By default libcsv tolerates stray quotes and an unclosed last field. CSV_STRICT makes
    // csv_parse stop at the first, and CSV_STRICT_FINI makes csv_fini fail on the second.
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_APPEND_NULL) != 0) {
        *error = "out of memory";
        return false;
    }
    const std::size_t length = input.size() - skip;
    const std::size_t taken =
        csv_parse(&parser, input.data() + skip, length, CsvRowsOnField, CsvRowsOnRow, parse);
    // 0 is success, a positive value is libcsv's own error code from csv_parse, and -1 marks a
    // failure at the end of the input. The code is fetched before csv_free, while the parser still
    // holds it.
    int status = 0;
    if (taken != length)
        status = csv_error(&parser);
    else if (csv_fini(&parser, CsvRowsOnField, CsvRowsOnRow, parse) != 0)
        status = -1;
    csv_free(&parser);
    const std::string row = "row " + std::to_string(parse->rows.size() + 1) + ": ";
    if (status == CSV_ENOMEM || status == CSV_ETOOBIG) {
        *error = "out of memory";
        return false;
    }
    if (status > 0) {
        *error = row + "a quote out of place (a quote inside a field that does not start with "
                       "one, or text after a closing quote)";
        return false;
    }
    if (status < 0) {
        *error = row + "a quoted field is never closed (unterminated quote)";
        return false;
    }
    return true;
}

// An index of -1 (a column the header lacks) or one past the end of a short row reads as an empty
// field, so callers need no test of their own.
std::string Field(const std::vector<std::string>& fields, int index) {
    if (index < 0 || index >= static_cast<int>(fields.size())) return {};
    return Trim(fields[static_cast<std::size_t>(index)]);
}

bool AllBlank(const std::vector<std::string>& fields) {
    for (const std::string& f : fields)
        if (!Trim(f).empty()) return false;
    return true;
}

// Only the first field decides, whatever column that is. Field trims it, so "    Points Possible"
// is recognized as well.
bool IsPointsRow(const std::vector<std::string>& fields) {
    const std::string first = Lower(Field(fields, 0), "");
    return first == "points possible" || first == "points";
}

// A whole text read as a finite number.
bool WholeNumber(const std::string& text, double* value) {
    const std::string t = Trim(text);
    if (t.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // The whole text has to be used up, so "85x" is refused here although ReadScoreReal reads 85
    // from it. strtod accepts "inf" and "nan", and turns "1e999" into infinity; isfinite turns
    // those away. "1e2" passes as 100.
    if (end == t.c_str() || *end != '\0' || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

// A column is free only when both its title and each student's cell are blank. An untitled column
// that still holds a score is not taken for new data.
bool BlankColumn(const ClassData& cls, int column) {
    ScoreColumn c;
    GetColumn(cls, column, &c);
    if (TextHasNonBlank(c.title)) return false;
    for (int row = 0; row < StudentCount(cls); ++row) {
        char cell[8];
        GetScoreText(cls, row, column, cell, 7);
        if (TextHasNonBlank(cell)) return false;
    }
    return true;
}

// The title cut to what a column title holds and may keep.
std::string CutTitle(const std::string& cp437) {
    // The text is code page 437, one byte to a character, so the cut cannot split one. Characters
    // then come off the end until ColumnTitleAllowed accepts the rest, which may leave an empty
    // title.
    std::string t = cp437.substr(0, kTitleWidth);
    while (!t.empty() && !ColumnTitleAllowed(t.c_str()))
        t.pop_back();
    return t;
}

std::string StudentName(const ClassData& cls, int row) {
    char name[26], id[26];
    GetNameText(cls, row, name, sizeof name);
    GetIdText(cls, row, id, sizeof id);
    std::string n = Trim(name);
    // A student without a name is shown by ID, as "ID 1234", so that a message still tells which
    // one is meant.
    return n.empty() ? "ID " + Trim(id) : n;
}

std::string RowAt(int file_row) {
    return "row " + std::to_string(file_row);
}

// Each key leads to a list of class rows, not to one row, so that two students with the same ID or
// name are noticed and the file row is refused instead of going to either of them.
struct Students {
    std::map<std::string, std::vector<int>> by_id;
    std::map<std::string, std::vector<int>> by_name;
};

// The class's students by ID, and (only when names are matched) by name.
Students ClassStudents(const ClassData& cls, bool names) {
    Students s;
    for (int row = 0; row < StudentCount(cls); ++row) {
        StudentRecord r;
        GetRecord(cls, row, &r);
        if (!RecordInUse(r)) continue;
        const std::string id = Trim(r.id);
        if (!id.empty()) s.by_id[id].push_back(row);
        const std::string name = Trim(r.name);
        if (!names || name.empty()) continue;
        // The forms of one name may fold to the same key. The set keeps the student from being
        // listed twice under it, which would look like two students with that name.
        std::set<std::string> keys;
        for (const std::string& form : NameForms(name))
            keys.insert(NameKey(form));
        for (const std::string& k : keys)
            s.by_name[k].push_back(row);
    }
    return s;
}

} // namespace

// Returns -1 with plan->error set when the file as a whole cannot be used, else 1, even if no
// score can be written. Trouble with single rows or cells goes into plan->problems and the counts.
// The class is only read, and whatever plan held before is cleared.
int PlanScoreImport(const ClassData& cls, const std::string& bytes,
                    const ScoreImportOptions& options, ScoreImportPlan* plan) {
    *plan = ScoreImportPlan{};
    if (StudentCount(cls) < 1) {
        plan->error = "no class to bring the scores into";
        return -1;
    }
    CsvRows parse;
    if (!ParseCsv(bytes, &parse, &plan->error)) return -1;
    if (parse.rows.empty()) {
        plan->error = "the file holds no header row";
        return -1;
    }
    // The header.
    const std::vector<std::string>& header = parse.rows[0];
    std::vector<int> ids;
    int name = -1, last = -1, first = -1;
    for (std::size_t i = 0; i < header.size(); ++i) {
        const int at = static_cast<int>(i);
        const std::string title = Trim(header[i]);
        switch (RoleOf(title)) {
        case ROLE_ID:
            // All ID columns are collected, as a file may have several kinds of ID and the header
            // cannot tell which one the class uses. Of the name columns the first of each kind is
            // kept.
            ids.push_back(at);
            break;
        case ROLE_NAME:
            if (name < 0) name = at;
            break;
        case ROLE_LAST:
            if (last < 0) last = at;
            break;
        case ROLE_FIRST:
            if (first < 0) first = at;
            break;
        case ROLE_INFO:
            break;
        case ROLE_SCORE:
            if (!title.empty()) {
                ScoreColumnPlan c;
                c.field = at;
                c.title = title;
                plan->columns.push_back(c);
            }
            break;
        }
    }
    const bool has_name = name >= 0 || last >= 0 || first >= 0;
    if (ids.empty() && !has_name) {
        plan->error = "row 1: the header names no ID column (ID, Student ID, SIS User ID, ID "
                      "number) and no name column (Name, Student, or Last name and First name)";
        return -1;
    }
    if (options.match == ScoreMatch::id && ids.empty()) {
        plan->error = "row 1: the header names no ID column (ID, Student ID, SIS User ID, ID "
                      "number)";
        return -1;
    }
    if (options.match == ScoreMatch::name && !has_name) {
        plan->error = "row 1: the header names no name column (Name, Student, or Last name and "
                      "First name)";
        return -1;
    }
    if (plan->columns.empty()) {
        plan->error = "row 1: the header names no score column";
        return -1;
    }
    if (options.column >= 0 && plan->columns.size() > 1) {
        plan->error = "--column names one class column, but the file has " +
                      std::to_string(plan->columns.size()) + " score columns";
        return -1;
    }
    // IDs alone are enough to choose the ID column; folding the names waits until matching by name
    // is settled.
    Students students = ClassStudents(cls, false);
    // The ID column: the one whose values match most of the class's IDs.
    int id = -1, id_hits = 0;
    for (int candidate : ids) {
        int hits = 0;
        for (std::size_t r = 1; r < parse.rows.size(); ++r)
            if (students.by_id.count(Pc(Field(parse.rows[r], candidate)))) ++hits;
        // The first candidate is taken even with no hits, so id is valid whenever ids is not
        // empty. The strict ">" lets the leftmost column win a tie.
        if (id < 0 || hits > id_hits) {
            id = candidate;
            id_hits = hits;
        }
    }
    switch (options.match) {
    case ScoreMatch::id:
        plan->by_id = true;
        break;
    case ScoreMatch::name:
        plan->by_id = false;
        break;
    case ScoreMatch::automatic:
        // With no ID found in the class, names are used if the file has them. A file with IDs only
        // stays with IDs, so its rows are reported as unmatched.
        plan->by_id = id >= 0 && (id_hits > 0 || !has_name);
        break;
    }
    if (!plan->by_id) students = ClassStudents(cls, true);
    // The points row.
    std::vector<std::string> points;
    for (std::size_t r = 1; r < parse.rows.size(); ++r)
        if (IsPointsRow(parse.rows[r])) {
            points = parse.rows[r];
            break;
        }
    // Where each score column goes.
    bool taken[kColumnCount] = {};
    for (ScoreColumnPlan& c : plan->columns) {
        const std::string title = Pc(c.title);
        const std::string cut = CutTitle(title);
        int k = -1;
        if (options.column >= 0) {
            k = options.column;
            ScoreColumn existing;
            GetColumn(cls, k, &existing);
            // When the caller names the column, a blank title alone makes it fresh. Its cells may
            // already hold scores, and these are still guarded by the overwrite test below.
            c.fresh = !TextHasNonBlank(existing.title);
        } else {
            // Titles are tried before free columns, so importing again finds the earlier column.
            // "Homework number 3" is stored as "Homework num", hence the comparison with the cut
            // form. Where "Homework number 4" follows, both cut to the same title; taken makes the
            // second go on to the next column, and a later import pairs them in the same order.
            for (int j = 0; j < kColumnCount && k < 0; ++j) {
                ScoreColumn existing;
                GetColumn(cls, j, &existing);
                const std::string have = TitleKey(existing.title);
                if (!taken[j] && !have.empty() &&
                    (have == TitleKey(title) || have == TitleKey(cut)))
                    k = j;
            }
            for (int j = 0; j < kColumnCount && k < 0; ++j)
                if (!taken[j] && BlankColumn(cls, j)) {
                    k = j;
                    c.fresh = true;
                }
        }
        // -1 stays in the plan when there is no place, and each score of that column is then
        // counted as refused in the row loop.
        c.column = k;
        if (k < 0) {
            plan->notes.push_back("column " + Quoted(title) +
                                  ": no column has that title and none is free");
            continue;
        }
        taken[k] = true;
        const std::string into = "column " + Quoted(title) + " goes into column " +
                                 std::to_string(k + 1);
        if (!c.fresh) {
            plan->notes.push_back(into);
            continue;
        }
        // Starting from the column's present settings keeps the fields not replaced below,
        // including its points when the file gives none.
        GetColumn(cls, k, &c.settings);
        std::snprintf(c.settings.title, sizeof c.settings.title, "%s", cut.c_str());
        // The leading "N" is what ColumnIsNumeric looks for.
        std::snprintf(c.settings.type, sizeof c.settings.type, "Num");
        double full = 0;
        const std::string given = Field(points, c.field);
        std::string said = into + ", titled " + Quoted(cut);
        if (cut != title) said += " (the title cut to 12 places)";
        if (WholeNumber(given, &full)) {
            c.settings.points = full;
            said += ", " + Pc(given) + " points";
        }
        plan->notes.push_back(said);
    }
    // The rows. The file row that gave each student's cell a score, 0 none.
    std::vector<int> given(static_cast<std::size_t>(StudentCount(cls)) * kColumnCount, 0);
    for (std::size_t r = 1; r < parse.rows.size(); ++r) {
        const std::vector<std::string>& fields = parse.rows[r];
        const int file_row = static_cast<int>(r) + 1;
        if (AllBlank(fields) || IsPointsRow(fields)) continue;
        std::vector<int> rows;
        std::string who;
        if (plan->by_id) {
            who = Pc(Field(fields, id));
            if (!who.empty()) {
                auto at = students.by_id.find(who);
                if (at != students.by_id.end()) rows = at->second;
            }
            who = "ID " + Quoted(who);
        } else {
            std::string n; // UTF-8
            if (name >= 0) {
                n = Field(fields, name);
            } else {
                const std::string l = Field(fields, last), f = Field(fields, first);
                // Joined as "Lee, Ann", two separate columns get the same swapped forms from
                // NameForms as a single name column. With one part empty, the other stands alone,
                // without a comma.
                n = l.empty() ? f : f.empty() ? l : l + ", " + f;
            }
            // Several forms can lead to the same student; the set counts that student once, so the
            // test for exactly one match holds.
            std::set<int> found;
            std::set<std::string> keys;
            for (const std::string& form : NameForms(n))
                keys.insert(FileNameKey(form));
            for (const std::string& k : keys) {
                auto at = students.by_name.find(k);
                if (!k.empty() && at != students.by_name.end())
                    found.insert(at->second.begin(), at->second.end());
            }
            rows.assign(found.begin(), found.end());
            who = Quoted(Pc(n));
        }
        // None and several are treated alike: the whole row is left out and counted once as
        // unmatched, and its scores do not enter the refused count.
        if (rows.size() != 1) {
            ++plan->unmatched;
            plan->problems.push_back(RowAt(file_row) + ": " + who +
                                     (rows.empty() ? " matches no student of the class"
                                                   : " matches " + std::to_string(rows.size()) +
                                                         " students of the class"));
            continue;
        }
        const int student = rows[0];
        for (const ScoreColumnPlan& c : plan->columns) {
            const std::string text = Field(fields, c.field);
            // An empty field or a lone "-" means no score. It is passed over without being counted
            // and never clears a cell.
            if (text.empty() || text == "-") continue;
            auto at = [&] { return RowAt(file_row) + ", column " + Quoted(Pc(c.title)) + ": "; };
            if (c.column < 0) {
                ++plan->refused;
                plan->problems.push_back(at() + "no column to take " + Quoted(Pc(text)));
                continue;
            }
            double value = 0;
            if (!WholeNumber(text, &value)) {
                ++plan->refused;
                plan->problems.push_back(at() + Quoted(Pc(text)) + " is not a number");
                continue;
            }
            // The text goes into the cell as the file writes it, so its length counts, not its
            // value: "85.0000" has seven characters and is refused although 85 would fit.
            if (text.size() > kScoreWidth) {
                ++plan->refused;
                plan->problems.push_back(at() + Quoted(text) +
                                         " does not fit the six places of a score");
                continue;
            }
            // Two file columns never share a class column, so a value already here comes from an
            // earlier file row for the same student. The first row wins.
            int& seen = given[static_cast<std::size_t>(student) * kColumnCount +
                              static_cast<std::size_t>(c.column)];
            if (seen) {
                ++plan->refused;
                plan->problems.push_back(at() + "a second score for " +
                                         StudentName(cls, student) + " (" + RowAt(seen) +
                                         " gave one)");
                continue;
            }
            // The cell is claimed before it is compared with the class, so a later row is refused
            // even when this score turns out unchanged or is itself refused.
            seen = file_row;
            ScoreWrite w{};
            w.row = student;
            w.column = c.column;
            w.file_row = file_row;
            GetScoreText(cls, student, c.column, w.before, 6);
            std::snprintf(w.after, sizeof w.after, "%6s", text.c_str());
            double held = 0;
            if (TextHasNonBlank(w.before)) {
                // Compared as numbers, so a cell holding "85.0" is unchanged by "85" and keeps its
                // text. A mark such as "*" is not a number and counts as a different content,
                // replaced only with overwrite.
                if (WholeNumber(w.before, &held) && held == value) {
                    ++plan->unchanged;
                    continue;
                }
                if (!options.overwrite) {
                    ++plan->refused;
                    plan->problems.push_back(at() + "the cell of " + StudentName(cls, student) +
                                             " holds " + Quoted(Trim(w.before)) + ", not " +
                                             Quoted(text) + "; kept");
                    continue;
                }
            }
            plan->writes.push_back(w);
        }
    }
    return 1;
}

// Expects a plan made for this class in its present state: the cells are not compared with
// w.before again. Returns -1 when the class has no students, else 1.
int ApplyScoreImport(ClassData& cls, const ScoreImportPlan& plan, Change* change) {
    if (StudentCount(cls) < 1) return -1;
    // Leaving here keeps an import without a single write from creating titled but empty columns.
    if (plan.writes.empty()) return 1;
    // Once there is something to write, each fresh column with a place is set up, even one that
    // receives no score itself.
    for (const ScoreColumnPlan& c : plan.columns)
        if (c.fresh && c.column >= 0) PutColumn(cls, c.column, c.settings, change);
    for (const ScoreWrite& w : plan.writes)
        SetCellText(cls, w.row, CELL_SCORE, w.column, w.after, change);
    MarkScoresChanged(cls, change);
    return 1;
}

// The first three numbers count scores, the last counts file rows, so together they do not add up
// to the cells of the file.
std::string ScoreImportCounts(const ScoreImportPlan& plan) {
    return std::to_string(plan.writes.size()) + " written, " + std::to_string(plan.unchanged) +
           " unchanged, " + std::to_string(plan.refused) + " refused, " +
           std::to_string(plan.unmatched) + " unmatched";
}

// Gives a line such as: row 3: Lee, Ann, column 2 "Quiz 1": (empty) -> 85. The old text comes from
// the plan, so the line reads the same after the plan is applied.
std::string ScoreWriteLine(const ClassData& cls, const ScoreImportPlan& plan,
                           const ScoreWrite& w) {
    std::string title;
    // The title shown is the file's full one, not the cut one. At most one planned column has this
    // number, and those without a place hold -1.
    for (const ScoreColumnPlan& c : plan.columns)
        if (c.column == w.column) title = Pc(c.title);
    const std::string before = Trim(w.before);
    return RowAt(w.file_row) + ": " + StudentName(cls, w.row) + ", column " +
           std::to_string(w.column + 1) + " " + Quoted(title) + ": " +
           (before.empty() ? "(empty)" : before) + " -> " + Trim(w.after);
}

/*
 * Changes the list of students at the row under the view's cursor. Inserting and adding first
 * check that the table has room, then put cleared or filled-in records at that row and show the
 * resulting report. Deleting asks for confirmation and removes the record only after the note
 * command has succeeded on the same row.
 */
#include "sheet/roster_commands.h"

#include "core/student_table.h"
#include "screen/field_type.h"
#include "sheet/add_students_dialog.h"
#include "sheet/dialog_list.h"
#include "sheet/grid_view.h"
#include "ui/command_list.h"
#include "ui/dialog_look.h"
#include "ui/messages.h"
#include "ui/report_view.h"

#include <algorithm>
#include <cstring>

namespace {

// Keeps the row within the existing students: with 10 of them, row 12 becomes 9. An empty table
// gives 0.
int cursor_row(const Session& s) {
    int row = 0;
    CurrentStudentRow(s, &row);
    int count = StudentCount(s.cls);
    return std::clamp(row, 0, count > 0 ? count - 1 : 0);
}

bool table_full(const ClassData& cls) {
    if (StudentCount(cls) < kMaxStudents) return false;
    ShowMessage("Too many students!");
    return true;
}

// The heading line defines no field, so numbering starts at the name on the second line.
enum { DF_NAME = 0, DF_ID = 1, DF_DO_IT = 2, DF_CANCEL = 3 };

// 1 when the user chose "Do it", 0 otherwise, -1 when the window could not be built.
int confirm_delete(char* name, char* id) {
    const ScreenLine lines[] = {
        {"\n    Delete the student:"},
        {"@p[3,1]@fp[@[25,#]]", name, &ftype_string},
        {"@p[4,1]@fp[@[25,#]]", id, &ftype_string},
        {"@p[6,3]@f[  Do it  ]", nullptr, &ftype_button},
        {"@p[6,14]@f[  Cancel  ]", nullptr, &ftype_button},
    };
    Window* w = form_from_lines(lines, count_of(lines), DialogLook(6, 24, 8, 27));
    if (!w) {
        ShowMemoryWarning();
        return -1;
    }
    SetButtonColours(w, DF_DO_IT);
    SetButtonColours(w, DF_CANCEL);
    window_paint(w);
    int code = form_run(w);
    window_close(w);
    return code == DF_DO_IT + 1 ? 1 : 0;
}

} // namespace

int InsertStudent(Session& s) {
    if (table_full(s.cls)) return 0;
    StudentRecord r;
    ClearRecord(&r);
    ScreenReport report;
    InsertRecord(s.cls, cursor_row(s), r, &report);
    ShowReport(&report);
    return 1;
}

int AddStudents(Session& s) {
    if (table_full(s.cls)) return 0;
    // Offers no more rows than the table can take: with 280 of 300 places used, 20 instead of 50.
    int rows = std::min(50, kMaxStudents - StudentCount(s.cls));
    AddedStudent added[50];
    int filled = 0;
    int shown = AddStudentsDialog(rows, added, &filled);
    if (shown < 0) return 0;
    int at = cursor_row(s);
    for (int i = 0; i < filled; ++i) {
        StudentRecord r;
        ClearRecord(&r);
        // These copies take the size of the record's field, so the fields of AddedStudent must be
        // at least as large.
        std::memcpy(r.name, added[i].name, sizeof r.name);
        std::memcpy(r.id, added[i].id, sizeof r.id);
        std::memcpy(r.section, added[i].section, sizeof r.section);
        ScreenReport report;
        const int inserted = InsertRecord(s.cls, at, r, &report);
        ShowReport(&report);
        // Moving on only after a successful insertion keeps the new students in the order they
        // were entered.
        if (inserted == 1) ++at;
    }
    DropBlankRecords(s.cls);
    return 1;
}

int DeleteStudent(Session& s) {
    // The row is read once, so the texts shown, the note command and the deletion all concern the
    // same student.
    int row = cursor_row(s);
    char name[26] = {}, id[26] = {};
    GetNameText(s.cls, row, name, sizeof name);
    GetIdText(s.cls, row, id, sizeof id);
    int answer = confirm_delete(name, id);
    // The student's note is deleted only when the deletion is saved (the
    // note command marks it); a refusal keeps the student.
    if (answer == 1 && RunCommandOnRow(s, CodeOf(Command::DeleteStudentNote), row) == 1)
        DeleteRecord(s.cls, row);
    return answer < 0 ? 0 : 1;
}

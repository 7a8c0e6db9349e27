#include "files/file_commands.h"

#include "core/change_journal.h"

#include "core/class_record.h"
#include "core/student_table.h"
#include "core/class_lock.h"
#include "files/file_dialogs.h"
#include "ui/file_name_prompt.h"
#include "core/gradebook_file.h"
#include "core/gradebook_name.h"
#include "files/gradebook_on_screen.h"
#include "ui/messages.h"
#include "ui/report_view.h"
#include "ui/session.h"
#include "ui/undo_history.h"

#include <cstring>
#include <vector>

namespace {

int load_chosen(Session& s) {
    std::vector<char> path(kGradebookNameSize);
    if (LoadFileDialog(path.data(), static_cast<int>(path.size())) != 1) return 0;
    std::vector<Change> recovered;
    const int r = OpenGradebookOnScreen(s.cls, &s.gradebook, path.data(),
                                        static_cast<int>(path.size()), &recovered);
    // The changes taken back from the journal are the first steps of undo.
    if (r == 1) AdoptRecoveredSteps(s, std::move(recovered));
    return r;
}

int make_new(Session& s) {
    char name[kGradebookNameSize] = {};
    if (NewFilePrompt(".tly", "[ New File ]", name, sizeof name) != 1) return 0;
    ScreenReport report;
    const int checked = CheckGradebookName(&s.gradebook, NAME_NEW, name, sizeof name, &report);
    ShowReport(&report);
    if (checked != 1) return 0;
    // The class that was open is given up; the new one is locked by its
    // first save.
    ReleaseClassLock(&s.gradebook);
    ReleaseReplacedBackup(&s.gradebook);
    ClearTable(s.cls);
    ResetClassRecord(s.cls);
    SealReplacedClass(s.cls);
    // The new class has no journal until its first save makes its file.
    s.journal.held_elsewhere = false;
    JournalBegin(s.journal, "", nullptr);
    SetStatusFileName(name);
    return 1;
}

} // namespace

int SaveFileCommand(Session& s) {
    if (StudentCount(s.cls) < 0) return 1;
    StatusMessage("Saving file...", STATUS_NORMAL);
    int r = SaveGradebookOnScreen(s.cls, &s.gradebook);
    if (r == 1)
        StatusMessage("File Saved.", STATUS_NORMAL);
    else if (r == 0)
        StatusMessage("File NOT saved.", STATUS_ALERT); // the user kept the file on disk
    else
        StatusMessage("FILE ERROR!", STATUS_ALERT);
    return r;
}

// The menu forms save the class that is open first. When that save does not
// happen, the class stays: nothing else is loaded over unsaved edits.
int LoadFileCommand(Session& s) {
    if (!s.gradebook.read_only && SaveGradebookOnScreen(s.cls, &s.gradebook) != 1) return 0;
    return load_chosen(s);
}

int NewFileCommand(Session& s) {
    if (!s.gradebook.read_only && SaveGradebookOnScreen(s.cls, &s.gradebook) != 1) return 0;
    return make_new(s);
}

int TitleLoadFile(Session& s) {
    return load_chosen(s);
}
int TitleNewFile(Session& s) {
    return make_new(s);
}

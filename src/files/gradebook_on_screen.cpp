#include "files/gradebook_on_screen.h"

#include "core/change_journal.h"
#include "core/class_change.h"
#include "core/class_lock.h"
#include "core/file_names.h"
#include "core/gradebook_file.h"
#include "core/gradebook_name.h"
#include "ui/messages.h"
#include "ui/report_view.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

int SaveGradebookOnScreen(const ClassData& cls, GradebookFile* file) {
    ScreenReport report;
    int r = SaveGradebook(cls, file, &report);
    if (r == kAnswerNeeded)
        r = ShowReportAndAsk(&report) ? SaveGradebook(cls, file, &report, Answer::yes) : 0;
    ShowReport(&report);
    return r;
}

namespace {

// The journal of a class just opened: changes for exactly this file are
// offered back ("Recover unsaved changes?"); a journal of another version, or
// one declined, is kept aside under a new name and never applied; then the
// journal begins (again) for this class. The changes recovered go into
// *recovered. A class opened without its lock (another program holds it,
// or the lock could not be taken) belongs to the program that holds it,
// and so does its journal: it is neither offered nor written, and the status
// line says so.
void OpenJournal(ClassData& cls, GradebookFile* file, std::vector<Change>* recovered) {
    if (!file->journal) return;
    Journal& journal = *file->journal;
    // A class opened read-only keeps no journal and leaves the one of the
    // copy that holds the class alone.
    if (file->read_only) {
        JournalBegin(journal, "", nullptr);
        return;
    }
    const char* gradebook = file->gradebook_name;
    journal.held_elsewhere = !ClassLockHeld(*file);
    if (journal.held_elsewhere) {
        JournalBegin(journal, gradebook, nullptr); // off
        StatusMessage(kNoJournalWhileHeld, STATUS_ALERT);
        return;
    }
    ScreenReport report;
    JournalContents contents;
    const JournalFound found = FindJournal(gradebook, &contents, &report);
    ShowReport(&report);
    if (found == JournalFound::changes) {
        const int n = static_cast<int>(contents.records.size());
        char when[16] = "";
        const std::time_t last = static_cast<std::time_t>(contents.records.back().time);
        std::tm tm{};
        if (localtime_r(&last, &tm)) std::strftime(when, sizeof when, "%H:%M", &tm);
        char text[64];
        std::snprintf(text, sizeof text, "%d unsaved change%s, the last at %s", n,
                      n == 1 ? "" : "s", when);
        ShowMessage(text);
        if (AskYesNo("Recover unsaved changes?") == 1) {
            JournalRecovery recovery;
            if (RecoverChanges(cls, contents, &recovery) == 1) {
                if (recovered)
                    for (const JournalRecord& record : contents.records)
                        recovered->push_back(record.change);
                JournalResume(journal, gradebook, contents, &report);
                ShowReport(&report);
                return;
            }
            ShowMessage("The changes do not fit this class.");
        }
    }
    if (found == JournalFound::changes || found == JournalFound::empty ||
        found == JournalFound::other_version) {
        std::string path, kept;
        if (JournalName(gradebook, &path) == 1) KeepJournalAside(path.c_str(), &kept, &report);
    }
    JournalBegin(journal, gradebook, &report);
    ShowReport(&report);
}

} // namespace

int OpenGradebookOnScreen(ClassData& cls, GradebookFile* file, char* name, int size,
                          std::vector<Change>* recovered) {
    if (recovered) recovered->clear();
    ScreenReport report;
    int r = OpenNamedGradebook(cls, file, name, size, &report);
    if (r == kAnswerNeeded) {
        // A class that cannot be locked opens read-only unless the user
        // chooses to change it; a class another program holds is not opened
        // on no.
        const bool unlocked = report.question == Question::open_class_unlocked;
        const bool yes = ShowReportAndAsk(&report);
        r = yes || unlocked ? OpenNamedGradebook(cls, file, name, size, &report,
                                                 yes ? Answer::yes : Answer::no)
                            : 0;
    }
    ShowReport(&report);
    if (r == 1) {
        char bare[kGradebookNameSize];
        BareFileName(file->gradebook_name, bare, sizeof bare);
        SetStatusFileName(bare);
        OpenJournal(cls, file, recovered);
        SealReplacedClass(cls);
    }
    return r;
}

void SealReplacedClass(ClassData& cls) {
    Change* caught = ChangeRecorder(cls);
    if (!caught) return;
    Change sealed;
    sealed.kind = ChangeKind::load_class;
    sealed.steps.push_back(change_step::Whole{});
    *caught = std::move(sealed);
}

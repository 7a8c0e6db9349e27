/*
 * Brings scores from a CSV file into the open class in two stages: a plan is worked out and shown,
 * and ApplyScoreImport runs only after a yes. ImportScoresFromFile drives the steps in order, and
 * each early return gives 0 before that call. The same plan feeds the summary, the question's
 * count and the final write, so the user agrees to the writes that are then applied.
 */
#include "files/score_import_dialog.h"

#include "core/cp437.h"
#include "core/field_access.h"
#include "core/score_import.h"
#include "screen/field_type.h"
#include "screen/keyboard.h"
#include "screen/screen_table.h"
#include "screen/window.h"
#include "system/file_system.h"
#include "ui/dialog_look.h"
#include "ui/messages.h"
#include "ui/session.h"
#include "ui/text_popup.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kChangesShown = 12; // the first lines of what would change

// The first line is label text only, so the entry on the second is field 0, the index AskFileName
// sets and reads.
const ScreenLine kPrompt[] = {
    {"\n Scores file (CSV):"},
    {"@p[1,20]@f[@[50,#]]", nullptr, &ftype_string},
};

// Enter ends the form with code 1, which AskFileName tells apart from the 0 of an abandoned
// prompt.
int prompt_keys(Window* w, KeyCode key) {
    if (key == KEY_ENTER) {
        form_exit(w, 1);
        return 1;
    }
    return 0;
}

// The file's name as typed (PC character set), or empty for Esc.
std::string AskFileName() {
    Window* w = form_from_lines(kPrompt, count_of(kPrompt),
                                FurnitureDialogLook(8, 4, 3, 71, "[ Import scores ]"));
    if (!w) {
        ShowMemoryWarning();
        return {};
    }
    window_set_special(w, prompt_keys);
    key_set_insert(true);
    window_set_insert_cursor(w, 1);
    field_set_text(w, 0, "");
    window_paint(w);
    const int code = form_run(w);
    // The text is copied out before window_close, since the field belongs to the window.
    std::string name = code ? field_get_text(w, 0) : "";
    window_close(w);
    // Outer blanks are dropped and inner ones kept: "  a b.csv " has first 2 and last 8, so 7
    // characters remain. An entry of blanks alone comes back empty, just like Esc.
    const std::size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

bool ReadFile(const std::string& path, std::string* out) {
    SysFile* f = sys_open_read(path.c_str());
    if (!f) return false;
    char buffer[16384];
    int n;
    while ((n = sys_read_chunk(f, buffer, sizeof buffer)) > 0)
        out->append(buffer, static_cast<std::size_t>(n));
    sys_close(f);
    // Zero means the end was reached. A negative count returns false though out may already hold
    // part of the file, so the caller must not use it then.
    return n == 0;
}

// What the popup shows: the counts, where the columns go, the first lines
// of what would change, every problem.
std::string Summary(const ClassData& cls, const ScoreImportPlan& plan) {
    std::string text = ScoreImportCounts(plan) + "\n";
    for (const std::string& line : plan.notes)
        text += line + "\n";
    if (!plan.writes.empty()) text += "\nWould change:\n";
    int shown = 0;
    for (const ScoreWrite& w : plan.writes) {
        // The test comes before the increment: 15 writes give twelve lines and "... and 3 more",
        // while exactly 12 give no such line.
        if (shown++ == kChangesShown) {
            text += "... and " + std::to_string(plan.writes.size() - kChangesShown) + " more\n";
            break;
        }
        text += "  " + ScoreWriteLine(cls, plan, w) + "\n";
    }
    if (!plan.problems.empty()) text += "\nNot taken:\n";
    for (const std::string& line : plan.problems)
        text += "  " + line + "\n";
    return text;
}

} // namespace

int ImportScoresFromFile(Session& session) {
    // Locked scores are not typed over, and not brought in over either.
    if (session.cls.access_level() < ACCESS_UNLOCKED) {
        StatusMessage("Score columns are LOCKED", STATUS_ALERT);
        return 0;
    }
    const std::string name = AskFileName();
    if (name.empty()) return 0;
    std::string bytes;
    if (!ReadFile(cp437_to_utf8(name), &bytes)) {
        ShowMessage("Can't read the scores file");
        return 0;
    }
    ScoreImportPlan plan;
    if (PlanScoreImport(session.cls, bytes, {}, &plan) != 1) {
        ShowTextPopup((plan.error + "\n\nNothing was changed.").c_str(), 6, 70,
                      "[ Import scores ]");
        return 0;
    }
    // Shown even when there is nothing to write, so that the problems are still seen.
    ShowTextPopup(Summary(session.cls, plan).c_str(), 16, 76, "[ Import scores: Esc to go on ]");
    if (plan.writes.empty()) {
        StatusMessage("No score to write", STATUS_NORMAL);
        return 0;
    }
    char question[64];
    std::snprintf(question, sizeof question, "Write %d score%s?",
                  static_cast<int>(plan.writes.size()), plan.writes.size() == 1 ? "" : "s");
    if (AskYesNo(question) != 1) return 0;
    ApplyScoreImport(session.cls, plan);
    char done[64];
    std::snprintf(done, sizeof done, "%d score%s written", static_cast<int>(plan.writes.size()),
                  plan.writes.size() == 1 ? "" : "s");
    StatusMessage(done, STATUS_NORMAL);
    return 1;
}

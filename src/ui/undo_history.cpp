#include "ui/undo_history.h"

#include "core/change_journal.h"
#include "core/student_table.h"
#include "ui/command_list.h"
#include "ui/messages.h"
#include "ui/session.h"

#include <cstring>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace {

template <class T> bool same(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Whether a step leaves the class as it found it.
bool changes_nothing(const ChangeStep& step) {
    return std::visit(
        [](const auto& s) {
            using T = std::decay_t<decltype(s)>;
            namespace cs = change_step;
            if constexpr (std::is_same_v<T, cs::Cell>)
                return std::memcmp(s.before, s.after, sizeof s.before) == 0;
            else if constexpr (std::is_same_v<T, cs::Student> || std::is_same_v<T, cs::Column> ||
                               std::is_same_v<T, cs::Grades>)
                return same(s.before, s.after);
            else if constexpr (std::is_same_v<T, cs::Selection>)
                return std::memcmp(s.before, s.after, sizeof s.before) == 0;
            else if constexpr (std::is_same_v<T, cs::Method> || std::is_same_v<T, cs::Layout> ||
                               std::is_same_v<T, cs::Level> || std::is_same_v<T, cs::Mark>)
                return s.before == s.after;
            else if constexpr (std::is_same_v<T, cs::TotalPoints>)
                return std::memcmp(&s.before, &s.after, sizeof s.before) == 0;
            else if constexpr (std::is_same_v<T, cs::Order>) {
                for (std::size_t i = 0; i < s.order.size(); ++i)
                    if (s.order[i] != static_cast<short>(i)) return false;
                return true;
            } else {
                return false; // a record in or out, the whole class
            }
        },
        step);
}

// The text of a field as the teacher sees it: up to its end, without the
// blanks after it.
std::string seen_text(const char* bytes, std::size_t size) {
    std::size_t n = 0;
    while (n < size && bytes[n])
        ++n;
    while (n > 0 && bytes[n - 1] == ' ')
        --n;
    return std::string(bytes, n);
}

// A step nobody would call a change: the scores-changed mark, a cell whose
// text only gained or lost blanks at its end (the view gives its cells
// back padded). Such steps go with the next step that changes something.
bool unseen(const ChangeStep& step) {
    if (std::holds_alternative<change_step::Mark>(step)) return true;
    if (const auto* c = std::get_if<change_step::Cell>(&step))
        return c->field != CELL_NOTE_SLOT &&
               seen_text(c->before, sizeof c->before) == seen_text(c->after, sizeof c->after);
    return false;
}

bool anything_seen(const Change& change) {
    for (const ChangeStep& step : change.steps)
        if (!unseen(step)) return true;
    return false;
}

bool replaces_class(const Change& change) {
    for (const ChangeStep& step : change.steps)
        if (std::holds_alternative<change_step::Whole>(step)) return true;
    return false;
}

// The steps that change something, in their order.
Change pruned(Change change) {
    Change out;
    out.kind = change.kind;
    for (ChangeStep& step : change.steps)
        if (!changes_nothing(step)) out.steps.push_back(std::move(step));
    return out;
}

void drop_oldest_beyond_budget(UndoHistory& h) {
    while (h.bytes > h.byte_limit && h.done.size() + h.undone.size() > 1) {
        // The oldest step: the first done, or (all undone) the last undone.
        if (!h.done.empty()) {
            h.bytes -= StepBytes(h.done.front());
            h.done.pop_front();
        } else {
            h.bytes -= StepBytes(h.undone.front());
            h.undone.pop_front();
        }
    }
}

// Every change to the class goes to the change journal as it is made. A
// journal that cannot be written (a folder that takes no new file) turns
// itself off and says so once, on the status line: no box stops the typing.
void journal(Session& s, const Change& change) {
    Report report;
    JournalAppend(s.journal, change, &report);
    for (const Notice& notice : report.notices)
        StatusMessage(notice.text.c_str(), STATUS_ALERT);
}

void keep(UndoHistory& h, Change change) {
    for (const Change& c : h.undone)
        h.bytes -= StepBytes(c);
    h.undone.clear();
    h.bytes += StepBytes(change);
    h.done.push_back(std::move(change));
    drop_oldest_beyond_budget(h);
}

void push(Session& s, UndoHistory& h, Change change) {
    journal(s, change);
    keep(h, std::move(change));
}

// Takes what was caught, leaving the recorder empty. A class replaced
// clears the history and gives nothing.
bool take_caught(Session& s, Change* out) {
    Change caught = std::move(s.history->caught);
    s.history->caught = Change{};
    if (replaces_class(caught)) {
        // A class replaced whole: the history begins again with the steps
        // taken after it.
        ClearHistory(*s.history);
        Change after;
        after.kind = caught.kind;
        for (ChangeStep& step : caught.steps) {
            if (std::holds_alternative<change_step::Whole>(step))
                after.steps.clear();
            else
                after.steps.push_back(std::move(step));
        }
        *out = pruned(std::move(after));
        return true;
    }
    *out = pruned(std::move(caught));
    return true;
}

// The fields of a record as Cell steps: one for each field that differs.
void cell_steps_of(const change_step::Student& s, std::vector<ChangeStep>* out) {
    auto field = [&](CellField f, int column, const char* before, const char* after,
                     std::size_t size) {
        if (std::memcmp(before, after, size) == 0) return;
        change_step::Cell c{};
        c.row = s.row;
        c.field = f;
        c.column = column;
        std::memcpy(c.before, before, size);
        std::memcpy(c.after, after, size);
        out->push_back(c);
    };
    const StudentRecord& b = s.before;
    const StudentRecord& a = s.after;
    field(CELL_NAME, 0, b.name, a.name, sizeof b.name);
    field(CELL_ID, 0, b.id, a.id, sizeof b.id);
    field(CELL_SECTION, 0, b.section, a.section, sizeof b.section);
    field(CELL_AVERAGE, 0, b.average, a.average, sizeof b.average);
    field(CELL_GRADE, 0, b.grade, a.grade, sizeof b.grade);
    for (int k = 0; k < kScoreColumns; ++k)
        field(CELL_SCORE, k, b.scores[k], a.scores[k], sizeof b.scores[k]);
    const char before_slot[1] = {static_cast<char>(b.note_slot)};
    const char after_slot[1] = {static_cast<char>(a.note_slot)};
    field(CELL_NOTE_SLOT, 0, before_slot, after_slot, 1);
}

bool moves_rows(const Change& change) {
    for (const ChangeStep& step : change.steps)
        if (std::holds_alternative<change_step::Inserted>(step) ||
            std::holds_alternative<change_step::Removed>(step) ||
            std::holds_alternative<change_step::Order>(step))
            return true;
    return false;
}

bool is_note_command(int code) {
    Command c;
    if (!CommandOfCode(code, &c)) return false;
    return c == Command::EditStudentNote || c == Command::ViewStudentNote ||
           c == Command::EditClassNote || c == Command::ViewClassNote ||
           c == Command::DeleteStudentNote;
}

bool splits_cells(int code) {
    return code == CodeOf(Command::EnterNumericalScores) ||
           code == CodeOf(Command::EnterLetterScores);
}

} // namespace

std::size_t StepBytes(const Change& change) {
    std::size_t n = sizeof(Change) + change.label.capacity() +
                    change.steps.capacity() * sizeof(ChangeStep);
    for (const ChangeStep& step : change.steps) {
        if (const auto* o = std::get_if<change_step::Order>(&step))
            n += o->order.capacity() * sizeof(short);
        else if (const auto* w = std::get_if<change_step::Whole>(&step))
            for (const auto* snap : {w->before.get(), w->after.get()})
                if (snap) n += sizeof(ClassSnapshot) + snap->students.capacity() * sizeof(StudentRecord);
    }
    return n;
}

void ClearHistory(UndoHistory& h) {
    h.done.clear();
    h.undone.clear();
    h.bytes = 0;
}

void AdoptRecoveredSteps(Session& s, std::vector<Change> steps) {
    ClearHistory(*s.history);
    s.history->caught = Change{};
    for (Change& step : steps)
        if (!step.steps.empty()) keep(*s.history, std::move(step));
}

int CloseStep(Session& s, const std::string& label) {
    Change change;
    if (!take_caught(s, &change) || change.steps.empty()) return 0;
    if (!anything_seen(change)) {
        s.history->caught = std::move(change);
        return 0;
    }
    change.label = label;
    push(s, *s.history, std::move(change));
    return 1;
}

int CloseCellSteps(Session& s, const std::string& cell_label, const std::string& label) {
    Change change;
    if (!take_caught(s, &change) || change.steps.empty()) return 0;
    if (moves_rows(change)) { // rows moved: the cells' rows say nothing alone
        change.label = label;
        push(s, *s.history, std::move(change));
        return 1;
    }
    std::vector<ChangeStep> cells;
    Change rest;
    rest.kind = change.kind;
    rest.label = label;
    for (ChangeStep& step : change.steps) {
        if (const auto* st = std::get_if<change_step::Student>(&step))
            cell_steps_of(*st, &cells);
        else if (std::holds_alternative<change_step::Cell>(step) && !unseen(step))
            cells.push_back(std::move(step));
        else
            rest.steps.push_back(std::move(step)); // a mark, a column, blanks for blanks
    }
    // The cells of a record split out: those only padded are not steps.
    std::vector<ChangeStep> typed;
    for (ChangeStep& cell : cells)
        (unseen(cell) ? rest.steps : typed).push_back(std::move(cell));
    cells = std::move(typed);
    if (cells.empty() && (label == cell_label || !anything_seen(rest))) {
        // Nothing seen (a mark, cells padded): it stays caught and goes with
        // the next step.
        s.history->caught.steps = std::move(rest.steps);
        return 0;
    }
    // The marks and blanks caught with typed cells go back with the first cell.
    bool rest_with_first = cells.size() > 0 && label == cell_label;
    int pushed = 0;
    for (ChangeStep& cell : cells) {
        Change one;
        one.kind = ChangeKind::set_cell;
        one.label = cell_label;
        if (rest_with_first && pushed == 0) one.steps = std::move(rest.steps);
        one.steps.push_back(std::move(cell));
        push(s, *s.history, std::move(one));
        ++pushed;
    }
    if (!rest_with_first && !rest.steps.empty()) {
        push(s, *s.history, std::move(rest));
        ++pushed;
    }
    return pushed > 0 ? 1 : 0;
}

std::string CommandStepLabel(int code) {
    Command c;
    if (!CommandOfCode(code, &c)) return "";
    switch (c) {
    case Command::QuickAdder:
        return "Quick adder";
    case Command::UnlockFields:
        return "Unlock fields";
    case Command::LockFields:
        return "Lock fields";
    case Command::LockScores:
        return "Lock scores";
    case Command::EnterNumericalScores:
        return "Enter numerical scores";
    case Command::EnterLetterScores:
        return "Enter letter scores";
    case Command::AverageOf:
        return "Average of";
    case Command::StudentData:
        return kCellStepLabel;
    default:
        return InfoOf(c).menu;
    }
}

int CloseCommandStep(Session& s, int code) {
    if (is_note_command(code)) { // the note's mark goes with the note, outside
        s.history->caught = Change{};
        return 0;
    }
    if (splits_cells(code)) return CloseCellSteps(s, "Score entry", CommandStepLabel(code));
    return CloseStep(s, CommandStepLabel(code));
}

namespace {

// Anything caught but not closed (a mark, blanks padded) belongs to the
// last step, and goes to the journal.
bool settle_caught(Session& s) {
    UndoHistory& h = *s.history;
    Change caught;
    if (!take_caught(s, &caught)) return false;
    if (!caught.steps.empty()) journal(s, caught);
    if (!caught.steps.empty() && !h.done.empty()) {
        h.bytes -= StepBytes(h.done.back());
        for (ChangeStep& step : caught.steps)
            h.done.back().steps.push_back(std::move(step));
        h.bytes += StepBytes(h.done.back());
    }
    return true;
}

int step_back_or_again(Session& s, bool back) {
    UndoHistory& h = *s.history;
    if (!settle_caught(s)) return 0;
    std::deque<Change>& from = back ? h.done : h.undone;
    std::deque<Change>& to = back ? h.undone : h.done;
    if (from.empty()) {
        // The refusal: the status line's alert beeps.
        StatusMessage(back ? "Nothing to undo" : "Nothing to redo", STATUS_ALERT);
        return 0;
    }
    Change step = std::move(from.back());
    from.pop_back();
    const int result = back ? ReverseChange(s.cls, step) : ReapplyChange(s.cls, step);
    if (result != 1) {
        ClearHistory(h);
        ShowMemoryWarning();
        return -1;
    }
    journal(s, back ? InverseChange(step) : step);
    const std::string text = std::string(back ? "Undone: " : "Redone: ") + ChangeText(step);
    to.push_back(std::move(step));
    StatusMessage(text.c_str(), STATUS_NORMAL);
    return 1;
}

} // namespace

void BeginStepRun(Session& s, StepRun& run) {
    UndoHistory& h = *s.history;
    settle_caught(s);
    run.open = true;
    run.steps = 0;
    run.redo = std::move(h.undone);
    h.undone.clear();
    run.redo_bytes = 0;
    for (const Change& c : run.redo)
        run.redo_bytes += StepBytes(c);
    h.bytes -= run.redo_bytes;
}

int CloseRunStep(Session& s, StepRun& run, const std::string& label) {
    const int pushed = CloseStep(s, label);
    run.steps += pushed;
    return pushed;
}

void EndStepRun(Session& s, StepRun& run) {
    UndoHistory& h = *s.history;
    run.open = false;
    if (run.steps == 0) { // nothing changed: what could be redone still can
        h.undone = std::move(run.redo);
        h.bytes += run.redo_bytes;
        drop_oldest_beyond_budget(h);
    }
    run.redo.clear();
    run.redo_bytes = 0;
    run.steps = 0;
}

int DiscardStepRun(Session& s, StepRun& run, const std::string& label) {
    UndoHistory& h = *s.history;
    run.open = false;
    // Caught after the run's last step: the run's own (it began with nothing
    // caught), never journalled.
    Change caught = std::move(h.caught);
    h.caught = Change{};
    int result = ReverseChange(s.cls, caught);
    // What the journal gets: the run's records taken back, last first.
    Change back;
    back.kind = ChangeKind::set_cell;
    back.label = label;
    // The run's steps are the last of done: the budget drops the oldest
    // first, and a run (a column of at most kMaxStudents cells) is far below it.
    for (int i = 0; result == 1 && i < run.steps && !h.done.empty(); ++i) {
        Change step = std::move(h.done.back());
        h.done.pop_back();
        h.bytes -= StepBytes(step);
        result = ReverseChange(s.cls, step);
        for (ChangeStep& inverse : InverseChange(step).steps)
            back.steps.push_back(std::move(inverse));
    }
    run.steps = 0;
    journal(s, back);
    h.undone = std::move(run.redo);
    h.bytes += run.redo_bytes;
    run.redo.clear();
    run.redo_bytes = 0;
    if (result != 1) {
        ClearHistory(h);
        ShowMemoryWarning();
        return -1;
    }
    drop_oldest_beyond_budget(h);
    return 1;
}

int UndoLastStep(Session& s) {
    return step_back_or_again(s, true);
}

int RedoLastStep(Session& s) {
    return step_back_or_again(s, false);
}

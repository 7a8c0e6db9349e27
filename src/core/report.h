// What an operation of the core has to tell the user. The core shows
// nothing: an operation appends its notices to the caller's report in the
// order they arise, and the caller shows them (ui/report_view.h on the
// screen, the batch commands on standard error), each as its kind asks.
//
// An operation that needs the user's answer in its middle stops there: it
// returns kAnswerNeeded with the question in its report. The caller shows
// the notices so far, asks, and on yes calls the operation again with
// Answer::yes, which goes on from the question; on no it does not call again.
#pragma once
#include <string>
#include <vector>

enum class NoticeKind {
    message,        // a message box with OK
    memory_warning, // the out-of-memory warning (no text)
    status_alert,   // a status-line message that beeps
    beep,           // a beep alone: values are the tone in Hz and the duration in ticks
};

struct Notice {
    NoticeKind kind = NoticeKind::message;
    std::string text;        // as the user reads it, values filled in
    std::vector<int> values; // the numbers filled into the text, in order
};

// The questions an operation stops at.
enum class Question {
    none,
    replace_changed_file, // the gradebook on the disk is no longer the one loaded or saved
    open_class_in_use,    // another program holds the class
    create_note_file,     // the note file cannot be read
    save_cut_class,       // the class holds fewer students than its file
    open_class_unlocked,  // the class cannot be locked: open it for changes?
};

// An operation's return value when it stopped at its report's question.
constexpr int kAnswerNeeded = 2;

// What the caller passes back after a question.
enum class Answer { none, yes, no };

struct Report {
    std::vector<Notice> notices;
    Question question = Question::none;
    std::string question_text; // the yes/no box's text
    // Called (when set) just before the core has the system ask the disk
    // error question (sys_ask_retry) in the middle of an operation, so that
    // what the report holds so far can be shown before it.
    void (*before_disk_question)(Report* report) = nullptr;

    void Message(std::string text, std::vector<int> values = {});
    void MemoryWarning();
    void StatusAlert(std::string text);
    void Beep(int tone, int duration);
    // Stops at a question.
    void Ask(Question asked, std::string text);
    // The message-box texts, in order.
    std::vector<std::string> Messages() const;
};

// A report to write into: report itself, or scratch when report is null
// (the notices are then dropped).
inline Report& ReportOr(Report* report, Report& scratch) {
    return report ? *report : scratch;
}

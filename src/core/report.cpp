/*
 * Collects an operation's notices in one list in the order they arise, with any question kept
 * apart from them.
 */
#include "core/report.h"

#include <utility>

void Report::Message(std::string text, std::vector<int> values) {
    notices.push_back({NoticeKind::message, std::move(text), std::move(values)});
}

void Report::MemoryWarning() {
    notices.push_back({NoticeKind::memory_warning, "", {}});
}

void Report::StatusAlert(std::string text) {
    notices.push_back({NoticeKind::status_alert, std::move(text), {}});
}

void Report::Beep(int tone, int duration) {
    notices.push_back({NoticeKind::beep, "", {tone, duration}});
}

// Holds one question at a time: a second call replaces the first, and the notices stay.
void Report::Ask(Question asked, std::string text) {
    question = asked;
    question_text = std::move(text);
}

std::vector<std::string> Report::Messages() const {
    std::vector<std::string> out;
    for (const Notice& n : notices)
        if (n.kind == NoticeKind::message) out.push_back(n.text);
    return out;
}

// The core's tests read what an operation told from its report, written as
// the other layers' tests write the messages they record: "box:<text>" (a
// message box), "memory" (the out-of-memory warning), "status2:<text>" (a
// status-line alert, type 2 on the screen), "beep:<tone>", and the question
// the operation stopped at as "ask:<text>".
#pragma once

#include "core/field_access.h"
#include "core/report.h"

#include <algorithm>
#include <string>
#include <vector>

// The report a test passes to the operations it runs and reads back (a
// test starts it afresh where it wants only what follows).
inline Report& Told() {
    static Report report;
    return report;
}

inline std::vector<std::string> Log(const Report& report) {
    std::vector<std::string> out;
    for (const Notice& n : report.notices) {
        switch (n.kind) {
        case NoticeKind::message:
            out.push_back("box:" + n.text);
            break;
        case NoticeKind::memory_warning:
            out.push_back("memory");
            break;
        case NoticeKind::status_alert:
            out.push_back("status2:" + n.text);
            break;
        case NoticeKind::beep:
            out.push_back("beep:" + std::to_string(n.values.empty() ? 0 : n.values[0]));
            break;
        }
    }
    if (report.question != Question::none) out.push_back("ask:" + report.question_text);
    return out;
}

// The message-box texts, in order.
inline std::vector<std::string> Boxes(const Report& report) {
    return report.Messages();
}

inline bool Has(const Report& report, const std::string& entry) {
    const std::vector<std::string> log = Log(report);
    return std::find(log.begin(), log.end(), entry) != log.end();
}

// The field access flags as the status line is told them.
struct WatchedFlags {
    WatchedFlags() {
        Current() = this;
        SetFieldAccessWatcher([](int which, char flag) {
            if (which == 1) Current()->flag1 = flag;
            if (which == 2) Current()->flag2 = flag;
        });
    }
    ~WatchedFlags() {
        SetFieldAccessWatcher(nullptr);
        Current() = nullptr;
    }
    WatchedFlags(const WatchedFlags&) = delete;
    WatchedFlags& operator=(const WatchedFlags&) = delete;
    char flag1 = ' ';
    char flag2 = ' ';

private:
    static WatchedFlags*& Current() {
        static WatchedFlags* current = nullptr;
        return current;
    }
};

/*
 * Puts recording functions in place of the message output, so that what would be shown goes into
 * one shared log. A static object installs them at start-up; tests then read the log, or set the
 * answer to yes/no questions, through recorded_messages().
 */
#include "support/recorded_messages.h"

#include "ui/messages.h"

#include <algorithm>

RecordedMessages& recorded_messages() {
    // Built on first use, so it is ready whenever the first message comes.
    static RecordedMessages r;
    return r;
}

std::vector<std::string> RecordedMessages::boxes() const {
    std::vector<std::string> out;
    for (const auto& e : log)
        if (e.rfind("box:", 0) == 0) out.push_back(e.substr(4));
    return out;
}

bool RecordedMessages::has(const std::string& entry) const {
    return std::find(log.begin(), log.end(), entry) != log.end();
}

namespace {

int RecordShowMessage(const char* text) {
    recorded_messages().log.push_back(std::string("box:") + (text ? text : ""));
    return 1;
}

int RecordAskYesNo(const char* text) {
    recorded_messages().log.push_back(std::string("ask:") + (text ? text : ""));
    return recorded_messages().yes_no_answer;
}

void RecordMemoryWarning() {
    recorded_messages().log.push_back("memory");
}

int RecordStatusMessage(const char* text, int type) {
    recorded_messages().log.push_back("status" + std::to_string(type) + ":" + (text ? text : ""));
    return 1;
}

void RecordStatusFlag(int which, char flag) {
    auto& r = recorded_messages();
    // Another value of which is logged but changes neither flag.
    if (which == 1) r.flag1 = flag;
    if (which == 2) r.flag2 = flag;
    r.log.push_back("flag" + std::to_string(which) + ":" + std::string(1, flag));
}

void RecordStatusFileName(const char* name) {
    auto& r = recorded_messages();
    // Name and log entry both keep at most 12 characters: "semester-one.tly" becomes
    // "semester-one".
    r.file_name = std::string(name ? name : "").substr(0, 12);
    r.log.push_back("file:" + r.file_name);
}

void RecordBeep(int tone, int) {
    recorded_messages().log.push_back("beep:" + std::to_string(tone));
}

// Entries are matched to the members of MessageOutput by position, so the order matters.
const MessageOutput kRecorded = {RecordShowMessage,   RecordAskYesNo,   RecordMemoryWarning,
                                 RecordStatusMessage, RecordStatusFlag, RecordStatusFileName,
                                 RecordBeep};

// Every program linked with these stand-ins records its messages from the
// start, before any test runs.
struct InstallRecorded {
    InstallRecorded() { SetMessageOutput(&kRecorded); }
} g_install;

} // namespace

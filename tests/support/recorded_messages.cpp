#include "support/recorded_messages.h"

#include "shell/messages.h"

#include <algorithm>

RecordedMessages& recorded_messages() {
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

int ShowMessage(const char* text) {
    recorded_messages().log.push_back(std::string("box:") + (text ? text : ""));
    return 1;
}

int AskYesNo(const char* text) {
    recorded_messages().log.push_back(std::string("ask:") + (text ? text : ""));
    return recorded_messages().yes_no_answer;
}

void ShowMemoryWarning() {
    recorded_messages().log.push_back("memory");
}

int StatusMessage(const char* text, int type) {
    recorded_messages().log.push_back("status" + std::to_string(type) + ":" + (text ? text : ""));
    return 1;
}

void SetStatusFlag(int which, char flag) {
    auto& r = recorded_messages();
    if (which == 1) r.flag1 = flag;
    if (which == 2) r.flag2 = flag;
    r.log.push_back("flag" + std::to_string(which) + ":" + std::string(1, flag));
}

void SetStatusFileName(const char* name) {
    auto& r = recorded_messages();
    r.file_name = std::string(name ? name : "").substr(0, 12);
    r.log.push_back("file:" + r.file_name);
}

void SoundBeep(int tone, int) {
    recorded_messages().log.push_back("beep:" + std::to_string(tone));
}

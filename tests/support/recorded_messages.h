// Test stand-ins for the messages: every message is recorded in order
// so that a test can assert what the user would have been told.
#pragma once
#include <string>
#include <vector>

struct RecordedMessages {
    // "box:<text>", "ask:<text>", "memory", "status<type>:<text>",
    // "flag<which>:<c>", "file:<name>", "beep:<tone>"
    std::vector<std::string> log;
    int yes_no_answer = 1; // what AskYesNo answers
    char flag1 = ' ';
    char flag2 = ' ';
    std::string file_name;

    void clear() { *this = RecordedMessages{}; }
    // The message-box texts only, in order.
    std::vector<std::string> boxes() const;
    bool has(const std::string& entry) const;
};

RecordedMessages& recorded_messages();

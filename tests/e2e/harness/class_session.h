// A fixture for the end-to-end tests of the sheet's editing commands: a
// gradebook written to a scratch directory, the real program started on it,
// keys pressed one at a time (each waited for), and the file the program
// saved read back by student line and score cell.
//
// Spreadsheet layout (0-based screen cells): students from row 2, the row
// number in column 1, the average in 6, the grade in 13, the note flag in 16,
// the name in 17, the section in 34, the six score cells from 37 every 7
// columns; the status line is row 24.
#pragma once
#include "e2e/harness/gradebook_text.h"
#include "e2e/harness/terminal_session.h"
#include "support/fixture_files.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace class_session {

constexpr int kFirstRow = 2;
constexpr int kNameCol = 17;
constexpr int kSectionCol = 34;
inline int score_col(int field) {
    return 37 + 7 * field;
}

inline long long now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

inline std::string pad(const std::string& s, std::size_t width) {
    std::string t = s.substr(0, width);
    t.resize(width, ' ');
    return t;
}

// A student line of the gradebook file, scores by column.
inline std::string student(const std::string& name, const std::string& id = "",
                           const std::string& section = "",
                           const std::map<int, std::string>& scores = {},
                           const std::string& average = "", const std::string& note = "0") {
    std::string line =
        pad(average, 7) + pad("", 3) + pad(name, 26) + pad(id, 26) + pad(section, 3) + pad(note, 5);
    for (int k = 0; k < 24; ++k) {
        auto it = scores.find(k);
        line += pad(it == scores.end() ? "" : it->second, 7);
    }
    return line;
}

// The student lines of a gradebook file (after "#Student records").
inline std::vector<std::string> student_lines(const std::string& bytes) {
    std::vector<std::string> out;
    bool in_students = false;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find("\r\n", pos);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(pos, end - pos);
        pos = end + 2;
        if (line == "#Student records")
            in_students = true;
        else if (in_students && !line.empty() && line[0] != '#')
            out.push_back(line);
    }
    return out;
}

inline std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}
// Fields of a student line.
inline std::string name_in(const std::string& line) {
    return trimmed(line.substr(10, 26));
}
inline std::string id_in(const std::string& line) {
    return trimmed(line.substr(36, 26));
}
inline std::string section_in(const std::string& line) {
    return trimmed(line.substr(62, 3));
}
inline std::string score_in(const std::string& line, int k) {
    std::size_t at = static_cast<std::size_t>(70 + 7 * k);
    return line.size() >= at + 6 ? line.substr(at, 6) : "(short line)";
}
// The score-information line of column k (0-based) of a gradebook file.
inline std::string column_line(const std::string& bytes, int k) {
    std::size_t at = bytes.find("#Score information\r\n");
    if (at == std::string::npos) return "(none)";
    at += 20;
    for (int i = 0; i < k; ++i)
        at = bytes.find("\r\n", at) + 2;
    return bytes.substr(at, bytes.find("\r\n", at) - at);
}

// A class of n students "Student 001" ... (IDs "ID-0001" ...).
inline std::string numbered_class(int n) {
    std::vector<std::string> students;
    for (int i = 1; i <= n; ++i) {
        char name[32], id[32];
        std::snprintf(name, sizeof name, "Student %03d", i);
        std::snprintf(id, sizeof id, "ID-%04d", i);
        students.push_back(student(name, id, "01"));
    }
    return gradebook_text(students);
}

class ClassSession : public ::testing::Test {
  protected:
    std::string dir;
    std::string file;
    std::string original;
    TerminalSession s;

    void SetUp() override {
        char tmpl[] = "/tmp/class_session_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        file = dir + "/class.tly";
    }
    void TearDown() override {
        close_session(s);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Starts the program on the bytes and waits for the first student's name
    // (or, with an empty name, for the sheet's first row number).
    void start(const std::string& bytes, const std::string& first_name,
               const std::vector<std::string>& env = {}) {
        write_file_bytes(file, bytes);
        original = bytes;
        SessionOptions o;
        o.argv = {TALLY_BINARY, "class.tly"};
        o.working_dir = dir;
        o.env = env;
        ASSERT_EQ(start_session(s, o), 1);
        if (first_name.empty())
            ASSERT_TRUE(wait_for_text(s, kFirstRow, 1, "  1)", 10000)) << dump_screen(s);
        else
            ASSERT_TRUE(wait_for_text(s, kFirstRow, kNameCol, first_name, 10000)) << dump_screen(s);
        ASSERT_TRUE(wait_quiet(s, 100));
    }

    void start_students(const std::vector<std::string>& lines, const std::string& first_name) {
        start(gradebook_text(lines), first_name);
    }

    void settle() {
        long long deadline = now_ms() + 5000;
        while (pending_input(s) > 0 && now_ms() < deadline)
            pump(s, 5);
        wait_quiet(s, 60, 5000);
    }
    void press(const std::string& key) {
        ASSERT_EQ(send_key(s, key), 1) << key;
        settle();
    }
    void press_all(const std::vector<std::string>& keys) {
        for (const std::string& k : keys)
            press(k);
    }
    void type(const std::string& text) {
        for (char c : text)
            press(std::string(1, c));
    }
    void pause(int ms) {
        long long end = now_ms() + ms;
        while (now_ms() < end)
            pump(s, static_cast<int>(end - now_ms()));
    }
    int cursor_row() {
        int r, c;
        cursor_position(s, &r, &c);
        return r;
    }
    int cursor_col() {
        int r, c;
        cursor_position(s, &r, &c);
        return c;
    }
    // Tab or Shift-Tab until the cursor is in the sheet field at col.
    void go_to_field(int col, int width) {
        for (int i = 0; i < 16; ++i) {
            int c = cursor_col();
            if (c >= col && c <= col + width) return;
            press(c < col ? "Tab" : "Shift-Tab");
        }
        FAIL() << "cannot reach the field at column " << col << "\n" << dump_screen(s);
    }
    void go_to_score(int field) { go_to_field(score_col(field), 6); }

    bool shows(const std::string& text, int ms = 5000) { return wait_for_text(s, text, ms); }
    bool wait_status(const std::string& text, int ms = 5000) {
        return wait_for_text(s, 24, -1, text, ms);
    }
    std::string name_at(int i) { return trimmed(text_at(s, kFirstRow + i, kNameCol, 16)); }
    std::string score_at(int i, int field) {
        return text_at(s, kFirstRow + i, score_col(field), 6);
    }

    // Alt-S and the file as written.
    std::string save() {
        press("Alt-s");
        EXPECT_TRUE(wait_status("File Saved.")) << dump_screen(s);
        pause(1100); // the message's second, so that the next one is not held back
        return read_file_bytes(file);
    }
    std::vector<std::string> saved_students() { return student_lines(save()); }
    std::vector<std::string> saved_names() {
        std::vector<std::string> out;
        for (const std::string& l : saved_students())
            out.push_back(name_in(l));
        return out;
    }
    // Alt-F then a pull-down's hot letter opens the menu; the item's letter runs it.
    void menu(const std::string& menu_alt, const std::string& item) {
        press(menu_alt);
        press(item);
    }
};

} // namespace class_session

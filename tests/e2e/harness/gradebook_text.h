// The text of a version-200 gradebook in the spreadsheet layout with all
// fields unlocked: 24 numeric columns "Test 1" to "Test 24" of 100 points,
// then the student lines given (each 238 characters, without line end).
#pragma once
#include <cstdio>
#include <string>
#include <vector>

inline std::string gradebook_text(const std::vector<std::string>& students) {
    std::string out =
        "#TLY data file: DO NOT EDIT\r\n#Version number\r\n200\r\n#Total students\r\n" +
        std::to_string(students.size()) +
        "\r\n#Average type and total points\r\n0  100.000000\r\n"
        "#Letter grade information\r\n1\r\n"
        "4.500000  \t4.000000  \t3.750000\r\n3.250000  \t3.000000  \t2.750000\r\n"
        "2.250000  \t2.000000  \t1.750000\r\n1.250000  \t0.750000  \t0.250000\r\n"
        "0.000000  \r\n#Default mode and field access level\r\n1  2\r\n"
        "#Score information\r\n";
    for (int k = 0; k < 24; ++k) {
        char line[96];
        std::snprintf(line, sizeof line, "%12.12s %8.8s %3.3s %d %f %f\r\n",
                      ("Test " + std::to_string(k + 1)).c_str(), "", "Num", 1, 1.0, 100.0);
        out += line;
    }
    out += "#Student records\r\n";
    for (const std::string& s : students)
        out += s + "\r\n";
    return out;
}

// The class the screen benchmarks work on, and the same class as an sc
// sheet, so that both programs are measured on the same data: names of
// different lengths, an ID, an average, a grade and different numbers in 23
// of 24 score columns; score column 2 is left empty for typing into.
#pragma once
#include "e2e/harness/gradebook_text.h"

#include <cstdio>
#include <string>
#include <vector>

struct BenchStudent {
    std::string name, id, average, grade, section;
    int scores[24]; // -1: empty
};

inline std::vector<BenchStudent> bench_students(int count) {
    static const char* const kFirst[] = {"Ann",  "Bill",   "Cora", "Dan",      "Eve",
                                         "Finn", "Gretel", "Hugo", "Isabella", "Jo"};
    static const char* const kLast[] = {"Adams",  "Baker",     "Chen", "Diaz",       "Evans",
                                        "Fisher", "Gonzalez",  "Ho",   "Ivanova",    "Jones",
                                        "Kim",    "Lindqvist", "Moe",  "Nakamura-Ng"};
    static const char* const kGrades[] = {"A", "A-", "B+", "B", "B-", "C+", "C", "D", "F"};
    std::vector<BenchStudent> out;
    for (int i = 0; i < count; ++i) {
        BenchStudent b;
        char name[40], id[32], average[16], section[8];
        std::snprintf(name, sizeof name, "%s, %s", kLast[(i * 7) % 14], kFirst[(i * 3) % 10]);
        std::snprintf(id, sizeof id, "%d-%04d", 100 + i % 7, i * 37 % 10000);
        std::snprintf(average, sizeof average, "%6.1f", 40.0 + (i * 53 % 600) / 10.0);
        std::snprintf(section, sizeof section, "%02d", 1 + i % 4);
        b.name = name;
        b.id = id;
        b.average = average;
        b.grade = kGrades[i % 9];
        b.section = section;
        for (int k = 0; k < 24; ++k)
            b.scores[k] = k == 1 ? -1 : (i * 37 + k * 11) % 101;
        out.push_back(b);
    }
    return out;
}

inline std::string bench_pad(const std::string& s, std::size_t width) {
    std::string t = s.substr(0, width);
    t.resize(width, ' ');
    return t;
}

// The class as a gradebook file.
inline std::string bench_gradebook(int count) {
    std::vector<std::string> lines;
    int i = 0;
    for (const BenchStudent& b : bench_students(count)) {
        std::string line = bench_pad(b.average, 7) + bench_pad(b.grade, 3) + bench_pad(b.name, 26) +
                           bench_pad(b.id, 26) + bench_pad(b.section, 3) +
                           bench_pad(i++ % 5 ? "0" : "0x1", 5);
        for (int k = 0; k < 24; ++k) {
            char score[16] = "";
            if (b.scores[k] >= 0) std::snprintf(score, sizeof score, "%6d", b.scores[k]);
            line += bench_pad(score, 7);
        }
        lines.push_back(line);
    }
    return gradebook_text(lines);
}

// The same class as an sc sheet: the name in column A, the ID in B, the
// average in C, the grade in D and the 24 scores in E to AB, a row a student
// (row 0 holds the column titles).
inline std::string bench_sc_sheet(int count) {
    auto col = [](int c) {
        std::string n;
        if (c >= 26) n += static_cast<char>('A' + c / 26 - 1);
        n += static_cast<char>('A' + c % 26);
        return n;
    };
    std::string out = "# the benchmark class\nformat A 26 0 0\nformat B 10 0 0\n";
    out += "leftstring A0 = \"Name\"\nleftstring B0 = \"ID\"\n";
    out += "rightstring C0 = \"Avg\"\nleftstring D0 = \"Grd\"\n";
    for (int k = 0; k < 24; ++k)
        out += "rightstring " + col(4 + k) + "0 = \"Test " + std::to_string(k + 1) + "\"\n";
    int r = 1;
    for (const BenchStudent& b : bench_students(count)) {
        const std::string row = std::to_string(r++);
        out += "leftstring A" + row + " = \"" + b.name + "\"\n";
        out += "leftstring B" + row + " = \"" + b.id + "\"\n";
        out += "let C" + row + " = " + b.average.substr(b.average.find_first_not_of(' ')) + "\n";
        out += "leftstring D" + row + " = \"" + b.grade + "\"\n";
        for (int k = 0; k < 24; ++k)
            if (b.scores[k] >= 0)
                out += "let " + col(4 + k) + row + " = " + std::to_string(b.scores[k]) + "\n";
    }
    return out;
}

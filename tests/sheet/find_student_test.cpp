// Which student Find goes to: from a row down to the last and round from
// the first, by name or ID, without regard to case or accents.
#include "sheet/find_student.h"

#include "core/class_data.h"
#include "core/student_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

TEST(FindStudentRow, FromARowRoundToTheFirst) {
    ClassData cls;
    ASSERT_EQ(AllocateTable(cls, nullptr), 1);
    const char* students[][2] = {
        {"Adams, Ann", "A-100"}, {"Zo\x89 Quinn", "Q-7"}, {"Baker, Bill", "B-200"},
        {"\x90mile Zola", "Z-1"}, {"", "ZOE-9"},
    };
    for (int i = 0; i < 5; ++i) {
        StudentRecord r;
        ClearRecord(&r);
        std::snprintf(r.name, sizeof r.name, "%s", students[i][0]);
        std::snprintf(r.id, sizeof r.id, "%s", students[i][1]);
        if (i == 0)
            PutRecord(cls, 0, r);
        else
            AppendRecord(cls, r, nullptr);
    }
    const struct {
        const char* text;
        int from;
        int row;
        bool wrapped;
    } cases[] = {
        {"zo", 0, 1, false},       // Zoë, then Zola, then the ID ZOE-9
        {"zo", 2, 3, false},
        {"zo", 4, 4, false},       // by its ID
        {"zo", 5, 1, false},       // past the last: from the top
        {"ZOE", 2, 4, false},      // e finds ë, case left out: "ZOE-9" first from row 2
        {"zoe", 0, 1, false},
        {"\x82mile", 0, 3, false}, // é finds É
        {"ann", 1, 0, true},       // round to the first
        {"b-2", 3, 2, true},
        {"xyz", 0, -1, false},
        {"", 0, -1, false},
        {"adams", -3, 0, false},   // a row out of range counts as the first
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.from));
        bool wrapped = !c.wrapped;
        EXPECT_EQ(FindStudentRow(cls, c.text, c.from, &wrapped), c.row);
        EXPECT_EQ(wrapped, c.wrapped);
    }
    ReleaseTable(cls);
}

} // namespace

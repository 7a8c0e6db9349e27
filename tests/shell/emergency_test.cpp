// The last resorts in the program itself: an exception no one catches (an
// allocation that failed) and an abort end in an emergency copy of the class
// beside its gradebook, a line on the console saying so, and status 5.
#include "shell/emergency.h"

#include "core/class_record.h"
#include "core/student_table.h"
#include "support/fixture_files.h"
#include "ui/session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace {

std::vector<std::string> copies_in(const std::string& dir, const std::string& gradebook) {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(gradebook + ".emergency-", 0) == 0) found.push_back(e.path().string());
    }
    return found;
}

// A Session whose class is one student, "Kept, Kim", its gradebook a file
// in a directory of its own; the error handlers installed on it.
struct SessionWithAClass {
    TempDir dir;
    Session s;
    SessionWithAClass() {
        AllocateTable(s.cls, nullptr);
        ClearTable(s.cls);
        ResetClassRecord(s.cls);
        StudentRecord r;
        ClearRecord(&r);
        std::snprintf(r.name, sizeof r.name, "%s", "Kept, Kim");
        PutRecord(s.cls, 0, r);
        std::snprintf(s.gradebook.gradebook_name, kGradebookNameSize, "%s",
                      dir.file("class.tly").c_str());
    }
    ~SessionWithAClass() {
        DetachErrorHandlers();
        ReleaseTable(s.cls);
    }
};

void throw_bad_alloc() {
    throw std::bad_alloc(); // what a failed allocation throws
}
// ... with no one to catch it: a function that may not throw ends the
// program through std::terminate, as an exception no one catches does.
void out_of_memory() noexcept {
    throw_bad_alloc();
}

TEST(LastResorts, AnUncaughtOutOfMemoryOrAnAbortLeavesACopyOfTheClass) {
    GTEST_FLAG_SET(death_test_style, "fast"); // the child sees the same directory
    const struct {
        const char* what;
        void (*fail)();
        const char* told;
    } cases[] = {
        {"bad_alloc", [] { out_of_memory(); }, "Out of memory: the program cannot go on\\."},
        {"abort", [] { std::abort(); }, "An unrecoverable error has occurred\\."},
    };
    SessionWithAClass c;
    std::size_t made = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EXIT(
            {
                InstallErrorHandlers(c.s);
                k.fail();
            },
            ::testing::ExitedWithCode(5), "");
        // Each failure made a copy of its own; none replaced another.
        const std::vector<std::string> copies = copies_in(c.dir.path, "class.tly");
        ASSERT_EQ(copies.size(), ++made);
        for (const std::string& copy : copies)
            EXPECT_NE(read_file_bytes(copy).find("Kept, Kim"), std::string::npos) << copy;
        EXPECT_FALSE(file_exists(c.dir.file("class.tly")));
    }
}

TEST(LastResorts, TheConsoleSaysWhatHappenedAndWhereTheCopyWent) {
    GTEST_FLAG_SET(death_test_style, "fast");
    SessionWithAClass c;
    const std::string console = c.dir.file("console");
    EXPECT_EXIT(
        {
            const int fd = open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fd, STDOUT_FILENO);
            InstallErrorHandlers(c.s);
            out_of_memory();
        },
        ::testing::ExitedWithCode(5), "");
    const std::vector<std::string> copies = copies_in(c.dir.path, "class.tly");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(read_file_bytes(console),
              "\nOut of memory: the program cannot go on.\nThe class was saved to " + copies[0] +
                  "\n");
}

TEST(EmergencyCopies, OnlyCopiesNewerThanTheClassAreFoundNewestFirstAlsoAtHome) {
    TempDir dir, home;
    const char* old_home = std::getenv("HOME");
    const std::string kept_home = old_home ? old_home : "";
    setenv("HOME", home.path.c_str(), 1);
    const std::string book = dir.file("class.tly");
    write_file_bytes(book, "class");
    auto at = [](const std::string& path, long seconds) {
        struct utimbuf t {};
        t.actime = t.modtime = seconds;
        utime(path.c_str(), &t);
    };
    at(book, 2000000000);
    const struct {
        std::string path;
        long when;
    } files[] = {
        {dir.file("class.tly.emergency-older"), 1999999999},
        {dir.file("class.tly.emergency-newer"), 2000000100},
        {home.file("class.tly.emergency-newest"), 2000000200},
        {dir.file("class.tly.emergency"), 2000000050}, // as an older version named it
        {dir.file("other.tly.emergency-newer"), 2000000300},
        {dir.file("CLASS.tly.emergency-newer"), 2000000300},
        {dir.file("class.tly.emergency-same"), 2000000400}, // the class's own bytes
    };
    for (const auto& f : files) {
        write_file_bytes(f.path, f.path == dir.file("class.tly.emergency-same") ? "class" : "copy");
        at(f.path, f.when);
    }
    EXPECT_EQ(NewerEmergencyCopies(book.c_str()),
              (std::vector<std::string>{home.file("class.tly.emergency-newest"),
                                        dir.file("class.tly.emergency-newer"),
                                        dir.file("class.tly.emergency")}));
    EXPECT_TRUE(NewerEmergencyCopies(dir.file("missing.tly").c_str()).empty());
    if (old_home)
        setenv("HOME", kept_home.c_str(), 1);
    else
        unsetenv("HOME");
}

} // namespace

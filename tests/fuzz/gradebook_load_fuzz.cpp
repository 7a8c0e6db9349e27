// Feeds arbitrary bytes to the gradebook loader as a file, then saves what was
// loaded. Nothing may crash, hang or touch memory outside its buffers; a class
// that loaded must save, and its saved file must load back to the same
// students.
#include "core/class_record.h"
#include "core/class_data.h"
#include "core/student_table.h"
#include "core/gradebook_file.h"
#include "support/fixture_files.h"
#include "support/recorded_messages.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A fresh directory for the inputs, in memory (/dev/shm) where there is one,
// so that the loader's and the saver's syncs cost next to nothing.
struct FuzzDir {
    std::string path;
    TempDir fallback;
    FuzzDir() {
        char in_memory[] = "/dev/shm/tallyslate-fuzz-XXXXXX";
        const char* p = mkdtemp(in_memory);
        path = p ? p : fallback.path;
    }
    ~FuzzDir() {
        std::error_code ec;
        if (path != fallback.path) std::filesystem::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return path + "/" + name; }
};

GradebookFile Named(const std::string& path) {
    GradebookFile f{};
    std::snprintf(f.gradebook_name, sizeof f.gradebook_name, "%s", path.c_str());
    return f;
}

std::vector<StudentRecord> Students(ClassData& cls) {
    std::vector<StudentRecord> records(static_cast<std::size_t>(StudentCount(cls)));
    for (std::size_t i = 0; i < records.size(); ++i)
        GetRecord(cls, static_cast<int>(i), &records[i]);
    return records;
}

bool SameStudents(const std::vector<StudentRecord>& a, const std::vector<StudentRecord>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzDir dir;
    static const std::string input = dir.file("input.tly");
    static const std::string saved = dir.file("saved.tly");

    write_file_bytes(input, std::string(reinterpret_cast<const char*>(data), size));
    ClassData cls; // a fresh class for each input
    if (AllocateTable(cls, nullptr) != 1) std::abort();
    ResetClassRecord(cls);
    recorded_messages().clear();

    GradebookFile in = Named(input);
    const int loaded = LoadGradebook(cls, &in, nullptr);
    if (loaded < -1 || loaded > 1) std::abort();
    const int count = StudentCount(cls);
    if (count < 1 || count > kMaxStudents) std::abort();
    if (loaded != 1 && count != 1) std::abort(); // a failed load keeps the fresh class

    GradebookFile out = Named(saved);
    // A file left at the name by an earlier input is replaced, as on the
    // user's yes.
    int saved_result = SaveGradebook(cls, &out, nullptr);
    if (saved_result == kAnswerNeeded)
        saved_result = SaveGradebook(cls, &out, nullptr, Answer::yes);
    if (saved_result != 1) std::abort();
    if (loaded == 1) {
        const std::vector<StudentRecord> first = Students(cls);
        ClearTable(cls);
        recorded_messages().clear();
        if (LoadGradebook(cls, &out, nullptr) != 1) std::abort();
        if (!SameStudents(first, Students(cls))) std::abort();
    }
    return 0;
}

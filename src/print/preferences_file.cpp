#include "print/preferences_file.h"

#include "system/file_system.h"
#include "system/small_files.h"
#include "ui/report_view.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace {

constexpr char kName[] = "TLY.PDF";
// The numbers are at the start of the file: a file of any size is read, as
// far as this.
constexpr std::size_t kReadLimit = 1 << 20;

std::string InDirectory(const std::string& dir) {
    std::string path = dir.empty() ? std::string(".") : dir;
    if (path.back() != '/') path.push_back('/');
    path += kName;
    char found[4096];
    if (sys_find_case_insensitive(path.c_str(), found, sizeof found) == 1) return found;
    return path;
}

// The directory that holds the program's own file (the real one, however
// the program was started: through PATH or a link), else the one of the
// path it was started by.
std::string ProgramDirectory(const Session& s) {
    std::string program;
    if (sys_program_file(&program) != 1 && sys_resolve_path(s.program_path, &program) != 1)
        program = s.program_path;
    std::size_t slash = program.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : program.substr(0, slash);
}

// The next decimal number of the text, as the C library's "%d" reads it:
// white space skipped, an optional sign, digits. false when none is there.
bool NextNumber(const std::string& text, std::size_t* at, long* value) {
    std::size_t i = *at;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    std::size_t start = i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    std::size_t digits = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i;
    if (i == digits) return false;
    std::string number = text.substr(start, i - start);
    *value = std::strtol(number.c_str(), nullptr, 10);
    *at = i;
    return true;
}

short AsShort(long v) {
    if (v > 32767) return 32767;
    if (v < -32768) return -32768;
    return static_cast<short>(v);
}

} // namespace

std::vector<std::string> PreferencesPlaces(const Session& s) {
    char cwd[4096];
    std::string current = sys_get_cwd(cwd, sizeof cwd) == 1 ? cwd : ".";
    return {InDirectory(ProgramDirectory(s)), InDirectory(s.startup_directory),
            InDirectory(current)};
}

std::string PreferencesText(const PrintJob& job, const PrintSettings& s) {
    std::string out;
    auto put = [&](long v) {
        out += std::to_string(v);
        out += ' ';
    };
    put(job.port);
    put(job.compressed);
    put(job.graphics);
    put(s.cover_page);
    put(s.headers);
    for (int i = 0; i < kElementCount; ++i) {
        int e = SelectionEntry(s.selection, i);
        put(e);
        if (e < 0) break;
    }
    return out;
}

void ApplyPreferencesText(const std::string& text, PrintJob* job, PrintSettings* s,
                          Report* report) {
    std::size_t at = 0;
    long v = 0;
    if (!NextNumber(text, &at, &v)) return;
    SetPrinterPort(job, static_cast<int>(v));
    if (!NextNumber(text, &at, &v)) return;
    SetCompressedFont(job, static_cast<int>(v));
    if (!NextNumber(text, &at, &v)) return;
    SetGraphicsCharacters(job, static_cast<int>(v));
    if (!NextNumber(text, &at, &v)) return;
    s->cover_page = AsShort(v);
    if (!NextNumber(text, &at, &v)) return;
    s->headers = AsShort(v);
    ClearSelection(&s->selection);
    for (int i = 0; i < kElementCount; ++i) {
        if (!NextNumber(text, &at, &v) || v < 0) return;
        if (v < kElementCount) SelectColumn(&s->selection, static_cast<int>(v), nullptr, report);
    }
}

int ReadPreferences(Session& s) {
    for (const std::string& place : PreferencesPlaces(s)) {
        std::string text;
        if (sys_read_file_start(place.c_str(), &text, kReadLimit) != 1) continue;
        ScreenReport report;
        ApplyPreferencesText(text, &s.print_job, &s.print_settings, &report);
        ShowReport(&report);
        return 1;
    }
    return 0;
}

namespace {

// Writes over the existing file's content, for a folder that takes no new
// file (as a gradebook is written there). 1 or -1.
int WriteInPlace(const std::string& place, const std::string& text) {
    SysFile* f = sys_open_in_place(place.c_str());
    if (!f) return -1;
    int ok = sys_write(f, text.data(), text.size()) == 1 && sys_flush_and_sync(f) == 1 ? 1 : -1;
    if (sys_close(f) != 1) ok = -1;
    return ok;
}

} // namespace

int WritePreferences(const Session& s) {
    std::string text = PreferencesText(s.print_job, s.print_settings);
    for (const std::string& place : PreferencesPlaces(s)) {
        const bool exists = sys_exists(place.c_str()) == 1;
        std::string start;
        // A file that cannot be read is never written over.
        if (exists && sys_read_file_start(place.c_str(), &start, 1) != 1) continue;
        if (sys_replace_file(place.c_str(), text) == 1) return 1;
        if (exists && sys_writable(place.c_str()) == 1 && WriteInPlace(place, text) == 1) return 1;
    }
    return 0;
}

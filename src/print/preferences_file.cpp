#include "print/preferences_file.h"

#include "system/file_system.h"
#include "system/small_files.h"
#include "ui/report_view.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace {

constexpr char kName[] = "TLY.PDF";
constexpr std::size_t kMaxFileSize = 4096;

std::string InDirectory(const std::string& dir) {
    std::string path = dir.empty() ? std::string(".") : dir;
    if (path.back() != '/') path.push_back('/');
    path += kName;
    char found[4096];
    if (sys_find_case_insensitive(path.c_str(), found, sizeof found) == 1) return found;
    return path;
}

// The directory that holds the program's file.
std::string ProgramDirectory(const Session& s) {
    std::string program = s.program_path;
    if (program.find('/') == std::string::npos && sys_program_file(&program) != 1) return ".";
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
        if (sys_read_small_file(place.c_str(), &text, kMaxFileSize) != 1) continue;
        ScreenReport report;
        ApplyPreferencesText(text, &s.print_job, &s.print_settings, &report);
        ShowReport(&report);
        return 1;
    }
    return 0;
}

int WritePreferences(const Session& s) {
    std::string text = PreferencesText(s.print_job, s.print_settings);
    for (const std::string& place : PreferencesPlaces(s))
        if (sys_replace_file(place.c_str(), text) == 1) return 1;
    return 0;
}

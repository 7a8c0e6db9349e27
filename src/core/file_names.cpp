#include "core/file_names.h"

#include "system/file_system.h"

#include <strings.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// Where the file name starts: after the last separator.
std::size_t NameStart(const std::string& path) {
    std::size_t start = path.size();
    while (start > 0 && !IsSeparator(path[start - 1]))
        --start;
    return start;
}

// Where the extension (its ".") starts, or the length when there is none.
std::size_t ExtensionStart(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < NameStart(path)) return path.size();
    return dot;
}

bool CopyInto(char* out, int size, const char* text) {
    if (!out || size < 1) return false;
    const int n = std::snprintf(out, static_cast<std::size_t>(size), "%s", text);
    return n >= 0 && n < size;
}

// 1 when the folder of stem (a path without its extension) holds a
// gradebook of another class whose name differs from stem's only in case
// ("Algebra" and "algebra.tly"): that class would claim a derived name that
// matches both without regard to case.
bool AnotherClassSharesTheName(const std::string& stem) {
    const std::size_t start = NameStart(stem);
    const std::string own = stem.substr(start);
    if (own.empty()) return false;
    std::string dir = start == 0 ? "." : stem.substr(0, start);
    while (dir.size() > 1 && IsSeparator(dir.back()))
        dir.pop_back();
    std::vector<SysDirEntry> entries;
    if (sys_list_directory(dir.c_str(), &entries) != 1) return false;
    for (const SysDirEntry& e : entries) {
        if (e.is_directory) continue;
        const std::string name = e.name;
        const std::size_t dot = name.rfind('.');
        if (dot == std::string::npos || strcasecmp(name.c_str() + dot, ".tly") != 0) continue;
        const std::string other = name.substr(0, dot);
        if (other != own && strcasecmp(other.c_str(), own.c_str()) == 0) return true;
    }
    return false;
}

} // namespace

int FileExtensionStart(const char* path) {
    const std::string p = path ? path : "";
    return static_cast<int>(ExtensionStart(p));
}

int DerivedFileName(const char* name, const char* ext, char* out, int size) {
    if (!name || !ext || !out || size < 1) return -1;
    std::string path = name;
    if (path.empty()) {
        out[0] = '\0';
        return 1;
    }
    const std::string stem = path.substr(0, ExtensionStart(path));
    path = stem + ext;
    // Two classes whose names differ only in case each keep their own files,
    // spelled exactly.
    if (AnotherClassSharesTheName(stem)) return CopyInto(out, size, path.c_str()) ? 1 : -1;
    return sys_find_case_insensitive(path.c_str(), out, size) < 0 ? -1 : 1;
}

int BareFileName(const char* path, char* out, int size) {
    if (!path || !out || size < 1) return -1;
    const char* start = path;
    for (const char* p = path; *p; ++p)
        if (IsSeparator(*p)) start = p + 1;
    return CopyInto(out, size, start) ? 1 : -1;
}

#include "core/file_names.h"

#include "system/file_system.h"

#include <cstdio>
#include <string>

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
    path = path.substr(0, ExtensionStart(path)) + ext;
    return sys_find_case_insensitive(path.c_str(), out, size) < 0 ? -1 : 1;
}

int BareFileName(const char* path, char* out, int size) {
    if (!path || !out || size < 1) return -1;
    const char* start = path;
    for (const char* p = path; *p; ++p)
        if (IsSeparator(*p)) start = p + 1;
    return CopyInto(out, size, start) ? 1 : -1;
}

/*
 * Lists the class's own paths, the gradebook first and then each name DerivedFileName makes from
 * it, and tests the given path against every entry in two ways. Comparing device and inode finds
 * another name of a file that exists; comparing folder and name also works for a file that is not
 * there yet.
 */
#include "core/class_files.h"

#include "core/file_names.h"
#include "system/file_system.h"

#include <strings.h>

#include <string>
#include <vector>

namespace {

// "a" gives ".", "/a" gives "/" and "/x/a" gives "/x", so the result is never empty and can be
// resolved as a folder.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool SameFile(const char* a, const char* b) {
    SysFileIdentity x, y;
    if (sys_file_identity(a, &x) != 1 || sys_file_identity(b, &y) != 1) return false;
    return x.device == y.device && x.inode == y.inode;
}

// The same name, without regard to case, in the same folder (the folder's
// links followed; the name itself is not).
bool SameName(const std::string& a, const std::string& b) {
    if (strcasecmp(NameOf(a).c_str(), NameOf(b).c_str()) != 0) return false;
    std::string da, db;
    if (sys_resolve_path(FolderOf(a).c_str(), &da) != 1) return false;
    if (sys_resolve_path(FolderOf(b).c_str(), &db) != 1) return false;
    return da == db;
}

} // namespace

int IsClassOwnFile(const char* gradebook, const char* path) {
    if (!gradebook || !*gradebook || !path || !*path) return 0;
    std::vector<std::string> own{gradebook};
    for (const char* ext : {".bkh", ".TLN", ".bkn", ".TLJ"}) {
        char name[4096];
        // An extension for which no name is made adds nothing to the list, so name is read only
        // after a result of 1.
        if (DerivedFileName(gradebook, ext, name, sizeof name) == 1) own.push_back(name);
    }
    for (const std::string& f : own)
        if (SameFile(f.c_str(), path) || SameName(f, path)) return 1;
    return 0;
}

/*
 * Wraps a shell command's input as a SysFile for the ordinary write and close functions, and looks
 * up per-tag memory counts.
 */
#include "system/inspection.h"

#include "system/system_internal.h"

#include <cerrno>
#include <cstdio>

#include <stdio.h>

SysFile* sys_open_pipe_write(const char* command) {
    if (!command || !*command) {
        sys_note_error(EINVAL);
        return nullptr;
    }
    // Output still buffered goes out first, ahead of anything the command prints.
    std::fflush(nullptr);
    std::FILE* fp = popen(command, "w");
    if (!fp) {
        sys_note_error(errno);
        return nullptr;
    }
    auto* f = new SysFile;
    f->fp = fp;
    f->is_pipe = true;
    return f;
}

std::size_t memory_in_use(int tag) {
    const auto& m = memory_by_tag();
    auto it = m.find(tag);
    // A tag without an entry counts as 0.
    return it == m.end() ? 0 : it->second;
}

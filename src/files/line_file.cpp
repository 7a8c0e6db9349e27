/*
 * Reads and writes files by line or by raw chunk through one SysFile handle, guarded by a failed
 * flag that stays set. A successful open clears the flag and a failing system call sets it; reads
 * and writes then return -1 without touching the file until it is closed and opened again. In
 * replace mode the data goes to a temporary file, and the flag decides at close whether that file
 * is renamed over the target or removed.
 */
#include "files/line_file.h"

#include "ui/messages.h"
#include "system/file_system.h"

#include <cstdio>
#include <cstring>

namespace {

const char kCantOpen[] = "Can't open file";
const char kCantClose[] = "Unable to close file";
const char kFileError[] = "A file error has occured";

bool Copy(char* out, int size, const char* text) {
    const int n = std::snprintf(out, static_cast<std::size_t>(size), "%s", text);
    return n >= 0 && n < size;
}

int RefuseOpen(LineFile* file) {
    file->failed = 1;
    ShowMessage(kCantOpen);
    return 0;
}

// Forgets the handle and the names; the file counts as failed from now on.
void Forget(LineFile* file) {
    file->handle = nullptr;
    file->open = 0;
    file->failed = 1;
    file->target[0] = '\0';
    file->temp[0] = '\0';
    // Back to the default, so a caller that wants no sync must ask for it again for each file.
    file->sync = 1;
}

bool Usable(const LineFile* file) {
    return file && !file->failed && file->open && file->handle;
}

// Setting the flag here makes later writes stop at Usable, so a caller writing many lines shows
// the user one box, not one per line.
int WriteFailed(LineFile* file) {
    file->failed = 1;
    ShowMessage(kFileError);
    return -1;
}

} // namespace

int LineFileOpen(LineFile* file, const char* name, int mode) {
    if (!file) return 0;
    // The file already open keeps its handle but now counts as failed: it still has to be closed,
    // and in replace mode that close drops what was written.
    if (file->open) return RefuseOpen(file);
    if (!name || !*name) return RefuseOpen(file);
    file->mode = mode;
    file->target[0] = '\0';
    file->temp[0] = '\0';
    SysFile* handle = nullptr;
    if (mode == LINE_READ) {
        handle = sys_open_read(name);
    } else if (mode == LINE_WRITE) {
        handle = sys_open_write(name);
    } else if (mode == LINE_REPLACE) {
        if (!Copy(file->target, kLineFilePathSize, name) ||
            sys_temp_name_beside(name, file->temp, kLineFilePathSize) != 1)
            return RefuseOpen(file);
        handle = sys_open_write(file->temp);
    }
    // Also reached with a mode that is none of the three, since the handle is then still null.
    if (!handle) return RefuseOpen(file);
    file->handle = handle;
    file->open = 1;
    file->failed = 0;
    return 1;
}

int LineFileClose(LineFile* file) {
    if (!file) return -1;
    bool failed = file->failed != 0;
    if (file->handle) {
        // The data must reach the disk before the rename; otherwise a power loss could leave the
        // target's name on incomplete content.
        if (file->mode == LINE_REPLACE && !failed &&
            (file->sync ? sys_flush_and_sync(file->handle) : sys_flush(file->handle)) != 1) {
            failed = true;
            ShowMessage(kFileError);
        }
        if (sys_close(file->handle) != 1) {
            failed = true;
            ShowMessage(kCantClose);
        }
        // Runs after the handle is closed, and a failed rename counts as a failure too, so the
        // temporary file is then removed.
        if (file->mode == LINE_REPLACE && file->temp[0]) {
            if (!failed && sys_rename(file->temp, file->target) != 1) {
                failed = true;
                ShowMessage(kFileError);
            }
            if (failed) sys_remove(file->temp);
        }
    }
    Forget(file);
    return failed ? -1 : 1;
}

int LineFileDiscard(LineFile* file) {
    if (!file) return 1;
    if (file->handle) {
        sys_close(file->handle);
        if (file->mode == LINE_REPLACE && file->temp[0]) sys_remove(file->temp);
    }
    Forget(file);
    return 1;
}

int LineFileReadLine(LineFile* file, char* buffer, int size) {
    if (!Usable(file) || !buffer || size < 1) return -1;
    do {
        // The end of the file counts as an error here, so a caller must know how many lines to
        // expect.
        if (sys_read_line(file->handle, buffer, size, nullptr) != 1) {
            buffer[0] = '\0';
            file->failed = 1;
            ShowMessage(kFileError);
            return -1;
        }
    } while (buffer[0] == '#');
    return 1;
}

int LineFileWriteLine(LineFile* file, char* text, int width) {
    if (!text) return -1;
    // Done before the Usable test, so the caller's text is cut even when nothing is written. With
    // width 10, a text of 10 characters stays whole and one of 11 keeps 9; a width below 1 cuts
    // nothing.
    if (width >= 1 && std::strlen(text) > static_cast<std::size_t>(width)) text[width - 1] = '\0';
    if (!Usable(file)) return -1;
    if (sys_write_text(file->handle, text) != 1) return WriteFailed(file);
    if (sys_write(file->handle, "\r\n", 2) != 1) return WriteFailed(file);
    return 1;
}

int LineFileWriteComment(LineFile* file, const char* text) {
    if (!Usable(file)) return -1;
    const char* body = text ? text : "";
    // Looks at no more than 89 bytes, so the whole line takes at most 92 with the "#" and the line
    // end.
    const std::size_t n = strnlen(body, 89);
    if (sys_write(file->handle, "#", 1) != 1) return WriteFailed(file);
    if (sys_write(file->handle, body, n) != 1) return WriteFailed(file);
    if (sys_write(file->handle, "\r\n", 2) != 1) return WriteFailed(file);
    return 1;
}

int LineFileReadChunk(LineFile* file, char* buffer, int size) {
    if (!Usable(file) || !buffer || size < 0) return -1;
    const int n = sys_read_chunk(file->handle, buffer, size);
    // A count of 0 at the end leaves the file usable, unlike the end met by LineFileReadLine.
    if (n < 0) file->failed = 1;
    return n;
}

int LineFileWriteChunk(LineFile* file, const char* data, int size) {
    if (!Usable(file) || !data || size < 0) return -1;
    if (sys_write(file->handle, data, static_cast<std::size_t>(size)) != 1) {
        file->failed = 1;
        return -1;
    }
    return 1;
}

int LineFileFailed(const LineFile& file) {
    return file.failed ? 1 : 0;
}

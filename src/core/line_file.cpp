/*
 * Carries a text file from open to close on top of the sys_ calls, with the LineFile struct
 * holding all the state between them. A successful open clears the failed flag; reads and writes
 * go on only while it stays clear, and the first error stops the rest. Write errors pass through
 * one routine that records errno, may ask about a retry and tells the message, except raw chunks,
 * which stay silent. Close turns the flag into the outcome: the temporary file is renamed over the
 * target or removed.
 */
#include "core/line_file.h"

#include "core/report.h"
#include "system/file_permissions.h"
#include "system/file_system.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const char kCantOpen[] = "Can't open file";
const char kCantClose[] = "Unable to close file";
const char kFileError[] = "A file error has occured";

void Tell(LineFile* file, const char* message) {
    if (file->report) file->report->Message(message);
}

// The disk error window, after what the report holds so far.
bool AskRetry(LineFile* file, int err) {
    if (file->report && file->report->before_disk_question)
        file->report->before_disk_question(file->report);
    return sys_ask_retry(err) != 0;
}

// LINE_WRITE is left out, so a device error there is told without the retry question.
// LINE_REPLACE_ENTRY needs no test because the open stores it as LINE_REPLACE.
bool Writing(const LineFile* file) {
    return file->mode == LINE_REPLACE || file->mode == LINE_IN_PLACE;
}

// On a LineFile that is already open this marks the running file as failed too, so its Close will
// return -1 and drop a replacement.
int RefuseOpen(LineFile* file) {
    file->failed = 1;
    Tell(file, kCantOpen);
    return 0;
}

// Forgets the handle and the names; the file counts as failed from now on.
// What the caller may still ask (error, retry, lock) is kept.
void Forget(LineFile* file) {
    file->handle = nullptr;
    file->open = 0;
    file->failed = 1;
    file->target.clear();
    file->temp.clear();
    // Closing restores the default, so a caller that wants no sync clears this again for each
    // file.
    file->sync = 1;
}

bool Usable(const LineFile* file) {
    return file && !file->failed && file->open && file->handle;
}

// A failure with errno err. A device error in a file that replaces another
// asks the disk error window once; retry then means the whole file is to be
// written again, and nothing more is told.
void Fail(LineFile* file, int err, const char* message) {
    // Taken before the flag is set, so that only the first failure can bring up the question.
    const bool first = !file->failed;
    file->failed = 1;
    if (!file->error) file->error = err;
    if (Writing(file) && sys_is_device_error(err)) {
        if (file->retry) return;
        if (first && AskRetry(file, err)) {
            file->retry = 1;
            return;
        }
    }
    Tell(file, message);
}

// Call it straight after the failing sys_ call, before another call can change the last error.
int WriteFailed(LineFile* file) {
    Fail(file, sys_last_error(), kFileError);
    return -1;
}

void Opened(LineFile* file, SysFile* handle) {
    file->handle = handle;
    file->open = 1;
    file->failed = 0;
}

} // namespace

int LineFileOpen(LineFile* file, const char* name, int mode) {
    if (!file) return 0;
    if (mode == LINE_REPLACE || mode == LINE_IN_PLACE || mode == LINE_REPLACE_ENTRY) {
        const int r = LineFileOpenReplacing(file, name, nullptr, mode);
        // Callers of this function expect only 1 or 0, so the silent result becomes the usual
        // message here.
        if (r == kLineNoRoom) return RefuseOpen(file);
        return r;
    }
    if (file->open) return RefuseOpen(file);
    if (!name || !*name) return RefuseOpen(file);
    file->mode = mode;
    file->error = 0;
    file->retry = 0;
    file->target.clear();
    file->temp.clear();
    SysFile* handle = mode == LINE_READ ? sys_open_read(name) : sys_open_write(name);
    if (!handle) return RefuseOpen(file);
    Opened(file, handle);
    return 1;
}

int LineFileOpenReplacing(LineFile* file, const char* name, const char* like, int mode) {
    if (!file) return 0;
    // Tested before any field is changed: a running replacement still needs its mode, target and
    // temp at Close.
    if (file->open) return RefuseOpen(file);
    if (!name || !*name) return RefuseOpen(file);
    // From here on only the parameter mode tells the two replacing modes apart; the stored one
    // makes Close treat them alike.
    file->mode = mode == LINE_REPLACE_ENTRY ? LINE_REPLACE : mode;
    file->error = 0;
    file->retry = 0;
    file->temp.clear();
    if (mode == LINE_REPLACE_ENTRY) {
        file->target = name;
    } else if (sys_resolve_path(name, &file->target) != 1) {
        // A symbolic link is saved through: the file it points at is replaced.
        return RefuseOpen(file);
    }
    SysFile* handle = nullptr;
    if (mode == LINE_IN_PLACE) {
        handle = sys_open_in_place(file->target.c_str());
    } else {
        // What a save that was killed left beside the target goes first.
        sys_remove_stale_temps(file->target.c_str());
        handle = sys_create_beside(file->target.c_str(), like ? like : name, &file->temp);
        if (!handle) {
            const int err = sys_last_error();
            // Only a refusal by permissions or a read-only file system counts as no room; another
            // error, such as a full disk, ends in the ordinary message below.
            if (err == EACCES || err == EPERM || err == EROFS) {
                file->failed = 1;
                file->error = err;
                return kLineNoRoom;
            }
        }
    }
    if (!handle) return RefuseOpen(file);
    // Done before the caller can write anything, so the content never stands under wider
    // permissions.
    if (file->ceiling) sys_cap_permissions(handle, file->ceiling);
    Opened(file, handle);
    return 1;
}

int LineFileClose(LineFile* file) {
    if (!file) return -1;
    // A local copy, because Forget sets the flag even after a good close. It also keeps a file
    // that failed earlier from telling a second message.
    bool failed = file->failed != 0;
    if (file->handle) {
        if (Writing(file) && !failed &&
            (file->sync ? sys_flush_and_sync(file->handle) : sys_flush(file->handle)) != 1) {
            failed = true;
            Fail(file, sys_last_error(), kFileError);
        }
        // Taken while the handle is still open and before the rename, so the new file is already
        // locked when it appears under the target's name.
        if (file->keep_lock && !failed && file->mode == LINE_REPLACE)
            file->lock = sys_keep_lock(file->handle);
        // The close comes before the rename because it can still report a write error, and then
        // the target must not be replaced.
        if (sys_close(file->handle) != 1) {
            if (!failed) Fail(file, sys_last_error(), kCantClose);
            failed = true;
        }
        if (file->mode == LINE_REPLACE && !file->temp.empty()) {
            if (!failed && sys_rename(file->temp.c_str(), file->target.c_str()) != 1) {
                failed = true;
                Fail(file, sys_last_error(), kFileError);
            }
            if (failed) {
                sys_remove(file->temp.c_str());
                sys_unlock(file->lock);
                file->lock = -1;
            }
        }
    }
    Forget(file);
    return failed ? -1 : 1;
}

// In LINE_IN_PLACE there is no temporary file to remove, and what was already written to the
// target is not undone.
int LineFileDiscard(LineFile* file) {
    if (!file) return 1;
    if (file->handle) {
        sys_close(file->handle);
        if (file->mode == LINE_REPLACE && !file->temp.empty()) sys_remove(file->temp.c_str());
    }
    sys_unlock(file->lock);
    file->lock = -1;
    Forget(file);
    return 1;
}

int LineFileReadLine(LineFile* file, char* buffer, int size) {
    if (!Usable(file) || !buffer || size < 1) return -1;
    do {
        if (sys_read_line(file->handle, buffer, size, nullptr) != 1) {
            buffer[0] = '\0';
            // The end of the file counts as a failure too, so a reader has to know when to stop:
            // one read too many makes Close return -1.
            file->failed = 1;
            Tell(file, kFileError);
            return -1;
        }
    } while (buffer[0] == '#');
    return 1;
}

int LineFileWriteLine(LineFile* file, char* text, int width) {
    if (!text) return -1;
    // With width 80, a text of 80 characters stays whole and one of 81 is cut to 79. The cut
    // happens even when the file has failed.
    if (width >= 1 && std::strlen(text) > static_cast<std::size_t>(width)) text[width - 1] = '\0';
    if (!Usable(file)) return -1;
    if (sys_write_text(file->handle, text) != 1) return WriteFailed(file);
    if (sys_write(file->handle, "\r\n", 2) != 1) return WriteFailed(file);
    return 1;
}

int LineFileWriteComment(LineFile* file, const char* text) {
    if (!Usable(file)) return -1;
    const char* body = text ? text : "";
    const std::size_t n = strnlen(body, 89);
    if (sys_write(file->handle, "#", 1) != 1) return WriteFailed(file);
    if (sys_write(file->handle, body, n) != 1) return WriteFailed(file);
    if (sys_write(file->handle, "\r\n", 2) != 1) return WriteFailed(file);
    return 1;
}

int LineFileReadChunk(LineFile* file, char* buffer, int size) {
    if (!Usable(file) || !buffer || size < 0) return -1;
    const int n = sys_read_chunk(file->handle, buffer, size);
    // Unlike in LineFileReadLine, reaching the end gives 0 and leaves the file usable.
    if (n < 0) file->failed = 1;
    return n;
}

int LineFileWriteChunk(LineFile* file, const char* data, int size) {
    if (!Usable(file) || !data || size < 0) return -1;
    if (sys_write(file->handle, data, static_cast<std::size_t>(size)) != 1) {
        // The steps of Fail without its message: the retry question may still appear, but a "no"
        // is reported only by the -1.
        const bool first = !file->failed;
        file->failed = 1;
        if (!file->error) file->error = sys_last_error();
        if (first && Writing(file) && sys_is_device_error(file->error) &&
            AskRetry(file, file->error))
            file->retry = 1;
        return -1;
    }
    return 1;
}

int LineFileFailed(const LineFile& file) {
    return file.failed ? 1 : 0;
}

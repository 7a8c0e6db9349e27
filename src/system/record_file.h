// A file written record by record, such as the change journal kept beside a
// class. Each record goes to the operating system at once (no buffer of the
// program's own: written with pwrite(2), or copied into the file's pages
// through a shared mapping of zero bytes made after the last record), so that
// it survives the program being killed; it reaches the disk when the caller
// asks (sys_record_sync), which the caller does off the path of a keystroke.
// While the file is open its records may be followed by those zero bytes;
// closed, it holds its records alone.
//
// Results follow the program's convention: 1 success, 0 nothing there,
// -1 failure (sys_last_error of file_system.h does not see these; each
// function says what it gives).
#pragma once
#include <cstddef>
#include <string>

// An open record file. Opaque; only the functions below use it.
struct SysRecordFile;

// Creates path, which must not exist (O_CREAT | O_EXCL | O_NOFOLLOW: nothing
// planted at the name, a link or a file of another user, is written through),
// for reading and appending, with the mode bits and the group of like (where
// the user may set that group) or, when like does not exist, those of a new
// file under the user's umask. Null on failure, *err (may be null) the errno
// value (EEXIST when something stands at the name).
SysRecordFile* sys_record_create(const char* path, const char* like, int* err);

// What stands at a name that is to be opened as a record file.
enum class SysFileCheck {
    ok,          // a regular file of this user, opened
    missing,     // nothing at the name
    link,        // a symbolic link (never followed)
    not_regular, // a FIFO, a device, a directory, a socket (never opened)
    other_owner, // a file of another user
    failed,      // it could not be examined or opened
};
// Opens the existing file path for reading and appending, only when it is a
// regular file of this user that is not a symbolic link; anything else is
// named without being followed, opened or waited on. *out is set (null
// unless ok).
SysFileCheck sys_record_open(const char* path, SysRecordFile** out);

// The records, from the file's first byte, into *out (for a file opened,
// its whole size). 1 or -1; 0 (and *out
// empty) when it is longer than max bytes, which are never read.
int sys_record_read_all(SysRecordFile* file, std::string* out,
                        std::size_t max = static_cast<std::size_t>(-1));
// Appends the n bytes after the last record before it returns: copied into
// the mapped room when they fit, else written with pwrite(2) (again after an
// interrupted or partial write), after which room is made for the next ones.
// 1, or -1 (a fault the tests plant through system/disk_faults.h included).
int sys_record_append(SysRecordFile* file, const char* data, std::size_t n);
// Room for a record of n bytes made in place, without a copy: *at points
// into the file's own pages just after the last record, where the caller
// writes the record's n bytes and then appends them with sys_record_commit
// (until then they are no record: a reader sees zero bytes or a record cut
// short after the last). 1; 0 (*at null) when the room kept does not hold
// them or the file is not mapped (append them with sys_record_append); -1 a
// failure (a fault the tests plant through system/disk_faults.h).
int sys_record_room(SysRecordFile* file, std::size_t n, char** at);
// The n bytes written where sys_record_room pointed are the next record.
void sys_record_commit(SysRecordFile* file, std::size_t n);
// Pushes what was written to the disk with what is needed to read it back
// (fdatasync). 1 or -1.
int sys_record_sync(SysRecordFile* file);
// Cuts the file to size bytes (the records end there). 1 or -1.
int sys_record_truncate(SysRecordFile* file, long long size);
// Cuts off the room after the records, closes the file and frees the
// handle (null does nothing).
void sys_record_close(SysRecordFile* file);

// Renames from to to only when nothing stands at to (never replacing it;
// a symbolic link at from is renamed itself, never followed). 1, 0 when
// something stands at to, -1 on another failure.
int sys_rename_unused(const char* from, const char* to);

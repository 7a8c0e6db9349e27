// The program's own thin layer over the operating system's files and
// directories. Nothing outside src/system opens, reads, writes, renames or
// lists a file itself: it goes through these functions.
//
// Results follow the program's convention unless a function says otherwise:
// 1 success, 0 nothing there / end reached, -1 failure.
//
// Device errors: when an operation fails because the device does not respond
// (EIO, ENXIO, ENOMEDIUM, ETIMEDOUT) the installed disk-error handler is asked
// what to do: 1 retries the operation, 0 cancels it (the operation then fails
// with -1). With no handler installed such failures cancel at once.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// An open file (or an output pipe). Opaque; only the functions below use it.
struct SysFile;

// Opens an existing regular file for reading (bytes as they are; no
// conversion). Anything else (a FIFO, a device, a directory) is refused
// without waiting on it (errno EINVAL). Null on failure.
SysFile* sys_open_read(const char* path);
// Creates the file, or empties an existing one, for writing. Null on failure.
SysFile* sys_open_write(const char* path);
// Opens for writing at the end, creating the file when it does not exist.
SysFile* sys_open_append(const char* path);
// A print file: opens the regular file path (or creates it) for writing at
// its end (append 1) or emptied (append 0). Anything else at path (a FIFO, a
// device, a directory) is refused without waiting on it and left as it was
// (errno EINVAL). Null on failure.
SysFile* sys_open_regular_output(const char* path, int append);

// Reads one line of text into buf (size > 0 places; at most size - 1 bytes
// are stored, always terminated). The line ends at a line feed, which is not
// stored; a carriage return just before it is not stored either. A line longer
// than size - 1 bytes is cut: the rest of it, up to and including its line
// feed, is read and thrown away, never returned as the next line, and *cut is
// set to 1 (else 0; cut may be null). A last line without a line feed is
// returned like any other. A NUL byte inside a line is stored as a blank, so
// that the stored text is never shorter than what was read.
// 1 a line was read (possibly empty); 0 end of file with nothing read;
// -1 a read error, a null file or a null/too-small buffer.
int sys_read_line(SysFile* file, char* buf, int size, int* cut);
// Reads up to size raw bytes (line ends and NUL bytes untouched; no
// terminator added). The number of bytes read, 0 at end of file, -1 on error.
int sys_read_chunk(SysFile* file, char* buf, int size);

// Writes n bytes as they are. 1 when all were written, -1 otherwise.
int sys_write(SysFile* file, const char* data, std::size_t n);
// Writes a terminated text (without its terminator). 1 or -1.
int sys_write_text(SysFile* file, const char* text);
// Pushes everything written so far to the device (fflush, then fsync).
// 1, or -1 when either failed. A pipe is flushed only. A failed sync is
// never retried here: after it the data of the file cannot be trusted, and
// the caller writes the whole file again (see sys_ask_retry).
int sys_flush_and_sync(SysFile* file);
// Pushes everything written so far to the operating system (fflush only; the
// data reaches the disk later). 1 or -1.
int sys_flush(SysFile* file);
// Synchronises a file already written and closed, and the directory that
// holds it (so that a rename that made it is on the disk too). 1 or -1; a
// failed sync is not tried again (the file is to be written again).
int sys_sync_path(const char* path);
// Closes the file (or waits for the piped command) and frees the handle in
// every case. 1, or -1 when the close failed (for buffered output this is
// where a late write error shows) or the piped command failed.
int sys_close(SysFile* file);

// Renames from to to, replacing an existing file to (atomic on one file
// system). 1 or -1.
int sys_rename(const char* from, const char* to);
// Deletes a file. 1, or -1 (also when there was no such file).
int sys_remove(const char* path);
// 1 when something of that name exists (file or directory), else 0.
int sys_exists(const char* path);
// 1 when the path exists and may be written by this process, else 0.
int sys_writable(const char* path);
// 1 when the path is a directory, else 0.
int sys_is_directory(const char* path);
// The size of a file in bytes, -1 when it cannot be found.
long sys_file_size(const char* path);

// The current directory into buf (size places). 1, or -1 when it does not fit.
int sys_get_cwd(char* buf, int size);
// The whole path of the current directory, however long. 1, or -1.
int sys_get_cwd(std::string* out);
// A handle on the current directory, to come back to it (sys_return_to_directory)
// wherever the program goes meanwhile and however long its path is; -1 on
// failure.
int sys_hold_directory();
// Makes the held directory current again and lets the handle go. 1, or -1
// (the handle is let go either way; -1 does nothing).
int sys_return_to_directory(int handle);
// Makes path the current directory. 1 or -1.
int sys_chdir(const char* path);

// One directory entry.
struct SysDirEntry {
    char name[256];
    int is_directory; // 1 for a directory (a symbolic link to one counts)
};
// The entries of dir, sorted by name in byte order. "." is never listed; ".."
// is listed first, except for the root directory, which has no parent.
// out is replaced. 1, or -1 when the directory cannot be read.
int sys_list_directory(const char* dir, std::vector<SysDirEntry>* out);
// 1 when name matches a shell-style pattern ("*.tly") without regard to
// case, else 0.
int sys_name_matches(const char* name, const char* pattern);

// Finds the file that path names when the file system holds it under another
// case: "dir/Class.TLY" finds "dir/class.tly". Only the last component (the
// file name) is compared without regard to case; the directory part is used
// as given. An exact match is preferred. Writes the path of the existing file
// into out and returns 1; when no such file exists, writes path as given and
// returns 0 (a file to be created keeps the spelling it was given). -1 when
// out (size places) cannot hold the result.
int sys_find_case_insensitive(const char* path, char* out, int size);
// --- Writing a file that replaces another -------------------------------
//
// A file is replaced by writing a new one beside it and renaming that over
// it. The new file is created under a name no one can guess, with
// O_CREAT | O_EXCL | O_NOFOLLOW, so that nothing planted in the directory
// (a symbolic link, a file of another user) is ever written through; it
// takes the permissions of the file it belongs to from the start, and it is
// held under an exclusive flock while it is written, so that a leftover of a
// program that was killed can be told from a save in progress.

// Where a file named path is really kept: with every symbolic link followed,
// the whole absolute path. A file that does not exist yet keeps its name in
// its directory's real path. 1, or -1 when the directory cannot be found.
int sys_resolve_path(const char* path, std::string* out);

// Creates a new, empty file beside target (in the same directory) under an
// unguessable name (".<name>.<random>.tmp"), with the permissions of like
// (mode bits, and its group where the user may set it) or, when like does not
// exist, those of a new file under the user's umask. *temp gets its path.
// Null on failure (sys_last_error tells why: EACCES, EROFS ... when the
// directory takes no new file).
SysFile* sys_create_beside(const char* target, const char* like, std::string* temp);
// Creates path itself, which must not exist (O_CREAT | O_EXCL | O_NOFOLLOW),
// with the permissions of like as above. Null on failure.
SysFile* sys_create_new(const char* path, const char* like);
// Opens the existing regular file path for writing over its content in
// place (never through a symbolic link), for a directory that takes no new
// file. Nothing reaches the file until sys_flush_and_sync (or sys_flush):
// what is written gathers in memory, and then the part of it beyond the old
// length is written first (so that a full disk is found before any old byte
// is lost, and a reader of the old content, which stops where that content
// ends, still reads it whole), then the rest over the old bytes from the
// start, and the file is cut to the new length. A close without that leaves
// the file as it was. Null on failure.
SysFile* sys_open_in_place(const char* path);
// Makes target a second name of the existing regular file existing (a hard
// link: nothing is copied), where that is safe: existing is no symbolic link,
// and it has no other name but target itself (a file with other hard links
// is left to a copy). The link is made under an unguessable name beside
// target (".<name>.<random>.tmp", never following anything planted) and
// renamed over target, so that whatever stood at target (a file, a symbolic
// link) is replaced, never written through. A crash before the rename
// leaves target as it was and the temporary name beside it (a second name
// of existing, removed by sys_remove_stale_temps once no program holds the
// file; removing it loses nothing). Nothing is synchronised: sys_sync_path
// on target makes the new name durable. 1 when target is now existing; 0
// when it could not be linked here (another file system, a folder that
// takes no new file, a file that is not plain, a refused rename), with
// target as it was. Given replaced, the plain file that stood at target and
// lost its last name to the rename is moved into it (what it held before is
// let go first), so that freeing that file's blocks waits for the holder.
class SysHeldFile;
int sys_link_beside(const char* existing, const char* target, SysHeldFile* replaced = nullptr);

// A file whose last name is gone, held open (a path-only descriptor) so that
// the file system frees its blocks when the holder lets go rather than
// inside the rename that took the name. Move-only: exactly one holder at a
// time, and it always lets go (release, a new file moved in, destruction;
// the end of the process lets go of everything). A crash while it is held
// leaves nothing on the disk: the file had no name any more.
class SysHeldFile {
public:
    SysHeldFile() = default;
    ~SysHeldFile() { release(); }
    SysHeldFile(SysHeldFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    SysHeldFile& operator=(SysHeldFile&& other) noexcept;
    SysHeldFile(const SysHeldFile&) = delete;
    SysHeldFile& operator=(const SysHeldFile&) = delete;
    // Lets go of the file (its blocks are freed now); nothing when none.
    void release();
    bool held() const { return fd_ >= 0; }
    // The descriptor (-1 for none), for looking at the file held.
    int descriptor() const { return fd_; }

private:
    friend int sys_link_beside(const char*, const char*, SysHeldFile*);
    int fd_ = -1;
};
// Removes the leftovers of replacing target that no running program holds
// (a save that was killed half-way). The number removed.
int sys_remove_stale_temps(const char* target);

// Which file a path names, to tell later whether it was replaced or changed.
struct SysFileIdentity {
    int exists = 0; // 0: no file there
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = 0;
    long long mtime_ns = 0;
};
// 1 and the identity of the file path names (links followed), 0 when there
// is none (exists 0), -1 on another failure.
int sys_file_identity(const char* path, SysFileIdentity* out);
// 1 when both name the same file with the same size and modification time.
int sys_same_identity(const SysFileIdentity& a, const SysFileIdentity& b);

// --- Advisory locks ------------------------------------------------------
//
// A class is kept locked (flock, exclusive) while it is open, so that a
// second copy of the program can tell. The lock is held by an open
// descriptor; after a save the lock moves to the new file (the one renamed
// over the old), so the file at the gradebook's name is always the locked one.

// Locks the existing file path without waiting. 1 and *lock (a descriptor
// to give back with sys_unlock); 0 when another process holds it (*holder
// gets its process id, or 0 when unknown); -1 on failure.
int sys_lock_file(const char* path, int* lock, int* holder);
// The lock of a file being written (sys_create_beside), kept once the file
// is closed. A descriptor, or -1.
int sys_keep_lock(SysFile* file);
// Gives a lock back (-1 does nothing).
void sys_unlock(int lock);
// "<user> (process <pid>)" for a process, or "another program" when it is
// not known.
std::string sys_process_owner_text(int pid);

// The user's home directory: HOME, else the password entry. 1, or -1.
int sys_home_directory(std::string* out);

// Creates a new, empty file beside path for writing a file that is then
// renamed over path: an unguessable name in path's directory, made with
// O_CREAT | O_EXCL | O_NOFOLLOW, with the permission bits of perms_of when
// that exists (else those a new file gets). Its name goes into out (size
// places). Null on failure (out then empty).
SysFile* sys_create_beside(const char* path, const char* perms_of, char* out, int size);

// Replaces the file at path by the n bytes of data: written beside it
// (sys_create_beside, keeping its permissions), pushed to the disk and
// renamed over it. A symbolic link at path is written through. 1, or -1 with
// the old file as it was.
int sys_replace_file(const char* path, const char* data, std::size_t n);

// The errno value of the last failure of a function above (0 when none).
int sys_last_error();

// Asked when a device does not respond; 1 to retry, 0 to cancel.
using DiskErrorHandler = int (*)();
// Installs the handler (null: cancel at once); returns the previous one.
DiskErrorHandler sys_set_disk_error_handler(DiskErrorHandler handler);
// 1 for the errno values that mean the device did not respond.
int sys_is_device_error(int err);
// After a failure with errno err of an operation the caller will start
// again from the beginning: 1 when err is a device error and the installed
// handler answers retry, else 0.
int sys_ask_retry(int err);
// Tests make writes and syncs fail through system/disk_faults.h.

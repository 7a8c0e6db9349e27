// A line-oriented text file: the gradebook file and its backup are read and
// written through it. Lines are written with CR LF; on reading a line ends at
// LF, with an optional CR before it. Lines that begin with "#" are comments
// and are skipped by ReadLine.
//
// A file opened for replacing (LINE_REPLACE) is written beside the target,
// under a name no one can guess, with the permissions of the file it belongs
// to; Close flushes it to the disk and renames it over the target only when
// nothing has failed. A symbolic link at the target's name is saved through:
// the file it points at is replaced and the link stays. On any failure the
// new file is removed and the target keeps the content it had. Where the
// directory takes no new file, the caller may write the target in place
// (LINE_IN_PLACE) instead, with no previous file kept.
//
// Every operation leaves the failed flag set after an error, and a closed
// file always counts as failed: a write on a file that failed to open is
// refused silently, so a caller may write a whole file and look once at the
// end. A device error in a replacing file is not retried piece by piece:
// the disk error window is asked once, and when it answers retry, retry is
// set and the caller writes the whole file again from the start.
//
// The messages named below go into the file's report (set before the file
// is opened; null drops them); the disk error window is asked through the
// system (sys_ask_retry), after the report's before_disk_question.
#pragma once

#include <string>

struct Report;
struct SysFile;

enum : int {
    LINE_READ = 0,     // an existing regular file, read from the start
    LINE_WRITE = 1,    // created, or emptied when it exists
    LINE_REPLACE = 2,  // written beside, renamed over the target at Close
    LINE_IN_PLACE = 3, // the existing target written over (no new file)
    // As LINE_REPLACE, but what stands at the name itself is replaced: a
    // symbolic link there is not followed (for files the program creates).
    LINE_REPLACE_ENTRY = 4,
};

// LineFileOpenReplacing: the directory takes no new file (nothing shown).
constexpr int kLineNoRoom = -2;

struct LineFile {
    short failed = 1; // 1 after any error and whenever no file is open
    short open = 0;   // 1 while a file is open
    SysFile* handle = nullptr;
    int mode = LINE_READ;
    std::string target;  // LINE_REPLACE: the real path renamed over
    std::string temp;    // LINE_REPLACE: the name written
    int error = 0;       // errno of the first failure
    short retry = 0;     // 1: the user asked for the whole file to be written again
    short keep_lock = 0; // set before Close: lock receives the new file's lock
    int lock = -1;
    short sync = 1; // LINE_REPLACE: 0 renames after a flush only, without a sync
    // Set before the open (not owned; null for none): the file written gets
    // at most the permissions of this file, the gradebook it is made from.
    const char* ceiling = nullptr;
    Report* report = nullptr; // where the messages go
};

// 1, or 0 after the message box "Can't open file" (also when a file is
// already open on this LineFile). LINE_REPLACE takes its permissions from
// the target itself.
int LineFileOpen(LineFile* file, const char* name, int mode);
// Replacing (LINE_REPLACE) or writing in place (LINE_IN_PLACE) the file
// name, with the permissions of like (null: of name itself). 1; 0 after
// "Can't open file"; kLineNoRoom, without a message, when LINE_REPLACE finds
// that the directory takes no new file.
int LineFileOpenReplacing(LineFile* file, const char* name, const char* like, int mode);
// Closes. A replacing file is flushed, synchronised (unless its sync is 0)
// and renamed over its target here, or removed when it has failed. -1 when the file had failed or
// the close failed ("Unable to close file"; a failed flush or rename shows
// "A file error has occured"), else 1. The file is closed afterwards either
// way.
int LineFileClose(LineFile* file);
// Closes without looking at errors; a replacing file is removed and its
// target left as it was. Always 1.
int LineFileDiscard(LineFile* file);

// The next line that does not begin with "#", at most size - 1 characters of
// it (the rest of a longer line is skipped, never read as the next line).
// 1, or -1 when the file has failed, is not open, or the end of the file or a
// read error is reached (message box "A file error has occured").
int LineFileReadLine(LineFile* file, char* buffer, int size);
// Writes text and a line end. A text longer than width characters is first
// cut to width - 1 characters, in the caller's buffer. 1, or -1 when the file
// has failed (silently) or the write fails ("A file error has occured").
int LineFileWriteLine(LineFile* file, char* text, int width);
// Writes "#" and at most 89 characters of text as one line.
int LineFileWriteComment(LineFile* file, const char* text);

// Raw bytes, for copying a file exactly. No message on failure.
// ReadChunk: the number of bytes read (0 at the end), -1 on failure.
int LineFileReadChunk(LineFile* file, char* buffer, int size);
// WriteChunk: 1, or -1 on failure.
int LineFileWriteChunk(LineFile* file, const char* data, int size);

int LineFileFailed(const LineFile& file);

// A line-oriented text file: the gradebook file and its backup are read and
// written through it. Lines are written with CR LF; on reading a line ends at
// LF, with an optional CR before it. Lines that begin with "#" are comments
// and are skipped by ReadLine.
//
// A file opened for replacing (LINE_REPLACE) is written under a temporary
// name beside the target; Close flushes it to the disk and renames it over
// the target only when nothing has failed. On any failure the temporary file
// is removed and the target keeps the content it had.
//
// Every operation leaves the failed flag set after an error, and a closed
// file always counts as failed: a write on a file that failed to open is
// refused silently, so a caller may write a whole file and look once at the
// end.
#pragma once

struct SysFile;

enum : int {
    LINE_READ = 0,    // an existing file, read from the start
    LINE_WRITE = 1,   // created, or emptied when it exists
    LINE_REPLACE = 2, // written beside, renamed over the target at Close
};

constexpr int kLineFilePathSize = 320;

struct LineFile {
    short failed = 1; // 1 after any error and whenever no file is open
    short open = 0;   // 1 while a file is open
    SysFile* handle = nullptr;
    int mode = LINE_READ;
    char target[kLineFilePathSize] = {}; // LINE_REPLACE: the name renamed over
    char temp[kLineFilePathSize] = {};   // LINE_REPLACE: the name written
    short sync = 1; // LINE_REPLACE: 0 renames after a flush only, without a sync
};

// 1, or 0 after the message box "Can't open file" (also when a file is
// already open on this LineFile or the name is too long).
int LineFileOpen(LineFile* file, const char* name, int mode);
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

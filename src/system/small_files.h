// Small files the program keeps for itself (the preferences) and the tests
// that keep print files off the class's own files. None of these asks the
// disk-error handler: a failure is simply reported.
#pragma once
#include <cstddef>
#include <string>

// Reads a regular file of at most max bytes whole (a FIFO or a device is
// refused without waiting on it). 1, or -1 when it cannot be read.
int sys_read_small_file(const char* path, std::string* out, std::size_t max);
// Reads the first max bytes (or fewer, at its end) of a regular file of any
// size, refused like the above. 1, or -1 when it cannot be read.
int sys_read_file_start(const char* path, std::string* out, std::size_t max);

// Replaces path with bytes: a new file is created beside it under a name no
// one can guess (O_CREAT | O_EXCL | O_NOFOLLOW) with the permissions of the
// old file (a new file's when there is none), written, synced and renamed
// over path. 1, or -1 with path as it was.
int sys_replace_file(const char* path, const std::string& bytes);

// 1 when a and b name the same file: the same existing file, or, where one
// of them does not exist, the same name (compared without regard to case) in
// the same directory. Else 0.
int sys_same_file(const char* a, const char* b);

// The path of the program's own executable file. 1, or -1.
int sys_program_file(std::string* out);

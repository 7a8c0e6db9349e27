// What the tests call in the operating-system layer that the program never
// needs. Built from system/inspection.cpp into a library of its own that only
// the test programs link; the program holds none of it
// (tests/check_test_seams.sh).
#pragma once
#include <cstddef>

struct SysFile;

// Starts the shell command and opens a pipe to its standard input. Null when
// the command could not be started (sys_last_error tells why).
SysFile* sys_open_pipe_write(const char* command);
// Bytes currently taken under one tag.
std::size_t memory_in_use(int tag);

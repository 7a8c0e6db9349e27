// The operating-system layer's own view of its files and its memory budget,
// as the test-only calls of system/inspection.h meet them. Nothing outside
// src/system includes this header.
#pragma once
#include <cstddef>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

struct SysFile {
    std::FILE* fp = nullptr;
    bool is_pipe = false;
    // A file that replaces another: a failure is never retried piece by
    // piece; the caller writes the whole file again.
    bool whole_retry = false;
    // Reading: the file is read in large blocks (the whole of a gradebook in
    // one) and lines are cut out of the block; [next, end) is still unread.
    std::vector<char> block;
    // Writing a file created beside its target: the stream's buffer, freed
    // after the stream is closed.
    std::unique_ptr<char[]> write_buffer;
    std::size_t next = 0;
    std::size_t end = 0;
    // Written in place (sys_open_in_place): what is written gathers in
    // memory (fp is a memory stream) and goes over the file at in_place_fd
    // only when it is whole (sys_flush_and_sync).
    int in_place_fd = -1;
    char* memory = nullptr;
    std::size_t memory_size = 0;
    bool in_place_done = false;
};

// Keeps err as the one sys_last_error tells.
void sys_note_error(int err);

// The bytes the memory budget has given out, by tag (tags with none may be
// missing).
const std::map<int, std::size_t>& memory_by_tag();

// Small helpers for tests that work on files: a fresh temporary directory per
// test, reading and writing whole files as bytes.
#pragma once
#include <string>

struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
    std::string file(const std::string& name) const { return path + "/" + name; }
};

std::string read_file_bytes(const std::string& path);
void write_file_bytes(const std::string& path, const std::string& bytes);
bool file_exists(const std::string& path);
// The path of a committed fixture under tests/fixtures.
std::string fixture_path(const std::string& name);

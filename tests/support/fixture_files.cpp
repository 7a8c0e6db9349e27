/*
 * Gives tests a temporary directory that lives as long as its TempDir object, and reads and writes
 * whole files in binary mode, so that line ends stay as given.
 */
#include "support/fixture_files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

TempDir::TempDir() {
    char tmpl[] = "/tmp/tallyslate-test-XXXXXX";
    const char* p = mkdtemp(tmpl);
    path = p ? p : "/tmp";
}

TempDir::~TempDir() {
    std::error_code ec;
    // When mkdtemp fails the path is /tmp itself; the prefix test keeps that from being deleted.
    if (path.rfind("/tmp/tallyslate-test-", 0) == 0) std::filesystem::remove_all(path, ec);
}

std::string read_file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_file_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool file_exists(const std::string& path) {
    return std::filesystem::exists(path);
}

std::string fixture_path(const std::string& name) {
    return std::string(TALLY_FIXTURES) + "/" + name;
}

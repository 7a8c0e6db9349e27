// Preloaded into the program by end-to-end tests to stand in for a disk that
// loses what it was given: the first TALLY_TEST_FSYNC_FAILURES calls of
// fsync fail with EIO, and the file they were asked to sync loses its
// content, as a file's unwritten pages are dropped after a failed sync. A
// later sync of the same file succeeds, as on Linux, though its data is gone.
// With TALLY_TEST_FSYNC_MATCH set, only files whose path holds that text
// count.
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

namespace {
int g_failures_left = -1;
}

extern "C" int fsync(int fd) {
    if (g_failures_left < 0) {
        const char* n = getenv("TALLY_TEST_FSYNC_FAILURES");
        g_failures_left = n ? atoi(n) : 0;
    }
    bool matches = true;
    if (const char* match = getenv("TALLY_TEST_FSYNC_MATCH")) {
        char path[4096] = {};
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t n = readlink(link.c_str(), path, sizeof path - 1);
        matches = n > 0 && strstr(path, match) != nullptr;
    }
    if (matches && g_failures_left > 0) {
        --g_failures_left;
        if (ftruncate(fd, 0) != 0) {
            // The content is lost either way for the test's purpose.
        }
        errno = EIO;
        return -1;
    }
    using Real = int (*)(int);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "fsync"));
    return real ? real(fd) : 0;
}

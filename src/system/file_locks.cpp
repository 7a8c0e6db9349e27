/*
 * Polls for an exclusive flock: each round opens the path afresh, tries the lock without waiting,
 * and checks that the path still names the locked file. The open descriptor carries the lock, so
 * it is closed on every way out but success.
 */
#include "system/file_locks.h"

#include "system/system_internal.h"

#include <cerrno>
#include <ctime>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

long long now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

int failed(int err) {
    sys_note_error(err);
    return -1;
}

} // namespace

int sys_lock_for_update(const char* path, int* lock, int wait_ms) {
    if (lock) *lock = -1;
    if (!path || !*path || !lock) return failed(EINVAL);
    // A wait of zero or less still makes one attempt, as the deadline is looked at only after a
    // refusal.
    const long long deadline = now_ms() + (wait_ms > 0 ? wait_ms : 0);
    for (;;) {
        // Without O_NONBLOCK, opening a FIFO would wait for a writer before the regular-file
        // check.
        const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return failed(errno);
        struct stat held;
        if (fstat(fd, &held) != 0) {
            const int err = errno;
            close(fd);
            return failed(err);
        }
        if (!S_ISREG(held.st_mode)) {
            close(fd);
            return failed(EINVAL);
        }
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            struct stat now;
            if (stat(path, &now) == 0 && now.st_dev == held.st_dev && now.st_ino == held.st_ino) {
                *lock = fd;
                return 1;
            }
            close(fd); // replaced while we waited: lock the new one
            continue;
        }
        const int err = errno;
        close(fd);
        if (err != EWOULDBLOCK && err != EINTR) return failed(err);
        // With wait_ms 50 the tries come at about 0, 20, 40 and 60 ms, and the last refusal
        // returns 0.
        if (now_ms() >= deadline) return 0;
        const timespec pause{0, 20 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
}

/*
 * Narrows a file's mode to the bits it shares with a ceiling file. The ceiling is read first, then
 * the mode is checked and changed through one open descriptor, so both reach the same file even if
 * its name is moved meanwhile.
 */
#include "system/file_permissions.h"

#include "system/system_internal.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The ceiling's permission bits, or -1 when there is no such file.
int ceiling_bits(const char* ceiling) {
    struct stat st;
    if (!ceiling || !*ceiling || stat(ceiling, &st) != 0) return -1;
    return static_cast<int>(st.st_mode & 07777);
}

int cap_fd(int fd, int ceiling) {
    struct stat st;
    if (fstat(fd, &st) != 0) {
        sys_note_error(errno);
        return -1;
    }
    const mode_t now = st.st_mode & 07777;
    // Bits are only taken away: 0664 under a ceiling of 0640 becomes 0640, while 0600 stays 0600.
    const mode_t capped = now & static_cast<mode_t>(ceiling);
    if (capped == now) return 1;
    if (fchmod(fd, capped) != 0) {
        sys_note_error(errno);
        return -1;
    }
    return 1;
}

} // namespace

int sys_cap_permissions(SysFile* file, const char* ceiling) {
    const int bits = ceiling_bits(ceiling);
    if (bits < 0) return 0;
    if (!file) return -1;
    // A file opened in place has a memory stream in fp, with no descriptor behind it, so the real
    // one is looked for first.
    int fd = file->in_place_fd;
    if (fd < 0 && file->fp && !file->is_pipe) fd = fileno(file->fp);
    if (fd < 0) return 0;
    return cap_fd(fd, bits);
}

int sys_cap_path_permissions(const char* path, const char* ceiling) {
    const int bits = ceiling_bits(ceiling);
    if (bits < 0 || !path || !*path) return 0;
    const int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat st;
    int r = 0;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) r = cap_fd(fd, bits);
    close(fd);
    return r;
}

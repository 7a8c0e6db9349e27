#include "system/record_file.h"

#include "system/disk_faults.h"
#include "system/signal_handling.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

struct SysRecordFile {
    int fd = -1;
};

namespace {

// The mode bits and group of like, or those of a new file under the umask.
void take_permissions_of(int fd, const char* like) {
    struct stat st;
    if (like && *like && stat(like, &st) == 0) {
        if (st.st_gid != getegid() && fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) {
            // Not a group of this user: the file keeps the user's group.
        }
        fchmod(fd, st.st_mode & 07777);
        return;
    }
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
}

SysFileCheck check_stat(const struct stat& st) {
    if (S_ISLNK(st.st_mode)) return SysFileCheck::link;
    if (!S_ISREG(st.st_mode)) return SysFileCheck::not_regular;
    if (st.st_uid != geteuid()) return SysFileCheck::other_owner;
    return SysFileCheck::ok;
}

} // namespace

SysRecordFile* sys_record_create(const char* path, const char* like, int* err) {
    int scratch = 0;
    int& e = err ? *err : scratch;
    e = 0;
    if (!path || !*path) {
        e = EINVAL;
        return nullptr;
    }
    for (;;) {
        sys_act_on_termination();
        const int fd =
            open(path, O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            take_permissions_of(fd, like);
            auto* f = new SysRecordFile;
            f->fd = fd;
            return f;
        }
        if (errno == EINTR) continue;
        e = errno;
        return nullptr;
    }
}

SysFileCheck sys_record_open(const char* path, SysRecordFile** out) {
    if (out) *out = nullptr;
    if (!path || !*path || !out) return SysFileCheck::failed;
    struct stat named;
    if (lstat(path, &named) != 0)
        return errno == ENOENT || errno == ENOTDIR ? SysFileCheck::missing : SysFileCheck::failed;
    if (const SysFileCheck c = check_stat(named); c != SysFileCheck::ok) return c;
    // Not waiting on what may have taken its place since (a FIFO), and never
    // through a link.
    int fd = -1;
    do {
        fd = open(path, O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno == ELOOP ? SysFileCheck::link : SysFileCheck::failed;
    struct stat opened;
    if (fstat(fd, &opened) != 0) {
        close(fd);
        return SysFileCheck::failed;
    }
    SysFileCheck c = check_stat(opened);
    if (c == SysFileCheck::ok && (opened.st_dev != named.st_dev || opened.st_ino != named.st_ino))
        c = SysFileCheck::failed; // replaced while it was looked at
    if (c != SysFileCheck::ok) {
        close(fd);
        return c;
    }
    const int fl = fcntl(fd, F_GETFL);
    if (fl != -1) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    auto* f = new SysRecordFile;
    f->fd = fd;
    *out = f;
    return SysFileCheck::ok;
}

int sys_record_read_all(SysRecordFile* file, std::string* out, std::size_t max) {
    if (!file || !out) return -1;
    out->clear();
    struct stat st;
    if (fstat(file->fd, &st) == 0 && st.st_size > 0 &&
        static_cast<unsigned long long>(st.st_size) > max)
        return 0;
    char buf[65536];
    off_t at = 0;
    for (;;) {
        const ssize_t n = pread(file->fd, buf, sizeof buf, at);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) return 1;
        if (out->size() + static_cast<std::size_t>(n) > max) {
            out->clear();
            return 0;
        }
        out->append(buf, static_cast<std::size_t>(n));
        at += n;
    }
}

int sys_record_append(SysRecordFile* file, const char* data, std::size_t n) {
    if (!file || (!data && n > 0)) return -1;
    if (int injected = 0; sys_fault_before_write(&injected)) {
        errno = injected;
        return -1;
    }
    std::size_t done = 0;
    while (done < n) {
        const ssize_t w = write(file->fd, data + done, n - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        done += static_cast<std::size_t>(w);
    }
    return 1;
}

int sys_record_sync(SysRecordFile* file) {
    if (!file) return -1;
    if (int injected = 0; sys_fault_before_sync(&injected)) return -1;
    for (;;) {
        if (fsync(file->fd) == 0) return 1;
        if (errno == EINTR) continue;
        if (errno == EINVAL || errno == ENOTSUP || errno == EROFS) return 1;
        return -1;
    }
}

int sys_record_truncate(SysRecordFile* file, long long size) {
    if (!file || size < 0) return -1;
    for (;;) {
        if (ftruncate(file->fd, static_cast<off_t>(size)) == 0) return 1;
        if (errno != EINTR) return -1;
    }
}

void sys_record_close(SysRecordFile* file) {
    if (!file) return;
    if (file->fd >= 0) close(file->fd);
    delete file;
}

int sys_rename_unused(const char* from, const char* to) {
    if (!from || !to || !*from || !*to) return -1;
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 1;
    if (errno == EEXIST) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // A file system without renameat2's flags: a new link that fails on an
    // existing name, then the old name taken away.
    if (link(from, to) != 0) return errno == EEXIST ? 0 : -1;
    if (unlink(from) != 0) {
        unlink(to);
        return -1;
    }
    return 1;
}

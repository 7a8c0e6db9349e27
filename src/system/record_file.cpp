#include "system/record_file.h"

#include "system/disk_faults.h"
#include "system/signal_handling.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// The records are kept in [0, end). Once a record has been written, the file
// is given room after its end (zero bytes written to the disk, so that the
// blocks are the file's own and a store never waits for one or finds the
// disk full) and mapped shared: the next records are copied into the page
// cache through the mapping, the same pages write(2) would have filled,
// without a system call, a change of the file's size or a time stamp
// written at each record. What does not fit, or a file that cannot be
// mapped, is written with pwrite(2) at the end.
struct SysRecordFile {
    int fd = -1;
    std::size_t end = 0;  // the records' bytes
    std::size_t size = 0; // the file's size: end, or end and the zero bytes after it
    char* map = nullptr;  // [0, mapped) of the file, shared; null: none
    std::size_t mapped = 0;
    bool no_map = false;  // mapping failed once: pwrite only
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
        const int fd = open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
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
        fd = open(path, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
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
    f->end = f->size = static_cast<std::size_t>(opened.st_size);
    *out = f;
    return SysFileCheck::ok;
}

int sys_record_read_all(SysRecordFile* file, std::string* out, std::size_t max) {
    if (!file || !out) return -1;
    out->clear();
    if (file->end > max) return 0;
    char buf[65536];
    off_t at = 0;
    for (;;) {
        const std::size_t left = file->end - static_cast<std::size_t>(at);
        if (left == 0) return 1;
        const ssize_t n = pread(file->fd, buf, left < sizeof buf ? left : sizeof buf, at);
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

namespace {

// Writes n bytes at offset at, again after an interrupted or partial write.
bool write_at(int fd, const char* data, std::size_t n, std::size_t at) {
    std::size_t done = 0;
    while (done < n) {
        const ssize_t w = pwrite(fd, data + done, n - done, static_cast<off_t>(at + done));
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(w);
    }
    return true;
}

void unmap(SysRecordFile* file) {
    if (file->map) munmap(file->map, file->mapped);
    file->map = nullptr;
    file->mapped = 0;
}

constexpr std::size_t kRoom = 64u << 10; // room made after the end at a time
constexpr std::size_t kPage = 4096;

// Room for the next records after the end: zero bytes written up to a page
// boundary kRoom past it, and the file mapped up to there. Nothing is lost
// when this fails; the records go on with pwrite.
void make_room(SysRecordFile* file) {
    if (file->no_map) return;
    const std::size_t want = (file->end + kRoom + kPage - 1) / kPage * kPage;
    if (file->size < want) {
        const std::string zeros(want - file->size, '\0');
        if (!write_at(file->fd, zeros.data(), zeros.size(), file->size)) {
            // A full disk: whatever was written of the zeros stays after the end.
            struct stat st;
            if (fstat(file->fd, &st) == 0 && static_cast<std::size_t>(st.st_size) > file->size)
                file->size = static_cast<std::size_t>(st.st_size);
            return;
        }
        file->size = want;
    }
    void* map = file->map ? mremap(file->map, file->mapped, file->size, MREMAP_MAYMOVE)
                          : mmap(nullptr, file->size, PROT_READ | PROT_WRITE, MAP_SHARED,
                                 file->fd, 0);
    if (map == MAP_FAILED) {
        unmap(file);
        file->no_map = true;
        return;
    }
    file->map = static_cast<char*>(map);
    file->mapped = file->size;
}

} // namespace

int sys_record_append(SysRecordFile* file, const char* data, std::size_t n) {
    if (!file || (!data && n > 0)) return -1;
    if (int injected = 0; sys_fault_before_write(&injected)) {
        errno = injected;
        return -1;
    }
    if (file->map && file->end + n <= file->mapped) {
        std::memcpy(file->map + file->end, data, n);
        file->end += n;
        return 1;
    }
    if (!write_at(file->fd, data, n, file->end)) return -1;
    file->end += n;
    if (file->end > file->size) file->size = file->end;
    make_room(file);
    return 1;
}

// A record made in the room is on a keystroke's path: kept with its other
// code (hot).
[[gnu::hot]] int sys_record_room(SysRecordFile* file, std::size_t n, char** at) {
    if (at) *at = nullptr;
    if (!file || !at || !file->map || file->end + n > file->mapped) return 0;
    if (int injected = 0; sys_fault_before_write(&injected)) {
        errno = injected;
        return -1;
    }
    *at = file->map + file->end;
    return 1;
}

[[gnu::hot]] void sys_record_commit(SysRecordFile* file, std::size_t n) {
    if (file && file->map && file->end + n <= file->mapped) file->end += n;
}

int sys_record_sync(SysRecordFile* file) {
    if (!file) return -1;
    if (int injected = 0; sys_fault_before_sync(&injected)) return -1;
    // The records and what is needed to read them back (the file's size);
    // the time stamps are left to the file system.
    for (;;) {
        if (fdatasync(file->fd) == 0) {
            // The pages written back are the file system's to watch again:
            // the next store into one would stop for it in the path of a
            // keystroke. The page of the end and the next are made
            // writable again now, while the sync's own work is at hand.
            if (file->map) {
                const std::size_t from = file->end / kPage * kPage;
                const std::size_t to = std::min(file->mapped, from + 2 * kPage);
                if (to > from) madvise(file->map + from, to - from, MADV_POPULATE_WRITE);
            }
            return 1;
        }
        if (errno == EINTR) continue;
        if (errno == EINVAL || errno == ENOTSUP || errno == EROFS) return 1;
        return -1;
    }
}

int sys_record_truncate(SysRecordFile* file, long long size) {
    if (!file || size < 0) return -1;
    unmap(file);
    for (;;) {
        if (ftruncate(file->fd, static_cast<off_t>(size)) == 0) {
            file->end = file->size = static_cast<std::size_t>(size);
            return 1;
        }
        if (errno != EINTR) return -1;
    }
}

void sys_record_close(SysRecordFile* file) {
    if (!file) return;
    unmap(file);
    // The room after the end is taken away: a file closed holds its records
    // alone.
    if (file->fd >= 0 && file->size > file->end) {
        while (ftruncate(file->fd, static_cast<off_t>(file->end)) != 0 && errno == EINTR) {
        }
    }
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

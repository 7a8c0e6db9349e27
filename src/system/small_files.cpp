/*
 * Reads regular files into strings, replaces a file through a temporary, and tells whether two
 * paths mean one file. The two readers work alike: open, check the opened descriptor, then read in
 * pieces of up to 4096 bytes. The replacement is built in the target's own directory and renamed
 * over it only after it has been written, synced and closed. The path helpers serve both the
 * temporary's name and the comparison of files.
 */
#include "system/small_files.h"

#include "system/file_system.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "/a/b" gives "/a", "/a" gives "/" and a bare "a" gives ".", so the result is never empty.
std::string directory_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string real_directory(const std::string& path) {
    char buf[PATH_MAX];
    if (!realpath(directory_of(path).c_str(), buf)) return std::string();
    return buf;
}

bool write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take only part of the bytes, so each call goes on from done; one interrupted
        // by a signal is simply repeated.
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

int sys_read_file_start(const char* path, std::string* out, std::size_t max) {
    if (!path || !out) return -1;
    // Without O_NONBLOCK the open of a FIFO would wait for a writer; with it the open returns and
    // the S_ISREG test refuses the FIFO.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    out->clear();
    char buf[4096];
    while (out->size() < max) {
        // With max 5000 a full first read takes 4096 bytes and the next asks for 904, so out
        // cannot pass max.
        std::size_t want = std::min(sizeof buf, max - out->size());
        ssize_t n = read(fd, buf, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            return -1;
        }
        if (n == 0) break;
        out->append(buf, static_cast<std::size_t>(n));
    }
    close(fd);
    return 1;
}

int sys_read_small_file(const char* path, std::string* out, std::size_t max) {
    if (!path || !out) return -1;
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::size_t>(st.st_size) > max) {
        close(fd);
        return -1;
    }
    out->clear();
    char buf[4096];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            return -1;
        }
        if (n == 0) break;
        out->append(buf, static_cast<std::size_t>(n));
        if (out->size() > max) break;
    }
    close(fd);
    return 1;
}

int sys_replace_file(const char* path, const std::string& bytes) {
    if (!path || !*path) return -1;
    mode_t mode = 0666;
    struct stat st;
    bool had_file = stat(path, &st) == 0;
    if (had_file) {
        if (!S_ISREG(st.st_mode)) return -1;
        mode = st.st_mode & 07777;
    } else {
        // umask tells the old mask only while setting a new one, so the old one is put straight
        // back. With 022 a new file's 0666 becomes 0644.
        mode_t mask = umask(0);
        umask(mask);
        mode &= ~mask;
    }
    unsigned char random[8];
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return -1;
    char tail[24];
    std::snprintf(tail, sizeof tail, ".%02x%02x%02x%02x%02x%02x%02x%02x.tmp", random[0], random[1],
                  random[2], random[3], random[4], random[5], random[6], random[7]);
    std::string dir = directory_of(path);
    // It lies in the target's directory because rename cannot move a file to another file system.
    std::string temp = dir + "/." + name_of(path) + tail;
    // What a write that was killed left beside the file goes first; this
    // one is held while it is written, so that it is never taken for one.
    sys_remove_stale_temps(path);
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) return -1;
    flock(fd, LOCK_EX | LOCK_NB);
    // The mode asked for is cut by the umask; the old file's is kept whole.
    bool ok = fchmod(fd, mode) == 0 || !had_file;
    ok = ok && write_all(fd, bytes) && fsync(fd) == 0;
    // Closed before the rename, since close can still report a failed write.
    if (close(fd) != 0) ok = false;
    if (!ok || rename(temp.c_str(), path) != 0) {
        unlink(temp.c_str());
        return -1;
    }
    return 1;
}

int sys_same_file(const char* a, const char* b) {
    if (!a || !b || !*a || !*b) return 0;
    struct stat sa, sb;
    bool ea = stat(a, &sa) == 0, eb = stat(b, &sb) == 0;
    if (ea && eb) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino ? 1 : 0;
    // At least one path could not be looked up, so there are no two inodes to compare and the
    // names decide.
    if (strcasecmp(name_of(a).c_str(), name_of(b).c_str()) != 0) return 0;
    std::string da = real_directory(a), db = real_directory(b);
    // A directory that cannot be resolved comes back empty, and two empty results must not count
    // as a match.
    return !da.empty() && da == db ? 1 : 0;
}

int sys_program_file(std::string* out) {
    if (!out) return -1;
    char buf[PATH_MAX];
    // readlink writes no terminator, so one place is kept back for it.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return -1;
    buf[n] = '\0';
    *out = buf;
    return 1;
}

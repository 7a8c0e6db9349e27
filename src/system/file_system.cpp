#include "system/file_system.h"

#include "system/disk_faults.h"
#include "system/signal_handling.h"
#include "system/system_internal.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <random>
#include <string>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <pwd.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

int g_last_error = 0;
DiskErrorHandler g_disk_handler = nullptr;

int fail(int err) {
    g_last_error = err;
    return -1;
}

int in_place_commit(SysFile* file, bool sync);

// After a failure with errno err: 1 when the operation should be tried again.
bool retry_after(int err) {
    g_last_error = err;
    if (!sys_is_device_error(err) || !g_disk_handler) return false;
    return g_disk_handler() == 1;
}

SysFile* open_with(const char* path, const char* mode) {
    if (!path || !*path) {
        g_last_error = ENOENT;
        return nullptr;
    }
    for (;;) {
        sys_act_on_termination();
        std::FILE* fp = std::fopen(path, mode);
        if (fp) {
            auto* f = new SysFile;
            f->fp = fp;
            return f;
        }
        if (!retry_after(errno)) return nullptr;
    }
}

SysFile* wrap_fd(int fd, const char* mode, bool whole_retry) {
    std::FILE* fp = fdopen(fd, mode);
    if (!fp) {
        g_last_error = errno;
        close(fd);
        return nullptr;
    }
    auto* f = new SysFile;
    f->fp = fp;
    f->whole_retry = whole_retry;
    return f;
}

// Opened without waiting (a FIFO or a device would block); only a regular
// file is kept, and then in blocking mode again.
int open_regular(const char* path, int flags) {
    int fd = -1;
    for (;;) {
        sys_act_on_termination();
        fd = open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0) break;
        if (errno == EINTR) continue;
        if (!retry_after(errno)) return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        g_last_error = EINVAL;
        return -1;
    }
    const int fl = fcntl(fd, F_GETFL);
    if (fl != -1) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return fd;
}

// The permissions of like (mode bits and group) given to a new file; a new
// file of no like gets the user's umask.
void take_permissions(int fd, const char* like) {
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

bool random_hex(char* out, int bytes) {
    unsigned char raw[16];
    if (bytes > 16) return false;
    ssize_t got = getrandom(raw, static_cast<std::size_t>(bytes), 0);
    if (got != bytes) {
        std::ifstream urandom("/dev/urandom", std::ios::binary);
        if (!urandom.read(reinterpret_cast<char*>(raw), bytes)) return false;
    }
    static const char kHex[] = "0123456789abcdef";
    for (int i = 0; i < bytes; ++i) {
        out[2 * i] = kHex[raw[i] >> 4];
        out[2 * i + 1] = kHex[raw[i] & 15];
    }
    out[2 * bytes] = '\0';
    return true;
}

constexpr int kTempRandomBytes = 8;

std::string dir_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string base_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name of a temporary beside target: ".<name>." then the random part
// then ".tmp".
std::string temp_prefix(const std::string& target) {
    const std::string dir = dir_of(target);
    return (dir == "/" ? "/" : dir + "/") + "." + base_of(target) + ".";
}

bool is_temp_of(const std::string& entry, const std::string& base) {
    const std::string head = "." + base + ".";
    const std::size_t hex = 2 * kTempRandomBytes;
    if (entry.size() != head.size() + hex + 4) return false;
    if (entry.compare(0, head.size(), head) != 0) return false;
    if (entry.compare(head.size() + hex, 4, ".tmp") != 0) return false;
    for (std::size_t i = head.size(); i < head.size() + hex; ++i)
        if (!std::strchr("0123456789abcdef", entry[i])) return false;
    return true;
}

// Handles a read error reported by the stream: 1 when the caller should read on.
bool read_error_retry(std::FILE* fp) {
    int err = errno ? errno : EIO;
    if (!retry_after(err)) return false;
    std::clearerr(fp);
    return true;
}

} // namespace

void sys_note_error(int err) {
    g_last_error = err;
}

SysFile* sys_open_read(const char* path) {
    if (!path || !*path) {
        g_last_error = ENOENT;
        return nullptr;
    }
    const int fd = open_regular(path, O_RDONLY);
    return fd < 0 ? nullptr : wrap_fd(fd, "rb", false);
}

SysFile* sys_open_write(const char* path) {
    return open_with(path, "wb");
}

SysFile* sys_open_append(const char* path) {
    return open_with(path, "ab");
}

SysFile* sys_open_regular_output(const char* path, int append) {
    if (!path || !*path) {
        g_last_error = ENOENT;
        return nullptr;
    }
    // Never emptied before it is known to be a regular file; O_NONBLOCK keeps
    // a FIFO nobody reads from (or a device) from holding the program.
    const int flags = O_WRONLY | O_CREAT | (append == 1 ? O_APPEND : 0);
    int fd = -1;
    for (;;) {
        sys_act_on_termination();
        fd = open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd >= 0) break;
        if (errno == EINTR) continue;
        // A FIFO with no reader, or a device that is not there: no file.
        if (errno == ENXIO) {
            g_last_error = EINVAL;
            return nullptr;
        }
        if (!retry_after(errno)) return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        g_last_error = EINVAL;
        return nullptr;
    }
    const int fl = fcntl(fd, F_GETFL);
    if (fl != -1) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    if (append != 1) {
        for (;;) {
            if (ftruncate(fd, 0) == 0) break;
            if (errno == EINTR) continue;
            if (!retry_after(errno)) {
                close(fd);
                return nullptr;
            }
        }
    }
    return wrap_fd(fd, append == 1 ? "ab" : "wb", false);
}

namespace {

constexpr std::size_t kMinBlock = 4096;
constexpr std::size_t kMaxBlock = 1 << 20;

// Reads the next block of the file into file->block. 1 when bytes were read,
// 0 at the end of the file, -1 on a read error (after the disk-error handler
// declined to retry).
int fill_block(SysFile* file) {
    std::FILE* fp = file->fp;
    if (file->block.empty()) {
        // Room for the whole file (and one byte to see its end) when it is of
        // a reasonable size, so that a gradebook takes one read.
        std::size_t want = kMinBlock;
        struct stat st;
        if (fstat(fileno(fp), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
            want = std::clamp(static_cast<std::size_t>(st.st_size) + 1, kMinBlock, kMaxBlock);
        file->block.resize(want);
    }
    file->next = 0;
    file->end = 0;
    for (;;) {
        // A long file: a termination signal is acted on between blocks.
        sys_act_on_termination();
        errno = 0;
        const std::size_t got = std::fread(file->block.data(), 1, file->block.size(), fp);
        if (got > 0) {
            file->end = got;
            return 1;
        }
        if (!std::ferror(fp)) return 0;
        if (!read_error_retry(fp)) return -1;
    }
}

} // namespace

int sys_read_line(SysFile* file, char* buf, int size, int* cut) {
    if (cut) *cut = 0;
    if (!file || !file->fp || !buf || size < 1) return fail(EINVAL);
    const std::size_t room = static_cast<std::size_t>(size - 1);
    std::size_t stored = 0;
    bool any = false;        // a byte of this line was read
    bool was_cut = false;    // the line did not fit: the rest is skipped
    bool pending_cr = false; // a CR ended the last piece: dropped if a LF follows
    auto store = [&](const char* from, std::size_t n) {
        const std::size_t fits = std::min(n, room - stored);
        std::memcpy(buf + stored, from, fits);
        stored += fits;
        if (fits < n) was_cut = true;
    };
    for (;;) {
        if (file->next == file->end) {
            const int filled = fill_block(file);
            if (filled < 0) {
                buf[stored] = '\0';
                return -1;
            }
            if (filled == 0) {
                if (pending_cr) store("\r", 1);
                break;
            }
        }
        // One piece: up to the line feed, or to the end of the block.
        const char* piece = file->block.data() + file->next;
        const std::size_t avail = file->end - file->next;
        const char* lf = static_cast<const char*>(std::memchr(piece, '\n', avail));
        std::size_t n = lf ? static_cast<std::size_t>(lf - piece) : avail;
        file->next += lf ? n + 1 : n;
        any = true;
        if (pending_cr && n > 0) store("\r", 1); // not just before the LF: kept
        pending_cr = false;
        if (n > 0 && piece[n - 1] == '\r') {
            --n;              // just before the LF: dropped; at the end of the
            pending_cr = !lf; // block: decided by the next piece
        }
        store(piece, n);
        if (lf) break;
    }
    // A NUL byte read is kept as a blank, so the text is as long as the line.
    for (char* p = buf; (p = static_cast<char*>(std::memchr(p, '\0', stored - (p - buf))));)
        *p++ = ' ';
    buf[stored] = '\0';
    if (cut) *cut = was_cut ? 1 : 0;
    return any ? 1 : 0;
}

int sys_read_chunk(SysFile* file, char* buf, int size) {
    if (!file || !file->fp || !buf || size < 0) return fail(EINVAL);
    std::size_t total = 0;
    const auto want = static_cast<std::size_t>(size);
    sys_act_on_termination();
    while (total < want) {
        if (file->next == file->end) {
            const int filled = fill_block(file);
            if (filled < 0) return -1;
            if (filled == 0) break; // end of file
        }
        const std::size_t n = std::min(want - total, file->end - file->next);
        std::memcpy(buf + total, file->block.data() + file->next, n);
        file->next += n;
        total += n;
    }
    return static_cast<int>(total);
}

int sys_write(SysFile* file, const char* data, std::size_t n) {
    if (!file || !file->fp || (!data && n > 0)) return fail(EINVAL);
    sys_act_on_termination();
    for (int injected = 0; sys_fault_before_write(&injected);) {
        if (file->whole_retry) return fail(injected);
        if (!retry_after(injected)) return -1;
    }
    std::size_t done = 0;
    while (done < n) {
        errno = 0;
        done += std::fwrite(data + done, 1, n - done, file->fp);
        if (done == n) break;
        int err = errno ? errno : EIO;
        if (err == EINTR && !sys_termination_pending()) {
            std::clearerr(file->fp);
            continue;
        }
        sys_act_on_termination();
        if (file->whole_retry) return fail(err);
        if (!retry_after(err)) return -1;
        std::clearerr(file->fp);
    }
    return 1;
}

int sys_write_text(SysFile* file, const char* text) {
    if (!text) return fail(EINVAL);
    return sys_write(file, text, std::strlen(text));
}

int sys_flush(SysFile* file) {
    if (!file || !file->fp) return fail(EINVAL);
    for (;;) {
        if (std::fflush(file->fp) == 0) return file->in_place_fd >= 0 ? in_place_commit(file, false) : 1;
        if (file->whole_retry) return fail(errno);
        if (!retry_after(errno)) return -1;
        std::clearerr(file->fp);
    }
}

namespace {

// fsync of what path names (a file or a directory). 1 or -1.
int sync_one(const char* path, int flags) {
    for (;;) {
        const int fd = open(path, flags | O_CLOEXEC);
        if (fd < 0) {
            if (!retry_after(errno)) return -1;
            continue;
        }
        int r = 0;
        int err = 0;
        if (sys_fault_before_sync(&err)) {
            r = -1;
        } else {
            r = fsync(fd);
            err = errno;
        }
        close(fd);
        if (r == 0 || err == EINVAL || err == ENOTSUP || err == EROFS) return 1;
        // Not tried again: after a failed sync the file cannot be trusted,
        // and the caller writes it again.
        return fail(err);
    }
}

} // namespace

int sys_sync_path(const char* path) {
    if (!path || !*path) return fail(EINVAL);
    if (sync_one(path, O_RDONLY) != 1) return -1;
    std::string directory(path);
    const std::size_t slash = directory.find_last_of('/');
    directory = slash == std::string::npos ? "." : slash == 0 ? "/" : directory.substr(0, slash);
    return sync_one(directory.c_str(), O_RDONLY | O_DIRECTORY);
}

int sys_flush_and_sync(SysFile* file) {
    if (!file || !file->fp) return fail(EINVAL);
    sys_act_on_termination();
    for (;;) {
        if (std::fflush(file->fp) == 0) break;
        if (file->whole_retry) return fail(errno);
        if (!retry_after(errno)) return -1;
        std::clearerr(file->fp);
    }
    if (file->is_pipe) return 1;
    if (file->in_place_fd >= 0) return in_place_commit(file, true);
    if (int injected = 0; sys_fault_before_sync(&injected)) return fail(injected);
    for (;;) {
        if (fsync(fileno(file->fp)) == 0) return 1;
        if (errno == EINTR) {
            sys_act_on_termination();
            continue;
        }
        // Devices and pipes that cannot be synchronised have nothing to sync.
        if (errno == EINVAL || errno == ENOTSUP || errno == EROFS) return 1;
        // A failed sync is not tried again: the pages it could not write may
        // count as clean now, and a second sync would report success.
        return fail(errno);
    }
}

int sys_close(SysFile* file) {
    if (!file) return fail(EINVAL);
    int result = 1;
    if (file->fp) {
        if (file->is_pipe) {
            int status = pclose(file->fp);
            if (status != 0) result = fail(status == -1 ? errno : EIO);
        } else if (std::fclose(file->fp) != 0) {
            result = fail(errno);
        }
    }
    if (file->in_place_fd >= 0) {
        std::free(file->memory);
        if (close(file->in_place_fd) != 0 && result == 1) result = fail(errno);
    }
    delete file;
    return result;
}

int sys_rename(const char* from, const char* to) {
    if (!from || !to) return fail(EINVAL);
    for (;;) {
        sys_act_on_termination();
        if (std::rename(from, to) == 0) return 1;
        if (!retry_after(errno)) return -1;
    }
}

int sys_remove(const char* path) {
    if (!path) return fail(EINVAL);
    for (;;) {
        if (unlink(path) == 0) return 1;
        if (!retry_after(errno)) return -1;
    }
}

int sys_exists(const char* path) {
    struct stat st;
    return path && stat(path, &st) == 0 ? 1 : 0;
}

int sys_writable(const char* path) {
    return path && access(path, W_OK) == 0 ? 1 : 0;
}

int sys_is_directory(const char* path) {
    struct stat st;
    return path && stat(path, &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
}

long sys_file_size(const char* path) {
    struct stat st;
    if (!path || stat(path, &st) != 0) return fail(errno);
    return static_cast<long>(st.st_size);
}

int sys_get_cwd(char* buf, int size) {
    if (!buf || size < 1) return fail(EINVAL);
    if (!getcwd(buf, static_cast<std::size_t>(size))) {
        buf[0] = '\0';
        return fail(errno);
    }
    return 1;
}

int sys_get_cwd(std::string* out) {
    if (!out) return fail(EINVAL);
    char* here = getcwd(nullptr, 0);
    if (!here) {
        out->clear();
        return fail(errno);
    }
    *out = here;
    std::free(here);
    return 1;
}

int sys_hold_directory() {
    const int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd < 0 ? fail(errno) : fd;
}

int sys_return_to_directory(int handle) {
    if (handle < 0) return -1;
    const int r = fchdir(handle) == 0 ? 1 : fail(errno);
    close(handle);
    return r;
}

int sys_chdir(const char* path) {
    if (!path) return fail(EINVAL);
    return chdir(path) == 0 ? 1 : fail(errno);
}

int sys_list_directory(const char* dir, std::vector<SysDirEntry>* out) {
    if (!dir || !out) return fail(EINVAL);
    const std::string base = *dir ? dir : ".";
    DIR* d = opendir(base.c_str());
    if (!d) return fail(errno);
    out->clear();
    bool has_parent = false;
    while (dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0) continue;
        if (std::strcmp(e->d_name, "..") == 0) {
            has_parent = true;
            continue;
        }
        SysDirEntry entry{};
        std::snprintf(entry.name, sizeof entry.name, "%s", e->d_name);
        // The entry's type as the directory gives it; a symbolic link (a
        // link to a directory counts as one) or a type the file system does
        // not give is looked up.
        if (e->d_type == DT_DIR) {
            entry.is_directory = 1;
        } else if (e->d_type != DT_LNK && e->d_type != DT_UNKNOWN) {
            entry.is_directory = 0;
        } else {
            const std::string full = base + "/" + e->d_name;
            entry.is_directory = sys_is_directory(full.c_str());
        }
        out->push_back(entry);
    }
    closedir(d);
    std::sort(out->begin(), out->end(), [](const SysDirEntry& a, const SysDirEntry& b) {
        return std::strcmp(a.name, b.name) < 0;
    });
    // The root is its own parent: it gets no ".." entry.
    struct stat self, parent;
    const std::string up = base + "/..";
    if (has_parent && stat(base.c_str(), &self) == 0 && stat(up.c_str(), &parent) == 0 &&
        !(self.st_dev == parent.st_dev && self.st_ino == parent.st_ino)) {
        SysDirEntry entry{};
        std::snprintf(entry.name, sizeof entry.name, "..");
        entry.is_directory = 1;
        out->insert(out->begin(), entry);
    }
    return 1;
}

int sys_name_matches(const char* name, const char* pattern) {
    if (!name || !pattern) return 0;
    return fnmatch(pattern, name, FNM_CASEFOLD) == 0 ? 1 : 0;
}

int sys_find_case_insensitive(const char* path, char* out, int size) {
    if (!path || !out || size < 1) return fail(EINVAL);
    auto put = [&](const std::string& text, int found) {
        if (text.size() + 1 > static_cast<std::size_t>(size)) {
            out[0] = '\0';
            return fail(ENAMETOOLONG);
        }
        std::memcpy(out, text.c_str(), text.size() + 1);
        return found;
    };
    const std::string given = path;
    if (sys_exists(path)) return put(given, 1);
    const std::size_t slash = given.rfind('/');
    const std::string prefix = slash == std::string::npos ? "" : given.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? given : given.substr(slash + 1);
    if (name.empty()) return put(given, 0);
    DIR* d = opendir(prefix.empty() ? "." : prefix.c_str());
    if (!d) return put(given, 0);
    std::string best;
    while (dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, name.c_str()) != 0) continue;
        // Several spellings may exist; take the first in byte order so that
        // the choice does not depend on the directory's order.
        if (best.empty() || std::strcmp(e->d_name, best.c_str()) < 0) best = e->d_name;
    }
    closedir(d);
    if (best.empty()) return put(given, 0);
    return put(prefix + best, 1);
}

int sys_resolve_path(const char* path, std::string* out) {
    if (!path || !*path || !out) return fail(EINVAL);
    if (char* real = realpath(path, nullptr)) {
        *out = real;
        std::free(real);
        return 1;
    }
    // Not there yet (or a link to nothing): its directory's real path and
    // the name as given.
    std::string given = path;
    while (given.size() > 1 && given.back() == '/')
        given.pop_back();
    const std::string dir = dir_of(given);
    char* real_dir = realpath(dir.c_str(), nullptr);
    if (!real_dir) return fail(errno);
    std::string d = real_dir;
    std::free(real_dir);
    *out = (d == "/" ? "/" : d + "/") + base_of(given);
    return 1;
}

namespace {
constexpr std::size_t kWriteBuffer = 64 * 1024;
} // namespace

SysFile* sys_create_beside(const char* target, const char* like, std::string* temp) {
    if (!target || !*target || !temp) {
        g_last_error = EINVAL;
        return nullptr;
    }
    const std::string prefix = temp_prefix(target);
    for (int attempt = 0; attempt < 8; ++attempt) {
        char hex[2 * kTempRandomBytes + 1];
        if (!random_hex(hex, kTempRandomBytes)) {
            g_last_error = EIO;
            return nullptr;
        }
        const std::string name = prefix + hex + ".tmp";
        sys_act_on_termination();
        const int fd =
            open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST || errno == EINTR) continue;
            if (retry_after(errno)) continue;
            return nullptr;
        }
        // Held while it is written: a leftover that no one holds is stale.
        flock(fd, LOCK_EX | LOCK_NB);
        take_permissions(fd, like);
        SysFile* f = wrap_fd(fd, "wb", true);
        if (!f) {
            unlink(name.c_str());
            return nullptr;
        }
        // A buffer that holds a whole gradebook sends it to the system in one
        // or two writes instead of one per 4 KB (its pages are touched only
        // as far as the file goes).
        f->write_buffer.reset(new char[kWriteBuffer]);
        std::setvbuf(f->fp, f->write_buffer.get(), _IOFBF, kWriteBuffer);
        *temp = name;
        return f;
    }
    g_last_error = EEXIST;
    return nullptr;
}

SysFile* sys_create_new(const char* path, const char* like) {
    if (!path || !*path) {
        g_last_error = EINVAL;
        return nullptr;
    }
    for (;;) {
        sys_act_on_termination();
        const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            take_permissions(fd, like);
            return wrap_fd(fd, "wb", true);
        }
        if (errno == EINTR) continue;
        if (!retry_after(errno)) return nullptr;
    }
}

SysFile* sys_open_in_place(const char* path) {
    if (!path || !*path) {
        g_last_error = EINVAL;
        return nullptr;
    }
    const int fd = open_regular(path, O_RDWR | O_NOFOLLOW);
    if (fd < 0) return nullptr;
    // Nothing is cut here: the writes gather in memory and go over the file
    // only once they are whole (in_place_commit).
    auto* f = new SysFile;
    f->fp = open_memstream(&f->memory, &f->memory_size);
    if (!f->fp) {
        g_last_error = errno;
        close(fd);
        delete f;
        return nullptr;
    }
    f->in_place_fd = fd;
    f->whole_retry = true;
    return f;
}

namespace {

// pwrite of all n bytes at offset. 1, or -1 with the errno kept.
int write_all_at(int fd, const char* data, std::size_t n, off_t offset) {
    std::size_t done = 0;
    while (done < n) {
        int injected = 0;
        if (sys_fault_before_write(&injected)) return fail(injected);
        const ssize_t w = pwrite(fd, data + done, n - done, offset + static_cast<off_t>(done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return fail(w < 0 ? errno : EIO);
        done += static_cast<std::size_t>(w);
    }
    return 1;
}

int sync_fd(int fd) {
    if (int injected = 0; sys_fault_before_sync(&injected)) return fail(injected);
    for (;;) {
        if (fsync(fd) == 0) return 1;
        if (errno == EINTR) continue;
        if (errno == EINVAL || errno == ENOTSUP || errno == EROFS) return 1;
        return fail(errno);
    }
}

// Puts the content gathered in memory over the file. A reader of the old
// file stops at what the old file announces and never looks past it, so the
// part of the new content that lies beyond the old length is written first
// (this also proves that the disk has room for all of it) and synchronised;
// only then is the old content overwritten from the start, and the file cut
// to the new length. A failure before the overwrite leaves the old content
// as it was (the file is cut back to its old length); a failure during it
// puts the old bytes back as far as the disk lets.
int in_place_commit(SysFile* file, bool sync) {
    if (file->in_place_done) return 1;
    const int fd = file->in_place_fd;
    const char* data = file->memory;
    const std::size_t n = file->memory_size;
    struct stat st;
    if (fstat(fd, &st) != 0) return fail(errno);
    const std::size_t old_size = static_cast<std::size_t>(st.st_size);
    std::string old(old_size, '\0');
    std::size_t got = 0;
    while (got < old_size) {
        const ssize_t r = pread(fd, old.data() + got, old_size - got, static_cast<off_t>(got));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return fail(r < 0 ? errno : EIO);
        got += static_cast<std::size_t>(r);
    }
    sys_act_on_termination();
    if (n > old_size) {
        if (write_all_at(fd, data + old_size, n - old_size, static_cast<off_t>(old_size)) != 1 ||
            (sync && sync_fd(fd) != 1)) {
            const int err = g_last_error;
            if (ftruncate(fd, static_cast<off_t>(old_size)) != 0) {
                // The old content is whole; only the bytes after it remain.
            }
            return fail(err);
        }
    }
    const std::size_t head = std::min(n, old_size);
    if (write_all_at(fd, data, head, 0) != 1) {
        const int err = g_last_error;
        write_all_at(fd, old.data(), old_size, 0);
        if (ftruncate(fd, static_cast<off_t>(old_size)) == 0 && sync) sync_fd(fd);
        return fail(err);
    }
    if (n < old_size && ftruncate(fd, static_cast<off_t>(n)) != 0) return fail(errno);
    if (sync && sync_fd(fd) != 1) return -1;
    file->in_place_done = true;
    return 1;
}

} // namespace

SysHeldFile& SysHeldFile::operator=(SysHeldFile&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

void SysHeldFile::release() {
    if (fd_ < 0) return;
    close(fd_);
    fd_ = -1;
}

int sys_link_beside(const char* existing, const char* target, SysHeldFile* replaced) {
    if (!existing || !*existing || !target || !*target) {
        g_last_error = EINVAL;
        return 0;
    }
    struct stat source;
    if (lstat(existing, &source) != 0) {
        g_last_error = errno;
        return 0;
    }
    if (!S_ISREG(source.st_mode)) {
        g_last_error = EINVAL;
        return 0;
    }
    // Its only other name may be target itself (the backup of an earlier
    // load that still shares the file): then target is that file already.
    if (source.st_nlink != 1) {
        struct stat at_target;
        if (source.st_nlink == 2 && lstat(target, &at_target) == 0 &&
            at_target.st_dev == source.st_dev && at_target.st_ino == source.st_ino)
            return 1;
        g_last_error = EMLINK;
        return 0;
    }
    const std::string prefix = temp_prefix(target);
    for (int attempt = 0; attempt < 8; ++attempt) {
        char hex[2 * kTempRandomBytes + 1];
        if (!random_hex(hex, kTempRandomBytes)) {
            g_last_error = EIO;
            return 0;
        }
        const std::string name = prefix + hex + ".tmp";
        sys_act_on_termination();
        if (link(existing, name.c_str()) != 0) {
            if (errno == EEXIST || errno == EINTR) continue;
            g_last_error = errno;
            return 0;
        }
        // The name made must be the file looked at (not one put at existing's
        // name since).
        struct stat made;
        bool same = lstat(name.c_str(), &made) == 0 && made.st_dev == source.st_dev &&
                    made.st_ino == source.st_ino;
        sys_fault_after_link();
        // What stands at target, held through the rename (never followed:
        // a symbolic link there is held as itself), so that the rename does
        // not wait for the file system to free it.
        const int held = replaced && same
                             ? open(target, O_PATH | O_NOFOLLOW | O_CLOEXEC)
                             : -1;
        if (same && std::rename(name.c_str(), target) == 0) {
            struct stat was;
            const bool looked = held >= 0 && fstat(held, &was) == 0;
            const bool other_file =
                looked && !(was.st_dev == made.st_dev && was.st_ino == made.st_ino);
            // A rename onto another name of the same file leaves both names
            // (target was made that file since the look above); a rename
            // over another file took the temporary name with it.
            if (!other_file) unlink(name.c_str());
            if (other_file && S_ISREG(was.st_mode) && was.st_nlink == 0) {
                SysHeldFile taken;
                taken.fd_ = held;
                *replaced = std::move(taken);
            } else if (held >= 0) {
                close(held); // it keeps a name elsewhere, or was not a plain file
            }
            return 1;
        }
        g_last_error = same ? errno : EAGAIN;
        if (held >= 0) close(held);
        unlink(name.c_str());
        return 0;
    }
    g_last_error = EEXIST;
    return 0;
}

int sys_remove_stale_temps(const char* target) {
    if (!target || !*target) return 0;
    const std::string dir = dir_of(target);
    const std::string base = base_of(target);
    DIR* d = opendir(dir.c_str());
    if (!d) return 0;
    std::vector<std::string> names;
    while (dirent* e = readdir(d))
        if (is_temp_of(e->d_name, base)) names.push_back(e->d_name);
    closedir(d);
    int removed = 0;
    for (const std::string& n : names) {
        const std::string path = (dir == "/" ? "/" : dir + "/") + n;
        const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st;
        // Only a regular file of this user that no program holds.
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
            flock(fd, LOCK_EX | LOCK_NB) == 0 && unlink(path.c_str()) == 0)
            ++removed;
        close(fd);
    }
    return removed;
}

int sys_file_identity(const char* path, SysFileIdentity* out) {
    if (!path || !out) return fail(EINVAL);
    *out = SysFileIdentity{};
    struct stat st;
    if (stat(path, &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return 0;
        return fail(errno);
    }
    out->exists = 1;
    out->device = static_cast<unsigned long long>(st.st_dev);
    out->inode = static_cast<unsigned long long>(st.st_ino);
    out->size = static_cast<long long>(st.st_size);
    out->mtime_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return 1;
}

int sys_same_identity(const SysFileIdentity& a, const SysFileIdentity& b) {
    return a.exists == b.exists && a.device == b.device && a.inode == b.inode && a.size == b.size &&
                   a.mtime_ns == b.mtime_ns
               ? 1
               : 0;
}

namespace {

// The process holding a flock on the file (device, inode), from /proc/locks.
int lock_holder(const struct stat& st) {
    std::ifstream locks("/proc/locks");
    std::string line;
    char want[64];
    std::snprintf(want, sizeof want, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    while (std::getline(locks, line)) {
        if (line.find("->") != std::string::npos) continue; // a waiter
        std::istringstream in(line);
        std::string id, kind, advisory, access, pid, where;
        if (!(in >> id >> kind >> advisory >> access >> pid >> where)) continue;
        if (kind != "FLOCK" || where != want) continue;
        return std::atoi(pid.c_str());
    }
    return 0;
}

} // namespace

int sys_lock_file(const char* path, int* lock, int* holder) {
    if (lock) *lock = -1;
    if (holder) *holder = 0;
    if (!path || !*path || !lock) return fail(EINVAL);
    const int fd = open_regular(path, O_RDONLY);
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        *lock = fd;
        return 1;
    }
    const int err = errno;
    struct stat st;
    if (err == EWOULDBLOCK && fstat(fd, &st) == 0 && holder) *holder = lock_holder(st);
    close(fd);
    if (err == EWOULDBLOCK) return 0;
    return fail(err);
}

int sys_keep_lock(SysFile* file) {
    if (!file || !file->fp || file->is_pipe) return fail(EINVAL);
    const int fd = fcntl(fileno(file->fp), F_DUPFD_CLOEXEC, 0);
    return fd < 0 ? fail(errno) : fd;
}

void sys_unlock(int lock) {
    if (lock >= 0) close(lock);
}

std::string sys_process_owner_text(int pid) {
    if (pid <= 0) return "another program";
    struct stat st;
    const std::string proc = "/proc/" + std::to_string(pid);
    std::string user;
    if (stat(proc.c_str(), &st) == 0) {
        if (const passwd* pw = getpwuid(st.st_uid))
            user = pw->pw_name;
        else
            user = "user " + std::to_string(st.st_uid);
    }
    if (user.empty()) return "process " + std::to_string(pid);
    return user + " (process " + std::to_string(pid) + ")";
}

int sys_home_directory(std::string* out) {
    if (!out) return fail(EINVAL);
    const char* home = std::getenv("HOME");
    if (home && *home) {
        *out = home;
        return 1;
    }
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_dir && *pw->pw_dir) {
        *out = pw->pw_dir;
        return 1;
    }
    return fail(ENOENT);
}

SysFile* sys_create_beside(const char* path, const char* perms_of, char* out, int size) {
    if (!out || size < 1) {
        g_last_error = EINVAL;
        return nullptr;
    }
    out[0] = '\0';
    std::string temp;
    SysFile* f = sys_create_beside(path, perms_of, &temp);
    if (!f) return nullptr;
    if (static_cast<int>(temp.size()) >= size) {
        sys_close(f);
        unlink(temp.c_str());
        g_last_error = ENAMETOOLONG;
        return nullptr;
    }
    std::memcpy(out, temp.c_str(), temp.size() + 1);
    return f;
}

int sys_replace_file(const char* path, const char* data, std::size_t n) {
    if (!path || (!data && n > 0)) return fail(EINVAL);
    std::string target = path;
    char resolved[PATH_MAX];
    struct stat st;
    if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode) && realpath(path, resolved)) target = resolved;
    std::vector<char> temp(target.size() + 64);
    SysFile* f = sys_create_beside(target.c_str(), target.c_str(), temp.data(),
                                   static_cast<int>(temp.size()));
    if (!f) return -1;
    bool ok = sys_write(f, data, n) == 1 && sys_flush_and_sync(f) == 1;
    if (sys_close(f) != 1) ok = false;
    if (ok && sys_rename(temp.data(), target.c_str()) != 1) ok = false;
    if (!ok) unlink(temp.data());
    return ok ? 1 : -1;
}

int sys_last_error() {
    return g_last_error;
}

DiskErrorHandler sys_set_disk_error_handler(DiskErrorHandler handler) {
    DiskErrorHandler old = g_disk_handler;
    g_disk_handler = handler;
    return old;
}

int sys_is_device_error(int err) {
    switch (err) {
    case EIO:
    case ENXIO:
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
    case ETIMEDOUT:
        return 1;
    default:
        return 0;
    }
}

int sys_ask_retry(int err) {
    return retry_after(err) ? 1 : 0;
}

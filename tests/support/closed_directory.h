#pragma once
#include <string>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

// Sets or clears the immutable flag of a file or folder (the superuser's
// way to make it unwritable): true when done.
inline bool set_immutable_flag(const std::string& path, bool on) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return done;
}

// A directory that takes no new entry even for the superuser (immutable), or
// for anyone else (mode 0555), for as long as the object lives. The files
// already in it can still be written.
class ClosedDirectory {
  public:
    explicit ClosedDirectory(const std::string& path) : path_(path) {
        if (geteuid() != 0) {
            ok_ = chmod(path.c_str(), 0555) == 0;
            return;
        }
        ok_ = SetImmutable(true);
    }
    ~ClosedDirectory() {
        if (!ok_) return;
        if (geteuid() == 0)
            SetImmutable(false);
        else
            chmod(path_.c_str(), 0755);
    }
    ClosedDirectory(const ClosedDirectory&) = delete;
    ClosedDirectory& operator=(const ClosedDirectory&) = delete;
    bool ok() const { return ok_; }

  private:
    bool SetImmutable(bool on) { return set_immutable_flag(path_, on); }
    std::string path_;
    bool ok_ = false;
};

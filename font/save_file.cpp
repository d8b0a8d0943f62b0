#include "font/save_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <new>
#include <random>

namespace mxfont {

namespace {

std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The path with every symbolic link in its last part followed, as an open
// would follow it, for a path whose file does not exist yet.
std::string follow_links(const std::string& path) {
    std::string at = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
        std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = readlink(at.c_str(), &link[0], link.size());
        if (n < 0 || static_cast<size_t>(n) >= link.size()) return at;
        link.resize(static_cast<size_t>(n));
        at = link[0] == '/' ? link : folder_of(at) + "/" + link;
    }
    return at;  // a loop: the open fails with ELOOP, as it should
}

// Temporary files are named kTempPrefix and kTempRandom characters of
// kTempChars: short, so that the longest names the file system accepts
// still leave room for one, and recognisable, so that a later save can
// remove what a save that was killed left behind.
constexpr char kTempPrefix[] = ".mxfsave-";
constexpr size_t kTempRandom = 6;
constexpr char kTempChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";

std::string temporary_name(const std::string& folder) {
    static thread_local std::mt19937 rng{std::random_device{}()};
    std::string name = folder + "/" + kTempPrefix;
    for (size_t i = 0; i < kTempRandom; ++i) name += kTempChars[rng() % (sizeof kTempChars - 1)];
    return name;
}

bool is_temporary_name(const char* name) {
    const size_t prefix = sizeof kTempPrefix - 1;
    if (std::strncmp(name, kTempPrefix, prefix) != 0 || std::strlen(name) != prefix + kTempRandom) return false;
    for (const char* c = name + prefix; *c != '\0'; ++c)
        if (std::strchr(kTempChars, *c) == nullptr) return false;
    return true;
}

// A save holds a lock on its temporary file from the moment it is made (or
// named) until it is renamed or removed; the kernel drops the lock when the
// save's process ends, however it ends. So a temporary file of this user's
// that nobody holds locked was left by a save that was killed, and is
// removed: the next save in the folder cleans up after it.
void remove_left_temporaries(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return;
    const int dir_fd = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        if (!is_temporary_name(entry->d_name)) continue;
        const int fd = openat(dir_fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened, named;
        // Still the file of that name, a regular one of this user's (root's
        // saves hand theirs to the old file's owner), and held by no save.
        if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
            (opened.st_uid == geteuid() || geteuid() == 0) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            fstatat(dir_fd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == opened.st_ino &&
            named.st_dev == opened.st_dev)
            unlinkat(dir_fd, entry->d_name, 0);
        close(fd);
    }
    closedir(dir);
}

// Whether the file open at fd is still the one named `path`: a save that
// was killed cannot have left it, but another save's clean-up may have
// removed it in the instant between its making and its lock.
bool still_named(int fd, const std::string& path) {
    struct stat opened, named;
    return fstat(fd, &opened) == 0 && lstat(path.c_str(), &named) == 0 && opened.st_ino == named.st_ino &&
           opened.st_dev == named.st_dev;
}

int open_retrying(const char* path, int flags, mode_t mode) {
    int fd;
    do fd = open(path, flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

SaveFile::SaveFile(const char* path) : path_(path), target_(path) {
    struct stat st;
    const bool exists = stat(path, &st) == 0;
    // Only a path that names nothing yet is made; one that cannot be looked
    // up (a loop of links, a folder without search permission) fails as
    // its open would, and its links stay as they are.
    if (!exists && errno != ENOENT) {
        fail(errno);
        return;
    }
    if (exists && S_ISDIR(st.st_mode)) {
        fail(EISDIR);
        return;
    }
    // What is not a regular file (a FIFO, a device, the pipe behind
    // /dev/stdout) is opened as it is; links to it are the kernel's to follow.
    if (exists && !S_ISREG(st.st_mode)) {
        write_in_place();
        return;
    }
    if (exists) {
        char* real = realpath(path, nullptr);
        if (real == nullptr) {  // e.g. a file open under a name since removed
            write_in_place();
            return;
        }
        target_ = real;
        std::free(real);
    } else {
        target_ = follow_links(path);  // a dangling link: make the file it names
    }
    replaces_ = exists;
    const std::string folder = folder_of(target_);
    // A new file's mode comes from the kernel: 0666 less the umask, which is
    // never changed here. A replacement starts private and takes the old
    // file's owner, group and mode below.
    const mode_t mode = exists ? 0600 : 0666;
    remove_left_temporaries(folder);
#ifdef O_TMPFILE
    fd_ = open_retrying(folder.c_str(), O_TMPFILE | O_WRONLY, mode);
    unnamed_ = fd_ >= 0;
    if (unnamed_) flock(fd_, LOCK_SH);  // held once it is named, at commit
#endif
    for (int tries = 0; fd_ < 0 && tries < 100; ++tries) {
        temp_ = temporary_name(folder);
        fd_ = open_retrying(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
        if (fd_ < 0 && errno != EEXIST) break;
        // Where locks are not to be had (some network file systems), no
        // clean-up removes the file either.
        if (fd_ >= 0) flock(fd_, LOCK_SH);
        if (fd_ >= 0 && !still_named(fd_, temp_)) {
            close(fd_);
            fd_ = -1;
            errno = EEXIST;  // removed before it was locked: another name
        }
    }
    if (fd_ < 0) {
        fail(errno);
        temp_.clear();
        return;
    }
    if (!exists) return;
    const bool same_owner = st.st_uid == geteuid() && st.st_gid == getegid();
    if (!same_owner && fchown(fd_, st.st_uid, st.st_gid) != 0) {
        // The replacement cannot be handed to the file's owner and group.
        // Writing in place instead would lose the old font on a failure
        // part way, so the save is refused and the file left as it is.
        fail_because("owned by another user or group, whom a new copy cannot be given to; the file is unchanged");
        discard();
        return;
    }
    // The old file's mode is given at commit, once every byte is written:
    // a change of owner, and any write by a user without privileges, clear
    // the set-user-ID bit.
    mode_ = st.st_mode & 07777;
}

SaveFile::~SaveFile() { discard(); }

bool SaveFile::write_in_place() {
    through_ = true;
    fd_ = open_retrying(target_.c_str(), O_WRONLY | O_TRUNC, 0);
    if (fd_ < 0) fail(errno);
    return fd_ >= 0;
}

bool SaveFile::write(const void* data, size_t size) {
    if (fd_ < 0 || !error_.empty()) return false;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd_, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fail(n < 0 ? errno : EIO);
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool SaveFile::commit() {
    if (fd_ < 0 || !error_.empty()) {
        if (error_.empty()) fail(EBADF);
        discard();
        return false;
    }
    if (!through_ && replaces_ && fchmod(fd_, mode_) != 0) fail(errno);
    if (!through_ && fsync(fd_) != 0) fail(errno);
    bool linked_at_target = false;
#ifdef O_TMPFILE
    if (error_.empty() && unnamed_) {
        // Named now: at the target itself when it is new, else beside it.
        const std::string proc = "/proc/self/fd/" + std::to_string(fd_);
        bool linked = false;
        if (!replaces_) linked = linked_at_target =
            linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0;
        for (int tries = 0; !linked && tries < 100; ++tries) {
            temp_ = temporary_name(folder_of(target_));
            if (linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, temp_.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
            const int e = errno;
            temp_.clear();
            if (e != EEXIST) {
                fail(e);
                break;
            }
        }
    }
#endif
    // A duplicate keeps the named copy's lock from the close (whose result
    // counts) to the rename.
    const int lock = temp_.empty() ? -1 : fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (!temp_.empty() && lock < 0 && error_.empty()) fail(errno);
    if (close(fd_) != 0 && error_.empty()) {
        fail(errno);
        // A new file already named at the target goes again: a failed save
        // leaves things as they were.
        if (linked_at_target) unlink(target_.c_str());
    }
    fd_ = -1;
    if (error_.empty() && !temp_.empty()) {
        if (std::rename(temp_.c_str(), target_.c_str()) == 0) temp_.clear();
        else fail(errno);
    }
    const bool ok = error_.empty();
    discard();
    if (lock >= 0) close(lock);
    return ok;
}

void SaveFile::fail(int error_number) { fail_because(std::strerror(error_number)); }

void SaveFile::fail_because(const std::string& cause) {
    if (cause_.empty()) cause_ = cause, error_ = "cannot save '" + path_ + "': " + cause;
}

void SaveFile::discard() {
    // Removed while still locked by this save.
    if (!temp_.empty()) unlink(temp_.c_str());
    temp_.clear();
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

bool save_font(const SDL_Font* font, const char* path) {
    if (font == nullptr || path == nullptr) {
        set_error("SDL_write_font", font == nullptr ? "no font" : "no path");
        return false;
    }
    try {
        // Refused before the file is touched: a save never replaces a
        // font with one that cannot be read back.
        if (const std::string why = unwritable_reason(font); !why.empty()) {
            set_error("cannot save '" + std::string(path) + "'", why);
            return false;
        }
        SaveFile out(path);
        std::string why;
        if (out.is_open() && write_font_bytes(font, out, &why) && out.commit()) return true;
        set_error("cannot save '" + std::string(path) + "'", why.empty() ? out.cause() : why);
    } catch (const std::bad_alloc&) {
        set_error("cannot save '" + std::string(path) + "'", "out of memory");
    }
    return false;
}

}  // namespace mxfont

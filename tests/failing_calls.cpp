/*
 * Stands between the code under test and the C library: the linker sends each call of open, read
 * and the rest to its __wrap_ function, and __real_ names the library's own. A wrapper first asks
 * fails(), which consults the plan in g_failing_calls and counts the call; if it is to fail, the
 * wrapper returns -1 with errno set. Otherwise the call goes through, with reads and writes cut to
 * the plan's transfer limit.
 */
#include "tests/failing_calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>

// Null means nothing is armed; ArmedCalls sets and clears it.
FailingCalls* g_failing_calls = nullptr;

const char* call_name(Call call) {
    // In the order of the Call enumerators, whose values index it.
    static const char* const names[] = {"open", "read", "write", "fsync", "fchmod", "fchown", "linkat", "rename", "close"};
    return names[static_cast<int>(call)];
}

extern "C" {
int __real_open(const char* path, int flags, ...);
ssize_t __real_read(int fd, void* data, size_t size);
ssize_t __real_write(int fd, const void* data, size_t size);
int __real_fsync(int fd);
int __real_fchmod(int fd, mode_t mode);
int __real_fchown(int fd, uid_t uid, gid_t gid);
int __real_linkat(int from_dir, const char* from, int to_dir, const char* to, int flags);
int __real_rename(const char* from, const char* to);
int __real_close(int fd);
}

namespace {

// True (with errno set) when this call is to fail.
bool fails(Call call) {
    if (g_failing_calls == nullptr) return false;
    // With skip = 2 and times = 1, the first two calls pass, the third fails and later ones pass
    // again. While times is 0, skip is not counted down.
    CallFailure& f = (*g_failing_calls)[call];
    if (f.fired >= f.times) return false;
    if (f.skip > 0) {
        --f.skip;
        return false;
    }
    ++f.fired;
    errno = f.error;
    return true;
}

// With a limit of 4, a request for 10 bytes becomes 4 and one for 3 stays 3.
size_t limited(size_t size) {
    const size_t limit = g_failing_calls != nullptr ? g_failing_calls->short_transfer : 0;
    return limit != 0 && size > limit ? limit : size;
}

}  // namespace

extern "C" int __wrap_open(const char* path, int flags, ...) {
    mode_t mode = 0;
    // The caller passes a mode only with these flags, and reading an absent argument is undefined.
    // O_TMPFILE includes the bit of O_DIRECTORY, so the whole mask is compared.
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    // Tested before fails(), so a refused unnamed file uses up neither a skip nor a planned
    // failure.
    if (g_failing_calls != nullptr && g_failing_calls->no_unnamed_files && (flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    if (fails(Call::open)) return -1;
    return __real_open(path, flags, mode);
}

extern "C" ssize_t __wrap_read(int fd, void* data, size_t size) {
    if (fails(Call::read)) return -1;
    return __real_read(fd, data, limited(size));
}

extern "C" ssize_t __wrap_write(int fd, const void* data, size_t size) {
    if (fails(Call::write)) return -1;
    return __real_write(fd, data, limited(size));
}

extern "C" int __wrap_fsync(int fd) { return fails(Call::fsync) ? -1 : __real_fsync(fd); }

extern "C" int __wrap_fchmod(int fd, mode_t mode) { return fails(Call::fchmod) ? -1 : __real_fchmod(fd, mode); }

extern "C" int __wrap_fchown(int fd, uid_t uid, gid_t gid) {
    return fails(Call::fchown) ? -1 : __real_fchown(fd, uid, gid);
}

extern "C" int __wrap_linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
    return fails(Call::linkat) ? -1 : __real_linkat(from_dir, from, to_dir, to, flags);
}

extern "C" int __wrap_rename(const char* from, const char* to) {
    return fails(Call::rename) ? -1 : __real_rename(from, to);
}

// A close that fails has still closed the descriptor, as on Linux.
extern "C" int __wrap_close(int fd) {
    if (!fails(Call::close)) return __real_close(fd);
    // The real close may change errno, so the planned error is kept and put back.
    const int error = errno;
    __real_close(fd);
    errno = error;
    return -1;
}

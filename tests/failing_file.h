// C stdio files (fopencookie) over memory that fail where a test says: a
// read error after some bytes, a write error (a full disk) after some
// bytes, or writes taken a few bytes at a time. SDL_RWFromFP makes SDL
// streams of them.
#ifndef MXFONT_TESTS_FAILING_FILE_H
#define MXFONT_TESTS_FAILING_FILE_H

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/types.h>

#include <algorithm>
#include <cstdint>
#include <vector>

struct FailingFile {
    std::vector<unsigned char> bytes;  // read from, or written to
    size_t at = 0;
    size_t fail_at = SIZE_MAX;  // reads past this fail with EIO, writes with ENOSPC
    size_t chunk = SIZE_MAX;    // at most this many bytes per write

    // A stdio file over this record, open for "r" or "w".
    FILE* open(const char* mode) {
        cookie_io_functions_t io{};
        io.read = [](void* c, char* buf, size_t size) -> ssize_t {
            auto* f = static_cast<FailingFile*>(c);
            if (f->at >= f->fail_at) return errno = EIO, -1;
            const size_t n = std::min({size, f->bytes.size() - std::min(f->at, f->bytes.size()), f->fail_at - f->at});
            if (n > 0) memcpy(buf, f->bytes.data() + f->at, n);
            f->at += n;
            return static_cast<ssize_t>(n);
        };
        io.write = [](void* c, const char* buf, size_t size) -> ssize_t {
            auto* f = static_cast<FailingFile*>(c);
            if (f->bytes.size() >= f->fail_at) return errno = ENOSPC, -1;
            const size_t n = std::min({size, f->fail_at - f->bytes.size(), f->chunk});
            f->bytes.insert(f->bytes.end(), buf, buf + n);
            return static_cast<ssize_t>(n);
        };
        io.close = [](void*) { return 0; };
        return fopencookie(this, mode, io);
    }
};

#endif

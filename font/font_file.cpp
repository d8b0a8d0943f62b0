// The font file at a path: the byte core of font_bytes.cpp read from a
// file descriptor, and written through SaveFile.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "font/font.h"
#include "font/font_bytes.h"
#include "font/save_file.h"
#include "font/sdl_error.h"

namespace {

// Reads through a buffer: the core asks for one column at a time, which
// would otherwise be one system call each.
class FileSource : public mxfont::ByteSource {
public:
    explicit FileSource(int fd) : fd_(fd), buffer_(64 * 1024) {}
    size_t read(void* data, size_t size) override {
        char* out = static_cast<char*>(data);
        size_t got = 0;
        while (got < size) {
            if (at_ == end_ && size - got >= buffer_.size() / 4) {  // large: straight in, no copy
                ssize_t n;
                do n = ::read(fd_, out + got, size - got);
                while (n < 0 && errno == EINTR);
                if (n < 0) error = std::string("cannot read: ") + std::strerror(errno);
                if (n <= 0) break;
                got += static_cast<size_t>(n);
                continue;
            }
            if (at_ == end_ && !refill()) break;
            const size_t n = std::min(size - got, end_ - at_);
            std::memcpy(out + got, buffer_.data() + at_, n);
            at_ += n, got += n;
        }
        return got;
    }

private:
    bool refill() {
        ssize_t n;
        do n = ::read(fd_, buffer_.data(), buffer_.size());
        while (n < 0 && errno == EINTR);
        if (n < 0) error = std::string("cannot read: ") + std::strerror(errno);
        at_ = 0;
        end_ = n > 0 ? static_cast<size_t>(n) : 0;
        return end_ > 0;
    }

    int fd_;
    size_t at_ = 0, end_ = 0;
    std::vector<char> buffer_;  // on the heap: callers' threads may have small stacks
};

// Opens the file for reading; a folder cannot be read as a font.
int open_font_file(const char* path) {
    int fd;
    do fd = open(path, O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        errno = EISDIR;
        return -1;
    }
    return fd;
}

}  // namespace

bool SDL_read_font(SDL_Font* font, const char* path) {
    if (font == nullptr) {
        mxfont::report_error("SDL_read_font: no font");
        return false;
    }
    SDL_free_font(font);
    if (path == nullptr) {
        mxfont::report_error("SDL_read_font: no path");
        return false;
    }
    int fd = -1;
    try {
        fd = open_font_file(path);
        if (fd < 0) {
            mxfont::set_error("cannot open '" + std::string(path) + "'", std::strerror(errno));
            return false;
        }
        FileSource source(fd);
        std::string why;
        const bool read = mxfont::read_font_bytes(font, source, &why);
        close(fd);
        fd = -1;
        // A refused metrics block is told even though the font reads.
        if (!why.empty()) mxfont::set_error("'" + std::string(path) + "'", why);
        return read;
    } catch (const std::bad_alloc&) {
        if (fd >= 0) close(fd);
        SDL_free_font(font);
        mxfont::report_out_of_memory("SDL_read_font");
        return false;
    }
}

void SDL_write_font(SDL_Font* font, const char* path) {
    try {
        mxfont::save_font(font, path);
    } catch (const std::bad_alloc&) {  // the message itself could not be made
        mxfont::report_out_of_memory("SDL_write_font");
    }
}

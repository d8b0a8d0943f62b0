// The font file at a path: the byte core of font_bytes.cpp read from a
// file descriptor, and written through SaveFile.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "font/font.h"
#include "font/font_bytes.h"
#include "font/save_file.h"

namespace {

class FileSource : public mxfont::ByteSource {
public:
    explicit FileSource(int fd) : fd_(fd) {}
    size_t read(void* data, size_t size) override {
        char* p = static_cast<char*>(data);
        size_t got = 0;
        while (got < size) {
            const ssize_t n = ::read(fd_, p + got, size - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        return got;
    }

private:
    int fd_;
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
        mxfont::set_error("SDL_read_font", "no font");
        return false;
    }
    SDL_free_font(font);
    if (path == nullptr) {
        mxfont::set_error("SDL_read_font", "no path");
        return false;
    }
    try {
        const int fd = open_font_file(path);
        if (fd < 0) {
            mxfont::set_error("cannot open '" + std::string(path) + "'", std::strerror(errno));
            return false;
        }
        FileSource source(fd);
        std::string why;
        const bool read = mxfont::read_font_bytes(font, source, &why);
        close(fd);
        if (!read) mxfont::set_error("'" + std::string(path) + "'", why);
        return read;
    } catch (const std::bad_alloc&) {
        SDL_free_font(font);
        SDL_SetError("out of memory");
        return false;
    }
}

void SDL_write_font(SDL_Font* font, const char* path) { mxfont::save_font(font, path); }

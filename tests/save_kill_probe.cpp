// A program that saves fonts and stops where it is told, so that a test
// can kill a save at a chosen moment and see what it leaves. Linked with
// the system calls a save makes wrapped (ld --wrap): at its STOP point it
// writes STOP and a newline to standard output and waits to be killed.
//
//   save_kill_probe PATH STOP [named]
//
// STOP: "write" (the 40th write of the font's bytes), "fsync", "rename",
// or "loop": save over and over, writing "saved" after each save. With
// "named" the file system is made to refuse unnamed files (O_TMPFILE), so
// the save makes a named temporary file from the start.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <string>

#include "font/font.h"

extern "C" {
ssize_t __real_write(int fd, const void* data, size_t size);
int __real_fsync(int fd);
int __real_rename(const char* from, const char* to);
int __real_open(const char* path, int flags, ...);
}

namespace {

std::string stop;
bool named = false;
int writes = 0;

void announce(const char* what) {
    const std::string line = std::string(what) + "\n";
    if (__real_write(1, line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(3);
}

void stop_at(const char* point) {
    if (stop != point) return;
    announce(point);
    for (;;) pause();
}

}  // namespace

extern "C" {

ssize_t __wrap_write(int fd, const void* data, size_t size) {
    if (++writes == 40) stop_at("write");
    return __real_write(fd, data, size);
}

int __wrap_fsync(int fd) {
    stop_at("fsync");
    return __real_fsync(fd);
}

int __wrap_rename(const char* from, const char* to) {
    stop_at("rename");
    return __real_rename(from, to);
}

int __wrap_open(const char* path, int flags, ...) {
#ifdef O_TMPFILE
    if (named && (flags & O_TMPFILE) == O_TMPFILE) return errno = EOPNOTSUPP, -1;
#endif
    mode_t mode = 0;
    bool with_mode = (flags & O_CREAT) != 0;
#ifdef O_TMPFILE
    with_mode |= (flags & O_TMPFILE) == O_TMPFILE;
#endif
    if (with_mode) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    return __real_open(path, flags, mode);
}

}  // extern "C"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    stop = argv[2];
    named = argc > 3 && std::strcmp(argv[3], "named") == 0;
    // About 1.3 MB, in 128 writes of one glyph each.
    SDL_Font font;
    SDL_zero(&font);
    SDL_init_font(&font, 50, 50, 7);
    do {
        SDL_ClearError();
        SDL_write_font(&font, argv[1]);
        if (*SDL_GetError() != '\0') return 1;
        writes = 0;
        if (stop == "loop") announce("saved");
    } while (stop == "loop");
    SDL_free_font(&font);
    return 0;
}

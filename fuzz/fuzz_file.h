// A scratch file for fuzz targets whose code under test reads a path.
#ifndef MXFONT_FUZZ_FUZZ_FILE_H
#define MXFONT_FUZZ_FUZZ_FILE_H

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

// One file per process, removed at exit; in memory (/dev/shm) where the
// system has it, since the font writer flushes every file to disk.
class ScratchFile {
public:
    explicit ScratchFile(const char* tag)
        : path_(std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/mxfont-fuzz-" + tag + "-" +
                std::to_string(getpid())) {}
    ~ScratchFile() { std::remove(path_.c_str()); }
    const char* path() const { return path_.c_str(); }
    void write(const uint8_t* data, size_t size) const {
        FILE* f = std::fopen(path_.c_str(), "wb");
        if (f == nullptr) __builtin_trap();
        if (size > 0 && std::fwrite(data, 1, size, f) != size) __builtin_trap();
        std::fclose(f);
    }

private:
    std::string path_;
};

#endif

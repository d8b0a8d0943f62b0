// Internal: a file written whole or not at all.
//
// The data goes to a new file beside the target, which replaces the target
// only when every write, the flush to disk and the close have succeeded. On
// any failure, or when the object is destroyed without commit(), the target
// is untouched and the temporary file is removed.
#ifndef MXFONT_FONT_ATOMIC_FILE_H
#define MXFONT_FONT_ATOMIC_FILE_H

#include <cstddef>
#include <string>

namespace mxfont {

class AtomicFile {
public:
    explicit AtomicFile(const char* path);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // False when the temporary file could not be made; writes then do nothing.
    bool is_open() const { return fd_ >= 0; }
    // Appends bytes; a failure is remembered and makes commit() fail.
    void write(const void* data, size_t size);
    // Moves the file into place. True on success.
    bool commit();

private:
    void discard();

    std::string target_;
    std::string temp_;
    int fd_ = -1;
    bool failed_ = false;
};

}  // namespace mxfont

#endif

// Internal: saving a file the way a user expects of "save".
//
// A regular file is replaced whole or not at all: the data goes to a new
// file in the same folder, which takes the old file's owner, group and
// mode and replaces it only once every write, the flush to disk and the
// close have succeeded. The new file is unnamed where the file system
// allows it, so that a save killed while writing leaves nothing behind;
// once named (".mxfsave-" and six characters) it is locked until its save
// ends, and the next save in the folder removes any such file that no
// save holds: what a killed save left. A new file is made the same way, with
// mode 0666 less the umask. A symbolic link is followed to the file it
// names, which is written or made; the link stays, and a loop of links is
// an error. Anything else that the path names (a FIFO, a device, a
// terminal) is written through, as a plain open would. A regular file of
// another user or group whose replacement cannot be given to them (saving
// into a shared folder as another user) is not saved: the save fails and
// the file stays as it was, rather than being written in place, where a
// failure part way would lose it.
#ifndef MXFONT_FONT_SAVE_FILE_H
#define MXFONT_FONT_SAVE_FILE_H

#include <sys/types.h>

#include <cstddef>
#include <string>

#include "font/font_bytes.h"

namespace mxfont {

class SaveFile : public ByteSink {
public:
    explicit SaveFile(const char* path);
    ~SaveFile();
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

    // False when the file cannot be written; error() says why.
    bool is_open() const { return fd_ >= 0; }
    // Appends bytes; false (and every later call false) once one fails.
    bool write(const void* data, size_t size) override;
    // Puts the file in place. True on success; otherwise error() says why
    // and a regular file that was there is as it was.
    bool commit();
    // "cannot save 'PATH': REASON" after a failure.
    const std::string& error() const { return error_; }
    // REASON alone.
    const std::string& cause() const { return cause_; }

private:
    void fail(int error_number);
    void fail_because(const std::string& cause);
    void discard();
    bool write_in_place();

    std::string path_;      // as the caller gave it, for messages
    std::string target_;    // the file that gets the data, links followed
    std::string temp_;      // the named temporary file, if one was made
    int fd_ = -1;
    bool through_ = false;  // writing the target itself
    bool unnamed_ = false;  // an O_TMPFILE file, named only at commit
    bool replaces_ = false; // a regular file is there
    mode_t mode_ = 0;       // its mode, given to the replacement
    std::string error_;
    std::string cause_;
};

// Saves the font to `path` through SaveFile; false with SDL's error set.
bool save_font(const SDL_Font* font, const char* path);

}  // namespace mxfont

#endif

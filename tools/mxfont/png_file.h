// Writing an SDL surface as an RGB PNG, whole or not at all, and reading
// any PNG.
#ifndef MXFONT_TOOLS_PNG_FILE_H
#define MXFONT_TOOLS_PNG_FILE_H

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mxfont {

// False with a message when the file cannot be written; then no file is left.
bool write_png(const char* path, SDL_Surface* surface, std::string& error);

struct PngReader;

// A PNG being read: open() reads its header, so that the caller can judge
// the picture by its declared size before read() decodes it.
class PngFile {
public:
    PngFile();
    ~PngFile();
    PngFile(const PngFile&) = delete;
    PngFile& operator=(const PngFile&) = delete;

    // False with a message when the file cannot be read or is not a PNG.
    bool open(const char* path, std::string& error);
    int width() const;
    int height() const;
    // The pixels as 0xRRGGBBAA, row by row. False with a message when the
    // picture declares more than max_pixels (refused before decoding) or
    // its data cannot be read. Data after the last row of a picture that is
    // not interlaced is not read.
    bool read(std::vector<uint32_t>& pixels, std::string& error, uint64_t max_pixels);

private:
    std::unique_ptr<PngReader> r_;
    std::string path_;
};

}  // namespace mxfont

#endif

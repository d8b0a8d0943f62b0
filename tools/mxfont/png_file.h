// Writing an SDL surface as an RGB PNG, whole or not at all.
#ifndef MXFONT_TOOLS_PNG_FILE_H
#define MXFONT_TOOLS_PNG_FILE_H

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace mxfont {

// False with a message when the file cannot be written; then no file is left.
bool write_png(const char* path, SDL_Surface* surface, std::string& error);

// The size a PNG declares, from its header alone. False with a message
// when the file cannot be read or is not a PNG.
bool png_size(const char* path, int& w, int& h, std::string& error);

// Reads any PNG as w x h pixels of 0xRRGGBBAA, row by row. False with a
// message when the file cannot be read, is not a PNG, or declares more
// than max_pixels (refused from its header, before decoding). Data after
// the last row of a picture that is not interlaced is not read.
bool read_png(const char* path, int& w, int& h, std::vector<uint32_t>& pixels, std::string& error,
              uint64_t max_pixels);

}  // namespace mxfont

#endif

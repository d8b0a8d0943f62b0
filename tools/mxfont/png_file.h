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

// Reads any PNG as w x h pixels of 0xRRGGBBAA, row by row. False with a
// message when the file cannot be read or is not a PNG.
bool read_png(const char* path, int& w, int& h, std::vector<uint32_t>& pixels, std::string& error);

}  // namespace mxfont

#endif

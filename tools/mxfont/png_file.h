// Writing an SDL surface as an RGB PNG, whole or not at all.
#ifndef MXFONT_TOOLS_PNG_FILE_H
#define MXFONT_TOOLS_PNG_FILE_H

#include <SDL.h>

#include <string>

namespace mxfont {

// False with a message when the file cannot be written; then no file is left.
bool write_png(const char* path, SDL_Surface* surface, std::string& error);

}  // namespace mxfont

#endif

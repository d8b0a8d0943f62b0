// Placeholders for the layout calls of draw.h until they are built: each
// draws or makes nothing and says so through SDL's error message.
#include "draw/draw.h"
#include <string>

#include "font/sdl_error.h"

namespace {
void pending(const char* name) { mxfont::report_error((std::string(name) + ": not built yet").c_str()); }
}  // namespace

SDL_Surface* SDL_RenderLayoutSolid(SDL_Font*, const SDL_TextStyle*, SDL_Color, const char*) { pending("SDL_RenderLayoutSolid"); return nullptr; }
SDL_Surface* SDL_RenderLayoutShaded(SDL_Font*, const SDL_TextStyle*, SDL_Color, SDL_Color, const char*) { pending("SDL_RenderLayoutShaded"); return nullptr; }
SDL_Surface* SDL_RenderLayoutBlended(SDL_Font*, const SDL_TextStyle*, SDL_Color, const char*) { pending("SDL_RenderLayoutBlended"); return nullptr; }

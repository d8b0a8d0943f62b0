#include "draw/surface_access.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace mxfont {

#ifdef __EMSCRIPTEN__

// Emscripten keeps a surface's lock count in JavaScript, not in the C
// record: SDL.surfaces maps the record's address to the canvas and count.
bool writable_directly(SDL_Surface* surface) {
    return EM_ASM_INT(
               {
                   var s = SDL.surfaces[$0];
                   return s === undefined || s.locked > 0 ? 1 : 0;
               },
               surface) != 0;
}

#else

bool writable_directly(SDL_Surface* surface) { return !SDL_MUSTLOCK(surface); }

#endif

}  // namespace mxfont

// Internal: whether printing may store straight into a surface's pixels,
// or must go through SDL_SetPixel, which locks around each pixel. The one
// place that knows how each SDL build answers it.
#ifndef MXFONT_DRAW_SURFACE_ACCESS_H
#define MXFONT_DRAW_SURFACE_ACCESS_H

#include <SDL.h>

namespace mxfont {

// SDL 1.2 and its compatibility layer: when the surface needs no lock.
// Emscripten's SDL, whose every surface "needs" one: when the caller holds
// the surface's lock (its pixels are then in memory, and the per-pixel
// locks would only be nested calls into JavaScript that do nothing), or
// when its SDL does not know the surface (one made in memory by hand, with
// no canvas behind it).
bool writable_directly(SDL_Surface* surface);

}  // namespace mxfont

#endif

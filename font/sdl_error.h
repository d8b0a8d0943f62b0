// Internal: the library's one way of setting SDL's error message, the
// place that knows how each SDL build keeps it.
#ifndef MXFONT_FONT_SDL_ERROR_H
#define MXFONT_FONT_SDL_ERROR_H

namespace mxfont {

// Makes `message` what SDL_GetError gives. Emscripten's SDL_SetError drops
// every message (its SDL_GetError gives "unknown SDL-emscripten error"), so
// there the message is kept here and SDL_GetError is pointed at it.
void report_error(const char* message);

}  // namespace mxfont

#endif

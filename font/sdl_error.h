// Internal: the library's one way of setting SDL's error message, the
// place that knows how each SDL build keeps it.
#ifndef MXFONT_FONT_SDL_ERROR_H
#define MXFONT_FONT_SDL_ERROR_H

namespace mxfont {

// Makes `message` what SDL_GetError gives. Emscripten's SDL_SetError drops
// every message (its SDL_GetError gives "unknown SDL-emscripten error"), so
// there the message is kept here and SDL_GetError is pointed at it.
void report_error(const char* message);

// "CALLER: out of memory", made without allocating: for the handlers that
// keep std::bad_alloc from reaching a C caller.
void report_out_of_memory(const char* caller) noexcept;

}  // namespace mxfont

#endif

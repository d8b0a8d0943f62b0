// Placeholders for the layout calls of draw.h until they are built: each
// draws or makes nothing and says so through SDL's error message.
#include "draw/draw.h"
#include <string>

#include "font/sdl_error.h"

namespace {
// Builds the whole message, such as "SDL_PrintString: not built yet", in a temporary string that
// lives until report_error returns, so report_error must not keep the pointer.
void pending(const char* name) { mxfont::report_error((std::string(name) + ": not built yet").c_str()); }
}  // namespace

void SDL_PrintString(SDL_Surface*, SDL_Font*, int, int, Uint32, const char*) { pending("SDL_PrintString"); }
void SDL_PrintStringSized(SDL_Surface*, SDL_Font*, int, int, int, int, Uint32, const char*) { pending("SDL_PrintStringSized"); }
// The 0 x 0 result is also what an empty text could measure; only the error message tells the two
// apart.
SDL_TextSize SDL_MeasureString(SDL_Font*, int, int, const char*) { pending("SDL_MeasureString"); return SDL_TextSize{0, 0}; }
SDL_TextSize SDL_MeasureStringSized(SDL_Font*, int, int, int, int, const char*) { pending("SDL_MeasureStringSized"); return SDL_TextSize{0, 0}; }
// The variable arguments are never read, so no va_start is needed and the format may be anything,
// even null.
void SDL_PrintLayout(SDL_Surface*, SDL_Font*, int, int, Uint32, const SDL_TextStyle*, const char*, ...) { pending("SDL_PrintLayout"); }
void SDL_PrintLayoutV(SDL_Surface*, SDL_Font*, int, int, Uint32, const SDL_TextStyle*, const char*, va_list) { pending("SDL_PrintLayoutV"); }
void SDL_PrintLayoutString(SDL_Surface*, SDL_Font*, int, int, Uint32, const SDL_TextStyle*, const char*) { pending("SDL_PrintLayoutString"); }
// The empty braces zero the metrics, so a caller reads no lines and empty boxes.
SDL_TextMetrics SDL_MeasureLayout(SDL_Font*, const SDL_TextStyle*, const char*, ...) { pending("SDL_MeasureLayout"); return SDL_TextMetrics{}; }
SDL_TextMetrics SDL_MeasureLayoutV(SDL_Font*, const SDL_TextStyle*, const char*, va_list) { pending("SDL_MeasureLayoutV"); return SDL_TextMetrics{}; }
SDL_TextMetrics SDL_MeasureLayoutString(SDL_Font*, const SDL_TextStyle*, const char*) { pending("SDL_MeasureLayoutString"); return SDL_TextMetrics{}; }
// False tells the caller that neither output was written.
bool SDL_GlyphLayout(SDL_Font*, const SDL_TextStyle*, int, int*, SDL_Rect*) { pending("SDL_GlyphLayout"); return false; }

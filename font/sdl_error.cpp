#include "font/sdl_error.h"

#include <SDL.h>

#include <cstdio>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstring>
#endif

namespace mxfont {

#ifdef __EMSCRIPTEN__

void report_error(const char* message) {
    // As much as SDL 1.2 keeps of a message; SDL_GetError returns what
    // SDL.errorMessage points to.
    static char kept[128];
    std::strncpy(kept, message, sizeof kept - 1);
    kept[sizeof kept - 1] = '\0';
    EM_ASM({ SDL.errorMessage = $0; }, kept);
}

#else

void report_error(const char* message) { SDL_SetError("%s", message); }

#endif

void report_out_of_memory(const char* caller) noexcept {
    char message[128];
    std::snprintf(message, sizeof message, "%s: out of memory", caller);
    report_error(message);
}

}  // namespace mxfont

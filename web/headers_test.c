/* The headers after Emscripten's SDL.h, whose SDL_zero(x) zeroes an object:
   ours takes a pointer, and zeroes what it points to. Exits 0 when it did.
   headers_test.cpp compiles this same file as C++. */
#include <SDL.h>
#include <stdio.h>
#include <string.h>

#include "draw/draw.h"
#include "font/font.h"

int main(void) {
    SDL_Font font;
    unsigned char* bytes = (unsigned char*)&font;
    size_t i;
    memset(&font, 0xA5, sizeof font);
    SDL_zero(&font);
    for (i = 0; i < sizeof font; ++i)
        if (bytes[i] != 0) {
            printf("byte %u of the font is %u after SDL_zero\n", (unsigned)i, bytes[i]);
            return 1;
        }
#ifdef __cplusplus
    puts("SDL_zero(&font) zeroed the font (C++)");
#else
    puts("SDL_zero(&font) zeroed the font (C)");
#endif
    return 0;
}

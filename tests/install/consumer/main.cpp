// Uses the installed mxfont: draws one glyph and checks the pixel.
#include <draw/draw.h>
#include <font/font.h>

#include <cstdio>

// Exits with 0 only if the pixel at the text position took the requested colour, so a build script
// can test the result.
int main() {
    SDL_Font font;
    SDL_zero(&font);
    SDL_init_font(&font, 2, 2, 1);
    SDL_Surface* surface = SDL_CreateRGBSurface(SDL_SWSURFACE, 8, 8, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    SDL_PrintText(surface, &font, 1, 1, 0x123456, "%c", 'a');
    // Pitch is in bytes: pitch / 4 steps one 32-bit row, + 1 one column, giving (1, 1).
    Uint32 pixel = static_cast<Uint32*>(surface->pixels)[surface->pitch / 4 + 1];
    SDL_FreeSurface(surface);
    SDL_free_font(&font);
    std::printf("mxfont %d.%d.%d\n", MXFONT_MAJOR_VERSION, MXFONT_MINOR_VERSION, MXFONT_PATCHLEVEL);
    return pixel == 0x123456 ? 0 : 1;
}

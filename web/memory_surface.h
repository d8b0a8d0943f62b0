// A surface in memory, of 1 to 4 bytes per pixel, made without SDL:
// Emscripten's SDL makes every surface a 32-bit canvas, so the preview's
// surfaces of other pixel sizes are records of our own, which SDL's
// JavaScript does not know and printing stores into directly. Colours are
// mapped and read back as SDL 1.2 does for the tool's software surfaces:
// 8 bits through a 3-3-2 palette (the nearest colour), the others through
// their masks (low bits dropped, and replicated when read back). A 32-bit
// surface keeps red, green, blue and an opaque alpha in that byte order,
// which is the order a canvas takes, so that its pixels are shown as they
// are; printing stores a 32-bit pixel whole, whatever its masks.
#ifndef MXFONT_WEB_MEMORY_SURFACE_H
#define MXFONT_WEB_MEMORY_SURFACE_H

#include <SDL.h>

#include <cstdint>
#include <vector>

class MemorySurface {
public:
    // The pixels live in `storage`, which is kept from one surface to the
    // next to spare a large allocation per picture; they are what it held
    // before: fill the surface first.
    MemorySurface(int w, int h, int bits, std::vector<Uint8>& storage);
    MemorySurface(const MemorySurface&) = delete;
    MemorySurface& operator=(const MemorySurface&) = delete;

    SDL_Surface* get() { return &surface_; }
    int width() const { return surface_.w; }
    int height() const { return surface_.h; }
    Uint32 map(Uint8 r, Uint8 g, Uint8 b) const;
    void fill(int x, int y, int w, int h, Uint32 pixel);
    void put(int x, int y, Uint32 pixel);
    // Every pixel as red, green, blue and 255, row by row: the storage
    // itself for 32 bits, else converted into out. Valid while both are.
    const Uint8* rgba(std::vector<Uint8>& out) const;

private:
    template <int kBytes>
    void convert(Uint8* out) const;

    SDL_Color colors_[256];
    SDL_Palette palette_;
    SDL_PixelFormat format_;
    SDL_Surface surface_;
    std::vector<Uint8>& pixels_;
};

#endif

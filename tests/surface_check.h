// Software surfaces of each pixel size, and comparing a whole surface with
// an expected picture.
#ifndef MXFONT_TESTS_SURFACE_CHECK_H
#define MXFONT_TESTS_SURFACE_CHECK_H

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <memory>
#include <vector>

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// A zero-filled software surface of 8, 16, 24 or 32 bits per pixel.
inline SurfacePtr make_surface(int bits, int w, int h) {
    Uint32 r = 0, g = 0, b = 0;
    if (bits == 16) r = 0xF800, g = 0x07E0, b = 0x001F;
    if (bits >= 24) r = 0xFF0000, g = 0x00FF00, b = 0x0000FF;
    SurfacePtr s(SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, bits, r, g, b, 0));
    if (s) std::memset(s->pixels, 0, static_cast<size_t>(s->pitch) * h);
    return s;
}

// The value stored at (x, y), read as SDL reads it: 2 and 4 bytes in the
// machine's byte order, 3 bytes low byte first on little-endian machines
// and high byte first on big-endian ones.
inline Uint32 pixel_at(SDL_Surface* s, int x, int y) {
    const int bpp = s->format->BytesPerPixel;
    const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * bpp;
    Uint16 v16;
    Uint32 v32;
    switch (bpp) {
    case 1: return p[0];
    case 2: std::memcpy(&v16, p, 2); return v16;
    case 3:
        return SDL_BYTEORDER == SDL_BIG_ENDIAN ? Uint32{p[0]} << 16 | Uint32{p[1]} << 8 | p[2]
                                               : Uint32{p[2]} << 16 | Uint32{p[1]} << 8 | p[0];
    default: std::memcpy(&v32, p, 4); return v32;
    }
}

// What a surface of this pixel size keeps of a pixel value.
inline Uint32 stored(SDL_Surface* s, Uint32 pixel) {
    const int bpp = s->format->BytesPerPixel;
    return bpp == 4 ? pixel : pixel & ((1u << (8 * bpp)) - 1);
}

// An expected picture: w x h pixel values, row by row.
struct Picture {
    int w, h;
    std::vector<Uint32> pixels;
    Picture(int w_, int h_) : w(w_), h(h_), pixels(static_cast<size_t>(w_) * h_, 0) {}
    void set(long long x, long long y, Uint32 v) {
        if (x >= 0 && y >= 0 && x < w && y < h) pixels[static_cast<size_t>(y * w + x)] = v;
    }
    Uint32 at(int x, int y) const { return pixels[static_cast<size_t>(y) * w + x]; }
};

inline std::string hex(Uint32 v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", v);
    return text;
}

// Fails at the first pixel that differs, naming its position and both values.
inline ::testing::AssertionResult SurfaceMatches(SDL_Surface* s, const Picture& expected) {
    if (s->w != expected.w || s->h != expected.h)
        return ::testing::AssertionFailure() << "surface is " << s->w << "x" << s->h << ", picture "
                                             << expected.w << "x" << expected.h;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            const Uint32 want = stored(s, expected.at(x, y)), got = pixel_at(s, x, y);
            if (want != got)
                return ::testing::AssertionFailure() << "first wrong pixel at (" << x << ", " << y
                                                     << "): expected " << hex(want) << ", actual "
                                                     << hex(got);
        }
    return ::testing::AssertionSuccess();
}

#endif

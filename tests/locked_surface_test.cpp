// A surface that needs locking, with SDL's real lock (this test is linked
// without the lock wrappers of the other drawing tests): drawing on it
// with one lock held around the calls gives the same pixels as drawing
// with each pixel locked on its own, and as drawing on a plain surface.
#include <gtest/gtest.h>

#include "draw/draw.h"
#include "tests/surface_check.h"

namespace {

// A colour-keyed, RLE-accelerated surface after its first blit, which is
// when SDL encodes it. SDL 1.2.15 then needs it locked; the compatibility
// layer over SDL2 never does, for this or any other surface.
SurfacePtr rle_surface(int bits, int w, int h) {
    SurfacePtr s = make_surface(bits, w, h);
    SDL_SetColorKey(s.get(), SDL_SRCCOLORKEY | SDL_RLEACCEL, 0);
    SurfacePtr target = make_surface(bits, w, h);
    SDL_BlitSurface(s.get(), nullptr, target.get(), nullptr);
    return s;
}

std::vector<Uint8> pixels_of(SDL_Surface* s) {
    SDL_LockSurface(s);
    const Uint8* p = static_cast<const Uint8*>(s->pixels);
    std::vector<Uint8> bytes(p, p + static_cast<size_t>(s->pitch) * s->h);
    SDL_UnlockSurface(s);
    return bytes;
}

}  // namespace

TEST(LockedSurface, OneOuterLockGivesTheSamePixels) {
    SDL_Font font;
    SDL_zero(&font);
    SDL_init_builtin_font(&font);
    const char* text = "Locked\nonce";
    SDL_TextStyle style{};
    style.flags = SDL_TEXT_BACKGROUND | SDL_TEXT_ITALIC | SDL_TEXT_UNDERLINE;
    style.background = 0x121212;
    for (int bits : {8, 16, 24, 32}) {
        SCOPED_TRACE(::testing::Message() << bits << " bits");
        SurfacePtr plain = make_surface(bits, 64, 32), each = rle_surface(bits, 64, 32), once = rle_surface(bits, 64, 32);
        if (!SDL_MUSTLOCK(each.get()))
            GTEST_SKIP() << "this SDL never needs a surface locked (the compatibility layer over SDL2 drops "
                            "SDL_RLEACCEL and SDL_HWSURFACE, and its surfaces have no offset), so no real "
                            "lock can be tested here";
        SDL_PrintText(plain.get(), &font, 1, 1, 0x5A5A5A, "%s", text);
        SDL_PrintText(each.get(), &font, 1, 1, 0x5A5A5A, "%s", text);
        ASSERT_EQ(SDL_LockSurface(once.get()), 0);
        SDL_PrintText(once.get(), &font, 1, 1, 0x5A5A5A, "%s", text);
        SDL_PrintTextSized(once.get(), &font, 40, 1, 16, 26, 0x5A5A5A, "x");
        SDL_PrintLayoutString(once.get(), &font, 1, 20, 0x5A5A5A, &style, "Laid out");
        SDL_UnlockSurface(once.get());
        SDL_PrintTextSized(plain.get(), &font, 40, 1, 16, 26, 0x5A5A5A, "x");
        SDL_PrintTextSized(each.get(), &font, 40, 1, 16, 26, 0x5A5A5A, "x");
        SDL_PrintLayoutString(plain.get(), &font, 1, 20, 0x5A5A5A, &style, "Laid out");
        SDL_PrintLayoutString(each.get(), &font, 1, 20, 0x5A5A5A, &style, "Laid out");
        EXPECT_EQ(pixels_of(each.get()), pixels_of(plain.get()));
        EXPECT_EQ(pixels_of(once.get()), pixels_of(plain.get()));
    }
    SDL_free_font(&font);
}

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <utility>

#include "draw/draw.h"
#include "tests/lock_counter.h"
#include "tests/surface_check.h"

namespace {

std::vector<Uint8> surface_bytes(SDL_Surface* s) {
    const Uint8* p = static_cast<const Uint8*>(s->pixels);
    return {p, p + static_cast<size_t>(s->pitch) * s->h};
}

}  // namespace

// The bytes of 0x00112233 as each pixel size stores them: 2 and 4 bytes in
// the machine's byte order, 3 in SDL's (which follows it too).
TEST(PixelWriter, StoresTheLowBytesOfThePixelInOrder) {
    struct Case { int bits; std::vector<Uint8> bytes; };
    const bool big = SDL_BYTEORDER == SDL_BIG_ENDIAN;
    const std::vector<Case> cases = {
        {8, {0x33}},
        {16, big ? std::vector<Uint8>{0x22, 0x33} : std::vector<Uint8>{0x33, 0x22}},
        {24, big ? std::vector<Uint8>{0x11, 0x22, 0x33} : std::vector<Uint8>{0x33, 0x22, 0x11}},
        {32, big ? std::vector<Uint8>{0x00, 0x11, 0x22, 0x33} : std::vector<Uint8>{0x33, 0x22, 0x11, 0x00}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        SurfacePtr s = make_surface(c.bits, 4, 3);
        std::memset(s->pixels, 0xAA, static_cast<size_t>(s->pitch) * s->h);
        std::vector<Uint8> expected = surface_bytes(s.get());
        std::copy(c.bytes.begin(), c.bytes.end(), expected.begin() + s->pitch * 2 + 1 * c.bytes.size());
        SDL_SetPixel(s.get(), 1, 2, 0x00112233);
        EXPECT_EQ(surface_bytes(s.get()), expected);
    }
}

TEST(PixelWriter, PositionsOutsideTheSurfaceStoreNothing) {
    struct Pos { int x, y; };
    for (int bits : {8, 16, 24, 32}) {
        SurfacePtr s = make_surface(bits, 5, 4);
        for (Pos p : {Pos{-1, 0}, Pos{0, -1}, Pos{5, 0}, Pos{0, 4}, Pos{5, 4}, Pos{INT_MIN, INT_MIN},
                      Pos{INT_MAX, 0}, Pos{0, INT_MAX}})
            SDL_SetPixel(s.get(), p.x, p.y, 0xFFFFFFFF);
        EXPECT_TRUE(SurfaceMatches(s.get(), Picture(5, 4))) << bits << " bits";
    }
}

// Locking and unknown pixel sizes, for a single pixel and for a text: a
// surface that needs locking (by any of SDL's reasons) is locked and
// unlocked around each drawn pixel; a failed lock stores nothing and
// unlocks nothing; an unknown pixel size stores nothing and says so once
// per drawn pixel.
TEST(PixelWriter, EachDrawnPixelIsLockedWhenNeededAndReportsAnUnknownSize) {
    SDL_Font font;
    SDL_zero(&font);
    SDL_init_font(&font, 2, 3, 1);  // solid 2 x 3 glyphs, advance 1
    struct Writer {
        const char* name;
        int pixels;  // pixels drawn, overlaps counted each time
        std::function<void(SDL_Surface*)> write;
        std::vector<std::pair<int, int>> lit;
    };
    const std::vector<Writer> writers = {
        {"SDL_SetPixel", 1, [](SDL_Surface* s) { SDL_SetPixel(s, 1, 1, 0x5A); }, {{1, 1}}},
        {"SDL_PrintText", 12, [&](SDL_Surface* s) { SDL_PrintText(s, &font, 0, 0, 0x5A, "AB"); },
         {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}},
        // Laid out by the metrics worked out from the cells: each glyph
        // advances by its ink and a blank column; the background box is
        // the line's advance box, three rows high.
        {"SDL_PrintLayoutString", 12, [&](SDL_Surface* s) { SDL_PrintLayoutString(s, &font, 0, 0, 0x5A, nullptr, "AB"); },
         {{0, 0}, {1, 0}, {3, 0}, {4, 0}, {0, 1}, {1, 1}, {3, 1}, {4, 1}, {0, 2}, {1, 2}, {3, 2}, {4, 2}}},
        {"SDL_PrintLayoutString with a background", 12 + 18,
         [&](SDL_Surface* s) {
             SDL_TextStyle style{};
             style.flags = SDL_TEXT_BACKGROUND;
             style.background = 0x5A;
             SDL_PrintLayoutString(s, &font, 0, 0, 0x5A, &style, "AB");
         },
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1},
          {0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}}},
    };
    struct Need {
        const char* name;
        Uint32 flags;
        int offset;
        bool locks;
    };
    const Need needs[] = {{"software surface", 0, 0, false},
                          {"hardware surface", SDL_HWSURFACE, 0, true},
                          {"asynchronous blits", SDL_ASYNCBLIT, 0, true},
                          {"RLE-accelerated", SDL_RLEACCEL, 0, true},
                          {"non-zero offset", 0, 4, true}};
    for (const Writer& w : writers)
        for (const Need& n : needs)
            for (bool fail : {false, true})
                for (int bytes : {4, 5}) {
                    SCOPED_TRACE(::testing::Message() << w.name << ", " << n.name << (fail ? ", lock fails" : "")
                                                      << ", " << bytes << " bytes per pixel");
                    SurfacePtr s = make_surface(32, 8, 8);
                    s->flags |= n.flags;
                    s->offset = n.offset;
                    s->format->BytesPerPixel = static_cast<Uint8>(bytes);
                    g_lock_counter = LockCounter{};
                    g_lock_counter.fail = fail;
                    ::testing::internal::CaptureStderr();
                    w.write(s.get());
                    const std::string err = ::testing::internal::GetCapturedStderr();
                    const LockCounter counted = g_lock_counter;
                    g_lock_counter = LockCounter{};
                    s->flags &= ~n.flags;
                    s->offset = 0;
                    s->format->BytesPerPixel = 4;

                    const bool stores = !(n.locks && fail);
                    EXPECT_EQ(counted.locks, n.locks ? w.pixels : 0);
                    EXPECT_EQ(counted.unlocks, n.locks && !fail ? w.pixels : 0);
                    std::string messages;
                    for (int i = 0; stores && bytes == 5 && i < w.pixels; ++i) messages += "Error Unknown BitDepth!\n";
                    EXPECT_EQ(err, messages);
                    Picture expected(8, 8);
                    if (stores && bytes == 4)
                        for (auto [x, y] : w.lit) expected.set(x, y, 0x5A);
                    EXPECT_TRUE(SurfaceMatches(s.get(), expected));
                }
    SDL_free_font(&font);
}

TEST(PixelWriter, ScalingMapsFloorTheQuotient) {
    SDL_Font font;
    SDL_zero(&font);
    font.width = 10;
    font.height = 7;
    EXPECT_EQ(SDL_GetFX(&font, 19, 20), 9);
    EXPECT_EQ(SDL_GetFX(&font, 3, 4), 7);
    EXPECT_EQ(SDL_GetFZ(&font, 13, 14), 6);
    EXPECT_EQ(SDL_GetFX(&font, INT_MAX, INT_MAX), 10);  // no overflow in the product
    EXPECT_EQ(SDL_GetFX(&font, 5, 0), 0);
    EXPECT_EQ(SDL_GetFZ(&font, 5, -3), 0);
}

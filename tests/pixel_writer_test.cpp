#include <gtest/gtest.h>

#include <climits>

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

TEST(PixelWriter, LocksAroundEachStoreOnlyWhenTheSurfaceNeedsIt) {
    SurfacePtr s = make_surface(32, 4, 4);
    g_lock_counter = LockCounter{};
    SDL_SetPixel(s.get(), 1, 1, 5);
    EXPECT_EQ(g_lock_counter.locks, 0);  // plain software surface

    s->flags |= SDL_ASYNCBLIT;
    SDL_SetPixel(s.get(), 2, 1, 6);
    EXPECT_EQ(g_lock_counter.locks, 1);
    EXPECT_EQ(g_lock_counter.unlocks, 1);

    g_lock_counter.fail = true;  // a failed lock stores nothing and unlocks nothing
    SDL_SetPixel(s.get(), 3, 1, 7);
    EXPECT_EQ(g_lock_counter.locks, 2);
    EXPECT_EQ(g_lock_counter.unlocks, 1);
    s->flags &= ~SDL_ASYNCBLIT;
    g_lock_counter = LockCounter{};

    Picture expected(4, 4);
    expected.set(1, 1, 5);
    expected.set(2, 1, 6);
    EXPECT_TRUE(SurfaceMatches(s.get(), expected));
}

TEST(PixelWriter, UnknownPixelSizeSaysSoAndStoresNothing) {
    SurfacePtr s = make_surface(32, 4, 4);
    s->format->BytesPerPixel = 5;
    ::testing::internal::CaptureStderr();
    SDL_SetPixel(s.get(), 1, 1, 0xFFFFFFFF);
    std::string err = ::testing::internal::GetCapturedStderr();
    s->format->BytesPerPixel = 4;
    EXPECT_EQ(err, "Error Unknown BitDepth!\n");
    EXPECT_TRUE(SurfaceMatches(s.get(), Picture(4, 4)));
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

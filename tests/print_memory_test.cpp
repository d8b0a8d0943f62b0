// What a prepared font's prints allocate: nothing once the font is
// prepared and the surface layout seen, scaled or not, and the offsets of layouts no
// longer printed on are given back. Counted through the tests' operator new.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "draw/draw.h"
#include "tests/counted_new.h"
#include "tests/surface_check.h"

namespace {

struct Layout {
    int bits, w;
};

// The built-in font, prepared.
struct PreparedBuiltin {
    SDL_Font font;
    PreparedBuiltin() {
        SDL_zero(&font);
        SDL_init_builtin_font(&font);
        SDL_prepare_font(&font);
    }
    ~PreparedBuiltin() { SDL_free_font(&font); }
};

// Prints of the kinds a game makes, on the surface.
void print_on(SDL_Surface* s, SDL_Font* font) {
    SDL_PrintText(s, font, 1, 1, 5, "Score");
    SDL_PrintText(s, font, 1, 15, 5, "%s", "Lives: 3\nAmmo: 17");
    SDL_PrintText(s, font, 1, 40, 5, "%s %4d", "Wave", 12);
    SDL_PrintText(s, font, -3, -4, 5, "clipped");  // partly off the surface
    SDL_PrintTextSized(s, font, 1, 30, 16, 26, 5, "%s", "x2");
    SDL_PrintTextSized(s, font, 50, 10, 32, 52, 5, "Go");
    // More rectangles than a print keeps without the heap when it makes
    // them itself.
    SDL_PrintTextSized(s, font, 0, 0, 24, 30, 5, "%s", "The quick brown fox jumps over the lazy dog. 0123456789 "
                                                       "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG! @#$%&*()");
}

}  // namespace

TEST(PrintMemory, APreparedFontPrintsWithoutAllocatingOnLayoutsItHasSeen) {
    PreparedBuiltin prepared;
    ASSERT_NE(prepared.font.prepared, nullptr);
    const Layout layouts[] = {{8, 120}, {16, 120}, {24, 120}, {32, 120}, {32, 136}, {8, 97}};
    std::vector<SurfacePtr> surfaces;
    for (const Layout& l : layouts) surfaces.push_back(make_surface(l.bits, l.w, 64));
    for (const SurfacePtr& s : surfaces) print_on(s.get(), &prepared.font);  // the first print on each layout
    const long before = counted_new::made;
    for (int round = 0; round < 3; ++round)
        for (const SurfacePtr& s : surfaces) print_on(s.get(), &prepared.font);
    EXPECT_EQ(counted_new::made - before, 0);
}

// Printing on ever new layouts, as a program that draws each string onto a
// surface of its own does, or at ever new sizes, as a zoom does: the blocks
// alive stay as many as after the first few, and freeing the font gives
// them all back.
TEST(PrintMemory, LayoutsAndSizesNoLongerPrintedOnGiveTheirMemoryBack) {
  for (bool sizes : {false, true}) {
    SCOPED_TRACE(sizes ? "sizes" : "layouts");
    const long at_start = counted_new::live;
    {
        PreparedBuiltin prepared;
        SurfacePtr one = make_surface(32, 200, 40);
        auto print_on_layouts = [&](int first, int count) {
            for (int i = first; i < first + count; ++i) {
                if (sizes) {
                    SDL_PrintTextSized(one.get(), &prepared.font, 0, 0, 9 + i % 20, 10 + i / 20, 5, "%s", "text");
                    continue;
                }
                SurfacePtr s = make_surface(i % 2 == 0 ? 32 : 16, 64 + i, 16);
                SDL_PrintText(s.get(), &prepared.font, 0, 0, 5, "%s", "text");
            }
        };
        print_on_layouts(0, 40);
        const long after_40 = counted_new::live;
        print_on_layouts(40, 200);
        EXPECT_EQ(counted_new::live, after_40);
        // The layouts (or sizes) printed on lately are kept: printing on the
        // last ones again allocates nothing; the first ones gave theirs up.
        long before = counted_new::made;
        const int kept = sizes ? 5 : 10;
        print_on_layouts(240 - kept, kept);
        EXPECT_EQ(counted_new::made - before, 0);
        before = counted_new::made;
        print_on_layouts(0, 1);
        EXPECT_GT(counted_new::made - before, 0);
    }
    EXPECT_EQ(counted_new::live, at_start);
  }
}

// The first print on a layout when no memory is left for its offsets: the
// same pixels, stored one by one, and no exception.
TEST(PrintMemory, APrintWithoutMemoryForItsOffsetsDrawsThePixelsAllTheSame) {
    PreparedBuiltin prepared;
    SDL_Font plain;
    SDL_zero(&plain);
    SDL_init_builtin_font(&plain);
    for (int bits : {8, 16, 24, 32}) {
        SCOPED_TRACE(bits);
        SurfacePtr want = make_surface(bits, 90, 20), got = make_surface(bits, 90, 20);
        SDL_PrintText(want.get(), &plain, 2, 3, 5, "%s", "No memory");
        counted_new::allocations_left = 0;
        counted_new::refused = false;
        EXPECT_NO_THROW(SDL_PrintText(got.get(), &prepared.font, 2, 3, 5, "%s", "No memory"));
        counted_new::allocations_left = -1;
        EXPECT_TRUE(counted_new::refused);
        Picture expected(90, 20);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 90; ++x) expected.set(x, y, pixel_at(want.get(), x, y));
        EXPECT_TRUE(SurfaceMatches(got.get(), expected));
    }
    SDL_free_font(&plain);
}

namespace {

// Prints on a thread of its own, as a program's worker threads do.
SurfacePtr printed_on_a_thread(SDL_Font* font, const char* text) {
    SurfacePtr s = make_surface(32, 90, 20);
    std::thread([&] { SDL_PrintText(s.get(), font, 2, 3, 5, "%s", text); }).join();
    return s;
}

// The picture of the text in the built-in font, unprepared.
Picture printed_plain(const char* text) {
    SDL_Font plain;
    SDL_zero(&plain);
    SDL_init_builtin_font(&plain);
    SurfacePtr s = make_surface(32, 90, 20);
    SDL_PrintText(s.get(), &plain, 2, 3, 5, "%s", text);
    SDL_free_font(&plain);
    Picture want(90, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 90; ++x) want.set(x, y, pixel_at(s.get(), x, y));
    return want;
}

}  // namespace

// A thread that prints takes what its prints need to find a font's kept
// sets safely once, and gives it back when it ends: threads that come and
// go, one after another, take no more memory than the first.
TEST(PrintMemory, ThreadsThatComeAndGoTakeNoMoreMemory) {
    PreparedBuiltin prepared;
    const Picture want = printed_plain("threads");
    EXPECT_TRUE(SurfaceMatches(printed_on_a_thread(&prepared.font, "threads").get(), want));
    const long live = counted_new::live;
    for (int i = 0; i < 40; ++i) {
        SurfacePtr s = printed_on_a_thread(&prepared.font, "threads");
        EXPECT_TRUE(SurfaceMatches(s.get(), want)) << i;
        s.reset();
        EXPECT_EQ(counted_new::live, live) << i;
    }
}

namespace {

// Prints as its thread ends, after the thread gave back what its prints
// used: made before the thread's first print, it is destroyed after what
// that print made.
struct PrintsAtThreadEnd {
    SDL_Surface* surface = nullptr;
    SDL_Font* font = nullptr;
    ~PrintsAtThreadEnd() {
        if (surface != nullptr) SDL_PrintText(surface, font, 2, 3, 5, "%s", "at the end");
    }
};
thread_local PrintsAtThreadEnd prints_at_thread_end;

}  // namespace

// Such a print draws as any other, and what it used goes back with it:
// threads that print so, one after another, take no more memory either.
TEST(PrintMemory, APrintFromAThreadLocalDestructorDrawsAllTheSame) {
    PreparedBuiltin prepared;
    const Picture want = printed_plain("at the end");
    long live = -1;
    for (int i = 0; i < 40; ++i) {
        SurfacePtr early = make_surface(32, 90, 20), late = make_surface(32, 90, 20);
        std::thread([&] {
            prints_at_thread_end.font = &prepared.font;  // made now, before the thread's first print
            SDL_PrintText(early.get(), &prepared.font, 2, 3, 5, "%s", "at the end");
            prints_at_thread_end.surface = late.get();
        }).join();
        EXPECT_TRUE(SurfaceMatches(early.get(), want)) << i;
        EXPECT_TRUE(SurfaceMatches(late.get(), want)) << i;
        early.reset(), late.reset();
        if (live < 0) live = counted_new::live;
        EXPECT_EQ(counted_new::live, live) << i;
    }
}

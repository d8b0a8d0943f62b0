// Text on a surface of its own: its size, pixel values, palette, colour
// key and alpha, each style, and the picture a blit of it gives beside the
// same text printed straight onto the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/draw.h"
#include "tests/glyph_art.h"
#include "tests/surface_check.h"

namespace {

struct FontFree {
    void operator()(SDL_Font* f) const {
        SDL_free_font(f);
        delete f;
    }
};
using FontPtr = std::unique_ptr<SDL_Font, FontFree>;

// A 3 x 4 font: 'A' a solid 3 x 3 block over a blank row, 'g' a column
// reaching the bottom row, 'W' its frame; carrying metrics that put 'A' one
// pixel right of the pen with an advance of 5, the space at 2, the
// baseline under row 3 one pixel below the line's top, and lines 6 apart.
FontPtr metric_font(bool prepared) {
    FontPtr f(new SDL_Font);
    SDL_zero(f.get());
    font_from_art(f.get(), 3, 4, 0,
                  {{'A', {"###", "###", "###"}},
                   {'g', {"  #", "  #", "  #", "  #"}},
                   {'W', {"###", "# #", "###"}}});
    SDL_FontMetrics m;
    SDL_get_font_metrics(f.get(), &m);
    m.glyphs['A'] = SDL_GlyphMetrics{5, 1};
    m.glyphs['g'] = SDL_GlyphMetrics{2, -2};
    m.glyphs['W'] = SDL_GlyphMetrics{4, 0};
    m.glyphs[' '] = SDL_GlyphMetrics{2, 0};
    m.ascent = 4, m.baseline = 3, m.descent = -2, m.line_skip = 6;
    EXPECT_TRUE(SDL_set_font_metrics(f.get(), &m));
    if (prepared) SDL_prepare_font(f.get());
    return f;
}

enum class Kind { solid, shaded, blended };

SDL_Surface* render(Kind kind, SDL_Font* font, const SDL_TextStyle* style, SDL_Color fg, SDL_Color bg,
                    const char* text) {
    switch (kind) {
    case Kind::solid: return SDL_RenderLayoutSolid(font, style, fg, text);
    case Kind::shaded: return SDL_RenderLayoutShaded(font, style, fg, bg, text);
    case Kind::blended: return SDL_RenderLayoutBlended(font, style, fg, text);
    }
    return nullptr;
}

const char* name_of(Kind kind) {
    return kind == Kind::solid ? "SDL_RenderLayoutSolid"
           : kind == Kind::shaded ? "SDL_RenderLayoutShaded"
                                  : "SDL_RenderLayoutBlended";
}

constexpr SDL_Color kInk{0x12, 0xC4, 0x56, 0}, kPaper{0x70, 0x08, 0xE0, 0};

Uint32 rgb(SDL_Color c) { return Uint32{c.r} << 16 | Uint32{c.g} << 8 | c.b; }

}  // namespace

// "A A\ngW" by the metrics alone: each glyph's cells at pen + left and one
// row below the line's top, the pen moved by each advance, the second line
// 6 rows down; the surface the advance box (the widest line, 12 pixels,
// and two lines). Solid is pixel 1 on a transparent 0, Shaded the same
// values with the background in the palette, Blended the colour with alpha
// 255 on alpha 0.
TEST(RenderLayout, PlacesGlyphsByTheMetricsOnASurfaceOfTheAdvanceBox) {
    Picture expected(12, 12);
    const GlyphArt a{'A', {"###", "###", "###"}}, g{'g', {"  #", "  #", "  #", "  #"}}, w{'W', {"###", "# #", "###"}};
    stamp(expected, a, 1, 1, 1, 1);
    stamp(expected, a, 8, 1, 1, 1);
    stamp(expected, g, -2, 7, 1, 1);
    stamp(expected, w, 2, 7, 1, 1);
    for (bool prepared : {false, true})
        for (Kind kind : {Kind::solid, Kind::shaded, Kind::blended}) {
            SCOPED_TRACE(std::string(name_of(kind)) + (prepared ? ", prepared" : ""));
            FontPtr font = metric_font(prepared);
            SurfacePtr s(render(kind, font.get(), nullptr, kInk, kPaper, "A A\ngW"));
            ASSERT_NE(s, nullptr) << SDL_GetError();
            ASSERT_EQ(s->w, 12);
            ASSERT_EQ(s->h, 12);
            if (kind == Kind::blended) {
                EXPECT_EQ(s->format->BitsPerPixel, 32);
                EXPECT_EQ(s->format->Amask, 0xFF000000u);
                EXPECT_NE(s->flags & SDL_SRCALPHA, 0u);
                for (int y = 0; y < 12; ++y)
                    for (int x = 0; x < 12; ++x)
                        ASSERT_EQ(pixel_at(s.get(), x, y), expected.at(x, y) ? 0xFF000000u | rgb(kInk) : rgb(kInk))
                            << x << ", " << y;
                continue;
            }
            EXPECT_EQ(s->format->BitsPerPixel, 8);
            EXPECT_TRUE(SurfaceMatches(s.get(), expected));
            const SDL_Color* colors = s->format->palette->colors;
            EXPECT_EQ(rgb(colors[1]), rgb(kInk));
            if (kind == Kind::solid) {
                EXPECT_NE(s->flags & SDL_SRCCOLORKEY, 0u);
                EXPECT_EQ(s->format->colorkey, 0u);
                EXPECT_EQ(rgb(colors[0]), 0xFFFFFFu - rgb(kInk));  // as SDL_ttf's: never seen through the key
            } else {
                EXPECT_EQ(s->flags & SDL_SRCCOLORKEY, 0u);
                EXPECT_EQ(rgb(colors[0]), rgb(kPaper));
            }
        }
}

// Every style, on its own surface, blitted onto a screen with a picture on
// it, gives the pixels that printing the same text with the same style
// straight onto that screen gives (Shaded: onto the box filled with its
// background first), for each kind and for the font prepared or not. The
// texts' widths differ, so the surfaces' pitches do too: more layouts than
// a prepared font keeps offsets for.
TEST(RenderLayout, BlittedItIsTheTextPrintedOnTheScreen) {
    struct Case {
        const char* name;
        SDL_TextStyle style;
        const char* text;
    };
    auto style = [](int flags) {
        SDL_TextStyle s{};
        s.flags = flags;
        return s;
    };
    SDL_TextStyle right = style(0), centred = style(SDL_TEXT_WRAP), spaced = style(0), scaled = style(0),
                  tabbed = style(0), boxed = style(SDL_TEXT_BACKGROUND);
    right.width = 40, right.align = SDL_ALIGN_RIGHT;
    centred.width = 14, centred.align = SDL_ALIGN_CENTER;
    spaced.letter_spacing = 3;
    scaled.glyph_w = 7, scaled.glyph_h = 9;
    tabbed.tab_width = 10;
    boxed.background = 0x00FF00;  // not drawn: the surface's own background stands behind the text
    const std::vector<Case> cases = {
        {"plain", style(0), "AgW A"},
        {"bold", style(SDL_TEXT_BOLD), "AgW A"},
        {"italic", style(SDL_TEXT_ITALIC), "AgW\nA"},
        {"underline", style(SDL_TEXT_UNDERLINE), " AgW "},
        {"strike-through", style(SDL_TEXT_STRIKETHROUGH), "AgW A"},
        {"every style", style(SDL_TEXT_BOLD | SDL_TEXT_ITALIC | SDL_TEXT_UNDERLINE | SDL_TEXT_STRIKETHROUGH), "WAg"},
        {"right-aligned in 40", right, "Ag\nW"},
        {"wrapped and centred in 14", centred, "AA W gg AW"},
        {"letter spacing 3", spaced, "AWAW"},
        {"scaled to 7 x 9", scaled, "Ag W"},
        {"tab stops of 10", tabbed, "A\tW\tg"},
        {"monospaced", style(SDL_TEXT_MONOSPACED), "gAW"},
        {"background flag", boxed, "A W"},
    };
    const Uint32 paper = rgb(kPaper), ink = rgb(kInk);
    for (bool prepared : {false, true}) {
        FontPtr font = metric_font(prepared);
        for (const Case& c : cases)
            for (Kind kind : {Kind::solid, Kind::shaded, Kind::blended}) {
                SCOPED_TRACE(std::string(c.name) + ", " + name_of(kind) + (prepared ? ", prepared" : ""));
                SurfacePtr text(render(kind, font.get(), &c.style, kInk, kPaper, c.text));
                ASSERT_NE(text, nullptr) << SDL_GetError();
                SDL_TextStyle unboxed = c.style;
                unboxed.flags &= ~SDL_TEXT_BACKGROUND;
                const SDL_TextMetrics m = SDL_MeasureLayoutString(font.get(), &unboxed, c.text);
                ASSERT_EQ(text->w, m.box.w);
                ASSERT_EQ(text->h, m.box.h);
                // Two screens with the same stripes; one gets the blit at
                // (5, 3), the other the print.
                SurfacePtr blitted = make_surface(32, 80, 40), printed = make_surface(32, 80, 40);
                for (SDL_Surface* s : {blitted.get(), printed.get()})
                    for (int y = 0; y < 40; ++y)
                        for (int x = 0; x < 80; ++x) SDL_SetPixel(s, x, y, (x + y) % 5 == 0 ? 0x808080 : 0x202020);
                SDL_Rect at{5, 3, 0, 0};
                ASSERT_EQ(SDL_BlitSurface(text.get(), nullptr, blitted.get(), &at), 0) << SDL_GetError();
                if (kind == Kind::shaded) {
                    SDL_Rect box{static_cast<Sint16>(5 + m.box.x), static_cast<Sint16>(3 + m.box.y),
                                 static_cast<Uint16>(m.box.w), static_cast<Uint16>(m.box.h)};
                    SDL_FillRect(printed.get(), &box, paper);
                }
                SDL_PrintLayoutString(printed.get(), font.get(), 5 - m.box.x, 3 - m.box.y, ink, &unboxed, c.text);
                Picture expected(80, 40);
                for (int y = 0; y < 40; ++y)
                    for (int x = 0; x < 80; ++x) expected.set(x, y, pixel_at(printed.get(), x, y) & 0xFFFFFF);
                for (int y = 0; y < 40; ++y)
                    for (int x = 0; x < 80; ++x) SDL_SetPixel(blitted.get(), x, y, pixel_at(blitted.get(), x, y) & 0xFFFFFF);
                EXPECT_TRUE(SurfaceMatches(blitted.get(), expected));
                // The style drew something: the case is not an empty one.
                bool any_ink = false;
                for (int y = 0; y < text->h; ++y)
                    for (int x = 0; x < text->w; ++x)
                        any_ink |= kind == Kind::blended ? pixel_at(text.get(), x, y) >> 24 == 255
                                                         : pixel_at(text.get(), x, y) == 1;
                EXPECT_TRUE(any_ink);
            }
    }
}

// Nothing to make: NULL and SDL's error naming why, for each kind. A text
// whose box has no width (bytes without glyphs), or that no SDL surface can
// hold: up to 16383 x 65535 pixels and 2 GB.
TEST(RenderLayout, RefusesWhatNoSurfaceCanHold) {
    struct Case {
        Kind kind;
        bool font;
        int line_skip;
        int width;  // the style's width: the box's
        const char* text;
        std::string error;  // after the call's name; empty: a surface is made
    };
    const std::vector<Case> cases = {
        {Kind::solid, false, 6, 0, "A", ": no font"},
        {Kind::shaded, true, 6, 0, nullptr, ": no text"},
        {Kind::blended, true, 6, 0, "", ": the text is empty"},
        {Kind::solid, true, 6, 0, "\x80\x81", ": the text's box is 0 x 6"},
        {Kind::solid, true, 6, 16383, "A", ""},
        {Kind::shaded, true, 6, 16384, "A",
         ": the text's box, 16384 x 6, is larger than an SDL surface of 8 bits may be"},
        {Kind::blended, true, 6, 16383, "A", ""},
        {Kind::blended, true, 6, 16384, "A",
         ": the text's box, 16384 x 6, is larger than an SDL surface of 32 bits may be"},
        {Kind::solid, true, 21845, 5, "A\nA\nA", ""},
        {Kind::solid, true, 21845, 5, "A\nA\nA\nA",
         ": the text's box, 5 x 87380, is larger than an SDL surface of 8 bits may be"},
        {Kind::shaded, true, 65535, 5, "A", ""},
        {Kind::shaded, true, 65536, 5, "A",
         ": the text's box, 5 x 65536, is larger than an SDL surface of 8 bits may be"},
        // 32771 rows of 65532 bytes: past 2 GB, though each size is allowed.
        {Kind::blended, true, 32771, 16383, "A",
         ": the text's box, 16383 x 32771, is larger than an SDL surface of 32 bits may be"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(name_of(c.kind)) + ", " + std::to_string(c.width) + " x " +
                     std::to_string(c.line_skip));
        FontPtr font = metric_font(false);
        SDL_FontMetrics m;
        SDL_get_font_metrics(font.get(), &m);
        m.line_skip = c.line_skip;
        SDL_set_font_metrics(font.get(), &m);
        SDL_TextStyle style{};
        style.width = c.width;
        SDL_ClearError();
        SurfacePtr s(render(c.kind, c.font ? font.get() : nullptr, &style, kInk, kPaper, c.text));
        if (c.error.empty()) {
            ASSERT_NE(s, nullptr) << SDL_GetError();
            EXPECT_EQ(s->w, c.width);
            EXPECT_GE(s->pitch, s->w * s->format->BytesPerPixel);
        } else {
            EXPECT_EQ(s, nullptr);
            EXPECT_EQ(std::string(SDL_GetError()), name_of(c.kind) + c.error);
        }
    }
}

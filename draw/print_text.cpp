// Printing: the layout walks' glyphs turned into stored pixels, for the
// layout of SDL_PrintText and for the layout by the face's metrics alike.
//
// Only pixels inside the surface's clip rectangle are stored. Surfaces that
// can be written directly (no lock needed, 1 to 4 bytes per pixel) are
// filled from a prepared font's pixel offsets, with masked vector stores
// row by row of the row masks made per call (where the processor has them),
// bit by bit of the column masks, or rectangle by rectangle, with the pixel
// size fixed at compile time and without
// per-pixel bounds tests for glyphs that lie wholly inside the clip
// rectangle. Every other surface gets SDL_SetPixel for each drawn pixel
// that lies inside it, so the lock is taken around each pixel.
#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <memory>

#include "draw/arguments.h"
#include "draw/cell_runs.h"
#include "draw/draw.h"
#include "draw/format_text.h"
#include "draw/metric_layout.h"
#include "draw/row_stores.h"
#include "draw/simd_level.h"
#include "draw/surface_access.h"
#include "draw/text_layout.h"

namespace {

using mxfont::ClipBox;
using mxfont::InkForm;
using mxfont::InkRect;
using mxfont::PlacedGlyph;

// The clip rectangle within the surface (SDL keeps it there; this holds
// even for a rectangle set by hand).
ClipBox clip_box(const SDL_Surface* s) {
    const SDL_Rect& c = s->clip_rect;
    return ClipBox{std::max<int32_t>(c.x, 0), std::max<int32_t>(c.y, 0), std::min<int32_t>(c.x + c.w, s->w),
                   std::min<int32_t>(c.y + c.h, s->h)};
}

template <int Bpp>
inline void store(Uint8* p, Uint32 pixel) {
    if constexpr (Bpp == 1) {
        *p = static_cast<Uint8>(pixel);
    } else if constexpr (Bpp == 2) {
        const Uint16 v = static_cast<Uint16>(pixel);
        std::memcpy(p, &v, 2);
    } else if constexpr (Bpp == 3) {  // in SDL's order, as SDL_SetPixel stores it
#if SDL_BYTEORDER == SDL_BIG_ENDIAN
        p[0] = static_cast<Uint8>(pixel >> 16);
        p[1] = static_cast<Uint8>(pixel >> 8);
        p[2] = static_cast<Uint8>(pixel);
#else
        p[0] = static_cast<Uint8>(pixel);
        p[1] = static_cast<Uint8>(pixel >> 8);
        p[2] = static_cast<Uint8>(pixel >> 16);
#endif
    } else {
        std::memcpy(p, &pixel, 4);
    }
}

// Fills w x h pixels whose top-left pixel starts at p, column by column:
// rectangles are narrow and tall (a column's run of cells), so the inner
// loop is the long one.
template <int Bpp>
inline void fill(Uint8* p, ptrdiff_t pitch, int32_t w, int32_t h, Uint32 pixel) {
    const ptrdiff_t height = h * pitch;
    for (int32_t col = 0; col < w; ++col, p += Bpp)
        for (ptrdiff_t row = 0; row < height; row += pitch) store<Bpp>(p + row, pixel);
}

// The surface's fields are copied once: the compiler cannot keep them in
// registers across the stores, which might change them.
template <int Bpp>
struct DirectWriter {
    Uint8* pixels;
    ptrdiff_t pitch;
    ClipBox box;
    Uint32 pixel;

    // A prepared font's pixels as offsets for this surface, when the walk
    // hands on its row masks; they are drawn from these at every level
    // (faster than the AVX-512 row stores at 16, 24 and 32 bits, within 3%
    // at 8), copying runs of `pattern`: the pixel's bytes 8 times, as
    // store() lays them.
    mxfont::OffsetsInUse in_use;
    Uint8 pattern[8 * Bpp];

    DirectWriter(SDL_Surface* s, Uint32 p, const SDL_PreparedFont* prepared_rows)
        : pixels(static_cast<Uint8*>(s->pixels)),
          pitch(s->pitch),
          box(clip_box(s)),
          pixel(p) {
        if (prepared_rows == nullptr) return;
        in_use = mxfont::pixel_offsets(*prepared_rows, pitch, Bpp);
        for (int i = 0; i < 8; ++i) store<Bpp>(pattern + i * Bpp, pixel);
    }

    // One pixel of value v at (x, y), which lies inside the clip rectangle.
    void plot(int32_t x, int32_t y, Uint32 v) const { store<Bpp>(pixels + y * pitch + x * Bpp, v); }

    // The offsets' stores of kind K (1 << K pixels each) for glyph `code`.
    template <int K>
    void runs(Uint8* origin, unsigned code) const {
        const mxfont::PixelOffsets& offsets = *in_use.offsets;
        const int32_t* at = offsets.at[K].data();
        for (uint32_t i = offsets.first[K][code], end = offsets.first[K][code + 1]; i < end; ++i)
            std::memcpy(origin + at[i], pattern, (1 << K) * Bpp);
    }

    void operator()(const PlacedGlyph& g) const {
        if (g.x < box.x0 || g.y < box.y0 || g.x + g.right >= box.x1 || g.y + g.bottom >= box.y1) {
            mxfont::for_each_visible_pixel(g, box, [&](int32_t x, int32_t y) {
                store<Bpp>(pixels + y * pitch + x * Bpp, pixel);
            });
            return;
        }
        // Wholly inside the clip rectangle: no bounds tests per pixel.
        Uint8* origin = pixels + g.y * pitch + g.x * Bpp;
        if (g.form == InkForm::rows) {
            // A prepared font's offsets give its stores, a run of pixels
            // each; row masks made per call are stored with vector stores,
            // at the level that has them.
            if (in_use.offsets != nullptr) {
                runs<3>(origin, g.code), runs<2>(origin, g.code), runs<1>(origin, g.code), runs<0>(origin, g.code);
                return;
            }
#if defined(__x86_64__) || defined(__i386__)
            return mxfont::store_rows<Bpp>(origin, pitch, g.rows, g.top, g.bottom, g.right, pixel);
#endif
        }
        if (g.form == InkForm::columns) {
            for (uint32_t c = 0; c < g.count; ++c) {
                Uint8* column = origin + c * Bpp;
                // The row's offset is multiplied out, not looked up: a load
                // here can wait on the stores before it whenever its address
                // matches one of theirs within a page, which cost up to a
                // fifth of the time, depending on where the stack lay.
                for (uint64_t m = g.columns[c]; m != 0; m &= m - 1) {
                    const ptrdiff_t row = static_cast<unsigned>(__builtin_ctzll(m));
                    store<Bpp>(column + row * pitch, pixel);
                }
            }
            return;
        }
        for (const InkRect* r = g.rects; r != g.rects + g.count; ++r)
            fill<Bpp>(origin + r->y0 * pitch + r->x0 * Bpp, pitch, r->x1 - r->x0, r->y1 - r->y0, pixel);
    }
};

// Through the pixel writer, pixel by pixel, for pixels on the surface.
struct PixelWriter {
    SDL_Surface* surface;
    Uint32 pixel;
    ClipBox box;

    PixelWriter(SDL_Surface* s, Uint32 p) : surface(s), pixel(p), box(clip_box(s)) {}

    void plot(int32_t x, int32_t y, Uint32 v) const { SDL_SetPixel(surface, x, y, v); }

    void operator()(const PlacedGlyph& g) const {
        mxfont::for_each_visible_pixel(g, box, [&](int32_t x, int32_t y) { SDL_SetPixel(surface, x, y, pixel); });
    }
};

void draw(SDL_Surface* surface, SDL_Font* font, int x, int y, int w, int h, Uint32 color, const char* text) {
    const bool direct = mxfont::writable_directly(surface);
    const int bpp = surface->format->BytesPerPixel;
    mxfont::TextLayout layout(font, w, h, direct);
    if (direct) {
        switch (bpp) {
        case 1: return layout.walk(text, x, y, DirectWriter<1>(surface, color, layout.prepared_rows()));
        case 2: return layout.walk(text, x, y, DirectWriter<2>(surface, color, layout.prepared_rows()));
        case 3: return layout.walk(text, x, y, DirectWriter<3>(surface, color, layout.prepared_rows()));
        case 4: return layout.walk(text, x, y, DirectWriter<4>(surface, color, layout.prepared_rows()));
        default: break;
        }
    }
    layout.walk(text, x, y, PixelWriter(surface, color));
}

void draw_formatted(SDL_Surface* surface, SDL_Font* font, int x, int y, int w, int h, Uint32 color, const char* fmt,
                    va_list args) {
    mxfont::TextBuffer buffer;
    mxfont::format_text(buffer, fmt, args);
    draw(surface, font, x, y, w, h, color, buffer.text);
}

void draw_plain(SDL_Surface* surface, SDL_Font* font, int x, int y, int w, int h, Uint32 color, const char* text) {
    mxfont::TextBuffer buffer;
    mxfont::copy_text(buffer, text);
    draw(surface, font, x, y, w, h, color, buffer.text);
}

// The layout by the face's metrics through a writer: glyphs by the
// writer's own path, or row by row when sheared; line boxes and rules
// pixel by pixel, inside the clip rectangle.
template <class Writer>
struct LayoutPainter {
    const Writer& writer;
    Uint32 background;

    void box(const mxfont::Box64& b, bool is_background) const {
        const ClipBox& c = writer.box;
        const int64_t x0 = std::max<int64_t>(b.x0, c.x0), x1 = std::min<int64_t>(b.x1, c.x1);
        const int64_t y0 = std::max<int64_t>(b.y0, c.y0), y1 = std::min<int64_t>(b.y1, c.y1);
        const Uint32 v = is_background ? background : writer.pixel;
        for (int64_t y = y0; y < y1; ++y)
            for (int64_t x = x0; x < x1; ++x) writer.plot(static_cast<int32_t>(x), static_cast<int32_t>(y), v);
    }

    void plain(const PlacedGlyph& g) const { writer(g); }
    void glyph(const PlacedGlyph& g, const mxfont::Shear& shear) const {
        if (!shear.on) return writer(g);
        const ClipBox& c = writer.box;
        const int64_t top = std::max<int64_t>(g.y + g.top, c.y0), bottom = std::min<int64_t>(g.y + g.bottom + 1, c.y1);
        for (int64_t y = top; y < bottom; ++y) {
            PlacedGlyph row = g;
            row.x += shear(y);
            const ClipBox one_row{c.x0, static_cast<int32_t>(y), c.x1, static_cast<int32_t>(y) + 1};
            mxfont::for_each_visible_pixel(row, one_row, [&](int32_t px, int32_t py) { writer.plot(px, py, writer.pixel); });
        }
    }
};

template <class Writer>
void paint(mxfont::MetricLayout& layout, const char* text, int x, int y, const Writer& writer, Uint32 background) {
    layout.walk(text, x, y, LayoutPainter<Writer>{writer, background});
}

}  // namespace

void mxfont::print_laid_out(SDL_Surface* surface, MetricLayout& layout, int x, int y, Uint32 color,
                            Uint32 background, const char* text) {
    const bool direct = mxfont::writable_directly(surface);
    const SDL_PreparedFont* rows = layout.glyphs().prepared_rows();
    if (direct) {
        switch (surface->format->BytesPerPixel) {
        case 1: return paint(layout, text, x, y, DirectWriter<1>(surface, color, rows), background);
        case 2: return paint(layout, text, x, y, DirectWriter<2>(surface, color, rows), background);
        case 3: return paint(layout, text, x, y, DirectWriter<3>(surface, color, rows), background);
        case 4: return paint(layout, text, x, y, DirectWriter<4>(surface, color, rows), background);
        default: break;
        }
    }
    paint(layout, text, x, y, PixelWriter(surface, color), background);
}

namespace {

void draw_layout(SDL_Surface* surface, SDL_Font* font, int x, int y, Uint32 color, const SDL_TextStyle* style,
                 const char* text) {
    mxfont::MetricLayout layout(font, style, mxfont::writable_directly(surface));
    mxfont::print_laid_out(surface, layout, x, y, color, style != nullptr ? style->background : 0, text);
}

}  // namespace

void SDL_PrintTextV(SDL_Surface* surface, SDL_Font* font, int x, int y, Uint32 color, const char* fmt,
                    va_list args) {
    if (mxfont::usable_arguments("SDL_PrintText", surface, font, fmt))
        draw_formatted(surface, font, x, y, font->width, font->height, color, fmt, args);
}

void SDL_PrintText(SDL_Surface* surface, SDL_Font* font, int x, int y, Uint32 color, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    SDL_PrintTextV(surface, font, x, y, color, fmt, args);
    va_end(args);
}

void SDL_PrintTextSizedV(SDL_Surface* surface, SDL_Font* font, int x, int y, int w, int h, Uint32 color,
                         const char* fmt, va_list args) {
    if (mxfont::usable_arguments("SDL_PrintTextSized", surface, font, fmt))
        draw_formatted(surface, font, x, y, w, h, color, fmt, args);
}

void SDL_PrintTextSized(SDL_Surface* surface, SDL_Font* font, int x, int y, int w, int h, Uint32 color,
                        const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    SDL_PrintTextSizedV(surface, font, x, y, w, h, color, fmt, args);
    va_end(args);
}

void SDL_PrintString(SDL_Surface* surface, SDL_Font* font, int x, int y, Uint32 color, const char* text) {
    if (mxfont::usable_arguments("SDL_PrintString", surface, font, text, "text"))
        draw_plain(surface, font, x, y, font->width, font->height, color, text);
}

void SDL_PrintStringSized(SDL_Surface* surface, SDL_Font* font, int x, int y, int w, int h, Uint32 color,
                          const char* text) {
    if (mxfont::usable_arguments("SDL_PrintStringSized", surface, font, text, "text"))
        draw_plain(surface, font, x, y, w, h, color, text);
}

void SDL_PrintLayoutV(SDL_Surface* surface, SDL_Font* font, int x, int y, Uint32 color, const SDL_TextStyle* style,
                      const char* fmt, va_list args) {
    if (!mxfont::usable_arguments("SDL_PrintLayout", surface, font, fmt)) return;
    mxfont::TextBuffer buffer;
    mxfont::format_text(buffer, fmt, args);
    draw_layout(surface, font, x, y, color, style, buffer.text);
}

void SDL_PrintLayout(SDL_Surface* surface, SDL_Font* font, int x, int y, Uint32 color, const SDL_TextStyle* style,
                     const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    SDL_PrintLayoutV(surface, font, x, y, color, style, fmt, args);
    va_end(args);
}

void SDL_PrintLayoutString(SDL_Surface* surface, SDL_Font* font, int x, int y, Uint32 color,
                           const SDL_TextStyle* style, const char* text) {
    if (!mxfont::usable_arguments("SDL_PrintLayoutString", surface, font, text, "text")) return;
    mxfont::TextBuffer buffer;
    mxfont::copy_text(buffer, text);
    draw_layout(surface, font, x, y, color, style, buffer.text);
}

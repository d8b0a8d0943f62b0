// Printing: the layout walks' glyphs turned into stored pixels by the
// writer the drawing plan names (drawing_plan.h), for the layout of
// SDL_PrintText and for the layout by the face's metrics alike.
//
// Only pixels inside the surface's clip rectangle are stored. On surfaces
// written directly the writer's pixel size is fixed at compile time, and
// glyphs that lie wholly inside the clip rectangle are stored without
// per-pixel bounds tests.
#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <new>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "draw/draw.h"
#include "draw/drawing_plan.h"
#include "draw/glyph_masks.h"
#include "draw/metric_layout.h"
#include "draw/text_call.h"
#include "draw/text_layout.h"
#include "font/sdl_error.h"

namespace {

using mxfont::ClipBox;
using mxfont::InkForm;
using mxfont::InkRect;
using mxfont::PlacedGlyph;
using mxfont::Writer;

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

// Fills w x h pixels whose top-left pixel starts at p, row by row, each
// row with copies of up to 8 pixels of `pattern` (the pixel's bytes 8
// times): two that overlap for a row of 2 to 8 pixels, as many as it takes
// for a wider one. Storing a 4x-scaled glyph's rectangles a pixel at a time
// took three quarters of its print.
template <int Bpp>
__attribute__((always_inline)) inline void fill(Uint8* p, ptrdiff_t pitch, int32_t w, int32_t h, const Uint8* pattern) {
    Uint8* const end = p + h * pitch;
    auto rows = [&](auto&& row) {
        for (; p != end; p += pitch) row(p);
    };
    if (w == 1) return rows([&](Uint8* r) { std::memcpy(r, pattern, Bpp); });
    // Widths of one copy: 2, 4 and 8 (text scaled 2, 4 or 8 times).
    if (w == 2) return rows([&](Uint8* r) { std::memcpy(r, pattern, 2 * Bpp); });
    if (w == 4) return rows([&](Uint8* r) { std::memcpy(r, pattern, 4 * Bpp); });
    if (w == 8) return rows([&](Uint8* r) { std::memcpy(r, pattern, 8 * Bpp); });
    if (w < 4) {
        const ptrdiff_t last = (w - 2) * Bpp;
        return rows([&](Uint8* r) { std::memcpy(r, pattern, 2 * Bpp), std::memcpy(r + last, pattern, 2 * Bpp); });
    }
    if (w < 8) {
        const ptrdiff_t last = (w - 4) * Bpp;
        return rows([&](Uint8* r) { std::memcpy(r, pattern, 4 * Bpp), std::memcpy(r + last, pattern, 4 * Bpp); });
    }
    const ptrdiff_t last = (w - 8) * Bpp;
    rows([&](Uint8* r) {
        for (ptrdiff_t x = 0; x < last; x += 8 * Bpp) std::memcpy(r + x, pattern, 8 * Bpp);
        std::memcpy(r + last, pattern, 8 * Bpp);
    });
}

#if defined(__x86_64__) || defined(__i386__)

// The row-vectors writer: a glyph's row masks stored with masked vector
// stores (AVX-512 BW and VL, and BMI2).

// Bits 0, 3, 6, ... 60: where pdep puts 21 pixel bits, one per 3 bytes.
constexpr uint64_t kEveryThird = 0x1249249249249249;

// 64 bytes of 24-bit pixels from byte 0: the pattern repeats every 3
// quadwords.
__attribute__((target("avx512f"))) inline __m512i pixels24(uint32_t pixel) {
    const uint64_t p = pixel & 0xFFFFFF;
    const uint64_t q0 = p | p << 24 | p << 48;
    const uint64_t q1 = p >> 16 | p << 8 | p << 32 | p << 56;
    const uint64_t q2 = p >> 8 | p << 16 | p << 40;
    return _mm512_set_epi64(static_cast<long long>(q1), static_cast<long long>(q0), static_cast<long long>(q2),
                            static_cast<long long>(q1), static_cast<long long>(q0), static_cast<long long>(q2),
                            static_cast<long long>(q1), static_cast<long long>(q0));
}

// One row of up to 32 pixels takes Stores masked stores of one vector each.
template <int Bpp, int Stores>
__attribute__((target("avx512f,avx512bw,avx512vl,bmi2"))) void rows_of(uint8_t* p, ptrdiff_t pitch,
                                                                      const uint32_t* rows, int32_t count,
                                                                      uint32_t pixel) {
    if constexpr (Bpp == 1) {
        const __m256i v = _mm256_set1_epi8(static_cast<char>(pixel));
        for (int32_t y = 0; y < count; ++y, p += pitch)
            _mm256_mask_storeu_epi8(p, static_cast<__mmask32>(rows[y]), v);
    } else if constexpr (Bpp == 2) {
        const __m256i v = _mm256_set1_epi16(static_cast<short>(pixel));
        for (int32_t y = 0; y < count; ++y, p += pitch) {
            const uint32_t m = rows[y];
            for (int k = 0; k < Stores; ++k)
                _mm256_mask_storeu_epi16(p + 32 * k, static_cast<__mmask16>(m >> (16 * k)), v);
        }
    } else if constexpr (Bpp == 3) {
        // 21 pixels (63 bytes) per store, under a byte mask with each
        // pixel's bit spread to its three bytes.
        const __m512i v = pixels24(pixel);
        for (int32_t y = 0; y < count; ++y, p += pitch) {
            const uint32_t m = rows[y];
            _mm512_mask_storeu_epi8(p, _pdep_u64(m, kEveryThird) * 7, v);
            if (Stores > 1) _mm512_mask_storeu_epi8(p + 63, _pdep_u64(m >> 21, kEveryThird) * 7, v);
        }
    } else {
        const __m256i v = _mm256_set1_epi32(static_cast<int>(pixel));
        for (int32_t y = 0; y < count; ++y, p += pitch) {
            const uint32_t m = rows[y];
            for (int k = 0; k < Stores; ++k)
                _mm256_mask_storeu_epi32(p + 32 * k, static_cast<__mmask8>(m >> (8 * k)), v);
        }
    }
}

// Stores the low Bpp bytes of `pixel` at every drawn pixel of rows top to
// bottom of a glyph whose top-left pixel is at origin: bit x of rows[y] is
// the pixel at origin + y * pitch + x * Bpp, and no bit above `right` is
// set. Memory of pixels not drawn is neither read nor written. Bpp is 1 to
// 4; 3-byte pixels are stored low byte first.
template <int Bpp>
void store_rows(uint8_t* origin, ptrdiff_t pitch, const uint32_t* rows, int32_t top, int32_t bottom, int32_t right,
                uint32_t pixel) {
    uint8_t* p = origin + top * pitch;
    const int32_t count = bottom - top + 1;
    if ((Bpp == 2 && right >= 16) || (Bpp == 3 && right >= 21))
        return rows_of<Bpp, 2>(p, pitch, rows + top, count, pixel);
    if (Bpp == 4) {
        switch (right / 8) {
        case 0: return rows_of<Bpp, 1>(p, pitch, rows + top, count, pixel);
        case 1: return rows_of<Bpp, 2>(p, pitch, rows + top, count, pixel);
        case 2: return rows_of<Bpp, 3>(p, pitch, rows + top, count, pixel);
        default: return rows_of<Bpp, 4>(p, pitch, rows + top, count, pixel);
        }
    }
    rows_of<Bpp, 1>(p, pitch, rows + top, count, pixel);
}

#endif

// The column-bits writer: a store per drawn pixel of the column masks. It
// takes copies, not the writer: a call that is not inlined and sees the
// writer's address has its fields loaded again after every store of a
// pixel, which might have changed them.
template <int Bpp>
inline void store_columns(Uint8* origin, ptrdiff_t pitch, Uint32 pixel, const uint64_t* columns, uint32_t count) {
    for (uint32_t c = 0; c < count; ++c) {
        Uint8* column = origin + c * Bpp;
        // The row's offset is multiplied out, not looked up: a load here
        // can wait on the stores before it whenever its address matches one
        // of theirs within a page, which cost up to a fifth of the time,
        // depending on where the stack lay.
        for (uint64_t m = columns[c]; m != 0; m &= m - 1) {
            const ptrdiff_t row = static_cast<unsigned>(__builtin_ctzll(m));
            store<Bpp>(column + row * pitch, pixel);
        }
    }
}

// The plan's writer W for surfaces written directly. The surface's fields
// are copied once: the compiler cannot keep them in registers across the
// stores, which might change them.
template <int Bpp, Writer W>
struct DirectWriter {
    Uint8* pixels;
    ptrdiff_t pitch;
    ClipBox box;
    Uint32 pixel;

    // For offset runs: a prepared font's pixels as offsets for this
    // surface, copying runs of `pattern`: the pixel's bytes 8 times, as
    // store() lays them, which rectangles are filled from too. The print
    // holds them (OffsetsInUse) outside the writer: a writer whose address
    // a call that is not inlined has seen is loaded again after every store
    // of a pixel. Glyphs beyond 127 of the prepared font get theirs on their
    // first print on this layout (add_char_offsets), are found without a
    // lock after that, and are drawn as the 128 are.
    const SDL_PreparedFont* const prepared;
    const mxfont::PixelOffsets* offsets;
    const std::atomic<mxfont::CharOffsets::Chunk*>* char_chunks;  // of `offsets`
    Uint8 pattern[8 * Bpp];

    DirectWriter(SDL_Surface* s, Uint32 p, const SDL_PreparedFont* prepared_font,
                 const mxfont::PixelOffsets* prepared_offsets)
        : pixels(static_cast<Uint8*>(s->pixels)),
          pitch(s->pitch),
          box(clip_box(s)),
          pixel(p),
          prepared(prepared_font),
          offsets(prepared_offsets),
          char_chunks(prepared_offsets != nullptr ? prepared_offsets->chars.chunks.data() : nullptr) {
        for (int i = 0; i < 8; ++i) store<Bpp>(pattern + i * Bpp, pixel);
        mxfont::drawn_with.writer = W;
    }

    // One pixel of value v at (x, y), which lies inside the clip rectangle.
    void plot(int32_t x, int32_t y, Uint32 v) const { store<Bpp>(pixels + y * pitch + x * Bpp, v); }

    // Stores of kind K (1 << K pixels each) at offsets [from, to).
    template <int K>
    __attribute__((always_inline)) static void runs(Uint8* origin, const int32_t* from, const int32_t* to,
                                                    const Uint8* pattern) {
        constexpr int kBytes = (1 << K) * Bpp;
        if constexpr ((kBytes & (kBytes - 1)) == 0) {
            // Copies of 1 to 32 bytes: held apart from the writer, which the
            // stores might overwrite as far as the compiler knows, so that
            // they stay in registers instead of being loaded again after
            // every store.
            Uint8 bytes[kBytes];
            std::memcpy(bytes, pattern, sizeof bytes);
            each_two(origin, from, to, [&](Uint8* p) { std::memcpy(p, bytes, sizeof bytes); });
        } else {
            // 3, 6, 12 or 24 bytes: two overlapping copies of 2, 4, 8 or 16
            // bytes, both held in registers (copied from the pattern for each
            // store, the 24-bit message took a sixth more instructions).
            constexpr int kPart = kBytes / 3 * 2;
            Uint8 head[kPart], tail[kPart];
            std::memcpy(head, pattern, sizeof head);
            std::memcpy(tail, pattern + kBytes - kPart, sizeof tail);
            each_two(origin, from, to, [&](Uint8* p) {
                std::memcpy(p, head, sizeof head);
                std::memcpy(p + kBytes - kPart, tail, sizeof tail);
            });
        }
    }

    // copy(origin + at) for each offset of [from, to), two at a time.
    template <class Copy>
    __attribute__((always_inline)) static void each_two(Uint8* origin, const int32_t* from, const int32_t* to,
                                                        Copy&& copy) {
        const int32_t* at = from;
        if ((to - from) & 1) copy(origin + *at++);
        for (; at != to; at += 2) copy(origin + at[0]), copy(origin + at[1]);
    }

    // The `count` stores of kind K from `at` on, which it leaves past them.
    template <int K>
    __attribute__((always_inline)) void kind_runs(Uint8* origin, const int32_t*& at, uint32_t count) const {
        if (count == 0) return;
        runs<K>(origin, at, at + count, pattern);
        at += count;
    }

    // A glyph's stores from its offsets `at`: count[k] of kind k, narrowest
    // first (see GlyphStores).
    __attribute__((always_inline)) void glyph_stores(Uint8* origin, const int32_t* at, const uint16_t* count) const {
        kind_runs<0>(origin, at, count[0]);
        kind_runs<1>(origin, at, count[1]);
        kind_runs<2>(origin, at, count[2]);
        kind_runs<3>(origin, at, count[3]);
    }

    // Glyph `code`'s stores from the offsets.
    void stores(Uint8* origin, unsigned c) const {
        const mxfont::GlyphStores& g = offsets->glyphs[c];
        glyph_stores(origin, offsets->at.data() + g.start, g.count);
    }

    // The lambda and the call get copies, not the writer: once the
    // writer's address is passed to a call that is not inlined, every store
    // of a pixel might change it, and its fields are loaded again after each.
    void pixel_by_pixel(const PlacedGlyph& g) const {
        const ClipBox clip = box;
        mxfont::for_each_visible_pixel(g, clip, [to = pixels, step = pitch, value = pixel](int32_t x, int32_t y) {
            store<Bpp>(to + y * step + x * Bpp, value);
        });
    }

    __attribute__((always_inline)) void operator()(const PlacedGlyph& g) const {
        if constexpr (W == Writer::visible_pixels) return pixel_by_pixel(g);
        // Glyphs the clip rectangle cuts: pixel by pixel, bounds-tested.
        if (g.x < box.x0 || g.y < box.y0 || g.x + g.right >= box.x1 || g.y + g.bottom >= box.y1)
            return pixel_by_pixel(g);
        // Wholly inside the clip rectangle: no bounds tests per pixel.
        Uint8* origin = pixels + g.y * pitch + g.x * Bpp;
        if constexpr (W == Writer::rect_fills) {
            for (const InkRect* r = g.rects; r != g.rects + g.count; ++r)
                fill<Bpp>(origin + r->y0 * pitch + r->x0 * Bpp, pitch, r->x1 - r->x0, r->y1 - r->y0, pattern);
            return;
        }
        if constexpr (W == Writer::offset_runs) {
            if (g.form == InkForm::rows) return stores(origin, g.code);
            if (g.prepared_char != mxfont::kNotPreparedChar && prepared_char(origin, g)) return;
        }
        // Column masks: the column-bits writer's glyphs, and a prepared
        // font's glyphs beyond 127 that have no offsets on this layout.
        if (g.form == InkForm::columns) return store_columns<Bpp>(origin, pitch, pixel, g.columns, g.count);
#if defined(__x86_64__) || defined(__i386__)
        if constexpr (W == Writer::row_vectors)
            store_rows<Bpp>(origin, pitch, g.rows, g.top, g.bottom, g.right, pixel);
#endif
    }

    // A prepared font's glyph beyond 127 from its offsets for this layout,
    // made now on its first print here; false when the layout's offsets
    // are full.
    bool prepared_char(Uint8* origin, const PlacedGlyph& g) const {
        const int32_t* record = mxfont::CharOffsets::find_in(char_chunks, g.prepared_char);
        if (record == nullptr && !offsets->chars.full.load(std::memory_order_relaxed))
            record = mxfont::add_char_offsets(*prepared, *offsets, g.prepared_char, g.columns, g.count, g.right, g.bottom);
        if (record == nullptr) return false;
        char_stores(origin, record);
        return true;
    }

    // A glyph beyond 127's stores from its record of offsets, whose kinds
    // follow one another from its first offset on.
    __attribute__((always_inline)) void char_stores(Uint8* origin, const int32_t* record) const {
        const int32_t* at = record + mxfont::kRecordHead + record[0];
        kind_runs<0>(origin, at, static_cast<uint32_t>(record[1] - record[0]));
        kind_runs<1>(origin, at, static_cast<uint32_t>(record[2] - record[1]));
        kind_runs<2>(origin, at, static_cast<uint32_t>(record[3] - record[2]));
        kind_runs<3>(origin, at, static_cast<uint32_t>(record[4] - record[3]));
    }
};

// Through the pixel writer, pixel by pixel, for pixels on the surface.
struct PixelWriter {
    SDL_Surface* surface;
    Uint32 pixel;
    ClipBox box;

    PixelWriter(SDL_Surface* s, Uint32 p) : surface(s), pixel(p), box(clip_box(s)) {
        mxfont::drawn_with.writer = Writer::set_pixel;
    }

    void plot(int32_t x, int32_t y, Uint32 v) const { SDL_SetPixel(surface, x, y, v); }

    void operator()(const PlacedGlyph& g) const {
        mxfont::for_each_visible_pixel(g, box, [&](int32_t x, int32_t y) { SDL_SetPixel(surface, x, y, pixel); });
    }
};

// Prints with the plan's writer: walk(writer) walks the text into it. A
// prepared font's offsets for this surface are held until the walk ends;
// when there is no memory for them its glyphs are stored pixel by pixel.
template <int Bpp, class Walk>
void print_directly(SDL_Surface* surface, Uint32 color, const mxfont::TextLayout& layout, Walk&& walk) {
    const SDL_PreparedFont* prepared = layout.prepared();
    switch (layout.plan().writer) {
    case Writer::offset_runs: {
        mxfont::OffsetsInUse in_use(prepared->layouts);
        mxfont::pixel_offsets(*prepared, surface->pitch, Bpp, in_use);
        if (in_use.offsets == nullptr)
            return walk(DirectWriter<Bpp, Writer::visible_pixels>(surface, color, prepared, nullptr));
        return walk(DirectWriter<Bpp, Writer::offset_runs>(surface, color, prepared, in_use.offsets));
    }
#if defined(__x86_64__) || defined(__i386__)
    case Writer::row_vectors: return walk(DirectWriter<Bpp, Writer::row_vectors>(surface, color, prepared, nullptr));
#endif
    case Writer::column_bits: return walk(DirectWriter<Bpp, Writer::column_bits>(surface, color, prepared, nullptr));
    case Writer::rect_fills: return walk(DirectWriter<Bpp, Writer::rect_fills>(surface, color, prepared, nullptr));
    default: return walk(DirectWriter<Bpp, Writer::visible_pixels>(surface, color, prepared, nullptr));
    }
}

// The offset-runs row's text: a prepared font's glyphs at its own size,
// from its offsets for the surface's layout, in one loop that looks each
// glyph's stores up and copies them, with no layout built and no glyph
// record handed on. Glyphs across the clip rectangle's edge go pixel by
// pixel from their masks. Without Utf8, bytes from 128 draw nothing and
// move nothing, as in the layout walk. With it, a glyph beyond 127 whose
// offsets this layout has is drawn here too; at any other character (one
// the font lacks, or one drawn on this layout for the first time) the
// loop stops, and leaves the rest of the text, with `pen` where it stood,
// to the layout walk.
enum class LoopEnd { done, no_offsets, rest };

template <int Bpp, bool Utf8>
LoopEnd print_prepared(SDL_Surface* surface, Uint32 color, const SDL_Font& font, const SDL_PreparedFont& prepared,
                       int x, int y, const char*& text, mxfont::Pen& pen) {
    mxfont::OffsetsInUse in_use(prepared.layouts);
    mxfont::pixel_offsets(prepared, surface->pitch, Bpp, in_use);
    if (in_use.offsets == nullptr) return LoopEnd::no_offsets;
    const DirectWriter<Bpp, Writer::offset_runs> writer(surface, color, &prepared, in_use.offsets);
    const ClipBox box = writer.box;
    Uint8* const pixels = writer.pixels;
    const ptrdiff_t pitch = writer.pitch;
    const mxfont::GlyphStores* glyphs = in_use.offsets->glyphs;
    const int32_t* at = in_use.offsets->at.data();
    const int32_t deepest = in_use.offsets->deepest;
    const uint32_t* rows = prepared.rows.data();
    // The font's glyphs beyond 127, when the prepared form holds these.
    const SDL_FontChars* chars = font.chars;
    if (!Utf8 || chars == nullptr || chars->width != font.width || chars->height != font.height ||
        prepared.char_count != chars->count || prepared.chars_serial != chars->serial)
        chars = nullptr;
    // The run of glyphs beyond 127 the last one came from; none yet: the
    // run of code 0 alone, which no character here is.
    SDL_FontCharRun run{0, 0, 0};
    int64_t pen_x = x, pen_y = y, advance = 0, line_step = 0;
    // When every glyph of the 128 lies inside the clip rectangle's left, top
    // and bottom edges wherever the pen goes on the line (it only moves
    // right), its glyphs are tested against the right edge alone, `edge`;
    // else `edge` is below any pen and each glyph is tested against all four.
    int64_t edge = 0;
    Uint8* line = pixels;
    auto start_line = [&] {
        const bool inside = pen_x >= box.x0 && pen_y >= box.y0 && pen_y + deepest < box.y1;
        edge = inside ? box.x1 : INT64_MIN;
        line = inside ? pixels + pen_y * pitch : pixels;
    };
    start_line();
    // One glyph, whose last drawn column and deepest drawn row are right and
    // bottom, at the pen: through stores(origin) when it lies inside the
    // clip rectangle (on the line's one-edge test when it is no deeper
    // than the 128, which `shallow` tells when known), else through
    // by_pixel(); then the pen's advance and the line's step.
    auto place = [&](int32_t right, int32_t bottom, bool shallow, auto&& stores, auto&& by_pixel)
                     __attribute__((always_inline)) {
        if (pen_x + right < edge && (shallow || bottom <= deepest)) stores(line + pen_x * Bpp);
        else if (pen_x >= box.x0 && pen_y >= box.y0 && pen_x + right < box.x1 && pen_y + bottom < box.y1)
            stores(pixels + pen_y * pitch + pen_x * Bpp);
        else by_pixel();
        advance = right;
        if (bottom > line_step) line_step = bottom;
    };
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0) {
        const unsigned code = *p;
        if (code >= 128) {
            if constexpr (!Utf8) {
                ++p;
                continue;
            } else {
                const unsigned char* next = p;
                const uint32_t point = mxfont::next_utf8(next);
                const long index = mxfont::find_char_after(chars, point, run);
                // A glyph with a record is drawn (and prepared) on this
                // layout; its record holds its bounds.
                const int32_t* record =
                    index >= 0 ? mxfont::CharOffsets::find_in(writer.char_chunks, static_cast<uint32_t>(index))
                               : nullptr;
                if (record == nullptr) break;  // the layout walk makes what is missing
                p = next;
                place(
                    mxfont::record_right(record), mxfont::record_bottom(record), false,
                    [&](Uint8* origin) __attribute__((always_inline)) { writer.char_stores(origin, record); },
                    [&] {
                        const mxfont::CharInk* ink =
                            prepared.chars[static_cast<size_t>(index)].load(std::memory_order_acquire);
                        const mxfont::GlyphInk& g = ink->ink;
                        writer.pixel_by_pixel(PlacedGlyph{pen_x, pen_y, InkForm::columns, 128, ink->columns.data(),
                                                          nullptr, nullptr, g.count, g.top, g.right, g.bottom,
                                                          static_cast<uint32_t>(index)});
                    });
                pen_x += advance;
                continue;
            }
        }
        ++p;
        if (code == '\n') {
            pen_x = x, pen_y += line_step;
            start_line();
            continue;
        }
        const mxfont::GlyphStores& g = glyphs[code];
        if (g.right >= 0) {
            place(
                g.right, g.bottom, true,
                [&](Uint8* origin) __attribute__((always_inline)) { writer.glyph_stores(origin, at + g.start, g.count); },
                [&] {
                    const mxfont::GlyphInk& ink = prepared.ink[code];
                    writer.pixel_by_pixel(PlacedGlyph{pen_x, pen_y, InkForm::rows, static_cast<uint8_t>(code), nullptr,
                                                      rows + ink.first, nullptr, ink.count, ink.top, ink.right,
                                                      ink.bottom, mxfont::kNotPreparedChar});
                });
        }
        pen_x += advance;
    }
    if (*p == 0) return LoopEnd::done;
    text = reinterpret_cast<const char*>(p);
    pen = mxfont::Pen{pen_x, pen_y, advance, line_step};
    return LoopEnd::rest;
}

template <bool Utf8>
void draw(SDL_Surface* surface, SDL_Font* font, int x, int y, int w, int h, Uint32 color, const char* text) {
    const bool direct = mxfont::writable_directly(surface);
    // The plan is looked up once, for the loop and the layout alike. The
    // offset-runs row (surfaces written directly only) prints in one loop,
    // with no layout built; what it leaves goes to the layout walk from
    // where it stopped.
    const mxfont::DrawingPlan& plan = mxfont::plan_for(mxfont::print_case(font, w, h, direct));
    mxfont::Pen pen{};
    const mxfont::Pen* from = nullptr;
    if (plan.writer == Writer::offset_runs) {
        mxfont::drawn_with.reader = plan.reader;
        const SDL_PreparedFont& prepared = *font->prepared;
        LoopEnd end = LoopEnd::no_offsets;
        switch (surface->format->BytesPerPixel) {
        case 1: end = print_prepared<1, Utf8>(surface, color, *font, prepared, x, y, text, pen); break;
        case 2: end = print_prepared<2, Utf8>(surface, color, *font, prepared, x, y, text, pen); break;
        case 3: end = print_prepared<3, Utf8>(surface, color, *font, prepared, x, y, text, pen); break;
        case 4: end = print_prepared<4, Utf8>(surface, color, *font, prepared, x, y, text, pen); break;
        default: break;
        }
        if (end == LoopEnd::done) return;
        if (end == LoopEnd::rest) from = &pen;
    }
    mxfont::TextLayout layout(font, w, h, plan);
    if (direct) {
        auto walk = [&](const auto& writer) { layout.walk<Utf8>(text, x, y, writer, from); };
        switch (surface->format->BytesPerPixel) {
        case 1: return print_directly<1>(surface, color, layout, walk);
        case 2: return print_directly<2>(surface, color, layout, walk);
        case 3: return print_directly<3>(surface, color, layout, walk);
        case 4: return print_directly<4>(surface, color, layout, walk);
        default: break;
        }
    }
    layout.walk<Utf8>(text, x, y, PixelWriter(surface, color), from);
}

// A print that runs out of memory part way (for the offsets of a new
// layout, the rectangles of scaled glyphs, or a glyph beyond code 127
// prepared on first use) stops there: what it drew stays, and SDL's error
// says so. No exception reaches a C caller.
template <class Print>
void print_or_report(const char* caller, Print&& print) {
    try {
        print();
    } catch (const std::bad_alloc&) {
        mxfont::report_out_of_memory(caller);
    }
}

template <bool Utf8 = false>
void draw_formatted(const char* caller, SDL_Surface* surface, SDL_Font* font, int x, int y, int w, int h,
                    Uint32 color, const char* fmt, va_list args) {
    mxfont::TextBuffer buffer;
    const char* const walked = mxfont::formatted_text_to_walk(buffer, fmt, args, Utf8);
    print_or_report(caller, [&] { draw<Utf8>(surface, font, x, y, w, h, color, walked); });
}

template <bool Utf8 = false>
void draw_plain(const char* caller, SDL_Surface* surface, SDL_Font* font, int x, int y, int w, int h, Uint32 color,
                const char* text) {
    mxfont::TextBuffer buffer;
    const char* const walked = mxfont::text_to_walk(buffer, text, Utf8);
    print_or_report(caller, [&] { draw<Utf8>(surface, font, x, y, w, h, color, walked); });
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
    if (direct) {
        auto walk = [&](const auto& writer) { paint(layout, text, x, y, writer, background); };
        switch (surface->format->BytesPerPixel) {
        case 1: return print_directly<1>(surface, color, layout.glyphs(), walk);
        case 2: return print_directly<2>(surface, color, layout.glyphs(), walk);
        case 3: return print_directly<3>(surface, color, layout.glyphs(), walk);
        case 4: return print_directly<4>(surface, color, layout.glyphs(), walk);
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
        draw_formatted("SDL_PrintText", surface, font, x, y, font->width, font->height, color, fmt, args);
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
        draw_formatted("SDL_PrintTextSized", surface, font, x, y, w, h, color, fmt, args);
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
        draw_plain("SDL_PrintString", surface, font, x, y, font->width, font->height, color, text);
}

void SDL_PrintStringSized(SDL_Surface* surface, SDL_Font* font, int x, int y, int w, int h, Uint32 color,
                          const char* text) {
    if (mxfont::usable_arguments("SDL_PrintStringSized", surface, font, text, "text"))
        draw_plain("SDL_PrintStringSized", surface, font, x, y, w, h, color, text);
}

void SDL_PrintUTF8V(SDL_Surface* surface, SDL_Font* font, int x, int y, Uint32 color, const char* fmt, va_list args) {
    if (mxfont::usable_arguments("SDL_PrintUTF8", surface, font, fmt))
        draw_formatted<true>("SDL_PrintUTF8", surface, font, x, y, font->width, font->height, color, fmt, args);
}

void SDL_PrintUTF8(SDL_Surface* surface, SDL_Font* font, int x, int y, Uint32 color, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    SDL_PrintUTF8V(surface, font, x, y, color, fmt, args);
    va_end(args);
}

void SDL_PrintUTF8SizedV(SDL_Surface* surface, SDL_Font* font, int x, int y, int w, int h, Uint32 color,
                         const char* fmt, va_list args) {
    if (mxfont::usable_arguments("SDL_PrintUTF8Sized", surface, font, fmt))
        draw_formatted<true>("SDL_PrintUTF8Sized", surface, font, x, y, w, h, color, fmt, args);
}

void SDL_PrintUTF8Sized(SDL_Surface* surface, SDL_Font* font, int x, int y, int w, int h, Uint32 color,
                        const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    SDL_PrintUTF8SizedV(surface, font, x, y, w, h, color, fmt, args);
    va_end(args);
}

void SDL_PrintStringUTF8(SDL_Surface* surface, SDL_Font* font, int x, int y, Uint32 color, const char* text) {
    if (mxfont::usable_arguments("SDL_PrintStringUTF8", surface, font, text, "text"))
        draw_plain<true>("SDL_PrintStringUTF8", surface, font, x, y, font->width, font->height, color, text);
}

void SDL_PrintStringUTF8Sized(SDL_Surface* surface, SDL_Font* font, int x, int y, int w, int h, Uint32 color,
                              const char* text) {
    if (mxfont::usable_arguments("SDL_PrintStringUTF8Sized", surface, font, text, "text"))
        draw_plain<true>("SDL_PrintStringUTF8Sized", surface, font, x, y, w, h, color, text);
}

void SDL_PrintLayoutV(SDL_Surface* surface, SDL_Font* font, int x, int y, Uint32 color, const SDL_TextStyle* style,
                      const char* fmt, va_list args) {
    if (!mxfont::usable_arguments("SDL_PrintLayout", surface, font, fmt)) return;
    mxfont::TextBuffer buffer;
    const char* const walked = mxfont::formatted_text_to_walk(buffer, fmt, args, style != nullptr && (style->flags & SDL_TEXT_UTF8) != 0);
    print_or_report("SDL_PrintLayout", [&] { draw_layout(surface, font, x, y, color, style, walked); });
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
    const char* const walked = mxfont::text_to_walk(buffer, text, style != nullptr && (style->flags & SDL_TEXT_UTF8) != 0);
    print_or_report("SDL_PrintLayoutString", [&] { draw_layout(surface, font, x, y, color, style, walked); });
}

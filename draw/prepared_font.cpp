// SDL_prepare_font: every glyph read once into the form the drawing plan's
// reader for a prepared font of its size takes, and into its runs of drawn
// cells (for scaled text), so that drawing a prepared font reads no cell.
#include "draw/prepared_font.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "draw/glyph_masks.h"
#include "font/font_chars.h"
#include "font/glyph_storage.h"
#include "font/sdl_error.h"

namespace mxfont {

void delete_prepared(SDL_PreparedFont* prepared) { delete prepared; }

namespace {

// Calls store(kind, y, x) for the stores of glyph row y's drawn pixels,
// left to right: each run of n pixels from x as stores of the widest kind
// whose 1 << k pixels it fills, from x on, the last one ending with the run.
template <class Store>
void for_each_store(uint32_t row, uint32_t y, Store&& store) {
    for (uint32_t m = row; m != 0;) {
        const int x = __builtin_ctz(m);
        const int run = __builtin_ctzll(~static_cast<uint64_t>(m >> x));
        int k = PixelOffsets::kKinds - 1;
        while ((1 << k) > run) --k;
        const int width = 1 << k;
        for (int at = x; at < x + run - width; at += width) store(k, y, at);
        store(k, y, x + run - width);
        m &= ~static_cast<uint32_t>(((uint64_t{1} << run) - 1) << x);
    }
}

// The offsets in one block: the stores are counted first.
std::unique_ptr<PixelOffsets> make_offsets(const SDL_PreparedFont& prepared, ptrdiff_t pitch, int bytes_per_pixel) {
    auto made = std::make_unique<PixelOffsets>();
    made->pitch = pitch, made->bytes_per_pixel = bytes_per_pixel;
    made->deepest = -1;
    uint32_t at = 0;
    for (int c = 0; c < 128; ++c) {
        const GlyphInk& ink = prepared.ink[c];
        uint32_t count[PixelOffsets::kKinds] = {};
        for (uint32_t y = 0; y < ink.count; ++y)
            for_each_store(prepared.rows[ink.first + y], y, [&](int k, uint32_t, int) { ++count[k]; });
        GlyphStores& g = made->glyphs[c];
        g.start = at;
        for (int k = 0; k < PixelOffsets::kKinds; ++k) g.count[k] = static_cast<uint16_t>(count[k]), at += count[k];
        g.right = static_cast<int16_t>(ink.right), g.bottom = static_cast<int16_t>(ink.bottom);
        if (ink.right >= 0) made->deepest = std::max(made->deepest, ink.bottom);
    }
    made->at.resize(at);
    for (int c = 0; c < 128; ++c) {
        const GlyphStores& g = made->glyphs[c];
        uint32_t next[PixelOffsets::kKinds];
        for (int k = 0; k < PixelOffsets::kKinds; ++k) next[k] = k > 0 ? next[k - 1] + g.count[k - 1] : g.start;
        const GlyphInk& ink = prepared.ink[c];
        for (uint32_t y = 0; y < ink.count; ++y)
            for_each_store(prepared.rows[ink.first + y], y, [&](int k, uint32_t row, int x) {
                made->at[next[k]++] = static_cast<int32_t>(row * pitch + x * bytes_per_pixel);
            });
    }
    if (prepared.char_count > 0)  // each null
        made->chars.chunks = std::vector<std::atomic<CharOffsets::Chunk*>>(
            (prepared.char_count + CharOffsets::kChunk - 1) / CharOffsets::kChunk);
    return made;
}

// Makes and keeps the offsets for a layout not kept yet: in a free slot,
// or in the one used least lately, until they fit in kBytes (a layout
// whose offsets alone exceed it is kept all the same).
const PixelOffsets* add(const SDL_PreparedFont& prepared, KeptLayouts& kept, ptrdiff_t pitch, int bytes_per_pixel) {
    std::lock_guard<std::mutex> lock(kept.adding);
    if (const PixelOffsets* offsets = find_kept(kept, pitch, bytes_per_pixel)) return offsets;  // another print made them
    kept.sets.release_given_up();
    std::unique_ptr<PixelOffsets> made = make_offsets(prepared, pitch, bytes_per_pixel);
    kept.sets.given_up.reserve(kept.sets.given_up.size() + KeptLayouts::kSlots);
    const size_t bytes = made->bytes();
    KeptLayouts::Slot* free_slot = kept.sets.make_room(
        nullptr, true, [&] { return kept.kept_bytes + bytes <= KeptLayouts::kBytes; },
        [&](const PixelOffsets& old) { kept.kept_bytes -= old.bytes(); });
    kept.kept_bytes += bytes;
    kept.sets.keep(*free_slot, made.get());
    kept.sets.release_given_up();
    return made.release();
}

// The record of a glyph beyond 127's stores (see CharOffsets) from its
// column masks, into `out`; as many words as record_words gives.
void write_record(const uint64_t* columns, uint32_t count, ptrdiff_t pitch, int bytes_per_pixel, int32_t right,
                  int32_t bottom, int32_t* out) {
    uint32_t rows[64] = {};
    uint64_t drawn = 0;
    for (uint32_t x = 0; x < count; ++x) {
        drawn |= columns[x];
        for (uint64_t m = columns[x]; m != 0; m &= m - 1) rows[__builtin_ctzll(m)] |= uint32_t{1} << x;
    }
    const uint32_t height = drawn == 0 ? 0 : 64 - static_cast<uint32_t>(__builtin_clzll(drawn));
    uint32_t count_of[PixelOffsets::kKinds] = {};
    for (uint32_t y = 0; y < height; ++y) for_each_store(rows[y], y, [&](int k, uint32_t, int) { ++count_of[k]; });
    uint32_t next[PixelOffsets::kKinds], at = 0;
    for (int k = 0; k < PixelOffsets::kKinds; ++k) out[k] = static_cast<int32_t>(next[k] = at), at += count_of[k];
    out[PixelOffsets::kKinds] = static_cast<int32_t>(at);
    out[kRecordBounds] = static_cast<int32_t>(static_cast<uint32_t>(bottom) << 16 | (static_cast<uint32_t>(right) & 0xFFFF));
    int32_t* stores = out + kRecordHead;
    for (uint32_t y = 0; y < height; ++y)
        for_each_store(rows[y], y, [&](int k, uint32_t row, int x) {
            stores[next[k]++] = static_cast<int32_t>(row * pitch + x * bytes_per_pixel);
        });
}

// The words of that record.
size_t record_words(const uint64_t* columns, uint32_t count) {
    uint32_t rows[64] = {};
    for (uint32_t x = 0; x < count; ++x)
        for (uint64_t m = columns[x]; m != 0; m &= m - 1) rows[__builtin_ctzll(m)] |= uint32_t{1} << x;
    size_t words = kRecordHead;
    for (uint32_t y = 0; y < 64; ++y) for_each_store(rows[y], y, [&](int, uint32_t, int) { ++words; });
    return words;
}

}  // namespace

const int32_t* add_char_offsets(const SDL_PreparedFont& prepared, const PixelOffsets& offsets, size_t index,
                                const uint64_t* columns, uint32_t count, int32_t right, int32_t bottom) {
    KeptLayouts& kept = prepared.layouts;
    std::lock_guard<std::mutex> lock(kept.adding);
    CharOffsets& chars = offsets.chars;
    if (const int32_t* record = chars.find(index)) return record;  // another print made it
    if (chars.full.load(std::memory_order_relaxed)) return nullptr;
    // Only offsets that hold a slot count toward the budget; those that
    // gave theirs up are released after this print and get no more.
    const KeptLayouts::Slot* own = nullptr;
    for (const KeptLayouts::Slot& slot : kept.sets.slots)
        if (slot.kept.load() == &offsets) own = &slot;
    if (own == nullptr) return nullptr;
    std::atomic<CharOffsets::Chunk*>& chunk = chars.chunks[index / CharOffsets::kChunk];
    const size_t words = record_words(columns, count);
    const bool new_block = chars.block_used + words > chars.block_words;
    const size_t block_words = std::max(words, CharOffsets::kBlockWords);
    const size_t bytes = (chunk.load() == nullptr ? sizeof(CharOffsets::Chunk) : 0) +
                         (new_block ? block_words * sizeof(int32_t) : 0);
    kept.sets.given_up.reserve(kept.sets.given_up.size() + KeptLayouts::kSlots);
    kept.sets.make_room(
        own, false, [&] { return kept.kept_bytes + bytes <= KeptLayouts::kBytes; },
        [&](const PixelOffsets& old) { kept.kept_bytes -= old.bytes(); });
    if (kept.kept_bytes + bytes > KeptLayouts::kBytes) {
        chars.full.store(true, std::memory_order_relaxed);
        return nullptr;
    }
    // Everything that can throw comes before anything is published.
    std::unique_ptr<CharOffsets::Chunk> made_chunk(chunk.load() == nullptr ? new CharOffsets::Chunk() : nullptr);
    if (new_block) {
        chars.blocks.reserve(chars.blocks.size() + 1);
        chars.blocks.emplace_back(new int32_t[block_words]);
        chars.block_words = block_words, chars.block_used = 0;
    }
    int32_t* record = chars.blocks.back().get() + chars.block_used;
    chars.block_used += words;
    write_record(columns, count, offsets.pitch, offsets.bytes_per_pixel, right, bottom, record);
    chars.bytes += bytes, kept.kept_bytes += bytes;
    if (made_chunk != nullptr) chunk.store(made_chunk.release(), std::memory_order_release);
    chunk.load(std::memory_order_relaxed)->record[index % CharOffsets::kChunk].store(record, std::memory_order_release);
    return record;
}

const PixelOffsets* add_offsets(const SDL_PreparedFont& prepared, ptrdiff_t pitch, int bytes_per_pixel) {
    try {
        return add(prepared, prepared.layouts, pitch, bytes_per_pixel);
    } catch (const std::bad_alloc&) {
        return nullptr;  // drawn pixel by pixel from the row masks
    }
}

void span_starts(int32_t cells, int32_t drawn, int32_t* starts) {
    for (int32_t i = 0; i <= cells; ++i)
        starts[i] = cells == drawn ? i : static_cast<int32_t>((static_cast<int64_t>(i) * drawn + cells - 1) / cells);
}

namespace {

// The rectangles of every glyph drawn glyph_w x glyph_h pixels, in one block
// of rectangles: they are counted first.
std::unique_ptr<ScaledRects> make_scaled(const SDL_PreparedFont& prepared, int32_t glyph_w, int32_t glyph_h) {
    auto made = std::make_unique<ScaledRects>();
    made->glyph_w = glyph_w, made->glyph_h = glyph_h;
    made->col_start.resize(static_cast<size_t>(prepared.head.width) + 1);
    made->row_start.resize(static_cast<size_t>(prepared.head.height) + 1);
    span_starts(prepared.head.width, glyph_w, made->col_start.data());
    span_starts(prepared.head.height, glyph_h, made->row_start.data());
    const int32_t* columns = made->col_start.data();
    const int32_t* rows = made->row_start.data();
    size_t count = 0;
    for (unsigned c = 0; c < 128; ++c) for_each_scaled_rect(prepared, c, columns, rows, [&](const InkRect&) { ++count; });
    made->rects.reserve(count);
    for (unsigned c = 0; c < 128; ++c) {
        GlyphInk g{static_cast<uint32_t>(made->rects.size()), 0, 0, -1, -1};
        for_each_scaled_rect(prepared, c, columns, rows, [&](const InkRect& r) {
            made->rects.push_back(r);
            add_to_ink(g, r);
        });
        g.count = static_cast<uint32_t>(made->rects.size()) - g.first;
        made->ink[c] = g;
    }
    return made;
}

// The kept set for the size, marked as used now; null when none.
const ScaledRects* find_size(KeptSizes& sizes, int32_t glyph_w, int32_t glyph_h) {
    return sizes.sets.find([&](const ScaledRects& r) { return r.glyph_w == glyph_w && r.glyph_h == glyph_h; });
}

// Makes and keeps the set for a size not kept yet: in a free slot, giving
// up the sizes used least lately until one is free and it fits in
// KeptSizes::kBytes.
const ScaledRects* add_size(const SDL_PreparedFont& prepared, int32_t glyph_w, int32_t glyph_h) {
    KeptLayouts& kept = prepared.layouts;
    KeptSizes& sizes = prepared.sizes;
    std::lock_guard<std::mutex> lock(kept.adding);
    if (const ScaledRects* rects = find_size(sizes, glyph_w, glyph_h)) return rects;  // another print made it
    sizes.sets.release_given_up();
    std::unique_ptr<ScaledRects> made = make_scaled(prepared, glyph_w, glyph_h);
    const size_t bytes = made->bytes();
    sizes.sets.given_up.reserve(sizes.sets.given_up.size() + KeptSizes::kSlots);
    auto fits = [&] { return sizes.kept_bytes + bytes <= KeptSizes::kBytes; };
    KeptSizes::Slot* free_slot = sizes.sets.make_room(nullptr, true, fits, [&](const ScaledRects& old) {
        sizes.kept_bytes -= old.bytes(), kept.kept_bytes -= old.bytes();
    });
    if (!fits()) return nullptr;  // cannot be: too_big keeps such fonts out
    sizes.kept_bytes += bytes, kept.kept_bytes += bytes;
    sizes.sets.keep(*free_slot, made.get());
    sizes.sets.release_given_up();
    return made.release();
}

}  // namespace

void RectsInUse::hold(const SDL_PreparedFont& prepared, int32_t glyph_w, int32_t glyph_h) {
    KeptSizes& sizes = prepared.sizes;
    // Without a hold (no memory for one) the print makes its own rectangles.
    if (sizes.too_big || hold_.take() == nullptr) return;
    // Named before a slot is read, so that a set which gives its slot up in
    // the meantime is released only after this print.
    sizes.sets.begin_print(*hold_.get());
    prepared_ = &prepared;
    rects = find_size(sizes, glyph_w, glyph_h);
    if (rects != nullptr) return;
    try {
        rects = add_size(prepared, glyph_w, glyph_h);
    } catch (const std::bad_alloc&) {
        rects = nullptr;  // the print makes its own rectangles
    }
}

RectsInUse::~RectsInUse() {
    if (prepared_ != nullptr) prepared_->sizes.sets.end_print(*hold_.get(), prepared_->layouts.adding);
}

namespace {

// The cell rectangles of a glyph of at most 64 x 64 cells from its column
// masks: each row's runs, a run that spans the same columns as one that
// ended on the row above extending that rectangle.
void add_cell_rects(const uint64_t* masks, int32_t w, int32_t h, std::vector<CellRect>& out) {
    size_t open_from = out.size();  // rectangles that reach the row above start here
    for (int32_t y = 0; y < h; ++y) {
        uint64_t row = 0;
        for (int32_t x = 0; x < w; ++x) row |= ((masks[x] >> y) & 1) << x;
        const size_t open_to = out.size();
        size_t next_open = open_to;
        for_each_run_in_mask(row, [&](int32_t b, int32_t e) {
            for (size_t i = open_from; i < open_to; ++i)
                if (out[i].x0 == b && out[i].x1 == e && out[i].y1 == y) {
                    out[i].y1 = static_cast<uint8_t>(y + 1);
                    if (i < next_open) next_open = i;
                    return;
                }
            out.push_back(CellRect{static_cast<uint8_t>(b), static_cast<uint8_t>(y), static_cast<uint8_t>(e),
                                   static_cast<uint8_t>(y + 1)});
        });
        open_from = std::min(next_open, out.size());
    }
}

std::unique_ptr<SDL_PreparedFont> prepare(const SDL_Font& font) {
    auto p = std::make_unique<SDL_PreparedFont>();
    const int32_t w = font.width, h = font.height, blank = font.blank;
    p->head.width = w, p->head.height = h;
    const ColumnMasksFn column_masks = level_column_masks();
    // A record whose glyph tables are only partly there (made by hand) draws
    // nothing for a missing glyph, as printing an unprepared font does: it is
    // read as a glyph whose columns are all missing.
    const std::vector<int32_t*> no_columns(static_cast<size_t>(w), nullptr);
    int32_t* const* glyphs[128];
    for (int c = 0; c < 128; ++c) glyphs[c] = font.glyphs[c] != nullptr ? font.glyphs[c] : no_columns.data();
    // Each glyph's cells are read once into column masks, which give its
    // runs and, for the columns form, its prepared form; glyphs taller than
    // a mask give their runs from the cells.
    p->form = plan_for(PrintCase{true, glyph_size_of(w, h), false, true}).reader->form;
    const bool by_rows = p->form == InkForm::rows;
    const RowMasksFn row_masks = by_rows ? level_row_masks(h) : nullptr;
    std::vector<uint64_t> masks(h <= 64 ? static_cast<size_t>(w) : 0);
    for (int c = 0; c < 128; ++c) {
        p->run_first[c] = static_cast<uint32_t>(p->runs.size());
        if (h > 64) {
            for (int32_t x = 0; x < w; ++x)
                if (glyphs[c][x] != nullptr)
                    for_each_run(glyphs[c][x], h, blank, column_masks,
                                 [&](int32_t b, int32_t e) { p->runs.push_back(ColumnRun{x, b, e}); });
            continue;
        }
        const GlyphExtent extent = column_masks(glyphs[c], w, h, blank, masks.data());
        if (w <= kCellRectCells) {
            p->run_first[c] = static_cast<uint32_t>(p->rects.size());
            add_cell_rects(masks.data(), w, h, p->rects);
        } else {
            for (int32_t x = 0; x < w; ++x)
                for_each_run_in_mask(masks[static_cast<size_t>(x)],
                                     [&](int32_t b, int32_t e) { p->runs.push_back(ColumnRun{x, b, e}); });
        }
        if (by_rows) {
            const uint32_t first = static_cast<uint32_t>(p->rows.size());
            p->rows.resize(first + static_cast<size_t>(h));
            p->ink[c] = ink_of(row_masks(glyphs[c], w, h, blank, p->rows.data() + first), first, true);
            p->rows.resize(first + p->ink[c].count);
        } else if (p->form == InkForm::columns) {
            p->ink[c] = ink_of(extent, static_cast<uint32_t>(p->columns.size()), false);
            p->columns.insert(p->columns.end(), masks.begin(), masks.begin() + p->ink[c].count);
        }
    }
    p->run_first[128] = static_cast<uint32_t>(w <= kCellRectCells && h <= kCellRectCells ? p->rects.size() : p->runs.size());
    p->rows.shrink_to_fit(), p->columns.shrink_to_fit(), p->rects.shrink_to_fit(), p->runs.shrink_to_fit();
    // The most a size's set can take: every rectangle or run shown.
    const size_t most_rects = p->run_first[128];
    p->sizes.too_big = sizeof(ScaledRects) + most_rects * sizeof(InkRect) +
                           (static_cast<size_t>(w) + static_cast<size_t>(h) + 2) * sizeof(int32_t) >
                       KeptSizes::kBytes;
    if (font.chars != nullptr && font.chars->count > 0 && font.chars->width == w && font.chars->height == h && h <= 64) {
        p->chars = std::vector<std::atomic<const CharInk*>>(font.chars->count);  // each slot null
        p->char_count = font.chars->count;
        p->chars_serial = font.chars->serial;
    }
    return p;
}

}  // namespace

}  // namespace mxfont

void SDL_prepare_font(SDL_Font* font) {
    if (font == nullptr) {
        mxfont::report_error("SDL_prepare_font: no font");
        return;
    }
    mxfont::release_prepared(font->prepared);
    font->prepared = nullptr;
    bool any_glyph = false;
    for (int32_t** glyph : font->glyphs) any_glyph |= glyph != nullptr;
    if (!any_glyph || font->width <= 0 || font->height <= 0) return;  // nothing to draw
    try {
        font->prepared = mxfont::prepare(*font).release();
    } catch (const std::bad_alloc&) {
        mxfont::report_error("SDL_prepare_font: out of memory");
    }
}

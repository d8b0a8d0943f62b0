// Internal: the layout walk that printing and measuring share.
//
// Each glyph that a call uses is read once per call into the form of the
// drawing plan's reader (drawing_plan.h), or taken from the forms read once
// by SDL_prepare_font. Scaled glyphs are rectangles of glyph-local pixels:
// each vertical run of drawn cells in a font column becomes the block of
// drawn columns and rows that show it. Drawn column j shows font column
// floor(j * width / w), so every font column shows in a contiguous range of
// drawn columns, and likewise for rows: scaling costs no division per
// pixel. A prepared font of at most 64 x 64 cells gives rectangles of cells
// instead (a row's run merged with the runs below it that span the same
// columns), each becoming the block of drawn columns and rows that show it.
// The same walk gives the advance and the line step.
#ifndef MXFONT_DRAW_TEXT_LAYOUT_H
#define MXFONT_DRAW_TEXT_LAYOUT_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "draw/glyph_masks.h"
#include "draw/drawing_plan.h"
#include "draw/prepared_font.h"
#include "draw/utf8.h"
#include "font/font.h"
#include "font/font_chars.h"

namespace mxfont {

// Keys of the glyphs that stand for characters beyond code 127: 128 plus
// the glyph's number in the font's `chars`, the box that replaces a
// character the font lacks, or nothing.
constexpr uint32_t kFirstCharKey = 128;
constexpr uint32_t kBoxKey = 0xFFFFFFFEu;
constexpr uint32_t kNoGlyphKey = 0xFFFFFFFFu;

// The glyph a character is drawn with, and whether it replaces one the
// font lacks (or bytes that are not UTF-8).
struct CharChoice {
    uint32_t key;
    bool replaced;
};

// One glyph placed by the walk: its top-left corner and what it draws, as
//   columns: bit i of columns[j] is the pixel (j, i), for j < count;
//   rows:    bit j of rows[i] is the pixel (j, i), for i < count;
//   rects:   rectangles rects[0 .. count).
// The pointers of the other forms are null. top, right and bottom are the
// first and last drawn row and the last drawn column. `code` is the glyph's
// code, or 128 for every glyph beyond them (which is never in a prepared
// font's forms). `prepared_char` is the glyph number in the font's `chars`
// of a glyph beyond 127 taken from the prepared font, whose pixel offsets
// are kept per surface layout; kNotPreparedChar for every other glyph.
constexpr uint32_t kNotPreparedChar = 0xFFFFFFFFu;
struct PlacedGlyph {
    int64_t x, y;
    InkForm form;
    uint8_t code;
    const uint64_t* columns;
    const uint32_t* rows;
    const InkRect* rects;
    uint32_t count;
    int32_t top, right, bottom;
    uint32_t prepared_char;
};

// Masks (or rectangles, or spans) of the glyphs built so far: inline room
// for Inline of them, which keeps typical texts off the heap, then heap
// room as needed.
template <class Mask, size_t Inline>
class MaskBuffer {
public:
    MaskBuffer() = default;
    MaskBuffer(const MaskBuffer&) = delete;
    MaskBuffer& operator=(const MaskBuffer&) = delete;

    // Room for count more masks after the used ones.
    Mask* room(size_t count) {
        if (used_ + count > capacity_) {
            // The capacity changes only once the room is there: a buffer
            // whose growth ran out of memory stays as it was.
            const size_t capacity = 2 * (used_ + count);
            std::unique_ptr<Mask[]> grown(new Mask[capacity]);
            std::copy(data_, data_ + used_, grown.get());
            heap_ = std::move(grown);
            data_ = heap_.get();
            capacity_ = capacity;
        }
        return data_ + used_;
    }
    void use(size_t count) { used_ += count; }
    size_t used() const { return used_; }
    const Mask* at(size_t first) const { return data_ + first; }

private:
    Mask inline_[Inline];
    std::unique_ptr<Mask[]> heap_;
    Mask* data_ = inline_;
    size_t capacity_ = Inline, used_ = 0;
};

// The inks of the glyphs beyond 127 that one call has built, by key: open
// addressing in a table of a power of two entries, inline for texts of up
// to 64 distinct glyphs, doubled once half full. Set up on the first add,
// so that a call without such glyphs pays nothing for it.
class CharInks {
public:
    CharInks() = default;
    CharInks(const CharInks&) = delete;
    CharInks& operator=(const CharInks&) = delete;

    // The ink kept for `key`, or null.
    const GlyphInk* find(uint32_t key) const {
        if (used_ == 0) return nullptr;
        for (size_t i = slot_of(key);; i = (i + 1) & (capacity_ - 1)) {
            if (table_[i].key == key) return &table_[i].ink;
            if (table_[i].key == kEmpty) return nullptr;
        }
    }
    // Keeps the ink of a key not kept yet (never kEmpty), and gives it.
    const GlyphInk& add(uint32_t key, const GlyphInk& ink);

    static constexpr uint32_t kEmpty = 0xFFFFFFFFu;

private:
    struct Entry {
        uint32_t key;
        GlyphInk ink;
    };
    static constexpr size_t kInline = 128;
    size_t slot_of(uint32_t key) const { return (key * 0x9E3779B1u) >> 16 & (capacity_ - 1); }

    Entry inline_[kInline];
    std::unique_ptr<Entry[]> heap_;
    Entry* table_ = inline_;
    size_t capacity_ = kInline, used_ = 0;
};

// The pixels that may be stored: [x0, x1) x [y0, y1), the surface's clip
// rectangle within the surface.
struct ClipBox {
    int32_t x0, y0, x1, y1;
};

// Calls at(x, y) for every drawn pixel of the glyph that lies inside the
// box, column by column.
template <class At>
void for_each_visible_pixel(const PlacedGlyph& g, const ClipBox& box, At&& at);

// Where a walk stands: the pen, the last glyph's advance and the line's
// step so far. A walk may start from one that another walk left.
struct Pen {
    int64_t x, y, advance, line_step;
};

class TextLayout {
public:
    // Glyphs drawn glyph_w x glyph_h pixels; pass the font's own size for
    // unscaled text. `direct`: printed straight into a surface's memory,
    // which some plans' writers need (measuring and SDL_SetPixel do not).
    TextLayout(const SDL_Font* font, int glyph_w, int glyph_h, bool direct = false);
    // The same, with the plan the caller has already looked up for that case.
    TextLayout(const SDL_Font* font, int glyph_w, int glyph_h, const DrawingPlan& plan);
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // Walks the text from (x, y) and hands every glyph that draws anything
    // to sink(const PlacedGlyph&), in order. With Utf8 the text is UTF-8:
    // a character beyond 127 is drawn with the font's glyph for it, and one
    // the font lacks (or bytes that are not UTF-8) with the replacement
    // (choose()); gives how many characters were replaced. Without it, bytes
    // from 128 draw nothing and move nothing, and it gives 0. Lines start
    // at x; with `from`, the first glyph starts where that pen stands.
    template <bool Utf8 = false, class Sink>
    size_t walk(const char* text, int x, int y, Sink&& sink, const Pen* from = nullptr);

    // The glyph for a code point beyond 127 (or kBadSequence), tried first
    // in the run of the character before.
    CharChoice choose(uint32_t code) const {
        if (code != kBadSequence) {
            const long index = find_char_after(chars_, code, last_run_);
            if (index >= 0) return CharChoice{kFirstCharKey + static_cast<uint32_t>(index), false};
        }
        return CharChoice{replacement_, true};
    }
    // The glyph of a key (a code 0 to 127, or one choose() gave) with its
    // top-left corner at (x, y); right -1 when it draws nothing.
    PlacedGlyph place_key(uint32_t key, int64_t x, int64_t y);
    // The metrics of a glyph beyond 127 at the font's own size: those it
    // carries, or worked out as for a glyph of the cells (ink and one
    // pixel, left at its first ink column; a third of the cell without
    // ink). The box: its cell column 0 at the pen, advancing by the width.
    SDL_GlyphMetrics char_metrics(uint32_t key);

    // The drawing plan's row for this layout.
    const DrawingPlan& plan() const { return *plan_; }

    // The glyph for `code` (0 to 127) with its top-left corner at (x, y):
    // every glyph the walks hand on is made here. Its right is -1 when it
    // draws nothing, and always when the layout draws nothing (drawable()).
    PlacedGlyph place(unsigned code, int64_t x, int64_t y);
    // False when nothing can be drawn: a font without cells, or glyphs of
    // no size.
    bool drawable() const { return drawable_; }
    // Whether every glyph a text uses is to be built (build) before the
    // first is placed: row masks made per call, which are stored fastest
    // when no cell is read between their stores.
    bool builds_ahead() const { return drawable_ && form_ == InkForm::rows && prepared_ == nullptr; }
    void build(unsigned code) { ink(code); }
    // The font's prepared form, when it was made at the font's present size.
    const SDL_PreparedFont* prepared() const { return prepared_; }

private:
    // GlyphInk::first indexes columns_, rows_ or rects_, or the prepared
    // font's columns or rows.
    const GlyphInk& ink(unsigned code);
    void build_columns(int32_t** glyph, GlyphInk& ink);
    void build_rows(int32_t** glyph, GlyphInk& ink);
    void build_rects(unsigned code, int32_t** glyph, GlyphInk& ink);
    const uint64_t* columns_at(uint32_t first) const {
        return prepared_ != nullptr ? prepared_->columns.data() + first : columns_.at(first);
    }
    const uint32_t* rows_at(uint32_t first) const {
        return prepared_ != nullptr ? prepared_->rows.data() + first : rows_.at(first);
    }
    __attribute__((always_inline)) const InkRect* rects_at(uint32_t first) const {
        return scaled_.rects != nullptr ? scaled_.rects->rects.data() + first : rects_.at(first);
    }

    const GlyphInk& char_ink(uint32_t key);
    // The form char_ink builds: the plan's reader of glyphs beyond 127.
    InkForm char_form() const { return plan_->chars->form; }
    // A glyph beyond 127 from the prepared font's lazily prepared ones.
    const CharInk* prepared_char(uint32_t key) {
        const CharInk* kept = char_slots_[key - kFirstCharKey].load(std::memory_order_acquire);
        return kept != nullptr ? kept : prepare_char(key);
    }
    const CharInk* prepare_char(uint32_t key);
    const unsigned char* char_bits(uint32_t key);
    void add_rect(int32_t x, int32_t y_begin, int32_t y_end, GlyphInk& g);

    const SDL_Font* font_;
    const SDL_FontChars* chars_ = nullptr;  // the font's glyphs beyond 127, when of its cells' size
    // The run choose() found last; at first one that holds no code point.
    mutable SDL_FontCharRun last_run_{kBadSequence, kBadSequence, 0};
    bool chars_prepared_ = false;               // glyphs beyond 127 come from the prepared font
    std::atomic<const CharInk*>* char_slots_ = nullptr;  // the prepared font's, then
    uint32_t replacement_ = kNoGlyphKey;    // the key that replaces a character the font lacks
    // Glyphs beyond 127 used by this call, by key: row masks (in rows_,
    // where ASCII glyphs are row masks made per call), column masks
    // (unscaled) or rectangles (in rects_).
    CharInks char_inks_;
    MaskBuffer<uint64_t, 512> char_columns_;
    std::vector<unsigned char> box_bits_;
    const SDL_PreparedFont* prepared_ = nullptr;  // when the font is prepared at its present size
    const DrawingPlan* plan_;
    bool drawable_;
    InkForm form_;
    // Scaled: font column X shows in drawn columns [col_start_[X],
    // col_start_[X + 1]), and likewise for rows: the prepared font's kept
    // set's, or made per call in col_spans_ and row_spans_ (inline for
    // fonts of up to 256 cells a side).
    const int32_t* col_start_ = nullptr;
    const int32_t* row_start_ = nullptr;
    MaskBuffer<int32_t, 257> col_spans_;
    MaskBuffer<int32_t, 257> row_spans_;
    // A prepared font's glyphs' rectangles at this size, held while the
    // layout lives; without them the ASCII glyphs' are made per call.
    RectsInUse scaled_;
    ColumnMasksFn column_masks_fn_ = nullptr;
    RowMasksFn row_masks_fn_ = nullptr;
    // Texts of up to 50 distinct glyphs of 20 columns or rows fit inline.
    MaskBuffer<uint64_t, 1024> columns_;
    MaskBuffer<uint32_t, 1024> rows_;
    MaskBuffer<uint64_t, 256> glyph_masks_;  // one glyph's column masks while its rectangles are made
    // Texts of up to 512 rectangles (the message scaled 4x has 370) keep
    // scaled text off the heap.
    MaskBuffer<InkRect, 512> rects_;
    bool built_[128];  // glyphs_[c] is set only once built_[c]; zeroed only where the walk builds glyphs
    GlyphInk glyphs_[128];
};

template <bool Utf8, class Sink>
size_t TextLayout::walk(const char* text, int x, int y, Sink&& sink, const Pen* from) {
    if (!drawable_ && !Utf8) return 0;
    // Row masks are all built before the first glyph is handed on: reading
    // cells between the row stores measured 5 to 8% slower. A prepared
    // font's are there already.
    if (drawable_ && form_ == InkForm::rows && prepared_ == nullptr)
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p)
            if (*p < 128 && *p != '\n') ink(*p);
    // 64-bit pen: long texts of large glyphs move it beyond int's range.
    int64_t pen_x = x, pen_y = y, advance = 0, line_step = 0;
    if (from != nullptr) pen_x = from->x, pen_y = from->y, advance = from->advance, line_step = from->line_step;
    size_t replaced = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0;) {
        PlacedGlyph g;
        if (*p < 128) {
            const unsigned code = *p++;
            if (code == '\n') {
                pen_x = x;
                pen_y += line_step;
                continue;
            }
            g = place(code, pen_x, pen_y);
        } else if constexpr (Utf8) {
            const CharChoice choice = choose(next_utf8(p));
            replaced += choice.replaced;
            if (choice.key == kNoGlyphKey) continue;  // replaced by nothing: the pen stays
            g = place_key(choice.key, pen_x, pen_y);
        } else {
            ++p;
            continue;  // no glyph: nothing drawn, the pen stays
        }
        if (g.right >= 0) {
            sink(g);
            advance = g.right;
            if (g.bottom > line_step) line_step = g.bottom;
        }
        pen_x += advance;
    }
    return replaced;
}

__attribute__((always_inline)) inline PlacedGlyph TextLayout::place(unsigned code, int64_t x, int64_t y) {
    if (!drawable_)
        return PlacedGlyph{x, y, form_, static_cast<uint8_t>(code), nullptr, nullptr, nullptr, 0, 0, -1, -1, kNotPreparedChar};
    const GlyphInk& g = ink(code);
    return PlacedGlyph{x, y, form_, static_cast<uint8_t>(code), form_ == InkForm::columns ? columns_at(g.first) : nullptr,
                       form_ == InkForm::rows ? rows_at(g.first) : nullptr,
                       form_ == InkForm::rects ? rects_at(g.first) : nullptr, g.count, g.top, g.right,
                       g.bottom, kNotPreparedChar};
}

__attribute__((always_inline)) inline PlacedGlyph TextLayout::place_key(uint32_t key, int64_t x, int64_t y) {
    if (key < kFirstCharKey) return place(key, x, y);
    if (!drawable_ || key == kNoGlyphKey)
        return PlacedGlyph{x, y, form_, 128, nullptr, nullptr, nullptr, 0, 0, -1, -1, kNotPreparedChar};
    if (key != kBoxKey && chars_prepared_) {
        const CharInk* c = prepared_char(key);
        return PlacedGlyph{x, y, InkForm::columns, 128, c->columns.data(), nullptr, nullptr, c->ink.count,
                           c->ink.top, c->ink.right, c->ink.bottom, key - kFirstCharKey};
    }
    const GlyphInk& g = char_ink(key);
    const InkForm form = char_form();
    return PlacedGlyph{x, y, form, 128, form == InkForm::columns ? char_columns_.at(g.first) : nullptr,
                       form == InkForm::rows ? rows_.at(g.first) : nullptr,
                       form == InkForm::rects ? rects_.at(g.first) : nullptr, g.count, g.top, g.right, g.bottom,
                       kNotPreparedChar};
}

inline const GlyphInk& TextLayout::ink(unsigned code) {
    if (prepared_ != nullptr && form_ != InkForm::rects) return prepared_->ink[code];
    if (scaled_.rects != nullptr) return scaled_.rects->ink[code];
    GlyphInk& g = glyphs_[code];
    if (!built_[code]) {
        built_[code] = true;
        g = GlyphInk{0, 0, 0, -1, -1};
        if (int32_t** glyph = font_->glyphs[code]) {
            switch (form_) {
            case InkForm::columns: build_columns(glyph, g); break;
            case InkForm::rows: build_rows(glyph, g); break;
            case InkForm::rects: build_rects(code, glyph, g); break;
            }
        }
    }
    return g;
}

// Bits lo to hi - 1 of a mask, for the part of 0..63 that [lo, hi) covers.
inline uint64_t mask_between(int64_t lo, int64_t hi) {
    if (lo < 0) lo = 0;
    if (lo >= 64 || hi <= lo) return 0;
    return (hi >= 64 ? ~uint64_t{0} : (uint64_t{1} << hi) - 1) & (~uint64_t{0} << lo);
}

// Calls at(line, bit) for every set bit of masks[0 .. count) whose line
// (line0 + index) lies in [lines0, lines1) and whose bit (bit0 + bit index)
// lies in [bits0, bits1).
template <class Mask, class At>
void for_each_visible_bit(const Mask* masks, uint32_t count, int64_t line0, int32_t lines0, int32_t lines1,
                          int64_t bit0, int32_t bits0, int32_t bits1, At&& at) {
    const uint64_t visible = mask_between(bits0 - bit0, bits1 - bit0);
    for (uint32_t i = 0; i < count; ++i) {
        const int64_t line = line0 + i;
        if (line < lines0 || line >= lines1) continue;
        for (uint64_t m = masks[i] & visible; m != 0; m &= m - 1)
            at(static_cast<int32_t>(line), static_cast<int32_t>(bit0 + __builtin_ctzll(m)));
    }
}

template <class At>
void for_each_visible_pixel(const PlacedGlyph& g, const ClipBox& box, At&& at) {
    if (g.form == InkForm::columns)
        return for_each_visible_bit(g.columns, g.count, g.x, box.x0, box.x1, g.y, box.y0, box.y1,
                                    [&](int32_t x, int32_t y) { at(x, y); });
    if (g.form == InkForm::rows)
        return for_each_visible_bit(g.rows, g.count, g.y, box.y0, box.y1, g.x, box.x0, box.x1,
                                    [&](int32_t y, int32_t x) { at(x, y); });
    auto limit = [](int64_t v, int32_t lo, int32_t hi) { return static_cast<int32_t>(v < lo ? lo : v > hi ? hi : v); };
    for (const InkRect* r = g.rects; r != g.rects + g.count; ++r) {
        const int32_t x0 = limit(g.x + r->x0, box.x0, box.x1), x1 = limit(g.x + r->x1, box.x0, box.x1);
        const int32_t y0 = limit(g.y + r->y0, box.y0, box.y1), y1 = limit(g.y + r->y1, box.y0, box.y1);
        for (int32_t x = x0; x < x1; ++x)
            for (int32_t y = y0; y < y1; ++y) at(x, y);
    }
}

}  // namespace mxfont

#endif

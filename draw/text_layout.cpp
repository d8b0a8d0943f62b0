#include "draw/text_layout.h"

#include <algorithm>
#include <cstring>

#include "draw/glyph_masks.h"

namespace mxfont {

TextLayout::TextLayout(const SDL_Font* font, int glyph_w, int glyph_h, bool direct)
    : TextLayout(font, glyph_w, glyph_h, plan_for(print_case(font, glyph_w, glyph_h, direct))) {}

TextLayout::TextLayout(const SDL_Font* font, int glyph_w, int glyph_h, const DrawingPlan& plan)
    : font_(font),
      prepared_(prepared_as_is(font)),
      plan_(&plan),
      drawable_(font->width > 0 && font->height > 0 && glyph_w > 0 && glyph_h > 0),
      form_(plan_->reader->form) {
    drawn_with.reader = plan_->reader;
    const SDL_FontChars* chars = font->chars;
    if (chars != nullptr && chars->width == font->width && chars->height == font->height && chars->count > 0)
        chars_ = chars;
    chars_prepared_ = chars_ != nullptr && plan_->chars->prepared && prepared_->char_count == chars_->count &&
                      prepared_->chars_serial == chars_->serial;
    if (chars_prepared_) char_slots_ = prepared_->chars.data();
    switch (chars != nullptr ? chars->replacement : SDL_REPLACE_GLYPH) {
    case SDL_REPLACE_NONE: replacement_ = kNoGlyphKey; break;
    case SDL_REPLACE_BOX: replacement_ = kBoxKey; break;
    default: {
        const CharChoice fffd = chars_ != nullptr ? choose(0xFFFD) : CharChoice{kBoxKey, true};
        replacement_ = fffd.replaced ? kBoxKey : fffd.key;
    }
    }
    if (!drawable_) return;
    const Reader& reader = *plan_->reader;
    column_masks_fn_ = reader.column_masks;
    if (form_ == InkForm::rows) {
        if (!reader.prepared) row_masks_fn_ = reader.row_masks_for(font->height);
        else return;  // a prepared font's glyphs at its own size need no table of glyphs built
    }
    if (form_ == InkForm::rects && prepared_ != nullptr) scaled_.hold(*prepared_, glyph_w, glyph_h);
    // Glyphs taken from the prepared font's kept rectangles need no table either.
    if (!(form_ == InkForm::columns && reader.prepared) && scaled_.rects == nullptr)
        std::memset(built_, 0, sizeof built_);
    if (form_ != InkForm::rects) return;
    if (scaled_.rects != nullptr) {
        col_start_ = scaled_.rects->col_start.data();
        row_start_ = scaled_.rects->row_start.data();
        return;
    }
    int32_t* columns = col_spans_.room(static_cast<size_t>(font->width) + 1);
    int32_t* rows = row_spans_.room(static_cast<size_t>(font->height) + 1);
    span_starts(font->width, glyph_w, columns);
    span_starts(font->height, glyph_h, rows);
    col_start_ = columns, row_start_ = rows;
}

void TextLayout::build_columns(int32_t** glyph, GlyphInk& g) {
    const uint32_t first = static_cast<uint32_t>(columns_.used());
    g = ink_of(column_masks_fn_(glyph, font_->width, font_->height, font_->blank, columns_.room(font_->width)),
               first, false);
    columns_.use(g.count);
}

void TextLayout::build_rows(int32_t** glyph, GlyphInk& g) {
    const uint32_t first = static_cast<uint32_t>(rows_.used());
    g = ink_of(row_masks_fn_(glyph, font_->width, font_->height, font_->blank, rows_.room(font_->height)), first,
               true);
    rows_.use(g.count);
}

// The drawn pixels that show cells [y_begin, y_end) of font column x.
void TextLayout::add_rect(int32_t x, int32_t y_begin, int32_t y_end, GlyphInk& g) {
    const int32_t* rows = row_start_;
    const int32_t* columns = col_start_;
    const int32_t y0 = rows[y_begin], y1 = rows[y_end];
    if (y0 == y1) return;  // only rows that are never shown
    const int32_t x0 = columns[x], x1 = columns[x + 1];
    *rects_.room(1) = InkRect{x0, y0, x1, y1};
    rects_.use(1);
    if (g.bottom < 0 || y0 < g.top) g.top = y0;
    g.right = x1 - 1;
    if (y1 - 1 > g.bottom) g.bottom = y1 - 1;
}

void TextLayout::build_rects(unsigned code, int32_t** glyph, GlyphInk& g) {
    g.first = static_cast<uint32_t>(rects_.used());
    const int32_t width = font_->width, height = font_->height;
    const int32_t* columns = col_start_;
    auto emit = [&](int32_t x, int32_t y_begin, int32_t y_end) { add_rect(x, y_begin, y_end, g); };
    auto shown = [&](int32_t x) {  // some drawn column shows font column x
        return columns[x] != columns[x + 1];
    };
    if (prepared_ != nullptr) {
        // The kept set's rectangles, made per call: the font keeps none for this size.
        for_each_scaled_rect(*prepared_, code, col_start_, row_start_, [&](const InkRect& r) {
            *rects_.room(1) = r;
            rects_.use(1);
            add_to_ink(g, r);
        });
    } else if (height <= 64) {
        // All of the glyph's column masks in one pass, then their runs.
        uint64_t* masks = glyph_masks_.room(static_cast<size_t>(width));
        column_masks_fn_(glyph, width, height, font_->blank, masks);
        for (int32_t x = 0; x < width; ++x)
            if (shown(x))
                for_each_run_in_mask(masks[x], [&](int32_t b, int32_t e) { emit(x, b, e); });
    } else {
        for (int32_t x = 0; x < width; ++x)
            if (shown(x) && glyph[x] != nullptr)
                for_each_run(glyph[x], height, font_->blank, column_masks_fn_, [&](int32_t b, int32_t e) { emit(x, b, e); });
    }
    g.count = static_cast<uint32_t>(rects_.used()) - g.first;
}

// The rows of bits of a glyph beyond 127, or of the box: the outline of
// cell columns 1 to width - 1 (column 0 stays blank, as in converted
// fonts, where there are three columns or more) and every row.
const unsigned char* TextLayout::char_bits(uint32_t key) {
    if (key != kBoxKey) return chars_->bits.data() + (key - kFirstCharKey) * chars_->glyph_bytes;
    if (box_bits_.empty()) {
        const int32_t width = font_->width, height = font_->height;
        const size_t row = char_row_bytes(width);
        box_bits_.assign(row * static_cast<size_t>(height), 0);
        const int32_t left = width >= 3 ? 1 : 0, right = width - 1;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = left; x <= right; ++x)
                if (y == 0 || y == height - 1 || x == left || x == right)
                    box_bits_[static_cast<size_t>(y) * row + static_cast<size_t>(x / 8)] |=
                        static_cast<unsigned char>(0x80 >> (x % 8));
    }
    return box_bits_.data();
}

namespace {

// An 8 x 8 block of bits transposed: byte i (from the low end) holding
// row i, its bit 7 column 0, becomes byte 7 - j holding column j, its bit
// i row i (Hacker's Delight, 7-3).
inline uint64_t transpose8(uint64_t x) {
    x = (x & 0xAA55AA55AA55AA55u) | (x & 0x00AA00AA00AA00AAu) << 7 | (x >> 7 & 0x00AA00AA00AA00AAu);
    x = (x & 0xCCCC3333CCCC3333u) | (x & 0x0000CCCC0000CCCCu) << 14 | (x >> 14 & 0x0000CCCC0000CCCCu);
    x = (x & 0xF0F0F0F00F0F0F0Fu) | (x & 0x00000000F0F0F0F0u) << 28 | (x >> 28 & 0x00000000F0F0F0F0u);
    return x;
}

// Column masks of a glyph of rows of bits (at most 64 rows) into `out`
// (width masks); its ink, with masks from `first`. Blocks of 8 rows by one
// byte are transposed at once (a bit at a time took 1.5 times as long as
// the column masks of cells), blank blocks skipped.
GlyphInk bit_columns(const unsigned char* bits, int32_t width, int32_t height, uint64_t* out, uint32_t first) {
    const size_t row = char_row_bytes(width);
    std::fill(out, out + width, 0);
    uint64_t all = 0;  // drawn rows
    for (int32_t y0 = 0; y0 < height; y0 += 8) {
        const int32_t rows = std::min(8, height - y0);
        for (size_t b = 0; b < row; ++b) {
            uint64_t block = 0;
            for (int32_t i = 0; i < rows; ++i)
                block |= uint64_t{bits[static_cast<size_t>(y0 + i) * row + b]} << (8 * i);
            if (block == 0) continue;
            block = transpose8(block);
            const int32_t columns = std::min<int32_t>(8, width - static_cast<int32_t>(8 * b));
            for (int32_t j = 0; j < columns; ++j) {
                const uint64_t column = (block >> (8 * (7 - j)) & 0xFF) << y0;
                out[8 * b + static_cast<size_t>(j)] |= column;
                all |= column;
            }
        }
    }
    GlyphInk g{first, 0, 0, -1, -1};
    for (int32_t x = width - 1; x >= 0; --x)
        if (out[x] != 0) {
            g.right = x;
            break;
        }
    if (g.right < 0) return g;
    g.count = static_cast<uint32_t>(g.right + 1);
    g.top = __builtin_ctzll(all);
    g.bottom = 63 - __builtin_clzll(all);
    return g;
}

// Row masks of a glyph of rows of bits (at most 64 rows of at most 32
// columns) into `out` (height masks); its ink, with masks from `first`.
GlyphInk bit_rows(const unsigned char* bits, int32_t width, int32_t height, uint32_t* out, uint32_t first) {
    const size_t row = char_row_bytes(width);
    uint64_t drawn_rows = 0;
    uint32_t all = 0;
    for (int32_t y = 0; y < height; ++y) {
        uint32_t mask = 0;
        for (size_t b = 0; b < row; ++b) mask |= uint32_t{bits[static_cast<size_t>(y) * row + b]} << (8 * b);
        // Bit 7 of each byte is its first column: the bits of every byte
        // reversed at once.
        mask = (mask & 0xF0F0F0F0u) >> 4 | (mask & 0x0F0F0F0Fu) << 4;
        mask = (mask & 0xCCCCCCCCu) >> 2 | (mask & 0x33333333u) << 2;
        mask = (mask & 0xAAAAAAAAu) >> 1 | (mask & 0x55555555u) << 1;
        out[y] = mask;
        all |= mask;
        if (mask != 0) drawn_rows |= uint64_t{1} << y;
    }
    GlyphInk g{first, 0, 0, -1, -1};
    if (all == 0) return g;
    g.right = 31 - __builtin_clz(all);
    g.top = __builtin_ctzll(drawn_rows);
    g.bottom = 63 - __builtin_clzll(drawn_rows);
    g.count = static_cast<uint32_t>(g.bottom + 1);
    return g;
}

}  // namespace

const GlyphInk& CharInks::add(uint32_t key, const GlyphInk& ink) {
    if (used_ == 0 && table_ == inline_)
        for (Entry& e : inline_) e.key = kEmpty;
    if (2 * (used_ + 1) > capacity_) {
        // The table changes only once the larger one is there.
        const size_t capacity = 2 * capacity_;
        std::unique_ptr<Entry[]> grown(new Entry[capacity]);
        for (size_t i = 0; i < capacity; ++i) grown[i].key = kEmpty;
        Entry* const old = table_;
        const size_t old_capacity = capacity_;
        table_ = grown.get(), capacity_ = capacity;
        for (size_t i = 0; i < old_capacity; ++i)
            if (old[i].key != kEmpty) {
                size_t at = slot_of(old[i].key);
                while (table_[at].key != kEmpty) at = (at + 1) & (capacity_ - 1);
                table_[at] = old[i];
            }
        heap_ = std::move(grown);
    }
    size_t at = slot_of(key);
    while (table_[at].key != kEmpty) at = (at + 1) & (capacity_ - 1);
    table_[at] = Entry{key, ink};
    ++used_;
    return table_[at].ink;
}

const GlyphInk& TextLayout::char_ink(uint32_t key) {
    if (const GlyphInk* known = char_inks_.find(key)) return *known;
    const int32_t width = font_->width, height = font_->height;
    const unsigned char* bits = char_bits(key);
    GlyphInk g{0, 0, 0, -1, -1};
    const InkForm form = char_form();
    if (form == InkForm::rows) {  // at most 32 x 64
        const uint32_t first = static_cast<uint32_t>(rows_.used());
        g = bit_rows(bits, width, height, rows_.room(static_cast<size_t>(height)), first);
        rows_.use(g.count);
    } else if (form == InkForm::rects) {
        const size_t row = char_row_bytes(width);
        auto drawn = [&](int32_t x, int32_t y) {
            return (bits[static_cast<size_t>(y) * row + static_cast<size_t>(x / 8)] >> (7 - x % 8)) & 1;
        };
        g.first = static_cast<uint32_t>(rects_.used());
        const int32_t* columns = col_start_;
        for (int32_t x = 0; x < width; ++x) {
            if (columns[x] == columns[x + 1]) continue;
            for (int32_t y = 0; y < height;) {
                if (!drawn(x, y)) {
                    ++y;
                    continue;
                }
                int32_t end = y + 1;
                while (end < height && drawn(x, end)) ++end;
                add_rect(x, y, end, g);
                y = end;
            }
        }
        g.count = static_cast<uint32_t>(rects_.used()) - g.first;
    } else {  // at most 64 rows
        const uint32_t first = static_cast<uint32_t>(char_columns_.used());
        g = bit_columns(bits, width, height, char_columns_.room(static_cast<size_t>(width)), first);
        char_columns_.use(g.count);
    }
    return char_inks_.add(key, g);
}

const CharInk* TextLayout::prepare_char(uint32_t key) {
    std::atomic<const CharInk*>& slot = char_slots_[key - kFirstCharKey];
    auto made = std::make_unique<CharInk>();
    made->columns.resize(static_cast<size_t>(font_->width));
    made->ink = bit_columns(char_bits(key), font_->width, font_->height, made->columns.data(), 0);
    made->columns.resize(made->ink.count);
    made->columns.shrink_to_fit();
    const CharInk* expected = nullptr;
    if (slot.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel)) return made.release();
    return expected;  // another print set it first
}

SDL_GlyphMetrics TextLayout::char_metrics(uint32_t key) {
    if (key == kNoGlyphKey) return SDL_GlyphMetrics{0, 0};
    if (key == kBoxKey) return SDL_GlyphMetrics{std::max(font_->width, 0), 0};
    if (!chars_->metrics.empty()) return chars_->metrics[key - kFirstCharKey];
    return ink_metrics(char_bits(key), font_->width, font_->height);
}

}  // namespace mxfont

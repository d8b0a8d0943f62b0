/*
 * Turns a font and a style into the numbers a text is laid out by: ascent, descent, line skip, tab
 * width, rule positions, and each character's advance and left offset. Metrics carried by the font
 * are used where present; otherwise they are worked out from the ink of the glyphs. The
 * constructor scales the vertical values to the wanted glyph size, and its order matters, since
 * the tab width and the rules are built on fields set before them. break_lines then splits a text
 * at newlines, hands paragraphs to break_paragraph when wrapping, and shifts the finished lines
 * for alignment. ink_box gives the pixels a placed glyph covers, slanted or not.
 */
#include "draw/metric_layout.h"

#include <algorithm>
#include <climits>

#include "draw/drawing_plan.h"
#include "font/worked_out_metrics.h"

namespace mxfont {

namespace {

// v * num / den rounded down (up with round_up), kept within int32_t's
// range so that no sum of them over a text can overflow; den > 0.
int64_t scale(int64_t v, int64_t num, int64_t den, bool round_up = false) {
    int64_t q = v;
    // Equal sizes skip the multiplication and division, which would give v back.
    if (num != den) {
        const int64_t p = v * num;  // |v|, num < 2^31: fits
        // Rounding up is rounding down with the sign turned twice: -7 * 3 / 2 is -10.5, which
        // gives -11 down and -10 up.
        q = round_up ? -floor_div(-p, den) : floor_div(p, den);
    }
    return std::clamp<int64_t>(q, INT32_MIN, INT32_MAX);
}

// A styled size of zero or less means the font's own size.
int64_t glyph_size(int styled, int32_t own) { return styled > 0 ? styled : own; }

// Read in place of a null style, so the constructor needs no null checks past its initializers.
const SDL_TextStyle kPlain{};

// The characters a line may be broken at. Newlines needn't be here: break_lines has already split
// the text at them.
bool is_space(uint32_t c) { return c == ' ' || c == '\t'; }

// The first and last drawn column and the last drawn row of a glyph, from
// its cells; right is -1 when it has no ink.
struct ColumnSpan {
    int32_t left = -1, right = -1, bottom = -1;
};

// `masks` is room for the glyph's column masks, reused from glyph to glyph.
ColumnSpan ink_columns(const SDL_Font* font, const SDL_PreparedFont* prepared, unsigned code,
                       std::vector<uint64_t>& masks) {
    ColumnSpan ink;
    // Must be called with columns in rising order: the first call fixes left and the latest sets
    // right.
    auto take = [&](int32_t x, int32_t last_row) {
        if (ink.right < 0) ink.left = x;
        ink.right = x;
        ink.bottom = std::max(ink.bottom, last_row);
    };
    if (prepared != nullptr && prepared->form != InkForm::rects) {  // its masks: the leftmost drawn column
        const GlyphInk& g = prepared->ink[code];
        // Needed before the searches below: without ink, __builtin_ctz(0) is undefined and the
        // column search would find no end.
        if (g.right < 0) return ink;
        int32_t left = 0;
        if (prepared->form == InkForm::rows) {
            // The lowest bit set in any row is the leftmost drawn column: rows 0110 and 0100
            // combine to 0110, so left is 1.
            uint32_t any = 0;
            for (uint32_t y = 0; y < g.count; ++y) any |= prepared->rows[g.first + y];
            left = __builtin_ctz(any);
        } else {
            while (prepared->columns[g.first + static_cast<uint32_t>(left)] == 0) ++left;
        }
        ink.left = left, ink.right = g.right, ink.bottom = g.bottom;
        return ink;
    }
    if (prepared != nullptr) {  // its runs, column by column
        // Entry code + 1 ends this glyph's runs, so run_first holds one entry past the last glyph.
        // y1 is one past the run, hence the - 1 for its last row.
        for (uint32_t i = prepared->run_first[code]; i < prepared->run_first[code + 1]; ++i)
            take(prepared->runs[i].x, prepared->runs[i].y1 - 1);
        return ink;
    }
    int32_t** glyph = font->glyphs[code];
    // A missing glyph or a font without cells has no ink; past this line, both sizes are positive.
    if (glyph == nullptr || font->width <= 0 || font->height <= 0) return ink;
    // Up to 64 rows fit one mask per column, whose highest set bit is the last drawn row.
    if (font->height <= 64) {
        masks.resize(static_cast<size_t>(font->width));
        level_column_masks()(glyph, font->width, font->height, font->blank, masks.data());
        for (int32_t x = 0; x < font->width; ++x)
            if (const uint64_t m = masks[static_cast<size_t>(x)]) take(x, 63 - __builtin_clzll(m));
        return ink;
    }
    for (int32_t x = 0; x < font->width; ++x) {
        const int32_t* column = glyph[x];
        if (column == nullptr) continue;
        // Searches upward from the bottom, so the first drawn cell found is the column's last row
        // and the search can stop.
        for (int32_t y = font->height - 1; y >= 0; --y)
            if (column[y] != font->blank) {
                take(x, y);
                break;
            }
    }
    return ink;
}

}  // namespace

// The members must be set before step and place_rules are called near the end, as those read them.
MetricLayout::MetricLayout(const SDL_Font* font, const SDL_TextStyle* style_or_null, bool direct)
    : font_(font),
      glyphs_(font, static_cast<int>(glyph_size(style_or_null ? style_or_null->glyph_w : 0, font->width)),
              static_cast<int>(glyph_size(style_or_null ? style_or_null->glyph_h : 0, font->height)), direct),
      carried_(font->metrics) {
    const SDL_TextStyle& style = style_or_null != nullptr ? *style_or_null : kPlain;
    // Fixed advances are only a fallback: metrics carried by the font win over the flag.
    monospaced_fallback_ = carried_ == nullptr && (style.flags & SDL_TEXT_MONOSPACED) != 0;
    glyph_w_ = glyph_size(style.glyph_w, font->width);
    glyph_h_ = glyph_size(style.glyph_h, font->height);
    // True when carried horizontal metrics apply without scaling.
    as_carried_ = carried_ != nullptr && (font->width <= 0 || glyph_w_ == font->width);
    width_ = std::max(style.width, 0);
    align_ = style.align;
    flags_ = style.flags;
    utf8_ = (flags_ & SDL_TEXT_UTF8) != 0;
    letter_spacing_ = style.letter_spacing;
    // The wrap flag has no effect without a positive width.
    const bool wraps = (flags_ & SDL_TEXT_WRAP) != 0 && width_ > 0;
    const bool aligns = align_ == SDL_ALIGN_CENTER || align_ == SDL_ALIGN_RIGHT;
    // One pass is enough only when nothing depends on a line's full width before its glyphs are
    // handed on; alignment, backgrounds and rules do.
    one_pass_ = !wraps && !aligns && !(flags_ & (SDL_TEXT_BACKGROUND | SDL_TEXT_UNDERLINE | SDL_TEXT_STRIKETHROUGH));

    const int64_t height = std::max(font->height, 0);
    int64_t ascent, descent, line_skip, baseline;
    if (carried_ != nullptr) {
        ascent = carried_->ascent, descent = carried_->descent, line_skip = carried_->line_skip;
        baseline = carried_->baseline;
    } else {
        // As SDL_get_font_metrics works them out.
        const ColumnSpan x = ink_columns(font, glyphs_.prepared(), 'x', masks_);
        // The baseline comes from the letter x, which stands on it. A height of 16 and a baseline
        // of 12 give ascent 12 and descent -4, so the two span the cell.
        baseline = worked_out_baseline<int64_t>(height, x.right, x.bottom);
        ascent = baseline, descent = baseline - height, line_skip = height;
    }
    auto vertical = [&](int64_t v, bool round_up) {
        // A font without height can't be divided by, so its values stay unscaled.
        return font->height > 0 ? scale(v, glyph_h_, font->height, round_up) : v;
    };
    // Ascent rounds up and descent down, so rounding never makes the line too small: from 16 to 24
    // rows, ascent 11 becomes 17 and descent -5 becomes -8.
    ascent_ = vertical(ascent, true);
    // Lowers the glyphs so that their baseline falls on the line's: carried ascent 14 and baseline
    // 12, unscaled, give 2.
    glyph_dy_ = ascent_ - vertical(baseline, true);
    descent_ = std::min<int64_t>(vertical(descent, false), 0);
    line_skip_ = std::max<int64_t>(vertical(line_skip, false), 0);
    // Without a tab width, a tab is eight spaces at the final size, letter spacing included.
    tab_ = style.tab_width > 0 ? style.tab_width : 8 * step(' ');
    if (flags_ & (SDL_TEXT_UNDERLINE | SDL_TEXT_STRIKETHROUGH)) place_rules();
}

void MetricLayout::place_rules() {
    // One row of thickness per whole step of enlargement: a font of 8 rows drawn at 20 gets 2, and
    // a shrunken one still gets 1.
    rule_rows_ = font_->height > 0 ? std::max<int64_t>(glyph_h_ / font_->height, 1) : 1;
    // Centers the rule below the baseline: ascent 12, descent -4 and one row give 12 + 1 = 13. A
    // descent too shallow for it puts the rule directly under the baseline.
    underline_ = ascent_ + std::max<int64_t>((-descent_ - rule_rows_) / 2, 0);
    int64_t x_height = ascent_ / 2;
    const PlacedGlyph x = glyphs_.place('x', 0, glyph_dy_);
    // Uses the real top of x if it has ink above the baseline; otherwise half the ascent stands
    // in.
    if (x.right >= 0 && glyph_dy_ + x.top < ascent_) x_height = ascent_ - (glyph_dy_ + x.top);
    // The middle of the x height: ascent 12, x height 7 and one row give row 8, the center of rows
    // 5 to 11.
    strike_ = ascent_ - (x_height + rule_rows_) / 2;
}

// code indexes the font's glyph tables directly, so characters beyond them must go through
// key_metrics instead.
SDL_GlyphMetrics MetricLayout::font_glyph(unsigned code) {
    if (carried_ != nullptr) return carried_->glyphs[code];
    if (monospaced_fallback_) return SDL_GlyphMetrics{std::max(font_->width, 0), 0};
    // As SDL_get_font_metrics works them out.
    const ColumnSpan ink = ink_columns(font_, glyphs_.prepared(), code, masks_);
    return worked_out_glyph(font_->width, ink.left, ink.right);
}

MetricLayout::CodeMetrics MetricLayout::sized(const SDL_GlyphMetrics& g) const {
    // Also catches a width of zero, which scale could not divide by.
    if (font_->width <= 0 || glyph_w_ == font_->width)
        return CodeMetrics{std::max<int64_t>(int64_t{g.advance} + letter_spacing_, 0), g.left};
    // Clamped at 0 so that negative letter spacing can't move the pen back. Advance 7 scaled from
    // 8 to 12 is 10, and spacing of -12 then gives 0, not -2.
    return CodeMetrics{std::max<int64_t>(scale(g.advance, glyph_w_, font_->width) + letter_spacing_, 0),
                       scale(g.left, glyph_w_, font_->width)};
}

MetricLayout::CodeMetrics MetricLayout::work_out(unsigned code) { return sized(font_glyph(code)); }

MetricLayout::CodeMetrics MetricLayout::key_metrics(uint32_t key) {
    // Each key is worked out once per layout. kNoGlyphKey gets no advance, not even letter
    // spacing.
    if (const auto known = key_metrics_.find(key); known != key_metrics_.end()) return known->second;
    const CodeMetrics m = key == kNoGlyphKey ? CodeMetrics{0, 0} : sized(glyphs_.char_metrics(key));
    return key_metrics_.emplace(key, m).first->second;
}

size_t MetricLayout::replaced(const char* text) const {
    if (!utf8_) return 0;
    size_t count = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0;) {
        if (*p < 128) {
            ++p;
            continue;
        }
        // next_utf8 moves p past the character it decodes, which is what takes the loop forward
        // here.
        count += glyphs_.choose(next_utf8(p)).replaced;
    }
    return count;
}

Box64 MetricLayout::glyph_ink(uint32_t code) {
    if (code == kNoGlyphKey) return Box64{0, 0, 0, 0};
    // Keys below 128 and the others keep their metrics in different places; the offset must come
    // from the right one.
    const PlacedGlyph g = glyphs_.place_key(code, code < 128 ? code_metrics(code).dx : key_metrics(code).dx, glyph_dy_);
    if (g.right < 0) return Box64{0, 0, 0, 0};
    Box64 box = ink_box(g, Shear{(flags_ & SDL_TEXT_ITALIC) != 0, ascent_});
    // Bold widens the ink by one pixel to the right, whatever the glyph size.
    if (flags_ & SDL_TEXT_BOLD) box.x1 += 1;
    return box;
}

void MetricLayout::build_glyphs(const char* text) {
    // Newlines draw nothing, and only glyphs below 128 are built here.
    for (const char* p = text; *p != 0;)
        if (const uint32_t c = next_character(p); c < 128 && c != '\n') glyphs_.build(c);
}

// Adds a line at each newline and at the end, so an empty text gives one line and "a" with a
// newline gives two, the second empty.
void MetricLayout::break_lines(const char* text) {
    lines_.clear();
    const bool ahead = glyphs_.builds_ahead();
    const bool wraps = (flags_ & SDL_TEXT_WRAP) != 0 && width_ > 0;
    const SDL_GlyphMetrics* own = own_metrics();
    const char* line = text;
    int64_t pen = 0;  // unwrapped lines are measured as they are read
    for (const char* p = text;;) {
        // Kept from before the read, so a line's end leaves out its newline.
        const char* at = p;
        const uint32_t c = *p == 0 ? 0 : next_character(p);
        if (c != 0 && c != '\n') {
            if (ahead && c < 128) glyphs_.build(c);
            if (wraps) continue;
            // Shortcut for characters 32 to 127 with ready metrics; others, such as tabs, need
            // advance_over, which takes the pen's position.
            if (own != nullptr && c >= 32 && c < 128) pen += std::max<int64_t>(own[c].advance, 0);
            else pen = advance_over(pen, c);
            continue;
        }
        if (wraps) break_paragraph(line, at);
        else lines_.push_back(LayoutLine{line, at, pen, 0});
        if (c == 0) break;
        line = p, pen = 0;
    }
    int64_t widest = 0;
    for (const LayoutLine& l : lines_) widest = std::max(widest, l.width);
    align_width_ = width_ > 0 ? width_ : widest;
    if (align_ != SDL_ALIGN_CENTER && align_ != SDL_ALIGN_RIGHT) return;
    // A line wider than the alignment width gets a negative x. In a width of 100, a centered line
    // of 41 starts at 29 and one of 105 at -3, floor_div rounding down both times.
    for (LayoutLine& l : lines_)
        l.x = align_ == SDL_ALIGN_RIGHT ? align_width_ - l.width : floor_div(align_width_ - l.width, 2);
}

// Greedy wrapping (with SDL_TEXT_WRAP and a width): a word goes on the line when it fits after the spaces
// before it, else it starts the next line and those spaces are dropped. A
// word wider than a line of its own is broken between characters, where it
// crosses the width (each line keeps at least one character). A paragraph's
// leading spaces stay unless its first word would then not fit while
// fitting alone; its trailing spaces stay as far as they fit.
void MetricLayout::break_paragraph(const char* begin, const char* end) {
    const char* line = begin;
    int64_t pen = 0;
    bool has_word = false;
    for (const char* p = begin;;) {
        const char* run = p;
        // The width without the coming spaces, kept in case they are dropped at a break.
        const int64_t before_run = pen;
        int64_t after_run = pen;
        while (p < end) {
            const char* at = p;
            const uint32_t c = next_character(p);
            if (!is_space(c)) {
                p = at;
                break;
            }
            after_run = advance_over(after_run, c);
        }
        // Only trailing spaces are left. pen still stands before them, so they are measured again
        // one by one up to the width.
        if (p == end) {
            const char* kept = run;
            while (kept < end) {
                const char* q = kept;
                const int64_t next = advance_over(pen, next_character(q));
                if (next > width_) break;
                pen = next, kept = q;
            }
            lines_.push_back(LayoutLine{line, kept, pen, 0});
            return;
        }
        const char* word = p;
        // Measured from 0, as if the word began a line, which is where it goes if it doesn't fit
        // here.
        int64_t word_width = 0;
        while (p < end) {
            const char* at = p;
            const uint32_t c = next_character(p);
            if (is_space(c)) {
                p = at;
                break;
            }
            word_width = advance_over(word_width, c);
        }
        pen = after_run;
        bool content = has_word;
        // With width 10, a line of 5, a space of 1 and a word of 5 make 11: the line ends at width
        // 5, and the word starts the next. If no word came before, only the leading spaces are
        // dropped and no line is added.
        if (after_run + word_width > width_ && (has_word || word_width <= width_)) {
            if (has_word) lines_.push_back(LayoutLine{line, run, before_run, 0});
            line = word, pen = 0, content = false;
        }
        for (const char* q = word; q < p;) {
            const char* at = q;
            const uint32_t c = next_character(q);
            const int64_t next = advance_over(pen, c);
            // Breaks an overlong word: at width 10, characters of 4 reach 8, and the third would
            // reach 12, so it starts a new line. content guarantees progress even if one character
            // is wider than the line.
            if (next > width_ && content) {
                lines_.push_back(LayoutLine{line, at, pen, 0});
                line = at, pen = advance_over(0, c);
            } else {
                pen = next;
            }
            content = true;
        }
        has_word = true;
    }
}

Box64 ink_box(const PlacedGlyph& g, const Shear& shear) {
    // The rows come straight from the glyph, as the slant moves pixels only sideways. With no
    // entries, x0 stays above x1.
    Box64 box{INT64_MAX, g.y + g.top, INT64_MIN, g.y + g.bottom + 1};
    auto take = [&](int64_t left, int64_t left_row, int64_t right, int64_t right_row) {
        // The left edge is tested at an entry's lowest row and the right edge at its highest, as
        // the slant carries higher rows further right.
        box.x0 = std::min(box.x0, left + shear(left_row));
        box.x1 = std::max(box.x1, right + 1 + shear(right_row));
    };
    for (uint32_t i = 0; i < g.count; ++i) {
        if (g.form == InkForm::columns) {
            if (const uint64_t m = g.columns[i])
                take(g.x + i, g.y + 63 - __builtin_clzll(m), g.x + i, g.y + __builtin_ctzll(m));
        } else if (g.form == InkForm::rows) {
            if (const uint32_t m = g.rows[i])
                take(g.x + __builtin_ctz(m), g.y + i, g.x + 31 - __builtin_clz(m), g.y + i);
        } else {
            const InkRect& r = g.rects[i];
            // Rectangle ends are exclusive while take expects the last row and column, hence the -
            // 1 on both.
            take(g.x + r.x0, g.y + r.y1 - 1, g.x + r.x1 - 1, g.y + r.y0);
        }
    }
    return box;
}

}  // namespace mxfont

// Internal: the layout by the face's metrics, which printing and measuring
// with a style share (SDL_PrintLayout, SDL_MeasureLayout, SDL_GlyphLayout).
//
// A call's text is first broken into lines (at newlines and, when the style
// wraps, to its width), each with its width pen to pen and its place from
// the call's x; then the lines are walked a second time and every glyph is
// placed by its metrics and handed on in the same forms as SDL_PrintText's
// layout gives them (TextLayout's glyph ink), so that printing goes through
// the same writers. The metrics are scaled to the style's glyph size, and
// all positions are 64-bit: no text, size or position overflows them.
#ifndef MXFONT_DRAW_METRIC_LAYOUT_H
#define MXFONT_DRAW_METRIC_LAYOUT_H

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "draw/draw.h"
#include "draw/text_layout.h"

namespace mxfont {

// a / b rounded down (toward minus infinity); b > 0.
inline int64_t floor_div(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return q * b > a ? q - 1 : q;
}

// How italic text shears a glyph: drawn row y moves right by
// floor((baseline - 1 - y) / 4) pixels, where `baseline` is the drawn row
// just below its line's baseline; nothing moves when `on` is false.
struct Shear {
    bool on;
    int64_t baseline;
    int64_t operator()(int64_t y) const { return on ? floor_div(baseline - 1 - y, 4) : 0; }
};

// The pixels [x0, x1) x [y0, y1); empty when x0 >= x1 or y0 >= y1.
struct Box64 {
    int64_t x0, y0, x1, y1;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};

// The smallest box that holds every pixel of the glyph as sheared.
Box64 ink_box(const PlacedGlyph& g, const Shear& shear);

// One line: the characters [begin, end) of the text drawn on it (the
// spaces a wrap breaks at, and the newline, are not), its width pen to
// pen, and where it starts from the call's x.
struct LayoutLine {
    const char* begin;
    const char* end;
    int64_t width;
    int64_t x;
};

// The lines of a text: room for 16 inline, which keeps most texts off the
// heap, then on it.
class LineList {
public:
    LineList() = default;
    LineList(const LineList&) = delete;
    LineList& operator=(const LineList&) = delete;

    void clear() { size_ = 0; }
    void push_back(const LayoutLine& line) {
        if (size_ == capacity_) {
            std::vector<LayoutLine> grown(data_, data_ + size_);
            grown.resize(2 * capacity_);
            heap_.swap(grown);
            data_ = heap_.data(), capacity_ = heap_.size();
        }
        data_[size_++] = line;
    }
    size_t size() const { return size_; }
    LayoutLine* begin() { return data_; }
    LayoutLine* end() { return data_ + size_; }
    const LayoutLine* begin() const { return data_; }
    const LayoutLine* end() const { return data_ + size_; }
    const LayoutLine& operator[](size_t i) const { return data_[i]; }
    const LayoutLine& back() const { return data_[size_ - 1]; }

private:
    LayoutLine inline_[16];
    std::vector<LayoutLine> heap_;
    LayoutLine* data_ = inline_;
    size_t size_ = 0, capacity_ = 16;
};

class MetricLayout {
public:
    // With direct, as TextLayout's: printing straight into a surface's memory.
    // A null style is the zeroed one.
    MetricLayout(const SDL_Font* font, const SDL_TextStyle* style, bool direct = false);
    MetricLayout(const MetricLayout&) = delete;
    MetricLayout& operator=(const MetricLayout&) = delete;

    // Lays the text out with the first line's top-left corner at (x, y)
    // and hands on, in order:
    //   sink.box(box, true)      each line's advance box, with SDL_TEXT_BACKGROUND,
    //                            all before anything else;
    //   sink.glyph(glyph, shear) every glyph that draws (twice, the second
    //                            one pixel right, in bold);
    //   sink.plain(glyph)        the same for a glyph that is not sheared
    //                            (a call of its own measured 20% faster);
    //   sink.box(box, false)     the underline and strike-through rows of each
    //                            line, after its glyphs.
    // lines() then holds the text's lines.
    template <class Sink>
    void walk(const char* text, int64_t x, int64_t y, Sink&& sink);

    // The character at p, with p moved past it: the one place that reads
    // the text's characters. Codes 0 to 127 are themselves. Without
    // SDL_TEXT_UTF8 each byte is a character and bytes from 128 are
    // kNoGlyphKey (nothing drawn, the pen stays); with it the text is
    // UTF-8 and a character beyond 127 is the key of the glyph it is drawn
    // with (TextLayout::choose).
    uint32_t next_character(const char*& p) const {
        const uint32_t c = static_cast<unsigned char>(*p);
        if (__builtin_expect(c < 128, 1)) {
            ++p;
            return c;
        }
        if (!utf8_) {
            ++p;
            return kNoGlyphKey;
        }
        const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
        const uint32_t key = glyphs_.choose(next_utf8(u)).key;
        p = reinterpret_cast<const char*>(u);
        return key;
    }
    // How many characters of the text are drawn with the replacement (0
    // without SDL_TEXT_UTF8).
    size_t replaced(const char* text) const;

    const LineList& lines() const { return lines_; }
    // Only breaks the text into lines, which lines() then holds (and
    // align_width() measures): what the advance box needs, without placing
    // a glyph.
    void break_lines(const char* text);
    const TextLayout& glyphs() const { return glyphs_; }

    // At the style's size: pixels from a line's top down to the baseline,
    // from the baseline to the line's bottom (0 or negative), and from one
    // line's top to the next one's.
    int64_t ascent() const { return ascent_; }
    int64_t descent() const { return descent_; }
    int64_t line_skip() const { return line_skip_; }
    // The width alignment uses: the style's, or (with none) the widest line's.
    int64_t align_width() const { return align_width_; }
    // How far the pen moves after the glyph for `code` (0 to 127, or a key
    // that next_character gives), letter spacing included, and its ink as
    // placed with the pen at the top-left of a line at (0, 0) (bold and
    // italic as the style asks).
    int64_t step(uint32_t code) { return code < 128 ? code_metrics(code).step : key_metrics(code).step; }
    Box64 glyph_ink(uint32_t code);
    // The key of the glyph a code point is drawn with in this layout.
    uint32_t key_of(uint32_t code) const {
        if (code < 128) return code;
        return utf8_ ? glyphs_.choose(code > kLastCodePoint ? kBadSequence : code).key : kNoGlyphKey;
    }

private:
    struct CodeMetrics {
        int64_t step;  // pen movement: advance plus letter spacing, never below 0
        int64_t dx;    // cell column 0 from the pen
    };

    // A font's own metrics at its own size are read as they are; others are
    // worked out once per call, for the codes the text uses.
    CodeMetrics code_metrics(unsigned code) {
        if (as_carried_) {
            const SDL_GlyphMetrics& g = carried_->glyphs[code];
            return CodeMetrics{std::max<int64_t>(int64_t{g.advance} + letter_spacing_, 0), g.left};
        }
        const uint64_t bit = uint64_t{1} << (code & 63);
        if (!(known_[code >> 6] & bit)) {
            known_[code >> 6] |= bit;
            metrics_[code] = work_out(code);
        }
        return metrics_[code];
    }
    CodeMetrics work_out(unsigned code);
    // A glyph's metrics as the style draws it: scaled from the font's cell
    // width to the style's glyph width, with the letter spacing.
    CodeMetrics sized(const SDL_GlyphMetrics& g) const;
    // The metrics of a glyph beyond 127 (a key), scaled as work_out's.
    CodeMetrics key_metrics(uint32_t key);
    SDL_GlyphMetrics font_glyph(unsigned code);
    template <class Sink>
    void walk_lines(int64_t x, int64_t y, Sink& sink);
    // Places character c with the pen at `pen` on the line whose pen starts
    // at `start`; gives the pen after it.
    template <class Sink>
    int64_t put(uint32_t c, int64_t start, int64_t pen, int64_t top, const Shear& shear, Sink& sink);
    // put() for a printable character (32 to 127) in neither bold nor
    // italic, its glyph's top at glyph_top: the common case, cut short.
    // `own` is own_metrics().
    template <class Sink>
    __attribute__((always_inline)) int64_t put_plain(uint32_t c, int64_t pen, int64_t glyph_top,
                                                     const SDL_GlyphMetrics* own, Sink& sink) {
        const CodeMetrics m = own != nullptr ? CodeMetrics{std::max<int64_t>(own[c].advance, 0), own[c].left}
                                             : code_metrics(c);
        const PlacedGlyph g = glyphs_.place(c, pen + m.dx, glyph_top);
        if (g.right >= 0) sink.plain(g);
        return pen + m.step;
    }
    // The font's own metrics, when they are used as they are and without
    // letter spacing; else null. Walks keep them in a local: reading them
    // through the record after each glyph's stores measured 15% slower.
    const SDL_GlyphMetrics* own_metrics() const {
        return as_carried_ && letter_spacing_ == 0 ? carried_->glyphs : nullptr;
    }
    void build_glyphs(const char* text);
    void break_paragraph(const char* begin, const char* end);
    // The pen after a tab at pen (from the line's start).
    int64_t tab_stop(int64_t pen) const { return tab_ > 0 ? (floor_div(pen, tab_) + 1) * tab_ : pen; }
    int64_t advance_over(int64_t pen, uint32_t c) {
        if (c == '\t') return tab_stop(pen);
        if (__builtin_expect(c < 128, 1)) return pen + code_metrics(c).step;
        return c == kNoGlyphKey ? pen : pen + key_metrics(c).step;
    }
    void place_rules();

    const SDL_Font* font_;
    TextLayout glyphs_;
    const SDL_FontMetrics* carried_;  // the font's own metrics, or null
    bool as_carried_;                 // carried, and glyphs at the font's own width
    bool monospaced_fallback_;
    int64_t glyph_w_, glyph_h_;
    int64_t width_;  // the style's, 0 when none
    int align_;
    int flags_;
    bool utf8_;      // the text is UTF-8 (SDL_TEXT_UTF8)
    bool one_pass_;  // lines need not be known before they are drawn
    int64_t letter_spacing_;
    int64_t ascent_ = 0, descent_ = 0, line_skip_ = 0;
    int64_t glyph_dy_ = 0;  // a glyph's cell row 0 from its line's top
    int64_t tab_ = 0;
    int64_t align_width_ = 0;
    int64_t underline_ = 0, strike_ = 0, rule_rows_ = 1;  // rule rows from the line's top, and thickness
    uint64_t known_[2] = {};  // bit c: metrics_[c] is worked out (two words: zeroing 128 flags cost more)
    CodeMetrics metrics_[128];
    std::unordered_map<uint32_t, CodeMetrics> key_metrics_;  // glyphs beyond 127 used so far
    LineList lines_;
    std::vector<uint64_t> masks_;  // a glyph's column masks, while its metrics are worked out
};

// Prints the text laid out by `layout`, made for this surface (with
// direct when mxfont::writable_directly(surface)), with its first
// line's top-left corner at (x, y), in `color`, line boxes in `background`
// when the style asks for them: what SDL_PrintLayoutString does with a
// layout of its own.
void print_laid_out(SDL_Surface* surface, MetricLayout& layout, int x, int y, Uint32 color, Uint32 background,
                    const char* text);

// The advance box of the lines the layout's last walk made, from its
// (x, y): pen to pen across every line (wherever alignment put it), and at
// least [0, align_width()); the lines' count times the line skip high.
inline Box64 advance_box(const MetricLayout& layout) {
    const auto& lines = layout.lines();
    Box64 box{0, 0, layout.align_width(), static_cast<int64_t>(lines.size()) * layout.line_skip()};
    for (const LayoutLine& line : lines) {
        box.x0 = std::min(box.x0, line.x);
        box.x1 = std::max(box.x1, line.x + line.width);
    }
    return box;
}

template <class Sink>
void MetricLayout::walk(const char* text, int64_t x, int64_t y, Sink&& sink) {
    if (!one_pass_) {
        break_lines(text);
        return walk_lines(x, y, sink);
    }
    // Left-aligned, without boxes or wrapping: the lines are placed as they
    // are read, and kept for measuring.
    if (glyphs_.builds_ahead()) build_glyphs(text);
    lines_.clear();
    Shear shear{(flags_ & SDL_TEXT_ITALIC) != 0, y + ascent_};
    const bool plain = !(flags_ & (SDL_TEXT_BOLD | SDL_TEXT_ITALIC));
    const int64_t dy = glyph_dy_;
    const SDL_GlyphMetrics* own = own_metrics();
    const char* line = text;
    int64_t top = y, pen = x, widest = 0;
    for (const char* p = text;;) {
        // A run of printable characters in neither bold nor italic, the
        // common case, in a loop of its own.
        while (plain) {
            const char* q = p;
            const uint32_t c = next_character(q);
            if (__builtin_expect(c < 32 || c >= 128, 0)) break;
            p = q;
            pen = put_plain(c, pen, top + dy, own, sink);
        }
        const char* at = p;
        const uint32_t c = *p == 0 ? 0 : next_character(p);
        if (c != 0 && c != '\n') {
            pen = put(c, x, pen, top, shear, sink);
            continue;
        }
        lines_.push_back(LayoutLine{line, at, pen - x, 0});
        widest = std::max(widest, pen - x);
        if (c == 0) break;
        line = p, pen = x, top += line_skip_;
        shear.baseline = top + ascent_;
    }
    align_width_ = width_ > 0 ? width_ : widest;
}

template <class Sink>
void MetricLayout::walk_lines(int64_t x, int64_t y, Sink& sink) {
    if (!glyphs_.drawable()) return;  // lines, and no boxes, for a font that draws nothing
    if (flags_ & SDL_TEXT_BACKGROUND) {
        int64_t top = y;
        for (const LayoutLine& line : lines_) {
            const Box64 box{x + line.x, top, x + line.x + line.width, top + line_skip_};
            if (!box.empty()) sink.box(box, true);
            top += line_skip_;
        }
    }
    const bool plain = !(flags_ & (SDL_TEXT_BOLD | SDL_TEXT_ITALIC));
    const SDL_GlyphMetrics* own = own_metrics();
    int64_t top = y;
    for (const LayoutLine& line : lines_) {
        const int64_t start = x + line.x;
        const Shear shear{(flags_ & SDL_TEXT_ITALIC) != 0, top + ascent_};
        int64_t pen = start;
        for (const char* p = line.begin; p < line.end;) {
            const uint32_t c = next_character(p);
            if (plain && c >= 32 && c < 128) pen = put_plain(c, pen, top + glyph_dy_, own, sink);
            else pen = put(c, start, pen, top, shear, sink);
        }
        if (line.width > 0) {
            if (flags_ & SDL_TEXT_UNDERLINE)
                sink.box(Box64{start, top + underline_, start + line.width, top + underline_ + rule_rows_}, false);
            if (flags_ & SDL_TEXT_STRIKETHROUGH)
                sink.box(Box64{start, top + strike_, start + line.width, top + strike_ + rule_rows_}, false);
        }
        top += line_skip_;
    }
}

template <class Sink>
__attribute__((always_inline)) inline int64_t MetricLayout::put(uint32_t c, int64_t start, int64_t pen, int64_t top, const Shear& shear, Sink& sink) {
    if (c == '\t') return start + tab_stop(pen - start);
    if (c == kNoGlyphKey) return pen;
    const CodeMetrics m = c < 128 ? code_metrics(c) : key_metrics(c);
    PlacedGlyph g = glyphs_.place_key(c, pen + m.dx, top + glyph_dy_);
    if (g.right >= 0) {
        for (int stroke = flags_ & SDL_TEXT_BOLD ? 2 : 1; stroke > 0; --stroke, ++g.x) {
            if (shear.on) sink.glyph(g, shear);
            else sink.plain(g);
        }
    }
    return pen + m.step;
}

}  // namespace mxfont

#endif

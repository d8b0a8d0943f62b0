/*
 * Turns the glyph bitmaps of a face into a font of equal cells. place_glyphs settles the cell size
 * and baseline and records a starting column for each glyph; fill_font copies the ink by that
 * layout, and face_metrics works out the spacing from the same columns. The column lists run
 * parallel to set.glyphs and set.extra, so place_glyphs has to succeed first and the set must stay
 * unchanged between the calls.
 */
#include "placement.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "font/font_block.h"

#include "font/glyph_storage.h"

namespace mxfont {

namespace {

std::string glyph_name(const MonoGlyph& g) {
    if (g.code > 127) {
        char name[24];
        std::snprintf(name, sizeof name, "glyph U+%04X", static_cast<unsigned>(g.code));
        return name;
    }
    return "glyph '" + std::string(1, static_cast<char>(g.code)) + "' (code " + std::to_string(g.code) + ")";
}

// Holds v to lo..hi, which needs lo <= hi.
const auto held = [](int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); };

// Where the face puts the ink from the pen, less the column it was placed at.
SDL_GlyphMetrics glyph_metrics(const MonoGlyph& g, int column) {
    // With left 1, ink_x 0 and column 4 the stored left is -3: the cell starts 3 before the pen
    // and its ink lands at pen + 1, where the face has it.
    return {held(g.advance, 0, kMetricLimit),
            g.ink_w == 0 ? 0 : held(g.left + g.ink_x - column, -kMetricLimit, kMetricLimit)};
}

}  // namespace

int ink_column_for(const MonoGlyph& g, int cell_w) {
    // Ends at the advance where there is room, else as far right as fits.
    const int at_advance = g.advance - g.ink_w + 1;
    // Advance 8 and 5 columns of ink in a 9-column cell give min(4, 4) = 4, so the ink covers
    // columns 4 to 8. Advance 4 gives 0, raised to 2. The minimum wins even in a cell too narrow
    // for the ink; place_glyphs refuses that case unless clipping.
    return std::max(kMinInkColumn, std::min(at_advance, cell_w - g.ink_w));
}

bool place_glyphs(const GlyphSet& set, const PlaceOptions& options, CellLayout& layout, std::string& error) {
    int above = 0, below = 0, width = 0;
    for (const std::vector<MonoGlyph>* glyphs : {&set.glyphs, &set.extra})
        for (const MonoGlyph& g : *glyphs) {
            // A glyph without ink has no say in the cell size, however wide its advance.
            if (g.ink_w == 0) continue;
            // `top` is how far bitmap row 0 lies above the baseline. With top 10, ink_y 2 and
            // ink_h 11, the ink takes 8 rows above the baseline and 3 below.
            above = std::max(above, g.top - g.ink_y);
            below = std::max(below, g.ink_y + g.ink_h - g.top);
            // Ink ending at column `advance` needs advance + 1 columns.
            width = std::max({width, g.advance + 1, kMinInkColumn + g.ink_w});
        }
    // An index becomes a count: baseline row 11 means 12 rows above.
    layout.above = options.baseline_row >= 0 ? options.baseline_row + 1 : above;
    layout.cell_h = options.cell_h > 0 ? options.cell_h : layout.above + below;
    layout.cell_w = options.cell_w > 0 ? options.cell_w : width;
    layout.ink_column.clear();
    layout.extra_column.clear();
    for (const std::vector<MonoGlyph>* glyphs : {&set.glyphs, &set.extra})
        for (const MonoGlyph& g : *glyphs) {
            // Glyphs without ink get an entry too, or the later ones would no longer match their
            // index in the set.
            const int column = g.ink_w == 0 ? 0 : ink_column_for(g, layout.cell_w);
            (glyphs == &set.glyphs ? layout.ink_column : layout.extra_column).push_back(column);
            if (g.ink_w == 0 || options.clip) continue;
            const int top_row = layout.above - (g.top - g.ink_y);
            // Exactly filling the cell is allowed: 7 columns of ink fit a 9-column cell, 8 need
            // 10.
            if (layout.cell_w - g.ink_w < kMinInkColumn) {
                error = glyph_name(g) + " is " + std::to_string(g.ink_w) + " columns wide and needs a cell of " +
                        std::to_string(g.ink_w + kMinInkColumn) + " columns, not " + std::to_string(layout.cell_w);
                return false;
            }
            if (top_row < 0 || top_row + g.ink_h > layout.cell_h) {
                error = glyph_name(g) + " reaches rows " + std::to_string(top_row) + " to " +
                        std::to_string(top_row + g.ink_h - 1) + ", outside a cell of " +
                        std::to_string(layout.cell_h) + " rows with the baseline after row " +
                        std::to_string(layout.above - 1);
                return false;
            }
        }
    return true;
}

void fill_font(const GlyphSet& set, const CellLayout& layout, SDL_Font* font) {
    init_glyphs(font, layout.cell_w, layout.cell_h, 0);
    // Bytes per packed row and per glyph: a 9x16 cell takes 2 and 32.
    const size_t row = (static_cast<size_t>(layout.cell_w) + 7) / 8, glyph = row * static_cast<size_t>(layout.cell_h);
    std::vector<uint32_t> codes;
    // One zeroed block for the glyphs beyond 127; glyph i starts at i * glyph, in the order of
    // `codes`.
    std::vector<unsigned char> bits(set.extra.size() * glyph, 0);
    std::vector<SDL_GlyphMetrics> metrics;
    for (const std::vector<MonoGlyph>* glyphs : {&set.glyphs, &set.extra})
        for (size_t i = 0; i < glyphs->size(); ++i) {
            const MonoGlyph& g = (*glyphs)[i];
            const bool extra = glyphs == &set.extra;
            const int column = (extra ? layout.extra_column : layout.ink_column)[i];
            if (extra) {
                codes.push_back(static_cast<uint32_t>(g.code));
                metrics.push_back(glyph_metrics(g, column));
            }
            // dx and dy carry bitmap positions to cell positions: ink_x 1 placed at column 4 gives
            // dx 3, and top 10 with 12 rows above the baseline gives dy 2.
            const int dx = column - g.ink_x;
            const int dy = layout.above - g.top;
            // Only the part of the ink box that lands in the cell is visited.
            const int y_end = std::min(g.ink_y + g.ink_h, layout.cell_h - dy);
            const int x_end = std::min(g.ink_x + g.ink_w, layout.cell_w - dx);
            // Starting no earlier than -dy and -dx keeps cy and cx from going negative, which
            // matters for clipped ink, as both index memory below.
            for (int y = std::max(g.ink_y, -dy); y < y_end; ++y)
                for (int x = std::max(g.ink_x, -dx); x < x_end; ++x) {
                    if (!g.drawn(x, y)) continue;
                    const int cx = x + dx, cy = y + dy;
                    if (!extra) font->glyphs[g.code][cx][cy] = 1;
                    else bits[i * glyph + static_cast<size_t>(cy) * row + static_cast<size_t>(cx / 8)] |=
                            static_cast<unsigned char>(0x80 >> (cx % 8));
                }
        }
    if (!codes.empty() && !SDL_set_font_chars(font, codes.size(), codes.data(), bits.data(), metrics.data()))
        throw std::bad_alloc();  // the codes rise and the metrics are held within bounds: only memory can fail
}

std::string storable_name(const std::string& name) {
    std::string text = name;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    bool utf8 = valid_name(text.substr(0, std::min<size_t>(text.size(), 63)));
    if (text.size() > 63) {
        // Valid whole: cut before the character that 63 bytes would split.
        size_t cut = 63;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        // `cut` is the first byte dropped. If a two-byte character sits at 62 and 63, byte 63 is a
        // continuation, so the cut moves to 62 and the character goes whole.
        text.resize(cut);
        utf8 = valid_name(text);
    }
    if (utf8) return text;
    // Replaces byte by byte, so the length stays within 63. Bytes from 0x80 up fail one of the two
    // tests whether char is signed or not.
    for (char& c : text)
        if (c < 0x20 || c > 0x7E) c = '?';
    return text;
}

SDL_FontMetrics face_metrics(const GlyphSet& set, const CellLayout& layout) {
    SDL_FontMetrics m;
    // The zeros serve as the metrics of codes without a glyph and as the terminator of the name
    // copied in at the end.
    std::memset(&m, 0, sizeof m);
    bool one_advance = true;
    int first_advance = -1;
    for (size_t i = 0; i < set.glyphs.size(); ++i) {
        const MonoGlyph& g = set.glyphs[i];
        // Skipped before the comparison below, so a missing glyph's advance cannot make the font
        // proportional.
        if (std::find(set.missing.begin(), set.missing.end(), g.code) != set.missing.end()) continue;
        SDL_GlyphMetrics& out = m.glyphs[g.code];
        out = glyph_metrics(g, layout.ink_column[i]);
        // Advances are held to 0 or more, so -1 can stand for none seen yet.
        if (first_advance < 0) first_advance = out.advance;
        one_advance = one_advance && out.advance == first_advance;
    }
    m.ascent = held(set.ascent, 0, kMetricLimit);
    m.descent = held(set.descent, -kMetricLimit, 0);
    m.line_skip = held(set.line_skip, 0, kMetricLimit);
    m.baseline = held(layout.above, 0, layout.cell_h);
    m.monospaced = set.fixed_width || one_advance;
    const std::string name = storable_name(set.face_name);
    // storable_name returns at most 63 bytes.
    std::memcpy(m.name, name.data(), name.size());
    return m;
}

}  // namespace mxfont

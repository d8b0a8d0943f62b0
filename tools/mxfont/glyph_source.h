// Monochrome glyph bitmaps of codes 32 to 126, taken from any font that
// FreeType opens: outline fonts rendered at a pixel size, bitmap fonts from
// one of their strikes.
#ifndef MXFONT_TOOLS_GLYPH_SOURCE_H
#define MXFONT_TOOLS_GLYPH_SOURCE_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace mxfont {

struct MonoGlyph {
    int code = 0;     // the character: codes 32 to 126, or a code point beyond 127
    int top = 0;      // rows from the baseline up to the bitmap's top edge
    int left = 0;     // columns from the pen to the bitmap's left edge
    int width = 0;    // bitmap columns
    int rows = 0;     // bitmap rows
    int advance = 0;  // pen advance in whole pixels
    // One bit a pixel, set where drawn: row y's pixel x is bit x % 64 of
    // word y * words_per_row + x / 64.
    std::vector<uint64_t> ink;
    int words_per_row = 0;

    bool drawn(int x, int y) const {
        return (ink[static_cast<size_t>(y) * words_per_row + static_cast<size_t>(x >> 6)] >> (x & 63) & 1) != 0;
    }
    // Columns and rows of the smallest box holding every drawn pixel;
    // empty (ink_w 0) for a glyph that draws nothing.
    int ink_x = 0, ink_y = 0, ink_w = 0, ink_h = 0;
};

constexpr int kFirstCode = 32, kLastCode = 126;

// The most pixels a glyph's bitmap may have in a side: more than any cell
// (250 x 250) can take from it, clipped or not, at the largest size
// (1000 px). Glyphs are measured before they are rendered, so that memory
// stays bounded whatever outlines a font file holds.
constexpr int kMaxBitmapSide = 2048;

struct GlyphSet {
    std::string name;  // family and style
    std::string face_name;  // the same, empty where the face names no family
    int size_px = 0;   // the pixel size rendered, or the strike's (ppem)
    std::vector<MonoGlyph> glyphs;  // codes kFirstCode..kLastCode in order
    std::vector<int> missing;       // codes the font has no glyph for: left blank
    std::vector<MonoGlyph> extra;   // code points beyond 127 asked for and held, rising
    std::vector<uint32_t> missing_extra;  // those asked for that the face has no glyph for
    bool unhinted = false;          // rendered without hinting, which failed
    // The face's spacing at this size, in whole pixels.
    int ascent = 0;                 // baseline to the top of a line
    int descent = 0;                // baseline to the bottom of a line, 0 or negative
    int line_skip = 0;              // from one baseline to the next
    bool fixed_width = false;       // the face says all its glyphs have one advance
    bool oversized = false;         // a load failed at a glyph over kMaxBitmapSide
};

// What a face of a font file is, for listing.
struct FaceInfo {
    std::string name;               // family and style
    bool scalable = false;
    std::vector<int> strikes;       // pixel sizes (ppem) of the bitmap strikes
    std::string charmap;            // the one codes 32..126 are looked up in
};

// An open face of a font file. Codes 32..126 are looked up in the charmap
// that FreeType selects when it maps them all; otherwise in the first that
// does of: a Unicode charmap, one of an encoding whose low half is ASCII
// (ISO 8859, KOI8, Windows code pages, Apple Roman, Adobe's), and the
// face's only charmap.
class FontSource {
public:
    FontSource();
    ~FontSource();
    FontSource(const FontSource&) = delete;
    FontSource& operator=(const FontSource&) = delete;

    // Opens face `face` of the font file; on failure false with a message.
    bool open(const char* path, int face, std::string& error);
    int face_count() const;
    FaceInfo info() const;
    bool scalable() const;
    // Pixel sizes (ppem) of the bitmap strikes, smallest first.
    std::vector<int> strike_sizes() const;
    // Loads codes 32..126 at the pixel size (for a bitmap font, the strike
    // nearest to it). False with a message when a code has no glyph,
    // FreeType fails, or a glyph's bitmap would be more than kMaxBitmapSide
    // pixels in a side (`oversized` is then set; nothing is rendered). With
    // `keep_going`, loading stops (returning true) as soon as it says false
    // for a glyph just loaded.
    bool load(int size_px, GlyphSet& out, std::string& error,
              const std::function<bool(const MonoGlyph&)>& keep_going = nullptr);
    // Whether the charmap's codes are Unicode code points: a Unicode
    // charmap, or a bitmap font's ISO 10646 or ISO 8859-1 one.
    bool unicode_charmap() const;
    // Every code point beyond 127 that the charmap maps, rising (only for
    // a Unicode charmap).
    std::vector<uint32_t> mapped_beyond_ascii() const;
    // Loads the code points (rising, beyond 127) at the size `load` last
    // set into out.extra, those without a glyph into out.missing_extra;
    // false with a message as `load` fails.
    bool load_extra(const std::vector<uint32_t>& codes, GlyphSet& out, std::string& error);

private:
    struct Handles;
    Handles* h_;
};

}  // namespace mxfont

#endif

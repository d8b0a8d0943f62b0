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
    int code = 0;
    int top = 0;      // rows from the baseline up to the bitmap's top edge
    int left = 0;     // columns from the pen to the bitmap's left edge
    int width = 0;    // bitmap columns
    int rows = 0;     // bitmap rows
    int advance = 0;  // pen advance in whole pixels
    std::vector<uint8_t> ink;  // rows x width, 1 where drawn

    bool drawn(int x, int y) const { return ink[static_cast<size_t>(y) * width + x] != 0; }
    // Columns and rows of the smallest box holding every drawn pixel;
    // empty (ink_w 0) for a glyph that draws nothing.
    int ink_x = 0, ink_y = 0, ink_w = 0, ink_h = 0;
};

constexpr int kFirstCode = 32, kLastCode = 126;

struct GlyphSet {
    std::string name;  // family and style
    std::string face_name;  // the same, empty where the face names no family
    int size_px = 0;   // the pixel size rendered, or the strike's (ppem)
    std::vector<MonoGlyph> glyphs;  // codes kFirstCode..kLastCode in order
    std::vector<int> missing;       // codes the font has no glyph for: left blank
    bool unhinted = false;          // rendered without hinting, which failed
    // The face's spacing at this size, in whole pixels.
    int ascent = 0;                 // baseline to the top of a line
    int descent = 0;                // baseline to the bottom of a line, 0 or negative
    int line_skip = 0;              // from one baseline to the next
    bool fixed_width = false;       // the face says all its glyphs have one advance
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
    // nearest to it). False with a message when a code has no glyph or
    // FreeType fails. With `keep_going`, loading stops (returning true) as
    // soon as it says false for a glyph just loaded.
    bool load(int size_px, GlyphSet& out, std::string& error,
              const std::function<bool(const MonoGlyph&)>& keep_going = nullptr);

private:
    struct Handles;
    Handles* h_;
};

}  // namespace mxfont

#endif

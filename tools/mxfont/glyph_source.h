// Monochrome glyph bitmaps of codes 32 to 126, taken from any font that
// FreeType opens: outline fonts rendered at a pixel size, bitmap fonts from
// one of their strikes.
#ifndef MXFONT_TOOLS_GLYPH_SOURCE_H
#define MXFONT_TOOLS_GLYPH_SOURCE_H

#include <cstdint>
#include <string>
#include <vector>

namespace mxfont {

struct MonoGlyph {
    int code = 0;
    int top = 0;      // rows from the baseline up to the bitmap's top edge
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
    int size_px = 0;   // the pixel size rendered or the strike's height
    std::vector<MonoGlyph> glyphs;  // codes kFirstCode..kLastCode in order
};

// An open font. Sizes: for an outline font any pixel size, for a bitmap
// font the heights of its strikes.
class FontSource {
public:
    FontSource();
    ~FontSource();
    FontSource(const FontSource&) = delete;
    FontSource& operator=(const FontSource&) = delete;

    // Opens the font file; on failure returns false with a message.
    bool open(const char* path, std::string& error);
    bool scalable() const;
    std::vector<int> strike_sizes() const;
    // Loads codes 32..126 at the pixel size (for a bitmap font, the strike
    // nearest to it). False with a message when a code has no glyph or
    // FreeType fails.
    bool load(int size_px, GlyphSet& out, std::string& error);

private:
    struct Handles;
    Handles* h_;
};

}  // namespace mxfont

#endif

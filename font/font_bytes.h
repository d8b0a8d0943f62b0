// Internal: the font file format over bytes. Files, SDL streams and the
// mxfont tool all read and write fonts through these two functions; the
// thin wrappers around them only open, close and name what they use.
#ifndef MXFONT_FONT_FONT_BYTES_H
#define MXFONT_FONT_FONT_BYTES_H

#include <cstddef>
#include <string>

#include "font/font.h"

namespace mxfont {

// Gives up to `size` bytes; fewer only at the end of the data or on a read
// error, which the source then names in `error`.
struct ByteSource {
    virtual size_t read(void* data, size_t size) = 0;
    std::string error;  // empty while every read has worked

protected:
    ~ByteSource() = default;
};

// Takes bytes; false when they could not all be written.
struct ByteSink {
    virtual bool write(const void* data, size_t size) = 0;

protected:
    ~ByteSink() = default;
};

// Replaces the font with the one the source holds, as SDL_read_font
// describes. On false, *why says what was wrong ("not an mxfont font file",
// "glyph width 300 is out of range (0 to 250)", "out of memory", or the
// source's read error, after which the font is empty). On true, *why is
// empty, or says why the metrics block after the glyphs was refused
// ("metrics block refused: ..."): the font is read without metrics.
bool read_font_bytes(SDL_Font* font, ByteSource& source, std::string* why);

// Why the font cannot be written as a file that reads back: its width or
// height lies outside 0 to 250 ("glyph width 300 is out of range (0 to
// 250)"). Empty when it can be written.
std::string unwritable_reason(const SDL_Font* font);

// Writes the font's header, all 128 glyphs and, when the font carries
// metrics, their block to the sink; false as soon as a write fails, and
// false with *why set, before writing anything, for a font that cannot be
// read back (unwritable_reason) or metrics that are out of bounds (which
// the reader would refuse).
bool write_font_bytes(const SDL_Font* font, ByteSink& sink, std::string* why);

// Sets SDL's error message to "what: why", cut to what SDL keeps.
void set_error(const std::string& what, const std::string& why);

}  // namespace mxfont

#endif

// Internal: the block that may follow a font file's 128 glyphs, holding
// what the glyphs' cells cannot say (the face's spacing, SDL_FontMetrics).
// A reader that knows only the glyphs stops before it and never sees it.
// The bytes are described in font_block.cpp and in the README.
#ifndef MXFONT_FONT_FONT_BLOCK_H
#define MXFONT_FONT_FONT_BLOCK_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "font/font.h"
#include "font/font_bytes.h"

namespace mxfont {

// The largest magnitude of any advance, placement, ascent, descent or line
// skip a block may hold: four times the largest cell.
constexpr int32_t kMetricLimit = 1000;

// CRC-32 as zlib and PNG compute it (reflected polynomial 0xEDB88320),
// continued from `crc` (0 to start).
uint32_t crc32(uint32_t crc, const void* data, size_t size);

// Empty when the metrics can be stored with a font of `height` rows (and so
// read back); otherwise what is wrong, as "ascent 5000 is out of range
// (0 to 1000)".
std::string metrics_problem(const SDL_FontMetrics& metrics, int32_t height);

// Whether `text` is a name a block may hold: at most 63 bytes of UTF-8,
// no control characters.
bool valid_name(const std::string& text);

// The block's bytes for the metrics (which metrics_problem accepts).
std::vector<unsigned char> metrics_block(const SDL_FontMetrics& metrics);

// What came after the glyphs.
enum class BlockResult {
    kNone,     // nothing, or data that is not a block: ignored
    kRead,     // a sound block; *metrics set when it holds metrics
    kDamaged,  // a block that is refused: *why says why
};

// Reads what follows the glyphs. A failing read stops it (source.error
// then says why, and the result does not matter).
BlockResult read_block(ByteSource& source, int32_t height, std::unique_ptr<SDL_FontMetrics>* metrics,
                       std::string* why);

}  // namespace mxfont

#endif

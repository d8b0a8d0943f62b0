// The font file: a flat run of 32-bit little-endian integers.
//
//   offset 0   magic number -100 (bytes 9C FF FF FF)
//   offset 4   width   (columns per glyph, 0..250)
//   offset 8   height  (rows per glyph, 0..250)
//   offset 12  blank   (the cell value that is not drawn)
//   offset 16  cells: glyph by glyph from code 0, within a glyph column by
//              column, within a column row by row.
//
// The writer stores all 128 glyphs, then, for a font that carries its
// metrics or glyphs beyond code 127, the block of font_block.cpp. The reader takes up to 128 glyphs
// and stops at the end of the data, so shorter files (older ones hold 127
// glyphs) are read too; the cells they do not supply are blank. After all
// 128 it reads the block, if one is there. A read that fails is not an
// end: the read fails.
#include "font/font_bytes.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "font/font_block.h"
#include "font/glyph_storage.h"
#include "font/sdl_error.h"

namespace mxfont {

namespace {

constexpr int32_t kMagic = -100;
constexpr int32_t kMaxSize = 250;
constexpr size_t kHeaderBytes = 16;

int32_t load_le32(const unsigned char* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 |
                                static_cast<uint32_t>(p[3]) << 24);
}

void store_le32(unsigned char* p, int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

// Cells are read straight into a column; on a big-endian host the bytes
// are then put in the host's order.
void column_from_le(int32_t* cells, size_t count) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    for (size_t i = 0; i < count; ++i)
        cells[i] = load_le32(reinterpret_cast<unsigned char*>(&cells[i]));
#else
    (void)cells;
    (void)count;
#endif
}

bool fallback(SDL_Font* font, std::string* why, std::string reason) {
    init_glyphs(font, 20, 25, 0);
    *why = std::move(reason);
    return false;
}

// A read that failed: unlike data that ends early, nothing of it is kept.
bool read_error(SDL_Font* font, std::string* why, const std::string& error) {
    SDL_free_font(font);
    *why = error;
    return false;
}

std::string out_of_range(const char* what, int32_t value) {
    return std::string("glyph ") + what + " " + std::to_string(value) + " is out of range (0 to " +
           std::to_string(kMaxSize) + ")";
}

}  // namespace

bool read_font_bytes(SDL_Font* font, ByteSource& source, std::string* why) {
    SDL_free_font(font);
    why->clear();
    try {
        unsigned char header[kHeaderBytes];
        const size_t header_got = source.read(header, sizeof header);
        if (!source.error.empty()) return read_error(font, why, source.error);
        if (header_got < sizeof header || load_le32(header) != kMagic)
            return fallback(font, why, "not an mxfont font file");
        const int32_t width = load_le32(header + 4);
        const int32_t height = load_le32(header + 8);
        const int32_t blank = load_le32(header + 12);
        if (width < 0 || width > kMaxSize) return fallback(font, why, out_of_range("width", width));
        if (height < 0 || height > kMaxSize) return fallback(font, why, out_of_range("height", height));

        allocate_glyphs(font, width, height);
        font->blank = blank;
        const size_t column_bytes = static_cast<size_t>(height) * 4;
        bool more = true;  // false once the data has run out
        for (int32_t** glyph : font->glyphs) {
            for (int32_t x = 0; x < width; ++x) {
                int32_t* cells = glyph[x];
                size_t supplied = 0;
                if (more) {
                    const size_t got = source.read(cells, column_bytes);
                    if (!source.error.empty()) return read_error(font, why, source.error);
                    // A cell cut inside its four bytes counts as not supplied.
                    supplied = got / 4;
                    more = got == column_bytes;
                    column_from_le(cells, supplied);
                }
                std::fill(cells + supplied, cells + height, blank);
            }
        }
        if (!more) return true;
        std::unique_ptr<SDL_FontMetrics> metrics;
        std::unique_ptr<SDL_FontChars> chars;
        const BlockResult block = read_block(source, width, height, &metrics, &chars, why);
        if (!source.error.empty()) return read_error(font, why, source.error);
        if (block == BlockResult::kRead) font->metrics = metrics.release(), font->chars = chars.release();
        return true;
    } catch (const std::bad_alloc&) {
        SDL_free_font(font);
        *why = "out of memory";
        return false;
    }
}

std::string unwritable_reason(const SDL_Font* font) {
    if (font->width < 0 || font->width > kMaxSize) return out_of_range("width", font->width);
    if (font->height < 0 || font->height > kMaxSize) return out_of_range("height", font->height);
    return "";
}

bool write_font_bytes(const SDL_Font* font, ByteSink& sink, std::string* why) {
    *why = unwritable_reason(font);
    if (!why->empty()) return false;
    std::vector<unsigned char> block;
    if (font->metrics != nullptr) {
        // Refused before any byte is written: a block that the reader
        // would refuse would lose the metrics without a word.
        const std::string problem = metrics_problem(*font->metrics, font->height);
        if (!problem.empty()) {
            *why = "its metrics cannot be saved: " + problem;
            return false;
        }
    }
    const SDL_FontChars* chars = font->chars != nullptr && font->chars->count > 0 ? font->chars : nullptr;
    if (chars != nullptr) {
        const std::string problem = chars_problem(*chars, font->width, font->height);
        if (!problem.empty()) {
            *why = "its glyphs beyond code 127 cannot be saved: " + problem;
            return false;
        }
    }
    if (font->metrics != nullptr || chars != nullptr) block = font_block(font->metrics, chars);
    unsigned char header[kHeaderBytes];
    store_le32(header, kMagic);
    store_le32(header + 4, font->width);
    store_le32(header + 8, font->height);
    store_le32(header + 12, font->blank);
    if (!sink.write(header, sizeof header)) return false;

    // One glyph's bytes at a time; a font without storage writes blank cells.
    const size_t cells = static_cast<size_t>(std::max(font->width, 0)) *
                         static_cast<size_t>(std::max(font->height, 0));
    std::vector<unsigned char> bytes(cells * 4);
    for (int32_t** glyph : font->glyphs) {
        unsigned char* p = bytes.data();
        for (int32_t x = 0; x < font->width; ++x) {
            const int32_t* column = glyph != nullptr ? glyph[x] : nullptr;
            if (column == nullptr) {
                for (int32_t y = 0; y < font->height; ++y, p += 4) store_le32(p, font->blank);
                continue;
            }
            for (int32_t y = 0; y < font->height; ++y, p += 4) store_le32(p, column[y]);
        }
        if (!sink.write(bytes.data(), bytes.size())) return false;
    }
    return block.empty() || sink.write(block.data(), block.size());
}

namespace {

// SDL 1.2.15 keeps 128 bytes of each string argument of SDL_SetError,
// terminator included, and SDL2 as much of a whole message.
constexpr size_t kKeptBytes = 127;

bool continues_character(const std::string& s, size_t i) {
    return i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80;
}

}  // namespace

void set_error(const std::string& what, const std::string& why) {
    std::string message = what.empty() ? why : what + ": " + why;
    // Too long to be kept whole: `what` (which holds the path) loses its
    // middle, so that its start and the cause after it stay.
    const size_t fixed = why.size() + 2 + 3;  // ": " and "..."
    if (message.size() > kKeptBytes && !what.empty() && fixed + 16 <= kKeptBytes) {
        const size_t room = kKeptBytes - fixed;
        // Neither cut splits a UTF-8 character: the head ends before one,
        // the tail starts after it.
        size_t head = room / 2, tail = what.size() - (room - room / 2);
        while (head > 0 && continues_character(what, head)) --head;
        while (continues_character(what, tail)) ++tail;
        message = what.substr(0, head) + "..." + what.substr(tail) + ": " + why;
    }
    report_error(message.c_str());
}

}  // namespace mxfont

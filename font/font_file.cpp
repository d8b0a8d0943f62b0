// The font file: a flat run of 32-bit little-endian integers.
//
//   offset 0   magic number -100 (bytes 9C FF FF FF)
//   offset 4   width   (columns per glyph, 0..250)
//   offset 8   height  (rows per glyph, 0..250)
//   offset 12  blank   (the cell value that is not drawn)
//   offset 16  cells: glyph by glyph from code 0, within a glyph column by
//              column, within a column row by row.
//
// The writer stores all 128 glyphs. The reader takes up to 128 glyphs and
// stops at the end of the file, so shorter files (older ones hold 127
// glyphs) are read too; the cells they do not supply are blank.
#include <algorithm>
#include <fstream>
#include <vector>

#include "font/atomic_file.h"
#include "font/font.h"
#include "font/glyph_storage.h"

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

bool fallback(SDL_Font* font) {
    SDL_init_font(font, 20, 25, 0);
    return false;
}

}  // namespace

bool SDL_read_font(SDL_Font* font, const char* path) {
    SDL_free_font(font);
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open() || !in.good()) return false;

    unsigned char header[kHeaderBytes];
    in.read(reinterpret_cast<char*>(header), sizeof header);
    if (static_cast<size_t>(in.gcount()) < sizeof header || load_le32(header) != kMagic)
        return fallback(font);
    int32_t width = load_le32(header + 4);
    int32_t height = load_le32(header + 8);
    int32_t blank = load_le32(header + 12);
    if (width < 0 || width > kMaxSize || height < 0 || height > kMaxSize) return fallback(font);

    mxfont::allocate_glyphs(font, width, height);
    font->blank = blank;
    const std::streamsize column_bytes = static_cast<std::streamsize>(height) * 4;
    bool more = true;  // false once the file has run out
    for (int32_t** glyph : font->glyphs) {
        for (int32_t x = 0; x < width; ++x) {
            int32_t* cells = glyph[x];
            size_t supplied = 0;
            if (more) {
                in.read(reinterpret_cast<char*>(cells), column_bytes);
                // A cell cut inside its four bytes counts as not supplied.
                supplied = static_cast<size_t>(in.gcount()) / 4;
                more = in.gcount() == column_bytes && in.good();
                column_from_le(cells, supplied);
            }
            std::fill(cells + supplied, cells + height, blank);
        }
    }
    return true;
}

void SDL_write_font(SDL_Font* font, const char* path) {
    mxfont::AtomicFile out(path);
    if (!out.is_open()) return;

    unsigned char header[kHeaderBytes];
    store_le32(header, kMagic);
    store_le32(header + 4, font->width);
    store_le32(header + 8, font->height);
    store_le32(header + 12, font->blank);
    out.write(header, sizeof header);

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
        out.write(bytes.data(), bytes.size());
    }
    out.commit();
}

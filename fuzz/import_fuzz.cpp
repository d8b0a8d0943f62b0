// Any bytes as a picture for mxfont import: libpng may refuse them, and our
// code around it must neither crash nor leak, nor take memory that the
// picture merely declares; what it makes is a font of the cell's size
// whose cells are 0 or 1, with ink (or, from a page's sheet, with the blank
// glyphs its labels name).
#include <cstdint>
#include <string>
#include <vector>

#include "cli.h"
#include "fuzz_file.h"
#include "import_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ScratchFile input("import");
    if (size < 3) return 0;
    // The first three bytes choose the cell and the grid, the rest is the picture.
    mxfont::ImportOptions options;
    options.cell_w = 1 + data[0] % 40;
    options.cell_h = 1 + data[1] % 40;
    if (data[2] & 1) options.grid = true, options.cols = 1 + (data[2] >> 1) % 16, options.rows = 1 + (data[2] >> 5);
    if (data[2] & 0x80) options.first_given = true, options.first = data[2] & 0x7F;
    // With bit 6 too, starts where code points change meaning: past 127, on
    // and around the surrogates, a page's edge and the end of Unicode.
    static const int kEdges[] = {0x7F,   0x80,   0xFF,   0x100,  0xD7FF, 0xD800,   0xDFFF,
                                 0xE000, 0xFFFF, 0x10000, 0x10FF00, 0x10FFFF, 0x110000};
    if ((data[2] & 0xC0) == 0xC0) options.first = kEdges[(data[2] & 0x3F) % (sizeof kEdges / sizeof kEdges[0])];
    input.write(data + 3, size - 3);
    SDL_Font font;
    SDL_zero(&font);
    mxfont::ImportReport report;
    std::string error;
    const int status = mxfont::import_picture(input.path(), options, &font, report, error);
    if (status == 0) {
        const bool has_glyphs = report.inked > 0 || (report.is_page && SDL_font_char_count(&font) > 0);
        if (font.width != options.cell_w || font.height != options.cell_h || !has_glyphs) __builtin_trap();
        for (int32_t** glyph : font.glyphs)
            for (int x = 0; x < font.width; ++x)
                for (int y = 0; y < font.height; ++y)
                    if (glyph[x][y] != 0 && glyph[x][y] != 1) __builtin_trap();
        // Glyphs beyond 127 lie in the grid's code points, none a surrogate
        // or past U+10FFFF.
        const size_t count = SDL_get_font_char_ranges(&font, nullptr, 0);
        std::vector<SDL_CharRange> ranges(count);
        SDL_get_font_char_ranges(&font, ranges.data(), count);
        const int64_t end = int64_t{report.first} + int64_t{report.cols} * report.rows;
        for (const SDL_CharRange& r : ranges)
            if (r.first < 128 || r.first > r.last || r.first < uint32_t(report.first) || r.last >= end ||
                r.last > 0x10FFFF || (r.last >= 0xD800 && r.first <= 0xDFFF))
                __builtin_trap();
    } else if (error.empty() || (status != mxfont::kFailure && status != mxfont::kUsage)) {
        __builtin_trap();  // every failure says why
    }
    SDL_free_font(&font);
    return 0;
}

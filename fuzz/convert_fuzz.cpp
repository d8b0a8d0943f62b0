// Any bytes as a font file for the converter: FreeType may refuse them,
// and our code around it must neither crash nor leak; what it makes is a
// font whose ink lies within its cells, with metrics that a font file
// holds and that come back from one unchanged.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "font/font_block.h"

#include "convert.h"
#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ScratchFile input("convert");
    // The first six bytes choose the options over their whole ranges, the
    // rest is the font file: the pixel size (0, the default, to 1000, as
    // --size allows), flags (a cell, --clip, face 1, a baseline), the
    // cell's width and height (1 to 250) and the baseline row (0 to 249).
    if (size < 6) return 0;
    mxfont::ConvertOptions options;
    options.size_px = (data[0] | data[1] << 8) % 1001;
    if (data[2] & 1) options.place.cell_w = 1 + data[3] % 250, options.place.cell_h = 1 + data[4] % 250;
    options.place.clip = (data[2] & 2) != 0;
    options.face = (data[2] >> 2) & 1;
    if (data[2] & 8) options.place.baseline_row = data[5] % 250;
    data += 6, size -= 6;
    input.write(data, size);
    SDL_Font font;
    SDL_zero(&font);
    mxfont::ConvertReport report;
    std::string error;
    if (mxfont::convert_font(input.path(), options, &font, report, error)) {
        if (font.width != report.layout.cell_w || font.height != report.layout.cell_h) __builtin_trap();
        for (int32_t** glyph : font.glyphs)
            for (int x = 0; x < font.width; ++x)
                for (int y = 0; y < font.height; ++y)
                    if (glyph[x][y] != 0 && glyph[x][y] != 1) __builtin_trap();
        if (font.metrics == nullptr || !mxfont::metrics_problem(*font.metrics, font.height).empty()) __builtin_trap();
        // Written to memory and read back, the metrics are the same.
        std::vector<unsigned char> bytes(16 + 128 * 4 * static_cast<size_t>(font.width) * font.height + 2048);
        if (!SDL_write_font_RW(&font, SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size())), 1)) __builtin_trap();
        SDL_Font back;
        SDL_zero(&back);
        SDL_ClearError();
        if (!SDL_read_font_RW(&back, SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1) ||
            *SDL_GetError() != '\0' || back.metrics == nullptr ||
            std::memcmp(back.metrics, font.metrics, sizeof *back.metrics) != 0)
            __builtin_trap();
        SDL_free_font(&back);
    } else if (error.empty()) {
        __builtin_trap();  // every failure says why
    }
    SDL_free_font(&font);
    return 0;
}

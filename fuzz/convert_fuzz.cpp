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
    if (size < 2) return 0;
    // The first two bytes choose the options, the rest is the font file.
    mxfont::ConvertOptions options;
    options.size_px = data[0] % 40;
    if (data[1] & 1) options.place.cell_w = 4 + data[1] % 30, options.place.cell_h = 4 + data[1] % 30;
    options.place.clip = (data[1] & 2) != 0;
    options.face = (data[1] >> 2) & 1;
    input.write(data + 2, size - 2);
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

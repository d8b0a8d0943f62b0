// The font preview page's side in C++: a font read from the page's file
// (written into Emscripten's memory file system) or the built-in one, a
// text drawn with it by SDL_PrintText or SDL_PrintTextSized on a surface of
// the chosen pixel size, and the font's sheet as `mxfont sheet` draws it.
// Each picture is handed to the page as red, green, blue and alpha bytes.
#include <emscripten.h>

#include <string>
#include <vector>

#include "draw/draw.h"
#include "font/font.h"
#include "memory_surface.h"
#include "sheet_draw.h"

namespace {

SDL_Font g_font;
std::string g_error;
// The last picture: its size, its pixels, and the text's measured box.
int g_width = 0, g_height = 0;
std::vector<Uint8> g_rgba;
SDL_TextSize g_box{0, 0};

void keep(MemorySurface& s) {
    g_width = s.get()->w, g_height = s.get()->h;
    g_rgba = s.rgba();
}

}  // namespace

extern "C" {

// Reads the font at path, or the built-in font when path is empty; returns
// "" or the library's message.
EMSCRIPTEN_KEEPALIVE const char* preview_load(const char* path) {
    SDL_free_font(&g_font);
    SDL_zero(&g_font);
    g_error.clear();
    if (path[0] == '\0') {
        SDL_init_builtin_font(&g_font);
    } else {
        SDL_ClearError();
        if (!SDL_read_font(&g_font, path)) g_error = SDL_GetError();
    }
    return g_error.c_str();
}

// Draws text in colour rgb (0xRRGGBB) on a black surface of `bits` bits just
// big enough for it, at the font's size or (glyph_w, glyph_h > 0) scaled;
// returns false when the text draws nothing.
EMSCRIPTEN_KEEPALIVE bool preview_text(const char* text, int glyph_w, int glyph_h, unsigned rgb, int bits) {
    const bool sized = glyph_w > 0 && glyph_h > 0;
    g_box = sized ? SDL_MeasureTextSized(&g_font, 0, 0, glyph_w, glyph_h, "%s", text)
                  : SDL_MeasureText(&g_font, 0, 0, "%s", text);
    if (g_box.w == 0 || g_box.h == 0 || static_cast<long long>(g_box.w) * g_box.h > 16LL * 1024 * 1024) {
        g_width = g_height = 0;
        g_rgba.clear();
        return false;
    }
    MemorySurface s(g_box.w, g_box.h, bits);
    const Uint32 color = s.map(static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb));
    if (sized) SDL_PrintTextSized(s.get(), &g_font, 0, 0, glyph_w, glyph_h, color, "%s", text);
    else SDL_PrintText(s.get(), &g_font, 0, 0, color, "%s", text);
    keep(s);
    return true;
}

// The whole font as `mxfont sheet` draws it, glyphs in colour rgb.
EMSCRIPTEN_KEEPALIVE void preview_sheet(unsigned rgb, int bits) {
    SDL_Font labels;
    SDL_zero(&labels);
    mxfont::make_label_font(&labels);
    const mxfont::SheetLayout layout(g_font.width, g_font.height);
    MemorySurface s(layout.width(), layout.height(), bits);
    mxfont::draw_sheet(
        s.get(), g_font, &labels, s.map(80, 80, 80),
        s.map(static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb)),
        s.map(160, 160, 160), [&](int x, int y, int w, int h, Uint32 pixel) { s.fill(x, y, w, h, pixel); },
        [&](int x, int y, Uint32 pixel) { s.put(x, y, pixel); });
    SDL_free_font(&labels);
    keep(s);
}

EMSCRIPTEN_KEEPALIVE int preview_width() { return g_width; }
EMSCRIPTEN_KEEPALIVE int preview_height() { return g_height; }
EMSCRIPTEN_KEEPALIVE const Uint8* preview_pixels() { return g_rgba.data(); }
EMSCRIPTEN_KEEPALIVE int preview_box_w() { return g_box.w; }
EMSCRIPTEN_KEEPALIVE int preview_box_h() { return g_box.h; }
EMSCRIPTEN_KEEPALIVE int preview_font_w() { return g_font.width; }
EMSCRIPTEN_KEEPALIVE int preview_font_h() { return g_font.height; }
}

int main() {
    SDL_zero(&g_font);
    preview_load("");
    return 0;
}

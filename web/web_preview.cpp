// The font preview page's side in C++: a font read from the page's file
// (written into Emscripten's memory file system) or the built-in one, a
// text drawn with it by SDL_PrintText or SDL_PrintTextSized on a surface of
// the chosen pixel size, and the font's sheet as `mxfont sheet` draws it.
// Each picture is handed to the page as red, green, blue and alpha bytes;
// the page reads them (and the last error) right after the call that made
// them, before anything else is drawn.
#include <emscripten.h>

#include <climits>
#include <string>
#include <vector>

#include "draw/draw.h"
#include "draw/text_call.h"
#include "font/font.h"
#include "memory_surface.h"
#include "sheet_draw.h"

namespace {

// The most pixels a picture may have: a canvas this big still draws in a
// few milliseconds, and browsers refuse far bigger ones.
constexpr long long kMaxPixels = 16LL * 1024 * 1024;
// The longest side a canvas takes in every browser.
constexpr int kMaxSide = 32767;

SDL_Font g_font;
std::string g_error;
// A picture as the page is given it: its size and its pixels (in the
// surface's storage, or converted), kept until the next one of its view.
struct Picture {
    int w = 0, h = 0;
    std::vector<Uint8> storage, converted;
    const Uint8* rgba = nullptr;
};

// Each view (0: the text, 1: the sheet) has the picture it shows and the
// one before it, whose storage the next picture takes; `changed` is the
// part of the shown picture that differs from the one before.
enum View { kText = 0, kSheet = 1 };
struct ViewPictures {
    Picture pictures[2];
    int shown = 0;
    SDL_Rect changed{0, 0, 0, 0};
    Picture& now() { return pictures[shown]; }
    Picture& next() { return pictures[1 - shown]; }
};
ViewPictures g_views[2];
SDL_TextSize g_box{0, 0};
std::vector<int> g_cells;  // preview_cells(): x, y and code of each glyph

// The columns where rows a and b (of n pixels) differ, as [first, end):
// empty (first == end == n) when they are the same.
void differing_columns(const Uint32* a, const Uint32* b, int n, int& first, int& end) {
    first = 0, end = n;
    while (first < n && a[first] == b[first]) ++first;
    while (end > first && a[end - 1] == b[end - 1]) --end;
}

// Shows the next picture of view v, made on s, and finds what changed.
void keep(View v, const MemorySurface& s) {
    ViewPictures& view = g_views[v];
    Picture &before = view.now(), &after = view.next();
    after.w = s.width(), after.h = s.height();
    after.rgba = s.rgba(after.converted);
    int left = after.w, right = 0, top = after.h, bottom = 0;
    for (int y = 0; y < after.h; ++y) {
        const Uint32* row = reinterpret_cast<const Uint32*>(after.rgba) + static_cast<size_t>(y) * after.w;
        int first = 0, end = after.w;  // all of it, when the picture before has no such row
        if (y < before.h && before.rgba != nullptr) {
            const Uint32* old = reinterpret_cast<const Uint32*>(before.rgba) + static_cast<size_t>(y) * before.w;
            const int common = after.w < before.w ? after.w : before.w;
            differing_columns(row, old, common, first, end);
            if (after.w > common) end = after.w;  // and all that is new
        }
        if (first >= end) continue;
        left = first < left ? first : left, right = end > right ? end : right;
        top = y < top ? y : top, bottom = y + 1;
    }
    view.changed = right > left ? SDL_Rect{static_cast<Sint16>(left), static_cast<Sint16>(top),
                                           static_cast<Uint16>(right - left), static_cast<Uint16>(bottom - top)}
                                : SDL_Rect{0, 0, 0, 0};
    view.shown = 1 - view.shown;
}

void forget_picture(View v) {
    Picture& p = g_views[v].now();
    p.w = p.h = 0;
    p.rgba = nullptr;
    g_views[v].changed = SDL_Rect{0, 0, 0, 0};
}

// Emscripten's SDL_ClearError keeps the last message, and its SDL_GetError
// makes one up when there is none: the message is dropped, and looked for,
// here instead.
void forget_error() { EM_ASM({ SDL.errorMessage = 0; }); }
bool error_set() { return EM_ASM_INT({ return SDL.errorMessage ? 1 : 0; }) != 0; }

Uint32 map(const MemorySurface& s, unsigned rgb) {
    return s.map(static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb));
}

}  // namespace

extern "C" {

// What preview_text made: a picture, or none because the text draws
// nothing, or none because it would be too large to show.
enum PreviewOutcome { kDrawn = 0, kNothingDrawn = 1, kTooLarge = 2 };

// Reads the font at path in place of the current one; on failure the
// current font stays and preview_error() gives the library's message.
EMSCRIPTEN_KEEPALIVE bool preview_load(const char* path) {
    SDL_Font read;
    SDL_zero(&read);
    if (!SDL_read_font(&read, path)) {
        SDL_free_font(&read);
        return false;
    }
    SDL_free_font(&g_font);
    g_font = read;
    SDL_prepare_font(&g_font);
    return true;
}

EMSCRIPTEN_KEEPALIVE void preview_use_builtin() {
    SDL_init_builtin_font(&g_font);
    SDL_prepare_font(&g_font);
}

// The library's message since the last failed preview_load, as SDL_GetError
// gives it. The page reads it only after drawing with the font it kept
// (which allocates and frees), so a message left in freed memory shows.
EMSCRIPTEN_KEEPALIVE const char* preview_error() { return SDL_GetError(); }

// Writes the current font to path, as SDL_write_font does; "" or the
// library's message.
EMSCRIPTEN_KEEPALIVE const char* preview_save(const char* path) {
    forget_error();
    SDL_write_font(&g_font, path);
    g_error = error_set() ? SDL_GetError() : "";
    return g_error.c_str();
}

// Draws text in colour rgb (0xRRGGBB) on a surface of `bits` bits filled
// with colour bg, just big enough for it, at the font's size or (glyph_w,
// glyph_h > 0) scaled.
EMSCRIPTEN_KEEPALIVE int preview_text(const char* text, int glyph_w, int glyph_h, unsigned rgb, unsigned bg,
                                      int bits) {
    const bool sized = glyph_w > 0 && glyph_h > 0;
    g_box = sized ? SDL_MeasureTextSized(&g_font, 0, 0, glyph_w, glyph_h, "%s", text)
                  : SDL_MeasureText(&g_font, 0, 0, "%s", text);
    if (g_box.w == 0 || g_box.h == 0 || g_box.w > kMaxSide || g_box.h > kMaxSide ||
        static_cast<long long>(g_box.w) * g_box.h > kMaxPixels)
        forget_picture(kText);
    if (g_box.w == 0 || g_box.h == 0) return kNothingDrawn;
    if (g_box.w > kMaxSide || g_box.h > kMaxSide || static_cast<long long>(g_box.w) * g_box.h > kMaxPixels)
        return kTooLarge;
    MemorySurface s(g_box.w, g_box.h, bits, g_views[kText].next().storage);
    s.fill(0, 0, g_box.w, g_box.h, map(s, bg));
    if (sized) SDL_PrintTextSized(s.get(), &g_font, 0, 0, glyph_w, glyph_h, map(s, rgb), "%s", text);
    else SDL_PrintText(s.get(), &g_font, 0, 0, map(s, rgb), "%s", text);
    keep(kText, s);
    return kDrawn;
}

// The whole font as `mxfont sheet` draws it, glyphs in colour rgb, on bg.
EMSCRIPTEN_KEEPALIVE void preview_sheet(unsigned rgb, unsigned bg, int bits) {
    SDL_Font labels;
    SDL_zero(&labels);
    mxfont::make_label_font(&labels);
    const mxfont::SheetLayout layout(g_font.width, g_font.height);
    MemorySurface s(layout.width(), layout.height(), bits, g_views[kSheet].next().storage);
    s.fill(0, 0, layout.width(), layout.height(), map(s, bg));
    mxfont::draw_sheet(
        s.get(), g_font, &labels, s.map(80, 80, 80), map(s, rgb), s.map(160, 160, 160),
        [&](int x, int y, int w, int h, Uint32 pixel) { s.fill(x, y, w, h, pixel); },
        [&](int x, int y, Uint32 pixel) { s.put(x, y, pixel); });
    SDL_free_font(&labels);
    keep(kSheet, s);
}

// Where the glyphs of text stand as SDL_PrintText lays them out (at the
// font's size, or scaled to glyph_w x glyph_h): for each glyph that draws,
// its cell's top-left corner and its code, three numbers each in
// preview_cells_data(). The layout's rules, taken from one-glyph
// measurements: a glyph moves the pen by its rightmost drawn column (one
// that draws nothing, by the last such move; 0 at first), a newline goes
// back to the left and down by the deepest row drawn so far, and bytes 128
// and up neither draw nor move. Returns how many glyphs there are.
EMSCRIPTEN_KEEPALIVE int preview_cells(const char* text, int glyph_w, int glyph_h) {
    const bool sized = glyph_w > 0 && glyph_h > 0;
    SDL_TextSize ink[128];
    for (int code = 1; code < 128; ++code) {
        const char one[2] = {static_cast<char>(code), '\0'};
        ink[code] = code == '\n' ? SDL_TextSize{0, 0}
                    : sized       ? SDL_MeasureTextSized(&g_font, 0, 0, glyph_w, glyph_h, "%s", one)
                                  : SDL_MeasureText(&g_font, 0, 0, "%s", one);
    }
    g_cells.clear();
    long long x = 0, y = 0, advance = 0, line_step = 0;
    // As far as printing goes: it draws the text's first 4999 bytes.
    const unsigned char* const end = reinterpret_cast<const unsigned char*>(text) + sizeof(mxfont::TextBuffer::text) - 1;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); p != end && *p != 0; ++p) {
        if (*p == '\n') {
            x = 0, y += line_step;
            continue;
        }
        if (*p >= 128) continue;
        if (ink[*p].w > 0) {
            g_cells.insert(g_cells.end(), {static_cast<int>(x), static_cast<int>(y), *p});
            advance = ink[*p].w - 1;
            if (ink[*p].h - 1 > line_step) line_step = ink[*p].h - 1;
        }
        x += advance;
        if (x > INT_MAX || y > INT_MAX) break;  // beyond any picture
    }
    return static_cast<int>(g_cells.size() / 3);
}
EMSCRIPTEN_KEEPALIVE const int* preview_cells_data() { return g_cells.data(); }

// The font's baseline: the cell row just below it (SDL_get_font_metrics).
EMSCRIPTEN_KEEPALIVE int preview_baseline() {
    SDL_FontMetrics m;
    return SDL_get_font_metrics(&g_font, &m) < 0 ? 0 : m.baseline;
}

// True when the glyph for code draws at least one pixel.
EMSCRIPTEN_KEEPALIVE bool preview_has_ink(int code) {
    if (code < 0 || code > 127 || g_font.glyphs[code] == nullptr) return false;
    for (int x = 0; x < g_font.width; ++x)
        for (int y = 0; y < g_font.height; ++y)
            if (g_font.glyphs[code][x][y] != g_font.blank) return true;
    return false;
}

// No picture in view v: what the page shows when its settings are wrong.
EMSCRIPTEN_KEEPALIVE void preview_forget(int v) { forget_picture(static_cast<View>(v)); }

// The picture view v shows, and the part of it that changed with its last
// drawing (x, y, w, h).
EMSCRIPTEN_KEEPALIVE int preview_width(int v) { return g_views[v].now().w; }
EMSCRIPTEN_KEEPALIVE int preview_height(int v) { return g_views[v].now().h; }
EMSCRIPTEN_KEEPALIVE const Uint8* preview_pixels(int v) { return g_views[v].now().rgba; }
EMSCRIPTEN_KEEPALIVE int preview_changed_x(int v) { return g_views[v].changed.x; }
EMSCRIPTEN_KEEPALIVE int preview_changed_y(int v) { return g_views[v].changed.y; }
EMSCRIPTEN_KEEPALIVE int preview_changed_w(int v) { return g_views[v].changed.w; }
EMSCRIPTEN_KEEPALIVE int preview_changed_h(int v) { return g_views[v].changed.h; }
EMSCRIPTEN_KEEPALIVE int preview_box_w() { return g_box.w; }
EMSCRIPTEN_KEEPALIVE int preview_box_h() { return g_box.h; }
EMSCRIPTEN_KEEPALIVE int preview_font_w() { return g_font.width; }
EMSCRIPTEN_KEEPALIVE int preview_font_h() { return g_font.height; }
EMSCRIPTEN_KEEPALIVE int preview_max_pixels() { return static_cast<int>(kMaxPixels); }
// The sheet's grid pitch, for finding the glyph under the pointer.
EMSCRIPTEN_KEEPALIVE int preview_sheet_cell_w() { return mxfont::SheetLayout(g_font.width, g_font.height).cell_w; }
EMSCRIPTEN_KEEPALIVE int preview_sheet_cell_h() { return mxfont::SheetLayout(g_font.width, g_font.height).cell_h; }
}

int main() {
    SDL_zero(&g_font);
    preview_use_builtin();
    // The page starts once the font is there: the runtime's own "ready"
    // comes before main().
    EM_ASM({ Module.previewReady(); });
    return 0;
}

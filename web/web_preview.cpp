// The font preview page's side in C++: a font read from the page's file
// (written into Emscripten's memory file system) or the built-in one, a
// UTF-8 text drawn with it on a surface of the chosen pixel size, laid out
// by the cells (SDL_PrintStringUTF8, SDL_PrintStringUTF8Sized) or by the
// face's metrics and a style (SDL_PrintLayoutString), as `mxfont render`
// draws it, and the font's sheet or one of its pages as `mxfont sheet`
// draws it.
// Each picture is handed to the page as red, green, blue and alpha bytes;
// the page reads them (and the last error) right after the call that made
// them, before anything else is drawn.
#include <emscripten.h>

#include <algorithm>
#include <climits>
#include <string>
#include <unordered_map>
#include <vector>

#include "draw/draw.h"
#include "draw/text_call.h"
#include "draw/utf8.h"
#include "font/font.h"
#include "memory_surface.h"
#include "sheet_draw.h"
#include "text_rect.h"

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
int g_replaced = 0;  // characters the last text drew with the replacement
std::vector<int> g_cells;  // preview_cells(): x, y and code of each glyph
std::vector<uint32_t> g_pages;  // preview_pages(): each page's first code point
mxfont::SheetLayout g_sheet(0, 0);  // the grid of the last sheet drawn

// The face's layout, when the page chose it (preview_style), and what the
// last text laid out so gave: its metrics, and the picture's place in
// them (the advance box and the ink together, as `mxfont render` makes it).
bool g_face = false;
SDL_TextStyle g_style{};
unsigned g_line_bg = 0;  // 0xRRGGBB, with SDL_TEXT_BACKGROUND
SDL_TextMetrics g_metrics{};
SDL_TextRect g_area{0, 0, 0, 0};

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

// The style of the face's layout for text at the font's size or scaled.
SDL_TextStyle face_style(int glyph_w, int glyph_h) {
    SDL_TextStyle style = g_style;
    style.glyph_w = glyph_w, style.glyph_h = glyph_h;
    style.flags |= SDL_TEXT_UTF8;
    return style;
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

// Chooses the layout of the texts drawn next: by the cells (face false),
// or by the face's metrics with the style's alignment, width (0: none),
// letter spacing, tab stops (every tab_width pixels; 0: the default) and
// SDL_TEXT_ flags; line_bg (0xRRGGBB) fills each line's box with
// SDL_TEXT_BACKGROUND.
EMSCRIPTEN_KEEPALIVE void preview_style(bool face, int align, int width, int letter_spacing, int tab_width,
                                        int flags, unsigned line_bg) {
    g_face = face;
    g_style = SDL_TextStyle{};
    g_style.align = align, g_style.width = width, g_style.letter_spacing = letter_spacing;
    g_style.tab_width = tab_width, g_style.flags = flags;
    g_line_bg = line_bg;
}

// What a character the font lacks draws as in the texts drawn next, an
// SDL_REPLACE_ choice, set on the current font (reading a font returns it
// to SDL_REPLACE_GLYPH, so the page sets it before every text). False, and
// preview_error() says why, when the library refuses it.
EMSCRIPTEN_KEEPALIVE bool preview_replacement(int replacement) {
    return SDL_set_font_replacement(&g_font, replacement);
}

// Draws text (UTF-8) in colour rgb (0xRRGGBB) on a surface of `bits` bits
// filled with colour bg, at the font's size or (glyph_w, glyph_h > 0)
// scaled. By the cells, the surface just holds every pixel drawn from the
// origin; by the face, it holds the advance box and every pixel drawn.
EMSCRIPTEN_KEEPALIVE int preview_text(const char* text, int glyph_w, int glyph_h, unsigned rgb, unsigned bg,
                                      int bits) {
    const bool sized = glyph_w > 0 && glyph_h > 0;
    g_replaced = 0;
    if (g_face) {
        const SDL_TextStyle style = face_style(sized ? glyph_w : 0, sized ? glyph_h : 0);
        g_metrics = SDL_MeasureLayoutString(&g_font, &style, text);
        g_replaced = g_metrics.replaced;
        g_area = mxfont::united(g_metrics.box, g_metrics.ink);
        g_box = SDL_TextSize{g_area.w, g_area.h};
    } else {
        g_box = sized ? SDL_MeasureStringUTF8Sized(&g_font, 0, 0, glyph_w, glyph_h, text, &g_replaced)
                      : SDL_MeasureStringUTF8(&g_font, 0, 0, text, &g_replaced);
        g_area = SDL_TextRect{0, 0, g_box.w, g_box.h};
    }
    if (g_box.w == 0 || g_box.h == 0 || g_box.w > kMaxSide || g_box.h > kMaxSide ||
        static_cast<long long>(g_box.w) * g_box.h > kMaxPixels)
        forget_picture(kText);
    if (g_box.w == 0 || g_box.h == 0) return kNothingDrawn;
    if (g_box.w > kMaxSide || g_box.h > kMaxSide || static_cast<long long>(g_box.w) * g_box.h > kMaxPixels)
        return kTooLarge;
    MemorySurface s(g_box.w, g_box.h, bits, g_views[kText].next().storage);
    s.fill(0, 0, g_box.w, g_box.h, map(s, bg));
    if (g_face) {
        SDL_TextStyle style = face_style(sized ? glyph_w : 0, sized ? glyph_h : 0);
        style.background = map(s, g_line_bg);
        SDL_PrintLayoutString(s.get(), &g_font, -g_area.x, -g_area.y, map(s, rgb), &style, text);
    } else if (sized) {
        SDL_PrintStringUTF8Sized(s.get(), &g_font, 0, 0, glyph_w, glyph_h, map(s, rgb), text);
    } else {
        SDL_PrintStringUTF8(s.get(), &g_font, 0, 0, map(s, rgb), text);
    }
    keep(kText, s);
    return kDrawn;
}

// How many characters the last preview_text drew with the replacement:
// missing from the font (or not UTF-8, which a page's text cannot be).
EMSCRIPTEN_KEEPALIVE int preview_replaced() { return g_replaced; }

// 1 when the font has a glyph for the code point (SDL_get_font_char).
EMSCRIPTEN_KEEPALIVE int preview_has_char(int code) {
    return code >= 0 && SDL_get_font_char(&g_font, static_cast<uint32_t>(code), nullptr, nullptr) == 1;
}

// What the last text laid out by the face gave, in the picture's
// coordinates: its lines, each line's width (of the first
// SDL_TEXT_MAX_LINES) and left edge as the alignment places it, the line
// skip, the ascent (a line's baseline below its top), and the ink.
EMSCRIPTEN_KEEPALIVE int preview_face_lines() { return std::min(g_metrics.lines, SDL_TEXT_MAX_LINES); }
EMSCRIPTEN_KEEPALIVE int preview_face_line_w(int i) { return g_metrics.line_widths[i]; }
EMSCRIPTEN_KEEPALIVE int preview_face_line_x(int i) {
    // The room left beside the line, which is below 0 for a line wider
    // than the style's width; centred, the line takes half of it, rounded
    // down.
    const int room = (g_style.width > 0 ? g_style.width : g_metrics.box.w) - g_metrics.line_widths[i];
    const int half = room >= 0 ? room / 2 : -((1 - room) / 2);
    const int x = g_style.align == SDL_ALIGN_CENTER ? half : g_style.align == SDL_ALIGN_RIGHT ? room : 0;
    return x - g_area.x;
}
EMSCRIPTEN_KEEPALIVE int preview_face_top() { return -g_area.y; }
EMSCRIPTEN_KEEPALIVE int preview_face_line_skip() { return g_metrics.line_skip; }
EMSCRIPTEN_KEEPALIVE int preview_face_ascent() { return g_metrics.ascent; }
EMSCRIPTEN_KEEPALIVE int preview_face_ink_x() { return g_metrics.ink.x - g_area.x; }
EMSCRIPTEN_KEEPALIVE int preview_face_ink_y() { return g_metrics.ink.y - g_area.y; }
EMSCRIPTEN_KEEPALIVE int preview_face_ink_w() { return g_metrics.ink.w; }
EMSCRIPTEN_KEEPALIVE int preview_face_ink_h() { return g_metrics.ink.h; }

// The pages of 256 code points that hold a glyph of the font, as `mxfont
// sheet --page all` draws them: how many, and the first code point of
// page i, rising (the first page is always there).
EMSCRIPTEN_KEEPALIVE int preview_pages() {
    uint32_t last = 0;
    g_pages = mxfont::font_pages(g_font, last);
    return static_cast<int>(g_pages.size());
}
EMSCRIPTEN_KEEPALIVE int preview_page(int i) {
    return i >= 0 && static_cast<size_t>(i) < g_pages.size() ? static_cast<int>(g_pages[i]) : -1;
}

// The font as `mxfont sheet` draws it, glyphs in colour rgb, on bg: the
// sheet of the 128 glyphs when `first` is below 0, else the page of 256
// code points from `first` (a multiple of 256), as `--page` draws it.
EMSCRIPTEN_KEEPALIVE void preview_sheet(unsigned rgb, unsigned bg, int bits, int first) {
    SDL_Font labels;
    SDL_zero(&labels);
    mxfont::make_label_font(&labels);
    const bool paged = first >= 0;
    g_sheet = paged ? mxfont::SheetLayout::page(g_font.width, g_font.height)
                    : mxfont::SheetLayout(g_font.width, g_font.height);
    MemorySurface s(g_sheet.width(), g_sheet.height(), bits, g_views[kSheet].next().storage);
    s.fill(0, 0, g_sheet.width(), g_sheet.height(), map(s, bg));
    auto fill = [&](int x, int y, int w, int h, Uint32 pixel) { s.fill(x, y, w, h, pixel); };
    auto put = [&](int x, int y, Uint32 pixel) { s.put(x, y, pixel); };
    if (paged)
        mxfont::draw_page(s.get(), g_font, static_cast<uint32_t>(first), &labels, s.map(80, 80, 80), map(s, rgb),
                          s.map(160, 160, 160), fill, put);
    else
        mxfont::draw_sheet(s.get(), g_font, &labels, s.map(80, 80, 80), map(s, rgb), s.map(160, 160, 160), fill, put);
    SDL_free_font(&labels);
    keep(kSheet, s);
}

// Where the glyphs of the UTF-8 text stand as SDL_PrintStringUTF8 lays them
// out (at the font's size, or scaled to glyph_w x glyph_h): for each glyph
// that draws, its cell's top-left corner and its code point, three numbers
// each in preview_cells_data(). The layout's rules, taken from one-glyph
// measurements: a glyph moves the pen by its rightmost drawn column (one
// that draws nothing, by the last such move; 0 at first), a newline goes
// back to the left and down by the deepest row drawn so far, and a
// character the font lacks (or bytes that are not UTF-8) is the
// replacement the font is set to: measured alone, it draws U+FFFD's glyph
// or the box, and with SDL_REPLACE_NONE it draws nothing and leaves the
// pen where it is. Returns how many glyphs there are.
EMSCRIPTEN_KEEPALIVE int preview_cells(const char* text, int glyph_w, int glyph_h) {
    const bool sized = glyph_w > 0 && glyph_h > 0;
    std::unordered_map<uint32_t, SDL_TextSize> ink;
    auto ink_of = [&](uint32_t code) {
        auto found = ink.find(code);
        if (found != ink.end()) return found->second;
        char one[5] = {0, 0, 0, 0, 0};
        if (code == mxfont::kBadSequence) {
            one[0] = static_cast<char>(0xFF);  // bytes that are not UTF-8, drawn as any such bytes are
        } else if (code < 0x80) {
            one[0] = static_cast<char>(code);
        } else if (code < 0x800) {
            one[0] = static_cast<char>(0xC0 | code >> 6), one[1] = static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            one[0] = static_cast<char>(0xE0 | code >> 12), one[1] = static_cast<char>(0x80 | (code >> 6 & 0x3F));
            one[2] = static_cast<char>(0x80 | (code & 0x3F));
        } else {
            one[0] = static_cast<char>(0xF0 | code >> 18), one[1] = static_cast<char>(0x80 | (code >> 12 & 0x3F));
            one[2] = static_cast<char>(0x80 | (code >> 6 & 0x3F)), one[3] = static_cast<char>(0x80 | (code & 0x3F));
        }
        const SDL_TextSize size = sized ? SDL_MeasureStringUTF8Sized(&g_font, 0, 0, glyph_w, glyph_h, one, nullptr)
                                        : SDL_MeasureStringUTF8(&g_font, 0, 0, one, nullptr);
        return ink[code] = size;
    };
    // A character replaced by nothing does not move the pen either, where a
    // glyph that draws nothing moves it by the last advance.
    const bool none = SDL_get_font_replacement(&g_font) == SDL_REPLACE_NONE;
    auto skipped = [&](uint32_t code) {
        return none && (code == mxfont::kBadSequence ||
                        (code > 127 && SDL_get_font_char(&g_font, code, nullptr, nullptr) != 1));
    };
    g_cells.clear();
    long long x = 0, y = 0, advance = 0, line_step = 0;
    // As far as printing goes: it draws the text's first 4999 bytes, less a
    // character the cut would split.
    mxfont::TextBuffer kept;
    mxfont::copy_text(kept, text);
    mxfont::keep_whole_characters(kept);
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(kept.text); *p != 0;) {
        const uint32_t code = mxfont::next_utf8(p);
        if (code == '\n') {
            x = 0, y += line_step;
            continue;
        }
        if (skipped(code)) continue;
        const SDL_TextSize size = ink_of(code);
        if (size.w > 0) {
            g_cells.insert(g_cells.end(), {static_cast<int>(x), static_cast<int>(y), static_cast<int>(code)});
            advance = size.w - 1;
            if (size.h - 1 > line_step) line_step = size.h - 1;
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

// True when the font's glyph for code draws at least one pixel: one of
// its 128 cells, or a glyph beyond 127 it holds.
EMSCRIPTEN_KEEPALIVE bool preview_has_ink(int code) {
    if (code < 0) return false;
    if (code > 127) {
        const size_t row_bytes = (static_cast<size_t>(std::max(g_font.width, 0)) + 7) / 8;
        std::vector<unsigned char> bits(row_bytes * static_cast<size_t>(std::max(g_font.height, 0)));
        if (SDL_get_font_char(&g_font, static_cast<uint32_t>(code), bits.data(), nullptr) != 1) return false;
        return std::any_of(bits.begin(), bits.end(), [](unsigned char b) { return b != 0; });
    }
    if (g_font.glyphs[code] == nullptr) return false;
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
// The last sheet's grid, for finding the glyph under the pointer: its
// pitch, its rows of 16 cells, and the picture rows above it (a page's
// heading).
EMSCRIPTEN_KEEPALIVE int preview_sheet_cell_w() { return g_sheet.cell_w; }
EMSCRIPTEN_KEEPALIVE int preview_sheet_cell_h() { return g_sheet.cell_h; }
EMSCRIPTEN_KEEPALIVE int preview_sheet_rows() { return g_sheet.rows; }
EMSCRIPTEN_KEEPALIVE int preview_sheet_top() { return g_sheet.top; }
}

int main() {
    SDL_zero(&g_font);
    preview_use_builtin();
    // The page starts once the font is there: the runtime's own "ready"
    // comes before main().
    EM_ASM({ Module.previewReady(); });
    return 0;
}

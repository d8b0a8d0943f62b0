// Text on a surface of its own, as SDL_ttf's TTF_Render* give it: the text
// is measured by its advance box, a surface of that size is made, and the
// text is printed into it by SDL_PrintLayoutString, so that every style
// draws exactly as it does on any other surface.
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "draw/draw.h"
#include "draw/metric_layout.h"
#include "draw/text_call.h"
#include "font/sdl_error.h"

namespace {

enum class Kind { solid, shaded, blended };

const char* name_of(Kind kind) {
    switch (kind) {
    case Kind::solid: return "SDL_RenderLayoutSolid";
    case Kind::shaded: return "SDL_RenderLayoutShaded";
    case Kind::blended: return "SDL_RenderLayoutBlended";
    }
    return "";
}

SDL_Surface* failure(Kind kind, const std::string& why) {
    mxfont::report_error((std::string(name_of(kind)) + ": " + why).c_str());
    return nullptr;
}

// SDL 1.2 (and its compatibility layer) makes surfaces of up to 16383 x
// 65535 pixels and keeps their bytes' count in an int: a larger text is
// refused here, by its size, rather than by SDL or by a count that wraps.
bool fits_a_surface(long long w, long long h, int bytes_per_pixel) {
    const long long pitch = (w * bytes_per_pixel + 3) / 4 * 4;
    return w <= 16383 && h <= 65535 && pitch * h <= 0x7FFFFFFF;
}

SDL_Surface* make_surface(Kind kind, int w, int h) {
    if (kind == Kind::blended)  // as SDL_ttf lays its blended text out: ARGB in a 32-bit word
        return SDL_CreateRGBSurface(SDL_SWSURFACE | SDL_SRCALPHA, w, h, 32, 0x00FF0000, 0x0000FF00, 0x000000FF,
                                    0xFF000000);
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 8, 0, 0, 0, 0);
}

// The text is printed into a scratch surface of one byte per pixel and a
// fixed pitch, then copied into the new surface. A prepared font keeps its
// pixel offsets for a few surface layouts (pitch and pixel size) only, and
// new surfaces of as many widths as there are texts would each be a layout
// of their own, whose offsets every print would make anew (7 us for a line
// of the demo's font, more than the rest of the call four times over); the
// scratch is one layout for every text up to 1024 pixels wide, and a
// second for wider ones. It is a surface record of this file's own, made
// in memory and never handed to SDL, which printing stores into directly.
class Scratch {
public:
    // Room for w x h pixels, all 0, clipped to them; null when out of
    // memory. Give them back with clean(w, h).
    SDL_Surface* surface(int w, int h) {
        const int pitch = w <= 1024 ? 1024 : 16384;
        const size_t size = static_cast<size_t>(pitch) * h;
        if (size > size_) {
            bytes_.reset(new (std::nothrow) Uint8[size]());
            size_ = bytes_ ? size : 0;
            if (!bytes_) return nullptr;
        }
        format_ = SDL_PixelFormat{};
        format_.BitsPerPixel = 8, format_.BytesPerPixel = 1;
        surface_ = SDL_Surface{};
        surface_.format = &format_;
        surface_.w = w, surface_.h = h, surface_.pitch = static_cast<Uint16>(pitch);
        surface_.pixels = bytes_.get();
        surface_.clip_rect = SDL_Rect{0, 0, static_cast<Uint16>(w), static_cast<Uint16>(h)};
        return &surface_;
    }
    // Every pixel 0 again, while the rows are still in the cache; and a
    // scratch larger than texts of a few lines need let go (a tall or wide
    // text's goes with its call).
    void clean() {
        if (size_ > kKept || !bytes_) {
            bytes_.reset(), size_ = 0;
            surface_ = SDL_Surface{};
            return;
        }
        for (int y = 0; y < surface_.h; ++y)
            std::memset(bytes_.get() + static_cast<size_t>(y) * surface_.pitch, 0, static_cast<size_t>(surface_.w));
    }

private:
    static constexpr size_t kKept = 256 * 1024;
    std::unique_ptr<Uint8[]> bytes_;
    size_t size_ = 0;
    SDL_PixelFormat format_{};
    SDL_Surface surface_{};
};

// Each thread's own scratch.
Scratch& thread_scratch() {
    thread_local Scratch scratch;
    return scratch;
}

SDL_Surface* render(Kind kind, SDL_Font* font, const SDL_TextStyle* style, SDL_Color fg, SDL_Color bg,
                    const char* text) {
    if (font == nullptr) return failure(kind, "no font");
    if (text == nullptr) return failure(kind, "no text");
    if (*text == '\0') return failure(kind, "the text is empty");
    // The surface's own background stands behind the text: a line's box in
    // the style's background (a pixel value of another surface's format)
    // has no place on it.
    SDL_TextStyle s = style != nullptr ? *style : SDL_TextStyle{};
    s.flags &= ~SDL_TEXT_BACKGROUND;
    // The advance box, as SDL_MeasureLayoutString gives it, without the ink
    // box it also works out (a third of the call's time).
    mxfont::TextBuffer buffer;
    const char* const walked = mxfont::text_to_walk(buffer, text, (s.flags & SDL_TEXT_UTF8) != 0);
    // One layout measures and prints: the scratch is written directly.
    mxfont::MetricLayout layout(font, &s, true);
    layout.break_lines(walked);
    const mxfont::Box64 box = mxfont::advance_box(layout);
    const int bytes = kind == Kind::blended ? 4 : 1;
    const long long w = box.x1 - box.x0, h = box.y1 - box.y0;
    auto size = [&] { return std::to_string(w) + " x " + std::to_string(h); };
    if (w <= 0 || h <= 0) return failure(kind, "the text's box is " + size());
    if (!fits_a_surface(w, h, bytes))
        return failure(kind, "the text's box, " + size() + ", is larger than an SDL surface of " +
                                 std::to_string(8 * bytes) + " bits may be");
    Scratch& scratch = thread_scratch();
    SDL_Surface* drawn = scratch.surface(static_cast<int>(w), static_cast<int>(h));
    if (drawn == nullptr) return failure(kind, "out of memory");
    mxfont::print_laid_out(drawn, layout, static_cast<int>(-box.x0), static_cast<int>(-box.y0), 1, 0, walked);
    SDL_Surface* out = make_surface(kind, static_cast<int>(w), static_cast<int>(h));
    if (out == nullptr) {
        scratch.clean();
        return failure(kind, "cannot make a surface of " + size() + ": " + SDL_GetError());
    }
    // The surface is a new software one: no lock, every pixel stored here
    // (SDL_FillRect of the background took more than the rest of the call,
    // 0.6 us of 1 for a line on SDL 1.2.15 and 6 us on its compatibility
    // layer).
    // The sizes are read once: the compiler cannot tell that the stores do
    // not change them, and would read them again for every pixel.
    const Uint8* from = static_cast<const Uint8*>(drawn->pixels);
    Uint8* to = static_cast<Uint8*>(out->pixels);
    const int out_w = out->w, out_h = out->h;
    const ptrdiff_t from_pitch = drawn->pitch, to_pitch = out->pitch;
    if (kind == Kind::blended) {
        // Everything but the text transparent, in the text's colour so that
        // scaling or filtering the surface blends no other colour in.
        const Uint32 clear = SDL_MapRGBA(out->format, fg.r, fg.g, fg.b, 0);
        const Uint32 ink = SDL_MapRGBA(out->format, fg.r, fg.g, fg.b, 255);
        for (int y = 0; y < out_h; ++y, from += from_pitch, to += to_pitch) {
            Uint32* row = reinterpret_cast<Uint32*>(to);
            for (int x = 0; x < out_w; ++x) row[x] = from[x] != 0 ? ink : clear;
        }
    } else {
        for (int y = 0; y < out_h; ++y, from += from_pitch, to += to_pitch)
            std::memcpy(to, from, static_cast<size_t>(out_w));
        // Solid text's pixel 0 is never seen through its key; it is the
        // text's opposite, as SDL_ttf's is, should the key be turned off.
        SDL_Color colors[2] = {kind == Kind::shaded ? bg : SDL_Color{static_cast<Uint8>(255 - fg.r),
                                                                     static_cast<Uint8>(255 - fg.g),
                                                                     static_cast<Uint8>(255 - fg.b), 0},
                               fg};
        SDL_SetColors(out, colors, 0, 2);
        if (kind == Kind::solid) SDL_SetColorKey(out, SDL_SRCCOLORKEY, 0);
    }
    scratch.clean();
    return out;
}

// Out of memory part way (for the lines, or the rectangles of scaled
// glyphs) makes no surface and says so; the scratch is left all 0 again,
// and no exception reaches a C caller.
SDL_Surface* render_or_report(Kind kind, SDL_Font* font, const SDL_TextStyle* style, SDL_Color fg, SDL_Color bg,
                              const char* text) {
    try {
        return render(kind, font, style, fg, bg, text);
    } catch (const std::bad_alloc&) {
        thread_scratch().clean();
        mxfont::report_out_of_memory(name_of(kind));
        return nullptr;
    }
}

}  // namespace

SDL_Surface* SDL_RenderLayoutSolid(SDL_Font* font, const SDL_TextStyle* style, SDL_Color fg, const char* text) {
    return render_or_report(Kind::solid, font, style, fg, SDL_Color{0, 0, 0, 0}, text);
}

SDL_Surface* SDL_RenderLayoutShaded(SDL_Font* font, const SDL_TextStyle* style, SDL_Color fg, SDL_Color bg,
                                    const char* text) {
    return render_or_report(Kind::shaded, font, style, fg, bg, text);
}

SDL_Surface* SDL_RenderLayoutBlended(SDL_Font* font, const SDL_TextStyle* style, SDL_Color fg, const char* text) {
    return render_or_report(Kind::blended, font, style, fg, SDL_Color{0, 0, 0, 0}, text);
}

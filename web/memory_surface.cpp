/*
 * Builds an SDL surface record over caller-owned pixel storage and draws into it without calling
 * SDL. The constructor works out masks, shifts, losses and, at 8 bits, a palette. map() turns a
 * colour into a pixel value with them, put() and fill() store such values lowest byte first, and
 * rgba() reads them back through convert() in the same byte order.
 */
#include "memory_surface.h"

#include <cstring>

namespace {

// Mask m's first bit and how many of a colour's 8 bits it drops.
void channel(Uint32 m, Uint8& shift, Uint8& loss) {
    // A zero mask must return early, as the loop looking for its first set bit would never end.
    // Mask 0x07E0 gives shift 5 and loss 2.
    shift = 0, loss = 8;
    if (m == 0) return;
    while ((m & 1) == 0) m >>= 1, ++shift;
    while ((m & 1) != 0) m >>= 1, --loss;
}

// A channel of `bits` bits widened to 8 by repeating its bits.
Uint8 widen(unsigned v, int bits) {
    unsigned out = 0;
    // bits must be at least 1, or the loop never ends. For v = 5 and 3 bits, three copies make
    // 101101101, and dropping the one surplus bit leaves 10110110, which is 182.
    for (int filled = 0; filled < 8; filled += bits) out = out << bits | v;
    return static_cast<Uint8>(out >> ((8 + bits - 1) / bits * bits - 8));
}

}  // namespace

MemorySurface::MemorySurface(int w, int h, int bits, std::vector<Uint8>& storage) : pixels_(storage) {
    std::memset(&format_, 0, sizeof format_);
    std::memset(&surface_, 0, sizeof surface_);
    Uint32 r = 0xFF, g = 0xFF00, b = 0xFF0000, a = 0xFF000000;
    if (bits == 8) r = 0xE0, g = 0x1C, b = 0x03, a = 0;
    if (bits == 16) r = 0xF800, g = 0x07E0, b = 0x1F, a = 0;
    if (bits == 24) r = 0xFF0000, g = 0xFF00, b = 0xFF, a = 0;
    format_.BitsPerPixel = static_cast<Uint8>(bits);
    format_.BytesPerPixel = static_cast<Uint8>(bits / 8);
    format_.Rmask = r, format_.Gmask = g, format_.Bmask = b, format_.Amask = a;
    channel(r, format_.Rshift, format_.Rloss);
    channel(g, format_.Gshift, format_.Gloss);
    channel(b, format_.Bshift, format_.Bloss);
    channel(a, format_.Ashift, format_.Aloss);
    if (bits == 8) {
        for (int i = 0; i < 256; ++i)
            colors_[i] = SDL_Color{widen((i & r) >> format_.Rshift, 8 - format_.Rloss),
                                   widen((i & g) >> format_.Gshift, 8 - format_.Gloss),
                                   widen((i & b) >> format_.Bshift, 8 - format_.Bloss), 0};
        palette_ = SDL_Palette{256, colors_, 0, 1};
        // A non-null palette is what later tells map() to search for a colour instead of using the
        // masks.
        format_.palette = &palette_;
    }
    surface_.format = &format_;
    surface_.w = w, surface_.h = h;
    // Rows are rounded up to a multiple of 4 bytes: 5 pixels of 3 bytes take 16, not 15.
    surface_.pitch = (w * format_.BytesPerPixel + 3) & ~3;
    pixels_.resize(static_cast<size_t>(surface_.pitch) * static_cast<size_t>(h));
    // Taken after the resize, which may move the storage; resizing it later would leave this
    // pointer stale.
    surface_.pixels = pixels_.data();
    surface_.clip_rect = SDL_Rect{0, 0, w, h};
    surface_.refcount = 1;
}

Uint32 MemorySurface::map(Uint8 r, Uint8 g, Uint8 b) const {
    // At 16 bits (200, 150, 100) becomes 25, 37 and 12, packed as 0xCCAC. Amask adds the opaque
    // alpha at 32 bits and nothing at the other sizes.
    if (format_.palette == nullptr)
        return static_cast<Uint32>(r >> format_.Rloss) << format_.Rshift |
               static_cast<Uint32>(g >> format_.Gloss) << format_.Gshift |
               static_cast<Uint32>(b >> format_.Bloss) << format_.Bshift | format_.Amask;
    // The palette's nearest colour; the first of equally near ones.
    Uint32 best = 0;
    long best_distance = -1;
    for (int i = 0; i < 256; ++i) {
        const long dr = colors_[i].r - r, dg = colors_[i].g - g, db = colors_[i].b - b;
        const long d = dr * dr + dg * dg + db * db;
        if (best_distance < 0 || d < best_distance) best = static_cast<Uint32>(i), best_distance = d;
    }
    return best;
}

void MemorySurface::put(int x, int y, Uint32 pixel) {
    if (x < 0 || y < 0 || x >= surface_.w || y >= surface_.h) return;
    Uint8* p = pixels_.data() + static_cast<size_t>(y) * surface_.pitch + static_cast<size_t>(x) * format_.BytesPerPixel;
    for (int i = 0; i < format_.BytesPerPixel; ++i) p[i] = static_cast<Uint8>(pixel >> (8 * i));  // little-endian
}

void MemorySurface::fill(int x, int y, int w, int h, Uint32 pixel) {
    // Clipped to the surface; the first row is stored pixel by pixel and
    // copied to the others.
    const int left = x < 0 ? 0 : x, top = y < 0 ? 0 : y;
    const int right = x + w > surface_.w ? surface_.w : x + w, bottom = y + h > surface_.h ? surface_.h : y + h;
    // An empty rectangle must stop here, since a negative width would become a huge byte count
    // below.
    if (left >= right || top >= bottom) return;
    for (int col = left; col < right; ++col) put(col, top, pixel);
    const size_t bpp = format_.BytesPerPixel, bytes = static_cast<size_t>(right - left) * bpp;
    const Uint8* first = pixels_.data() + static_cast<size_t>(top) * surface_.pitch + left * bpp;
    for (int row = top + 1; row < bottom; ++row)
        std::memcpy(pixels_.data() + static_cast<size_t>(row) * surface_.pitch + left * bpp, first, bytes);
}

template <int kBytes>
void MemorySurface::convert(Uint8* o) const {
    // Each channel's value widened to 8 bits, looked up: the same for every
    // pixel of the picture.
    Uint8 widened[3][256];
    const Uint32 masks[3] = {format_.Rmask, format_.Gmask, format_.Bmask};
    const Uint8 shifts[3] = {format_.Rshift, format_.Gshift, format_.Bshift};
    const Uint8 losses[3] = {format_.Rloss, format_.Gloss, format_.Bloss};
    // Masking v keeps it within the channel's bits, so widen() gets no stray high bits.
    for (int c = 0; c < 3; ++c)
        for (unsigned v = 0; v < 256; ++v) widened[c][v] = widen(v & (masks[c] >> shifts[c]), 8 - losses[c]);
    for (int y = 0; y < surface_.h; ++y) {
        // Each row starts from the pitch, which skips the padding that p has not stepped over.
        const Uint8* p = pixels_.data() + static_cast<size_t>(y) * surface_.pitch;
        for (int x = 0; x < surface_.w; ++x, p += kBytes, o += 4) {
            Uint32 v = p[0];
            if (kBytes > 1) v |= static_cast<Uint32>(p[1]) << 8;
            if (kBytes > 2) v |= static_cast<Uint32>(p[2]) << 16;
            if (kBytes == 1) {
                o[0] = colors_[v].r, o[1] = colors_[v].g, o[2] = colors_[v].b;
            } else {
                for (int c = 0; c < 3; ++c) o[c] = widened[c][((v & masks[c]) >> shifts[c]) & 255];
            }
            o[3] = 255;
        }
    }
}

const Uint8* MemorySurface::rgba(std::vector<Uint8>& out) const {
    if (format_.BytesPerPixel == 4) return pixels_.data();  // rows without padding, in a canvas's order
    // convert() writes four bytes per pixel without checking, so out must have its full size
    // first.
    out.resize(static_cast<size_t>(surface_.w) * surface_.h * 4);
    if (format_.BytesPerPixel == 1) convert<1>(out.data());
    if (format_.BytesPerPixel == 2) convert<2>(out.data());
    if (format_.BytesPerPixel == 3) convert<3>(out.data());
    return out.data();
}

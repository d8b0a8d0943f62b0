#include "png_file.h"

#include <png.h>

#include <csetjmp>
#include <vector>

#include "font/atomic_file.h"

namespace mxfont {

namespace {

void write_to_file(png_structp png, png_bytep data, png_size_t size) {
    static_cast<AtomicFile*>(png_get_io_ptr(png))->write(data, size);
}

void flush_nothing(png_structp) {}

// libpng reports errors by longjmp, so this holds no objects with destructors.
bool encode(png_structp png, png_infop info, AtomicFile* file, const std::vector<png_bytep>& rows, int w, int h) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, file, write_to_file, flush_nothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool write_png(const char* path, SDL_Surface* surface, std::string& error) {
    const int w = surface->w, h = surface->h, bpp = surface->format->BytesPerPixel;
    std::vector<png_byte> rgb(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Uint8* p = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * bpp;
            Uint32 v = 0;
            for (int i = 0; i < bpp; ++i) v |= static_cast<Uint32>(p[i]) << (8 * i);
            png_byte* out = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            SDL_GetRGB(v, surface->format, &out[0], &out[1], &out[2]);
        }
    std::vector<png_bytep> rows(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) rows[static_cast<size_t>(y)] = &rgb[static_cast<size_t>(y) * w * 3];

    AtomicFile file(path);
    if (!file.is_open()) {
        error = "cannot write '" + std::string(path) + "'";
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    const bool encoded = info != nullptr && encode(png, info, &file, rows, w, h);
    png_destroy_write_struct(&png, &info);
    if (!encoded || !file.commit()) {
        error = "cannot write '" + std::string(path) + "'";
        return false;
    }
    return true;
}

}  // namespace mxfont

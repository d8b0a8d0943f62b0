#include "png_file.h"

#include <png.h>

#include <csetjmp>
#include <vector>

#include "font/save_file.h"

namespace mxfont {

namespace {

void write_to_file(png_structp png, png_bytep data, png_size_t size) {
    static_cast<SaveFile*>(png_get_io_ptr(png))->write(data, size);
}

void flush_nothing(png_structp) {}

// libpng reports errors by longjmp, so this holds no objects with destructors.
bool encode(png_structp png, png_infop info, SaveFile* file, const std::vector<png_bytep>& rows, int w, int h) {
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
            Uint32 v = 0;  // as SDL stores it (see SDL_SetPixel)
            if (bpp == 1) v = p[0];
            else if (bpp == 2) v = *reinterpret_cast<const Uint16*>(p);
            else if (bpp == 4) v = *reinterpret_cast<const Uint32*>(p);
            else v = SDL_BYTEORDER == SDL_BIG_ENDIAN ? Uint32{p[0]} << 16 | Uint32{p[1]} << 8 | p[2]
                                                     : Uint32{p[2]} << 16 | Uint32{p[1]} << 8 | p[0];
            png_byte* out = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            SDL_GetRGB(v, surface->format, &out[0], &out[1], &out[2]);
        }
    std::vector<png_bytep> rows(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) rows[static_cast<size_t>(y)] = &rgb[static_cast<size_t>(y) * w * 3];

    SaveFile file(path);
    if (!file.is_open()) {
        error = file.error();
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    const bool encoded = info != nullptr && encode(png, info, &file, rows, w, h);
    png_destroy_write_struct(&png, &info);
    if (!encoded || !file.commit()) {
        error = file.error().empty() ? "cannot save '" + std::string(path) + "'" : file.error();
        return false;
    }
    return true;
}

bool read_png(const char* path, int& w, int& h, std::vector<uint32_t>& pixels, std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        error = "cannot read '" + std::string(path) + "' as a PNG: " + image.message;
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    if (image.width > 16384 || image.height > 16384) {
        error = "'" + std::string(path) + "' is " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                ", larger than 16384x16384";
        png_image_free(&image);
        return false;
    }
    std::vector<png_byte> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        error = "cannot read '" + std::string(path) + "' as a PNG: " + image.message;
        png_image_free(&image);
        return false;
    }
    w = static_cast<int>(image.width), h = static_cast<int>(image.height);
    pixels.resize(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint32_t>(rgba[4 * i]) << 24 | static_cast<uint32_t>(rgba[4 * i + 1]) << 16 |
                    static_cast<uint32_t>(rgba[4 * i + 2]) << 8 | rgba[4 * i + 3];
    return true;
}

}  // namespace mxfont

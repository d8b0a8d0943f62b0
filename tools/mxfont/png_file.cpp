#include "png_file.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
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

// One PNG being read with libpng, whose errors come by longjmp: the
// functions that may jump hold no objects with destructors.
struct PngReader {
    FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    char message[256] = "";
    png_uint_32 w = 0, h = 0;
    int passes = 0;
    // After the last row of a picture that is not interlaced, libpng would
    // go on inflating whatever data follows it (gigabytes, in a crafted
    // file) to check that none does. Rows are counted as they are
    // transformed, and once the last one is, the next read stops the
    // reading: that row is already in place.
    png_uint_32 rows_done = 0;
    bool stop_after_last_row = false;
    bool stopped = false;

    ~PngReader() {
        if (png != nullptr) png_destroy_read_struct(&png, &info, nullptr);
        if (file != nullptr) std::fclose(file);
    }
};

namespace {

void read_from_file(png_structp png, png_bytep data, png_size_t size) {
    auto* r = static_cast<PngReader*>(png_get_io_ptr(png));
    if (r->stop_after_last_row && r->rows_done == r->h) {
        r->stopped = true;
        png_error(png, "stopped after the last row");
    }
    if (std::fread(data, 1, size, r->file) != size) png_error(png, "Read error or unexpected end of file");
}

void count_row(png_structp png, png_row_infop, png_bytep) {
    ++static_cast<PngReader*>(png_get_io_ptr(png))->rows_done;
}

void on_error(png_structp png, png_const_charp message) {
    auto* r = static_cast<PngReader*>(png_get_error_ptr(png));
    std::snprintf(r->message, sizeof r->message, "%s", message);
    longjmp(png_jmpbuf(png), 1);
}

void on_warning(png_structp, png_const_charp) {}

// The header, and the transformations that give 8-bit RGBA rows.
bool read_header(PngReader& r) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_set_read_fn(r.png, &r, read_from_file);
    png_read_info(r.png, r.info);
    r.w = png_get_image_width(r.png, r.info);
    r.h = png_get_image_height(r.png, r.info);
    png_set_expand(r.png);
    png_set_strip_16(r.png);
    png_set_gray_to_rgb(r.png);
    png_set_add_alpha(r.png, 0xFF, PNG_FILLER_AFTER);
    r.passes = png_set_interlace_handling(r.png);
    png_set_read_user_transform_fn(r.png, count_row);
    png_read_update_info(r.png, r.info);
    r.stop_after_last_row = r.passes == 1;
    return true;
}

// The rows, one at a time (each pass of an interlaced picture over all of
// them). In a picture that is not interlaced, whatever follows the last
// row is never read or inflated.
bool read_rows(PngReader& r, png_bytep* rows) {
    if (setjmp(png_jmpbuf(r.png))) return r.stopped;
    for (int pass = 0; pass < r.passes; ++pass)
        for (png_uint_32 y = 0; y < r.h; ++y) png_read_row(r.png, rows[y], nullptr);
    return true;
}

}  // namespace

PngFile::PngFile() = default;
PngFile::~PngFile() = default;

int PngFile::width() const { return r_ != nullptr ? static_cast<int>(r_->w) : 0; }
int PngFile::height() const { return r_ != nullptr ? static_cast<int>(r_->h) : 0; }

bool PngFile::open(const char* path, std::string& error) {
    path_ = path;
    r_ = std::make_unique<PngReader>();
    r_->file = std::fopen(path, "rb");
    if (r_->file == nullptr) {
        error = "cannot open '" + path_ + "': " + std::strerror(errno);
        return false;
    }
    unsigned char signature[8];
    if (std::fread(signature, 1, sizeof signature, r_->file) != sizeof signature || png_sig_cmp(signature, 0, 8) != 0) {
        error = "cannot read '" + path_ + "' as a PNG: Not a PNG file";
        return false;
    }
    r_->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, r_.get(), on_error, on_warning);
    r_->info = r_->png != nullptr ? png_create_info_struct(r_->png) : nullptr;
    if (r_->info == nullptr) throw std::bad_alloc();
    png_set_sig_bytes(r_->png, 8);
    if (!read_header(*r_)) {
        error = "cannot read '" + path_ + "' as a PNG: " + r_->message;
        return false;
    }
    return true;
}

bool PngFile::read(std::vector<uint32_t>& pixels, std::string& error, uint64_t max_pixels) {
    const png_uint_32 w = r_->w, h = r_->h;
    // Refused from its header, before any of it is decoded.
    if (static_cast<uint64_t>(w) * h > max_pixels) {
        error = "'" + path_ + "' is " + std::to_string(w) + "x" + std::to_string(h) + ", more than the " +
                std::to_string(max_pixels) + " pixels it may have";
        return false;
    }
    std::vector<uint32_t> rgba(static_cast<size_t>(w) * h);
    std::vector<png_bytep> rows(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = reinterpret_cast<png_bytep>(rgba.data() + static_cast<size_t>(y) * w);
    if (!read_rows(*r_, rows.data())) {
        error = "cannot read '" + path_ + "' as a PNG: " + r_->message;
        return false;
    }
    // Bytes R, G, B, A in memory, as 0xRRGGBBAA on any processor.
    for (uint32_t& p : rgba) {
        const auto* b = reinterpret_cast<const unsigned char*>(&p);
        p = static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 | static_cast<uint32_t>(b[2]) << 8 | b[3];
    }
    pixels.swap(rgba);
    return true;
}

}  // namespace mxfont

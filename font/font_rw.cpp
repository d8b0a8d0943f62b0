// The font file over SDL_RWops streams: the same byte core as for paths.
// As with SDL's own _RW functions, a non-zero freesrc closes the stream on
// every path.
#include <new>

#include "font/font.h"
#include "font/font_bytes.h"
#include "font/sdl_error.h"

namespace {

class StreamSource : public mxfont::ByteSource {
public:
    explicit StreamSource(SDL_RWops* rw) : rw_(rw) {}
    size_t read(void* data, size_t size) override {
        char* p = static_cast<char*>(data);
        size_t got = 0;
        while (got < size) {
            const int want = static_cast<int>(size - got);
            const int n = SDL_RWread(rw_, p + got, 1, want);
            if (n == 0) break;
            // A stream's count is not trusted: more than was asked for is as
            // broken as a failure, and neither is taken for the end.
            if (n < 0 || n > want) {
                error = n < 0 ? "cannot read the stream" : "the stream read more bytes than it was asked for";
                break;
            }
            got += static_cast<size_t>(n);
        }
        return got;
    }

private:
    SDL_RWops* rw_;
};

class StreamSink : public mxfont::ByteSink {
public:
    explicit StreamSink(SDL_RWops* rw) : rw_(rw) {}
    bool write(const void* data, size_t size) override {
        // SDL 1.2 counts in int, SDL 2's headers (Emscripten's) in size_t.
        return size == 0 || static_cast<size_t>(SDL_RWwrite(rw_, data, 1, static_cast<int>(size))) == size;
    }

private:
    SDL_RWops* rw_;
};

// Closes the stream when asked to; false when closing fails.
bool finish(SDL_RWops* rw, int freesrc) { return freesrc == 0 || SDL_RWclose(rw) == 0; }

// The reading and the writing, which may throw std::bad_alloc; the C
// entry points below stop it, and close the stream on every path.
bool read_stream(SDL_Font* font, SDL_RWops* src) {
    if (font != nullptr) SDL_free_font(font);
    if (font == nullptr || src == nullptr) {
        mxfont::report_error(font == nullptr ? "SDL_read_font_RW: no font" : "SDL_read_font_RW: no stream");
        return false;
    }
    StreamSource source(src);
    std::string why;
    const bool read = mxfont::read_font_bytes(font, source, &why);
    if (!read) mxfont::set_error("", why);
    return read;
}

bool write_stream(SDL_Font* font, SDL_RWops* dst) {
    if (font == nullptr || dst == nullptr) {
        mxfont::report_error(font == nullptr ? "SDL_write_font_RW: no font" : "SDL_write_font_RW: no stream");
        return false;
    }
    if (const std::string why = mxfont::unwritable_reason(font); !why.empty()) {
        mxfont::set_error("SDL_write_font_RW", why);
        return false;
    }
    StreamSink sink(dst);
    if (mxfont::write_font_bytes(font, sink)) return true;
    mxfont::report_error("cannot write the font to the stream");
    return false;
}

}  // namespace

bool SDL_read_font_RW(SDL_Font* font, SDL_RWops* src, int freesrc) {
    bool read = false;
    try {
        read = read_stream(font, src);
    } catch (const std::bad_alloc&) {
        if (font != nullptr) SDL_free_font(font);
        mxfont::report_out_of_memory("SDL_read_font_RW");
    }
    if (src != nullptr) finish(src, freesrc);
    return read;
}

bool SDL_write_font_RW(SDL_Font* font, SDL_RWops* dst, int freesrc) {
    bool written = false;
    try {
        written = write_stream(font, dst);
    } catch (const std::bad_alloc&) {
        mxfont::report_out_of_memory("SDL_write_font_RW");
    }
    if (dst != nullptr && !finish(dst, freesrc) && written) {
        mxfont::report_error("cannot close the stream");
        written = false;
    }
    return written;
}

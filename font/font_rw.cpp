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

}  // namespace

bool SDL_read_font_RW(SDL_Font* font, SDL_RWops* src, int freesrc) {
    if (font != nullptr) SDL_free_font(font);
    if (font == nullptr || src == nullptr) {
        mxfont::set_error("SDL_read_font_RW", font == nullptr ? "no font" : "no stream");
        if (src != nullptr) finish(src, freesrc);
        return false;
    }
    bool read = false;
    try {
        StreamSource source(src);
        std::string why;
        read = mxfont::read_font_bytes(font, source, &why);
        if (!why.empty()) mxfont::set_error("", why);
    } catch (const std::bad_alloc&) {
        SDL_free_font(font);
        mxfont::report_error("out of memory");
    }
    finish(src, freesrc);
    return read;
}

bool SDL_write_font_RW(SDL_Font* font, SDL_RWops* dst, int freesrc) {
    if (font == nullptr || dst == nullptr) {
        mxfont::set_error("SDL_write_font_RW", font == nullptr ? "no font" : "no stream");
        if (dst != nullptr) finish(dst, freesrc);
        return false;
    }
    bool written = false;
    try {
        StreamSink sink(dst);
        std::string why;
        written = mxfont::write_font_bytes(font, sink, &why);
        if (!written && why.empty()) mxfont::report_error("cannot write the font to the stream");
        if (!written && !why.empty()) mxfont::set_error("cannot write the font to the stream", why);
    } catch (const std::bad_alloc&) {
        mxfont::report_error("out of memory");
    }
    if (!finish(dst, freesrc) && written) {
        mxfont::report_error("cannot close the stream");
        written = false;
    }
    return written;
}

// The font file over SDL_RWops streams: the same byte core as for paths.
// As with SDL's own _RW functions, a non-zero freesrc closes the stream on
// every path.
//
// A stream's counts do not tell everything. SDL's file streams (SDL_RWFromFP,
// SDL_RWFromFile) give 0 for a read that fails, as for the end, and set
// SDL's error message; SDL 1.2.15's write to them is buffered and its close
// ignores fclose's result, so a full disk is seen only by flushing the C
// file, which SDL 1.2.15 lets us reach. Under the compatibility layer over
// SDL2 the C file is out of reach, and its close reports what fclose says.
#include <cstdio>
#include <new>
#include <string>

#include "font/font.h"
#include "font/font_bytes.h"
#include "font/sdl_error.h"

namespace {

#ifdef __EMSCRIPTEN__

FILE* stdio_file_of(SDL_RWops*) { return nullptr; }

#else

// SDL 1.2's own file streams all share one read function; a stream made
// once over a file of no use tells which it is. The compatibility layer
// (1.2.50 on) keeps an SDL2 stream in the same record instead of a FILE*.
SDL_RWops* reference_stdio_stream() {
    const SDL_version* linked = SDL_Linked_Version();
    if (linked == nullptr || linked->major != 1 || linked->minor != 2 || linked->patch >= 50) return nullptr;
    return SDL_RWFromFP(stderr, 0);
}

// The C file behind a stream made by SDL 1.2's SDL_RWFromFP or
// SDL_RWFromFile; null for any other stream.
FILE* stdio_file_of(SDL_RWops* rw) {
    static SDL_RWops* const reference = reference_stdio_stream();  // kept: one small record
    if (reference == nullptr || rw->read != reference->read) return nullptr;
    return static_cast<FILE*>(rw->hidden.stdio.fp);
}

#endif

// Whether the read that just gave 0 failed: its stream's C file is in error,
// or SDL's error message (cleared before reading) has been set.
bool read_failed(FILE* file) {
    if (file != nullptr && std::ferror(file)) return true;
#ifdef __EMSCRIPTEN__
    return false;
#else
    const char* message = SDL_GetError();
    return message != nullptr && *message != '\0';
#endif
}

class StreamSource : public mxfont::ByteSource {
public:
    explicit StreamSource(SDL_RWops* rw) : rw_(rw), file_(stdio_file_of(rw)) {}
    size_t read(void* data, size_t size) override {
        char* p = static_cast<char*>(data);
        size_t got = 0;
        while (got < size) {
            const int want = static_cast<int>(size - got);
#ifndef __EMSCRIPTEN__
            SDL_ClearError();
#endif
            const int n = SDL_RWread(rw_, p + got, 1, want);
            if (n == 0) {
                if (read_failed(file_)) error = "cannot read the stream";
                break;
            }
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
    FILE* file_;
};

class StreamSink : public mxfont::ByteSink {
public:
    explicit StreamSink(SDL_RWops* rw) : rw_(rw), file_(stdio_file_of(rw)) {}
    bool write(const void* data, size_t size) override {
        // SDL 1.2 counts in int, SDL 2's headers (Emscripten's) in size_t.
        return size == 0 || static_cast<size_t>(SDL_RWwrite(rw_, data, 1, static_cast<int>(size))) == size;
    }
    // After the last write: true unless the stream's C file, where it can be
    // reached, fails its flush. (A stream's position is no check: a device,
    // /dev/null among them, stays at 0 whatever it takes.)
    bool flushed() { return file_ == nullptr || (std::fflush(file_) == 0 && !std::ferror(file_)); }

private:
    SDL_RWops* rw_;
    FILE* file_;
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
    // A refused metrics block is told even though the font reads.
    if (!why.empty()) mxfont::set_error("", why);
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
    std::string why;
    if (!mxfont::write_font_bytes(font, sink, &why)) {
        if (why.empty()) mxfont::report_error("cannot write the font to the stream");
        else mxfont::set_error("cannot write the font to the stream", why);
        return false;
    }
    if (!sink.flushed()) {
        mxfont::report_error("cannot write the font to the stream");
        return false;
    }
    return true;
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

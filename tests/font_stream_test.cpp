// Fonts over SDL_RWops: the same bytes and the same states as files.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "font/font.h"
#include "tests/failing_file.h"
#include "tests/font_check.h"
#include "tests/layer_leak.h"
#include "tests/temp_dir.h"

namespace {

// A memory stream that counts its closes and can refuse writes past a
// limit, fail its reads past a point, report more bytes read than it was
// asked for, and fail its close.
struct CountingStream {
    std::vector<unsigned char> bytes;
    size_t at = 0, write_limit = SIZE_MAX, fail_reads_at = SIZE_MAX;
    size_t ends_once_at = SIZE_MAX;  // a read from here gives 0 once, then the rest
    int extra_count = 0;  // added to every read's count
    int close_result = 0;
    int closes = 0;
};

SDL_RWops* open_stream(CountingStream* s) {
    SDL_RWops* rw = SDL_AllocRW();
    rw->hidden.unknown.data1 = s;
    rw->seek = [](SDL_RWops*, int, int) { return -1; };
    rw->read = [](SDL_RWops* ctx, void* ptr, int size, int n) {
        auto* s = static_cast<CountingStream*>(ctx->hidden.unknown.data1);
        if (s->at >= s->fail_reads_at) return -1;
        if (s->at >= s->ends_once_at) {
            s->ends_once_at = SIZE_MAX;
            return 0;
        }
        const size_t want = static_cast<size_t>(size) * static_cast<size_t>(n);
        const size_t got = std::min({want, s->bytes.size() - s->at, s->fail_reads_at - s->at, s->ends_once_at - s->at});
        if (got > 0) std::memcpy(ptr, s->bytes.data() + s->at, got);
        s->at += got;
        return static_cast<int>(got / static_cast<size_t>(size)) + s->extra_count;
    };
    rw->write = [](SDL_RWops* ctx, const void* ptr, int size, int n) {
        auto* s = static_cast<CountingStream*>(ctx->hidden.unknown.data1);
        const size_t want = static_cast<size_t>(size) * static_cast<size_t>(n);
        const size_t room = s->write_limit - std::min(s->write_limit, s->bytes.size());
        const size_t put = std::min(want, room);
        const auto* p = static_cast<const unsigned char*>(ptr);
        s->bytes.insert(s->bytes.end(), p, p + put);
        return static_cast<int>(put / static_cast<size_t>(size));
    };
    rw->close = [](SDL_RWops* ctx) {
        auto* s = static_cast<CountingStream*>(ctx->hidden.unknown.data1);
        ++s->closes;
        SDL_FreeRW(ctx);
        return s->close_result;
    };
    return rw;
}

void fill_pattern(SDL_Font* font) {
    SDL_init_font(font, 3, 5, 0);
    font->blank = -7;
    for (int c = 0; c < 128; ++c)
        for (int x = 0; x < 3; ++x)
            for (int y = 0; y < 5; ++y) font->glyphs[c][x][y] = c * 1000 + x * 10 + y - 300000;
}

bool same_font(const SDL_Font& a, const SDL_Font& b) {
    if (a.width != b.width || a.height != b.height || a.blank != b.blank) return false;
    for (int c = 0; c < 128; ++c) {
        if ((a.glyphs[c] == nullptr) != (b.glyphs[c] == nullptr)) return false;
        for (int x = 0; a.glyphs[c] != nullptr && x < a.width; ++x)
            for (int y = 0; y < a.height; ++y)
                if (a.glyphs[c][x][y] != b.glyphs[c][x][y]) return false;
    }
    return true;
}

}  // namespace

// The stream writer gives the file writer's bytes, and every prefix of
// them (a stream or file cut anywhere) reads to the same result and font
// from a stream as from a file.
TEST(FontStream, ReadsAndWritesAsTheFileFormsDo) {
    TempDir dir;
    SDL_Font font, from_file, from_stream;
    SDL_zero(&font), SDL_zero(&from_file), SDL_zero(&from_stream);
    fill_pattern(&font);
    const std::string path = dir.file("font.mxf");
    SDL_write_font(&font, path.c_str());
    CountingStream out;
    ASSERT_TRUE(SDL_write_font_RW(&font, open_stream(&out), 1));
    EXPECT_EQ(out.closes, 1);
    const std::vector<unsigned char> file = read_bytes(path);
    ASSERT_EQ(out.bytes, file);

    for (size_t n : {size_t{0}, size_t{3}, size_t{15}, size_t{16}, size_t{17}, size_t{16 + 4 * 7 + 2}, file.size() - 1,
                     file.size()}) {
        SCOPED_TRACE(::testing::Message() << n << " bytes");
        std::vector<unsigned char> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
        write_bytes(path, cut);
        const bool file_result = SDL_read_font(&from_file, path.c_str());
        CountingStream in;
        in.bytes = cut;
        EXPECT_EQ(SDL_read_font_RW(&from_stream, open_stream(&in), 1), file_result);
        EXPECT_EQ(in.closes, 1);
        EXPECT_TRUE(same_font(from_file, from_stream));
    }
    EXPECT_TRUE(same_font(font, from_stream));

    // freesrc 0 leaves the stream open, for the caller to close.
    CountingStream in;
    in.bytes = file;
    SDL_RWops* rw = open_stream(&in);
    EXPECT_TRUE(SDL_read_font_RW(&from_stream, rw, 0));
    EXPECT_EQ(in.closes, 0);
    SDL_RWclose(rw);
    SDL_free_font(&font), SDL_free_font(&from_file), SDL_free_font(&from_stream);
}

TEST(FontStream, FailuresSayWhyAndStillCloseWhenAsked) {
    SDL_Font font;
    SDL_zero(&font);
    SDL_init_font(&font, 2, 2, 1);
    EXPECT_FALSE(SDL_read_font_RW(&font, nullptr, 1));
    EXPECT_TRUE(IsEmptyFont(font));
    EXPECT_STREQ(SDL_GetError(), "SDL_read_font_RW: no stream");

    CountingStream junk;
    junk.bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    EXPECT_FALSE(SDL_read_font_RW(&font, open_stream(&junk), 1));
    EXPECT_TRUE(IsFallbackFont(font));
    EXPECT_STREQ(SDL_GetError(), "not an mxfont font file");
    EXPECT_EQ(junk.closes, 1);

    // A stream that takes only part of the font: cut in the header, after
    // it, between glyphs, before the last glyph, inside the last one by a
    // byte; and one that has room for exactly the font.
    SDL_init_font(&font, 4, 4, 1);
    const size_t font_bytes = 16 + 128 * 4 * 4 * 4;
    for (size_t limit : {size_t{0}, size_t{10}, size_t{15}, size_t{16}, size_t{16 + 64 * 5}, font_bytes - 64,
                         font_bytes - 1}) {
        CountingStream full;
        full.write_limit = limit;
        SDL_ClearError();
        EXPECT_FALSE(SDL_write_font_RW(&font, open_stream(&full), 1)) << limit;
        EXPECT_EQ(full.closes, 1);
        EXPECT_STREQ(SDL_GetError(), "cannot write the font to the stream") << limit;
    }
    CountingStream room;
    room.write_limit = font_bytes;
    SDL_ClearError();
    EXPECT_TRUE(SDL_write_font_RW(&font, open_stream(&room), 1));
    EXPECT_STREQ(SDL_GetError(), "");
    EXPECT_EQ(room.bytes.size(), font_bytes);
    EXPECT_FALSE(SDL_write_font_RW(&font, nullptr, 1));
    EXPECT_STREQ(SDL_GetError(), "SDL_write_font_RW: no stream");
    CountingStream unused;
    EXPECT_FALSE(SDL_write_font_RW(nullptr, open_stream(&unused), 1));
    EXPECT_STREQ(SDL_GetError(), "SDL_write_font_RW: no font");
    EXPECT_EQ(unused.closes, 1);
    SDL_free_font(&font);
}

// A stream that fails, at any point after the header or within it, or that
// claims more bytes than it was asked for: false, an empty font, SDL's error
// naming it, and the stream closed once. An early end is not a failure.
TEST(FontStream, ReadErrorsAndImpossibleCountsAreFailures) {
    SDL_Font font;
    SDL_zero(&font);
    fill_pattern(&font);
    CountingStream out;
    ASSERT_TRUE(SDL_write_font_RW(&font, open_stream(&out), 1));
    struct Case {
        const char* name;
        size_t fail_reads_at;
        int extra_count;
        const char* error;
    };
    for (const Case& c : {Case{"fails at once", 0, 0, "cannot read the stream"},
                          Case{"fails inside the header", 7, 0, "cannot read the stream"},
                          Case{"fails after the header", 16, 0, "cannot read the stream"},
                          Case{"fails inside a cell", 16 + 4 * 20 + 1, 0, "cannot read the stream"},
                          Case{"claims one byte more", SIZE_MAX, 1, "the stream read more bytes than it was asked for"},
                          Case{"claims far more", SIZE_MAX, 1 << 20, "the stream read more bytes than it was asked for"}}) {
        SCOPED_TRACE(c.name);
        CountingStream in;
        in.bytes = out.bytes;
        in.fail_reads_at = c.fail_reads_at;
        in.extra_count = c.extra_count;
        SDL_ClearError();
        EXPECT_FALSE(SDL_read_font_RW(&font, open_stream(&in), 1));
        EXPECT_TRUE(IsEmptyFont(font));
        EXPECT_STREQ(SDL_GetError(), c.error);
        EXPECT_EQ(in.closes, 1);
    }
    SDL_free_font(&font);
}

TEST(FontStream, ClosingIsPartOfTheResult) {
    SDL_Font font;
    SDL_zero(&font);
    SDL_init_font(&font, 2, 2, 1);
    // A close that fails fails the write.
    CountingStream out;
    out.close_result = -1;
    EXPECT_FALSE(SDL_write_font_RW(&font, open_stream(&out), 1));
    EXPECT_STREQ(SDL_GetError(), "cannot close the stream");
    EXPECT_EQ(out.closes, 1);
    // With no font, the stream is still closed, once.
    CountingStream in;
    in.bytes = out.bytes;
    EXPECT_FALSE(SDL_read_font_RW(nullptr, open_stream(&in), 1));
    EXPECT_STREQ(SDL_GetError(), "SDL_read_font_RW: no font");
    EXPECT_EQ(in.closes, 1);
    SDL_free_font(&font);
}

// A font whose size the reader refuses is never written: not to a file,
// whose old content stays, nor to a stream, which gets no byte and is
// still closed. The sizes at each limit are written and read back.
TEST(FontStream, SizesTheReaderRefusesAreNeverWritten) {
    struct Case {
        int width, height;
        const char* error;  // empty: written and read back
    };
    const Case cases[] = {
        {250, 250, ""},
        {0, 0, ""},
        {251, 1, "glyph width 251 is out of range (0 to 250)"},
        {1, 251, "glyph height 251 is out of range (0 to 250)"},
        {300, 2, "glyph width 300 is out of range (0 to 250)"},
        {-1, 0, "glyph width -1 is out of range (0 to 250)"},
        {0, -1, "glyph height -1 is out of range (0 to 250)"},
    };
    TempDir dir;
    const std::string path = dir.file("font.mxf");
    const std::vector<unsigned char> old = {1, 2, 3};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        SDL_Font font, back;
        SDL_zero(&font), SDL_zero(&back);
        if (c.width >= 0 && c.height >= 0) {
            SDL_init_font(&font, c.width, c.height, 5);
        } else {  // made by hand: no glyphs
            font.width = c.width, font.height = c.height;
        }
        write_bytes(path, old);
        SDL_ClearError();
        SDL_write_font(&font, path.c_str());
        CountingStream out;
        const bool streamed = SDL_write_font_RW(&font, open_stream(&out), 1);
        const std::string stream_error = SDL_GetError();
        EXPECT_EQ(out.closes, 1);
        if (*c.error == '\0') {
            EXPECT_TRUE(streamed);
            EXPECT_TRUE(SDL_read_font(&back, path.c_str())) << SDL_GetError();
            EXPECT_TRUE(same_font(font, back));
            EXPECT_EQ(out.bytes, read_bytes(path));
        } else {
            EXPECT_EQ(read_bytes(path), old);
            EXPECT_EQ(dir.entries(), std::vector<std::string>{"font.mxf"});
            EXPECT_FALSE(streamed);
            EXPECT_TRUE(out.bytes.empty());
            EXPECT_EQ(stream_error, std::string("SDL_write_font_RW: ") + c.error);
            SDL_ClearError();
            SDL_write_font(&font, path.c_str());
            EXPECT_EQ(std::string(SDL_GetError()), "cannot save '" + path + "': " + c.error);
        }
        if (c.width >= 0 && c.height >= 0) SDL_free_font(&font);
        SDL_free_font(&back);
    }
}

namespace {

// SDL 1.2.15 itself, rather than the compatibility layer over SDL2.
bool classic_sdl() { return !on_compatibility_layer(); }

}  // namespace

// The streams SDL makes itself, over files and memory: a read that fails
// (an I/O error, anywhere) is a failure with an empty font, though SDL's
// file streams count it as 0 bytes, like the end; an end is an end, as
// for a file.
TEST(FontStream, ReadErrorsOfSdlsOwnStreamsAreFailures) {
    TempDir dir;
    SDL_Font font, from_file;
    SDL_zero(&font), SDL_zero(&from_file);
    fill_pattern(&font);
    const std::string path = dir.file("font.mxf");
    SDL_write_font(&font, path.c_str());
    const std::vector<unsigned char> file = read_bytes(path);
    const size_t cut = 16 + 4 * 20 + 1;  // inside a cell
    write_bytes(dir.file("cut.mxf"), std::vector<unsigned char>(file.begin(), file.begin() + cut));
    ASSERT_TRUE(SDL_read_font(&from_file, dir.file("cut.mxf").c_str()));
    std::vector<unsigned char> short_copy(file.begin(), file.begin() + cut);

    FailingFile failing;
    struct Case {
        const char* name;
        std::function<SDL_RWops*()> open;
        bool result;
        const SDL_Font* same_as;  // for a true result
    };
    auto from_fp = [&](size_t length, size_t fail_at) {
        return [&, length, fail_at] {
            failing = FailingFile{};
            failing.bytes.assign(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
            failing.fail_at = fail_at;
            return SDL_RWFromFP(failing.open("r"), 1);
        };
    };
    const Case cases[] = {
        {"SDL_RWFromFile of a folder", [&] { return SDL_RWFromFile(dir.path().c_str(), "rb"); }, false, nullptr},
        {"SDL_RWFromFP, an I/O error at once", from_fp(file.size(), 0), false, nullptr},
        {"SDL_RWFromFP, an I/O error inside the header", from_fp(file.size(), 7), false, nullptr},
        {"SDL_RWFromFP, an I/O error after the header", from_fp(file.size(), 16), false, nullptr},
        {"SDL_RWFromFP, an I/O error inside a cell", from_fp(file.size(), cut), false, nullptr},
        {"SDL_RWFromFP, an I/O error at the last byte", from_fp(file.size(), file.size() - 1), false, nullptr},
        {"SDL_RWFromFP, the end inside a cell", from_fp(cut, SIZE_MAX), true, &from_file},
        {"SDL_RWFromFP, all of it", from_fp(file.size(), SIZE_MAX), true, &font},
        // Past the last glyph the reader looks for the metrics block: an
        // error there leaves it unknown, and the read fails.
        {"SDL_RWFromFP, an I/O error just past the glyphs", from_fp(file.size(), file.size()), false, nullptr},
        {"SDL_RWFromFile, all of it", [&] { return SDL_RWFromFile(path.c_str(), "rb"); }, true, &font},
        {"SDL_RWFromMem, the end inside a cell",
         [&] { return SDL_RWFromMem(short_copy.data(), static_cast<int>(cut)); }, true, &from_file},
        {"SDL_RWFromConstMem, the end inside a cell",
         [&] { return SDL_RWFromConstMem(file.data(), static_cast<int>(cut)); }, true, &from_file},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_Font read;
        SDL_zero(&read);
        SDL_RWops* rw = c.open();
        ASSERT_NE(rw, nullptr);
        SDL_ClearError();
        EXPECT_EQ(SDL_read_font_RW(&read, rw, 1), c.result);
        if (c.result) {
            EXPECT_TRUE(same_font(read, *c.same_as));
        } else {
            EXPECT_TRUE(IsEmptyFont(read));
            EXPECT_STREQ(SDL_GetError(), "cannot read the stream");
        }
        SDL_free_font(&read);
    }
    SDL_free_font(&font), SDL_free_font(&from_file);
}

// Writing to the streams SDL makes: every one that cannot take the whole
// font (a full disk, one at its last byte, memory too small, read-only
// memory) fails. A file stream's full disk shows once its C file is
// flushed: SDL 1.2.15 lets that be done here, the compatibility layer only
// at its close, which then fails; with freesrc 0 there, the caller's own
// SDL_RWclose says so.
TEST(FontStream, WriteErrorsOfSdlsOwnStreamsAreFailures) {
    // 2064 bytes: less than a C file's buffer, so that nothing reaches the
    // file before the flush.
    SDL_Font font, large;
    SDL_zero(&font), SDL_zero(&large);
    SDL_init_font(&font, 2, 2, 1);
    fill_pattern(&large);
    CountingStream reference;
    ASSERT_TRUE(SDL_write_font_RW(&font, open_stream(&reference), 1));
    const size_t size = reference.bytes.size();
    const std::string full_disk = classic_sdl() ? "cannot write the font to the stream" : "cannot close the stream";
    const std::string cut = "cannot write the font to the stream";
    FailingFile failing;
    std::vector<unsigned char> memory;
    struct Case {
        std::string name;
        std::function<SDL_RWops*()> open;
        int freesrc;
        bool result;
        std::string error;
    };
    auto to_fp = [&](size_t fail_at, size_t chunk) {
        return [&, fail_at, chunk] {
            failing = FailingFile{};
            failing.fail_at = fail_at, failing.chunk = chunk;
            return SDL_RWFromFP(failing.open("w"), 1);
        };
    };
    auto to_memory = [&](size_t room) {
        return [&, room] {
            memory.assign(room + 1, 0);  // never an empty buffer
            return SDL_RWFromMem(memory.data(), static_cast<int>(room));
        };
    };
    std::vector<Case> cases = {
        {"SDL_RWFromFile of /dev/full", [] { return SDL_RWFromFile("/dev/full", "wb"); }, 1, false, full_disk},
        // A device takes everything and stays at position 0.
        {"SDL_RWFromFile of /dev/null", [] { return SDL_RWFromFile("/dev/null", "wb"); }, 1, true, ""},
        {"SDL_RWFromFile of /dev/full, more than its buffer", [] { return SDL_RWFromFile("/dev/full", "wb"); }, 1,
         false, cut},
        {"SDL_RWFromFP, a full disk at once", to_fp(0, SIZE_MAX), 1, false, full_disk},
        {"SDL_RWFromFP, a full disk after the header", to_fp(16, SIZE_MAX), 1, false, full_disk},
        {"SDL_RWFromFP, a full disk at the last byte", to_fp(size - 1, SIZE_MAX), 1, false, full_disk},
        {"SDL_RWFromFP, room for all of it", to_fp(size, SIZE_MAX), 1, true, ""},
        // A C file over a cookie drops what a short write leaves, and says so.
        {"SDL_RWFromFP, taking 3 bytes a write", to_fp(SIZE_MAX, 3), 1, false, full_disk},
        {"SDL_RWFromMem, room for one byte", to_memory(1), 1, false, "cannot write the font to the stream"},
        {"SDL_RWFromMem, room for the header", to_memory(16), 1, false, "cannot write the font to the stream"},
        {"SDL_RWFromMem, room for all but the last byte", to_memory(size - 1), 1, false,
         "cannot write the font to the stream"},
        {"SDL_RWFromMem, room for all of it", to_memory(size), 1, true, ""},
        {"SDL_RWFromConstMem", [&] { return SDL_RWFromConstMem(reference.bytes.data(), static_cast<int>(size)); }, 1,
         false, "cannot write the font to the stream"},
    };
    if (classic_sdl())
        cases.push_back({"SDL_RWFromFile of /dev/full, not closed", [] { return SDL_RWFromFile("/dev/full", "wb"); },
                         0, false, full_disk});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LayerLeakGuard guard(c.error == "cannot close the stream");
        SDL_RWops* rw = c.open();
        ASSERT_NE(rw, nullptr);
        SDL_ClearError();
        const bool larger = c.name.find("more than its buffer") != std::string::npos;
        EXPECT_EQ(SDL_write_font_RW(larger ? &large : &font, rw, c.freesrc), c.result);
        EXPECT_EQ(std::string(SDL_GetError()), c.error);
        if (c.freesrc == 0) SDL_RWclose(rw);
        if (c.result && c.name.find("FP") != std::string::npos) {
            EXPECT_EQ(failing.bytes, reference.bytes);
        }
        if (c.result && c.name.find("Mem") != std::string::npos) {
            EXPECT_TRUE(std::equal(reference.bytes.begin(), reference.bytes.end(), memory.begin()));
        }
    }
    if (!classic_sdl()) {  // the layer's close is where the full disk shows
        const LayerLeakGuard guard(true);
        SDL_RWops* rw = SDL_RWFromFile("/dev/full", "wb");
        EXPECT_TRUE(SDL_write_font_RW(&font, rw, 0));
        EXPECT_EQ(SDL_RWclose(rw), -1);
    }
    SDL_free_font(&font), SDL_free_font(&large);
}

// A stream's end is the end of the font, even where the stream would give
// more bytes when asked again (a terminal, a growing file): the cells from
// there on are blank, as in a file cut at that point.
TEST(FontStream, AnEndIsTheEndOfTheFont) {
    TempDir dir;
    SDL_Font font, from_file, from_stream;
    SDL_zero(&font), SDL_zero(&from_file), SDL_zero(&from_stream);
    fill_pattern(&font);
    CountingStream out;
    ASSERT_TRUE(SDL_write_font_RW(&font, open_stream(&out), 1));
    const std::string path = dir.file("cut.mxf");
    // Inside the header, at a column's end, inside a column and inside a cell.
    for (size_t at : {size_t{8}, size_t{16 + 4 * 5}, size_t{16 + 4 * 7}, size_t{16 + 4 * 7 + 2}}) {
        SCOPED_TRACE(::testing::Message() << "ends at byte " << at);
        write_bytes(path, std::vector<unsigned char>(out.bytes.begin(), out.bytes.begin() + static_cast<std::ptrdiff_t>(at)));
        const bool file_result = SDL_read_font(&from_file, path.c_str());
        CountingStream in;
        in.bytes = out.bytes;
        in.ends_once_at = at;
        EXPECT_EQ(SDL_read_font_RW(&from_stream, open_stream(&in), 1), file_result);
        EXPECT_TRUE(same_font(from_file, from_stream));
    }
    SDL_free_font(&font), SDL_free_font(&from_file), SDL_free_font(&from_stream);
}

// Fonts over SDL_RWops: the same bytes and the same states as files.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "font/font.h"
#include "tests/font_check.h"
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

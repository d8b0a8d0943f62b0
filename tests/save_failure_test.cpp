// Saving and reading when a system call fails or is interrupted part way:
// a save that fails says why through SDL's error, leaves the old file
// whole and no temporary file, and closes what it opened; an interrupted or
// short call is carried on, not taken for a failure.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "font/font.h"
#include "font/font_block.h"
#include "tests/failing_calls.h"
#include "tests/font_check.h"
#include "tests/open_descriptors.h"
#include "tests/temp_dir.h"

namespace {

// A 3 x 5 font whose every cell differs, so that a byte out of place shows.
struct PatternFont {
    SDL_Font font;
    PatternFont() {
        SDL_zero(&font);
        SDL_init_font(&font, 3, 5, 0);
        font.blank = -3;
        for (int c = 0; c < 128; ++c)
            for (int x = 0; x < 3; ++x)
                for (int y = 0; y < 5; ++y) font.glyphs[c][x][y] = c * 100 + x * 10 + y;
    }
    ~PatternFont() { SDL_free_font(&font); }
};

constexpr size_t kPatternBytes = 16 + 128 * 3 * 5 * 4;

// The font's file as a save with nothing failing writes it.
std::vector<unsigned char> saved_bytes(SDL_Font* font) {
    TempDir dir;
    SDL_write_font(font, dir.file("font.mxf").c_str());
    return read_bytes(dir.file("font.mxf"));
}

// How the save makes its temporary file.
enum class Temporary { unnamed, named };
const char* name_of(Temporary t) { return t == Temporary::unnamed ? "unnamed temporary" : "named temporary"; }

struct FailingStep {
    Call call;
    int skip, times, error;
    bool replacing_only;  // the step is taken only when a file is replaced
    bool unnamed_only;    // ... only when the temporary file is unnamed
};

std::string save_error(const std::string& path, int error) {
    return "cannot save '" + path + "': " + std::strerror(error);
}

}  // namespace

// Each step of a save failing, for a new file and a replaced one, with
// each kind of temporary file: the save fails with the step's cause, the
// old file (or no file) is there and nothing else, and no descriptor is
// left open.
TEST(SaveFailures, EachFailingStepFailsTheSaveAndKeepsTheOldFile) {
    PatternFont f;
    const std::vector<unsigned char> old_bytes = {1, 2, 3, 4, 5};
    const FailingStep steps[] = {
        {Call::open, 0, 1000, EACCES, false, false},
        {Call::open, 0, 1000, EMFILE, false, false},
        {Call::write, 0, 1, ENOSPC, false, false},   // the header
        {Call::write, 1, 1, EIO, false, false},      // the first glyph
        {Call::write, 128, 1, ENOSPC, false, false}, // the last glyph
        {Call::fchmod, 0, 1, EPERM, true, false},
        {Call::fsync, 0, 1, EIO, false, false},
        {Call::linkat, 0, 1000, ENOSPC, false, true},
        {Call::close, 0, 1, EIO, false, false},
        {Call::close, 0, 1, EDQUOT, false, false},
        {Call::rename, 0, 1, EXDEV, true, false},
        {Call::rename, 0, 1, EACCES, true, false},
    };
    for (Temporary temporary : {Temporary::unnamed, Temporary::named})
        for (bool replacing : {false, true})
            for (const FailingStep& step : steps) {
                // Steps a save of this kind does not take (a new file made
                // from an unnamed one is named in place, never renamed).
                if (step.replacing_only && !replacing && temporary == Temporary::unnamed) continue;
                if (step.call == Call::fchmod && !replacing) continue;
                if (step.unnamed_only && temporary != Temporary::unnamed) continue;
                SCOPED_TRACE(::testing::Message() << call_name(step.call) << " fails with " << std::strerror(step.error)
                                                  << " after " << step.skip << " calls, " << name_of(temporary)
                                                  << (replacing ? ", replacing a file" : ", a new file"));
                TempDir dir;
                const std::string path = dir.file("font.mxf");
                if (replacing) write_bytes(path, old_bytes);
                FailingCalls calls;
                calls.no_unnamed_files = temporary == Temporary::named;
                calls[step.call] = CallFailure{step.skip, step.times, step.error, 0};
                const int descriptors = open_descriptors();
                SDL_ClearError();
                {
                    ArmedCalls armed(calls);
                    SDL_write_font(&f.font, path.c_str());
                }
                EXPECT_GE(calls[step.call].fired, 1) << "the step was never reached";
                EXPECT_EQ(SDL_GetError(), save_error(path, step.error));
                EXPECT_EQ(open_descriptors(), descriptors);
                if (replacing) {
                    EXPECT_EQ(read_bytes(path), old_bytes);
                    EXPECT_EQ(dir.entries(), std::vector<std::string>{"font.mxf"});
                } else {
                    EXPECT_EQ(dir.entries(), std::vector<std::string>{});
                }
            }
}

// Calls that are interrupted by a signal, that move fewer bytes than asked,
// or whose temporary name another program took first, are carried on: the
// save succeeds with every byte, keeps the replaced file's mode, leaves
// nothing else and no descriptor open.
TEST(SaveFailures, InterruptedShortAndCollidingCallsAreCarriedOn) {
    PatternFont f;
    const std::vector<unsigned char> expected = saved_bytes(&f.font);
    ASSERT_EQ(expected.size(), kPatternBytes);
    struct Case {
        const char* name;
        Call call;
        int skip, times, error;
        size_t short_transfer;
    };
    const Case cases[] = {
        {"every write interrupted once", Call::write, 0, 200, EINTR, 0},
        {"the last write interrupted", Call::write, 128, 1, EINTR, 0},
        {"the open interrupted", Call::open, 0, 3, EINTR, 0},
        {"writes of at most 7 bytes", Call::write, 0, 0, 0, 7},
        {"writes of one byte", Call::write, 0, 0, 0, 1},
        {"temporary names taken", Call::linkat, 0, 5, EEXIST, 0},
        {"temporary names taken (named)", Call::open, 0, 5, EEXIST, 0},
    };
    for (Temporary temporary : {Temporary::unnamed, Temporary::named})
        for (bool replacing : {false, true})
            for (const Case& c : cases) {
                SCOPED_TRACE(::testing::Message() << c.name << ", " << name_of(temporary)
                                                  << (replacing ? ", replacing a file" : ", a new file"));
                // An open that fails with EEXIST is the named temporary's
                // collision; an unnamed one never collides.
                if (c.call == Call::open && c.error == EEXIST && temporary == Temporary::unnamed) continue;
                if (c.call == Call::linkat && temporary == Temporary::named) continue;
                TempDir dir;
                const std::string path = dir.file("font.mxf");
                if (replacing) {
                    write_bytes(path, {1, 2, 3});
                    chmod(path.c_str(), 0604);
                }
                FailingCalls calls;
                calls.no_unnamed_files = temporary == Temporary::named;
                calls.short_transfer = c.short_transfer;
                calls[c.call] = CallFailure{c.skip, c.times, c.error, 0};
                const int descriptors = open_descriptors();
                SDL_ClearError();
                {
                    ArmedCalls armed(calls);
                    SDL_write_font(&f.font, path.c_str());
                }
                if (c.times > 0) {
                    EXPECT_GE(calls[c.call].fired, 1) << "the call was never made";
                }
                EXPECT_STREQ(SDL_GetError(), "");
                EXPECT_EQ(read_bytes(path), expected);
                EXPECT_EQ(dir.entries(), std::vector<std::string>{"font.mxf"});
                if (replacing) {
                    struct stat st{};
                    stat(path.c_str(), &st);
                    EXPECT_EQ(st.st_mode & 07777, 0604u);
                }
                EXPECT_EQ(open_descriptors(), descriptors);
            }
}

// A read that fails part way fails, with the cause, and leaves the font
// empty; an interrupted or short read is carried on to the same font. No
// descriptor is left open either way.
TEST(SaveFailures, ReadsThatFailOrAreInterrupted) {
    PatternFont f;
    TempDir dir;
    const std::string path = dir.file("font.mxf");
    SDL_write_font(&f.font, path.c_str());
    ASSERT_EQ(read_bytes(path).size(), kPatternBytes);
    struct Case {
        const char* name;
        Call call;
        int skip, times, error;
        size_t short_transfer;
        std::string message;  // empty: the read succeeds
    };
    const std::string cannot_read = "'" + path + "': cannot read: ";
    const Case cases[] = {
        {"the first read fails", Call::read, 0, 1, EIO, 0, cannot_read + std::strerror(EIO)},
        {"a later read fails", Call::read, 3, 1, EIO, 1000, cannot_read + std::strerror(EIO)},
        {"the last read fails", Call::read, 7, 1, EIO, 1000, cannot_read + std::strerror(EIO)},
        {"a late short read's next read fails", Call::read, 1500, 1, EIO, 5, cannot_read + std::strerror(EIO)},
        {"the open fails", Call::open, 0, 1, EMFILE, 0, "cannot open '" + path + "': " + std::strerror(EMFILE)},
        {"reads interrupted", Call::read, 0, 3, EINTR, 0, ""},
        {"the open interrupted", Call::open, 0, 2, EINTR, 0, ""},
        {"reads of at most 5 bytes", Call::read, 0, 0, 0, 5, ""},
        {"reads of one byte", Call::read, 0, 0, 0, 1, ""},
        {"reads of 1000 bytes", Call::read, 0, 0, 0, 1000, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_Font font;
        SDL_zero(&font);
        SDL_init_font(&font, 2, 2, 1);
        FailingCalls calls;
        calls.short_transfer = c.short_transfer;
        calls[c.call] = CallFailure{c.skip, c.times, c.error, 0};
        const int descriptors = open_descriptors();
        SDL_ClearError();
        bool read;
        {
            ArmedCalls armed(calls);
            read = SDL_read_font(&font, path.c_str());
        }
        if (c.times > 0) {
            EXPECT_GE(calls[c.call].fired, 1) << "the call was never made";
        }
        EXPECT_EQ(open_descriptors(), descriptors);
        EXPECT_EQ(read, c.message.empty());
        EXPECT_EQ(SDL_GetError(), c.message);
        if (c.message.empty()) {
            ASSERT_EQ(font.width, 3);
            ASSERT_EQ(font.height, 5);
            EXPECT_EQ(font.blank, -3);
            for (int ch = 0; ch < 128; ++ch)
                for (int x = 0; x < 3; ++x)
                    for (int y = 0; y < 5; ++y) ASSERT_EQ(font.glyphs[ch][x][y], f.font.glyphs[ch][x][y]);
        } else {
            EXPECT_TRUE(IsEmptyFont(font));
        }
        SDL_free_font(&font);
    }
}

// A file whose block after the glyphs holds a large section this reader
// does not know, skipped in pieces of up to 64 KiB: with glyphs of more
// than 16 KiB before it, the pieces' reads go to the file directly, past
// the reader's buffer. An interrupted read there is carried on, and one
// that fails fails the read.
TEST(SaveFailures, LargeReadsAfterTheGlyphs) {
    SDL_Font f;
    SDL_zero(&f);
    SDL_init_font(&f, 6, 7, 0);  // 21,504 bytes of cells
    for (int c = 0; c < 128; ++c)
        for (int x = 0; x < 6; ++x)
            for (int y = 0; y < 7; ++y) f.glyphs[c][x][y] = c * 100 + x * 10 + y;
    TempDir dir;
    const std::string path = dir.file("font.mxf");
    std::vector<unsigned char> bytes = saved_bytes(&f);
    ASSERT_EQ(bytes.size(), 16u + 128 * 6 * 7 * 4);
    std::vector<unsigned char> section = {'B', 'I', 'G', 'S'};
    put_le32(section, 100 * 1024);
    section.resize(section.size() + 100 * 1024, 7);
    put_le32(section, static_cast<int32_t>(mxfont::crc32(0, section.data(), section.size())));
    std::vector<unsigned char> block = {'M', 'X', 'F', 'B'};
    put_le32(block, 1);
    put_le32(block, static_cast<int32_t>(section.size()));
    put_le32(block, static_cast<int32_t>(mxfont::crc32(0, block.data(), 12)));
    bytes.insert(bytes.end(), block.begin(), block.end());
    bytes.insert(bytes.end(), section.begin(), section.end());
    write_bytes(path, bytes);
    struct Case {
        const char* name;
        int skip, times, error;
        bool read;
    };
    // The first read fills the buffer; the second goes straight to the file.
    for (const Case& c : {Case{"nothing fails", 0, 0, 0, true}, Case{"the direct read interrupted", 1, 3, EINTR, true},
                          Case{"the direct read fails", 1, 1, EIO, false}}) {
        SCOPED_TRACE(c.name);
        SDL_Font font;
        SDL_zero(&font);
        FailingCalls calls;
        calls[Call::read] = CallFailure{c.skip, c.times, c.error, 0};
        const int descriptors = open_descriptors();
        SDL_ClearError();
        bool read;
        {
            ArmedCalls armed(calls);
            read = SDL_read_font(&font, path.c_str());
        }
        EXPECT_EQ(read, c.read) << SDL_GetError();
        EXPECT_EQ(calls[Call::read].fired, c.times);
        EXPECT_EQ(open_descriptors(), descriptors);
        if (c.read) {
            ASSERT_EQ(font.width, 6);
            ASSERT_EQ(font.height, 7);
            EXPECT_EQ(font.glyphs[127][5][6], f.glyphs[127][5][6]);
        } else {
            EXPECT_EQ(SDL_GetError(), "'" + path + "': cannot read: " + std::strerror(EIO));
        }
        SDL_free_font(&font);
    }
    SDL_free_font(&f);
}

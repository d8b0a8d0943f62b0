/*
 * Reads and writes font files by path and through SDL streams, comparing the cells, SDL's error
 * text, live memory blocks and open descriptors with what is expected. Most tests build a file
 * byte by byte in a TempDir, run the read or save, then compare the record with a uniform font, an
 * empty one or per-cell values. One SDL_Font is reused within a test, so it must be zeroed before
 * its first use and freed at the end unless a failed read has left it empty. SDL's error is one
 * shared message, so it is cleared wherever an old one could be mistaken for a new result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "font/font.h"
#include "tests/counted_new.h"
#include "tests/font_check.h"
#include "tests/open_descriptors.h"
#include "tests/temp_dir.h"

namespace {

// Gives the 16 bytes that precede the cells: four little-endian 32-bit values in the order magic,
// width, height, blank. The sizes are signed so that refused values such as -1 can be written too.
std::vector<unsigned char> header(int32_t magic, int32_t width, int32_t height, int32_t blank) {
    std::vector<unsigned char> bytes;
    for (int32_t v : {magic, width, height, blank}) put_le32(bytes, v);
    return bytes;
}

// A value unique to each cell, so a misplaced cell shows.
int32_t cell_value(int c, int x, int y) { return c * 10000 + x * 100 + y + 1; }

}  // namespace

// Each header's result, the font it leaves and SDL's error message, which
// names the file and the cause.
TEST(FontFile, HeaderCases) {
    // kFallback expects the blank 20 x 25 font, kRead the sizes from the header with each cell
    // equal to the header's blank. Width and height in a case matter only for kRead.
    enum State { kFallback, kRead };
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        bool result;
        State state;
        int width, height;
        std::string error;  // after the file's quoted path
    };
    const std::string not_ours = ": not an mxfont font file";
    // The sizes sit on both sides of each limit: 0 and 250 are read, -1 and 251 are refused. The
    // accepted headers use blank 5, which differs from the 1 the record was filled with, so
    // leftover cells would show.
    std::vector<Case> cases = {
        {"wrong magic", header(-99, 4, 4, 0), false, kFallback, 0, 0, not_ours},
        {"width -1", header(-100, -1, 4, 0), false, kFallback, 0, 0, ": glyph width -1 is out of range (0 to 250)"},
        {"height -1", header(-100, 4, -1, 0), false, kFallback, 0, 0, ": glyph height -1 is out of range (0 to 250)"},
        {"width 251", header(-100, 251, 4, 0), false, kFallback, 0, 0, ": glyph width 251 is out of range (0 to 250)"},
        {"height 251", header(-100, 4, 251, 0), false, kFallback, 0, 0,
         ": glyph height 251 is out of range (0 to 250)"},
        {"sizes 0", header(-100, 0, 0, 5), true, kRead, 0, 0, ""},
        {"width 0", header(-100, 0, 7, 5), true, kRead, 0, 7, ""},
        {"sizes 250, header only", header(-100, 250, 250, 5), true, kRead, 250, 250, ""},
    };
    // Every file that ends inside the header.
    for (size_t n = 0; n < 16; ++n) {
        // The header is valid until it is cut, so only its length can cause the refusal. Even 12
        // to 15 bytes, where magic, width and height are whole and the blank is not, must give the
        // same message as a wrong magic.
        auto bytes = header(-100, 4, 4, 0);
        bytes.resize(n);
        cases.push_back({"short header", bytes, false, kFallback, 0, 0, not_ours});
    }

    TempDir dir;
    SDL_Font font;
    SDL_zero(&font);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.name << " (" << c.bytes.size() << " bytes)");
        std::string path = dir.file("font.mxf");
        write_bytes(path, c.bytes);
        SDL_init_font(&font, 3, 3, 1);  // something to replace
        // A read that succeeds is expected to leave the error empty, so the message of the case
        // before must not linger.
        SDL_ClearError();
        EXPECT_EQ(SDL_read_font(&font, path.c_str()), c.result);
        EXPECT_EQ(SDL_GetError(), c.error.empty() ? "" : "'" + path + "'" + c.error);
        if (c.state == kFallback) {
            EXPECT_TRUE(IsFallbackFont(font));
        } else {
            // A header-only file supplies no cells: every cell is blank.
            EXPECT_TRUE(IsUniformFont(font, c.width, c.height, 5, 5));
        }
    }
    // Paths that cannot be opened: the font is left empty.
    struct Unopenable {
        // Unlike a file that opens and has a bad header, these paths must leave an all-zero record
        // and not the 20 x 25 fallback, and their message starts with "cannot open".
        std::string path;
        const char* error;
    };
    for (const Unopenable& u : {Unopenable{dir.file("missing.mxf"), "No such file or directory"},
                                Unopenable{dir.path().string(), "Is a directory"}}) {
        SDL_init_font(&font, 3, 3, 1);
        EXPECT_FALSE(SDL_read_font(&font, u.path.c_str()));
        EXPECT_TRUE(IsEmptyFont(font));
        EXPECT_EQ(SDL_GetError(), "cannot open '" + u.path + "': " + u.error);
    }
    SDL_free_font(&font);
}

TEST(FontFile, WriteLaysOutEveryCellAndReadsBack) {
    // Width and height differ, so swapping them changes the layout, and the negative blank checks
    // that the sign survives the file.
    const int w = 3, h = 2, blank = -7;
    SDL_Font font;
    SDL_zero(&font);
    SDL_init_font(&font, w, h, 0);
    // Set apart from the fill value 0 given to SDL_init_font, so the header's blank must come from
    // this field and not from the cells.
    font.blank = blank;
    for (int c = 0; c < 128; ++c)
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) font.glyphs[c][x][y] = cell_value(c, x, y);

    // Built without the writer: glyph by glyph, column by column, each column from y = 0. Glyph
    // 1's cell (2, 1) is number 1 * 6 + 2 * 2 + 1 = 11, so its value 10202 starts at byte 16 + 11
    // * 4 = 60.
    std::vector<unsigned char> expected = header(-100, w, h, blank);
    for (int c = 0; c < 128; ++c)
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) put_le32(expected, cell_value(c, x, y));

    TempDir dir;
    std::string path = dir.file("font.mxf");
    SDL_write_font(&font, path.c_str());
    EXPECT_EQ(read_bytes(path), expected);
    // 16 + 128 * 3 * 2 * 4 = 3088 bytes; this guards the expectation itself against a loop that
    // skips cells.
    EXPECT_EQ(expected.size(), 16u + 128u * w * h * 4);

    SDL_Font back;
    SDL_zero(&back);
    ASSERT_TRUE(SDL_read_font(&back, path.c_str()));
    // The sizes are asserted and not merely expected, because the loop below indexes the glyphs by
    // w and h and would run outside a smaller font.
    ASSERT_EQ(back.width, w);
    ASSERT_EQ(back.height, h);
    EXPECT_EQ(back.blank, blank);
    for (int c = 0; c < 128; ++c)
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) ASSERT_EQ(back.glyphs[c][x][y], cell_value(c, x, y)) << c;
    SDL_free_font(&font);
    SDL_free_font(&back);
}

TEST(FontFile, CellsTheFileDoesNotSupplyAreBlank) {
    const int w = 2, h = 3, blank = 42;
    // Cases: 127 whole glyphs (as older files hold), and a file cut two
    // bytes into the fifth cell of glyph 1.
    struct Case { size_t whole_cells; size_t extra_bytes; };
    TempDir dir;
    SDL_Font font;
    SDL_zero(&font);
    for (Case k : {Case{127u * w * h, 0}, Case{w * h + 4, 2}}) {
        SCOPED_TRACE(k.whole_cells);
        std::vector<unsigned char> bytes = header(-100, w, h, blank);
        // Values start at 1000 and rise by one, so a cell that was supplied can't be confused with
        // the blank 42.
        for (size_t i = 0; i < k.whole_cells; ++i) put_le32(bytes, static_cast<int32_t>(i + 1000));
        // In the second case 10 whole cells are followed by two bytes of cell 10, which is glyph
        // 1, x = 1, y = 1. That cell must be blank, not a number made from half its bytes.
        for (size_t i = 0; i < k.extra_bytes; ++i) bytes.push_back(0x11);
        std::string path = dir.file("short.mxf");
        write_bytes(path, bytes);
        ASSERT_TRUE(SDL_read_font(&font, path.c_str()));
        // Runs in file order, y fastest, then x, then the glyph, so it equals the cell's place in
        // the file. With 762 whole cells, the first blank one is glyph 127's cell (0, 0).
        size_t index = 0;
        for (int c = 0; c < 128; ++c)
            for (int x = 0; x < w; ++x)
                for (int y = 0; y < h; ++y, ++index) {
                    int32_t want = index < k.whole_cells ? static_cast<int32_t>(index + 1000) : blank;
                    ASSERT_EQ(font.glyphs[c][x][y], want) << "glyph " << c << " (" << x << ", " << y << ")";
                }
    }
    SDL_free_font(&font);
}

// Blocks alive, counted by the tests' operator new: however often one
// record is read into and reinitialised, it holds only its last font.
TEST(FontFile, OneRecordServesManyReadsAndInits) {
    TempDir dir;
    std::string good = dir.file("good.mxf"), bad = dir.file("bad.mxf");
    auto bytes = header(-100, 5, 6, 1);
    // Ten glyphs of 5 x 6 cells, 1200 bytes, follow the header; the other 118 are left to the
    // blank, yet they must take memory like the rest.
    bytes.resize(bytes.size() + 5 * 6 * 4 * 10, 0);
    write_bytes(good, bytes);
    write_bytes(bad, header(-1, 5, 6, 1));
    SDL_Font font;
    SDL_zero(&font);
    // Taken once the paths, bytes and files are ready, so the differences below count the font's
    // blocks and not those.
    const long before = counted_new::live;
    long after_good = 0, after_bad = 0, after_init = 0;
    // Results are gathered here and asserted after the loop, which keeps the assertions out of the
    // stretch where blocks are counted.
    bool reads_as_expected = true;
    for (int i = 0; i < 20; ++i) {
        reads_as_expected &= SDL_read_font(&font, good.c_str());
        // The maximum over 20 rounds shows a leak in any of them, since a font that was not
        // released would add to the next count.
        after_good = std::max(after_good, counted_new::live - before);
        reads_as_expected &= !SDL_read_font(&font, bad.c_str());  // the blank 20 x 25 font
        after_bad = std::max(after_bad, counted_new::live - before);
        SDL_init_font(&font, i, i + 1, i);
        // Not a maximum, because the width grows with i; the value kept is that of the last round,
        // i = 19.
        after_init = counted_new::live - before;
    }
    SDL_free_font(&font);
    EXPECT_TRUE(reads_as_expected);
    // Each glyph takes one block for its column pointers and one for each column, whatever the
    // height: 128 * (1 + 5) = 768 here, 2688 for the 20-wide fallback and 2560 for the last init,
    // 19 wide.
    EXPECT_EQ(after_good, 128 * (1 + 5));
    EXPECT_EQ(after_bad, 128 * (1 + 20));
    EXPECT_EQ(after_init, 128 * (1 + 19));
    EXPECT_EQ(counted_new::live - before, 0);
}

// A file that opens but cannot be read, and no path at all: false and an
// empty font, whatever the font held before, with SDL's error saying why.
TEST(FontFile, ReadErrorsAndNoPathLeaveTheFontEmpty) {
    SDL_Font font;
    SDL_zero(&font);
    SDL_init_font(&font, 3, 3, 1);
    // Reading /proc/self/mem from offset 0 fails: nothing is mapped there.
    EXPECT_FALSE(SDL_read_font(&font, "/proc/self/mem"));
    EXPECT_TRUE(IsEmptyFont(font));
    EXPECT_STREQ(SDL_GetError(), "'/proc/self/mem': cannot read: Input/output error");
    // Filled again because the failed read above emptied the record; otherwise the next emptiness
    // check would pass without the call doing anything.
    SDL_init_font(&font, 3, 3, 1);
    EXPECT_FALSE(SDL_read_font(&font, nullptr));
    EXPECT_TRUE(IsEmptyFont(font));
    EXPECT_STREQ(SDL_GetError(), "SDL_read_font: no path");
}

// Messages keep their cause however long the path: SDL keeps only 127
// bytes of a message, so the path loses its middle.
TEST(FontFile, LongPathsKeepTheCauseInTheMessage) {
    SDL_Font font;
    SDL_zero(&font);
    // The last character of the path has two bytes, so the part that is kept must also hold it
    // whole.
    const std::string tail = "\xC3\xA9.mxf': No such file or directory";
    // With 50 letters the path has 69 bytes and the message 13 + 69 + 3 + 25 = 110, which fits
    // uncut. The other two lengths exceed 127 and must be shortened.
    for (size_t length : {size_t{50}, size_t{150}, size_t{4000}}) {
        const std::string path = "/nonexistent/" + std::string(length, 'a') + "\xC3\xA9.mxf";
        EXPECT_FALSE(SDL_read_font(&font, path.c_str()));
        // Copied into a string, as SDL reuses its message buffer for the next error.
        const std::string error = SDL_GetError();
        EXPECT_LE(error.size(), 127u) << error;
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(error.rfind("cannot open '/nonexistent/", 0), 0u) << error;
        // Must stop the test when it fails: the subtraction in the next line would wrap around and
        // substr would throw.
        ASSERT_GE(error.size(), tail.size());
        EXPECT_EQ(error.substr(error.size() - tail.size()), tail) << error;
        SDL_ClearError();
        SDL_init_font(&font, 1, 1, 1);
        SDL_write_font(&font, path.c_str());
        const std::string saved = SDL_GetError();
        EXPECT_LE(saved.size(), 127u) << saved;
        EXPECT_EQ(saved.rfind("cannot save '/nonexistent/", 0), 0u) << saved;
        ASSERT_GE(saved.size(), tail.size());
        EXPECT_EQ(saved.substr(saved.size() - tail.size()), tail) << saved;
    }
    SDL_free_font(&font);
}

// A path of characters of two bytes each, too long to be kept whole: the
// message is cut between characters, never inside one.
TEST(FontFile, LongPathsAreCutBetweenCharacters) {
    SDL_Font font;
    SDL_zero(&font);
    std::vector<std::string> paths;
    // The extra x moves each two-byte character by one byte. A cut at a fixed byte count would
    // then split a character for one of the two folders, even if it happened to fit the other.
    for (const char* folder : {"/nonexistent/", "/nonexistent/x"})  // each parity of the cut
        for (size_t count : {size_t{60}, size_t{200}}) {
            paths.push_back(folder);
            for (size_t i = 0; i < count; ++i) paths.back() += "\xC3\xA9";
        }
    for (const std::string& path : paths) {
        EXPECT_FALSE(SDL_read_font(&font, path.c_str()));
        const std::string read = SDL_GetError();
        // The failed read left nothing to save, so a small font is made; the save must fail
        // because of its path and not its font.
        SDL_init_font(&font, 1, 1, 1);
        SDL_ClearError();
        SDL_write_font(&font, path.c_str());
        const std::string saved = SDL_GetError();
        SDL_free_font(&font);
        for (const std::string& error : {read, saved}) {
            EXPECT_LE(error.size(), 127u) << error;
            // The cut follows a whole character, and a whole one follows it.
            EXPECT_EQ(error.find("..."), error.find("\xC3\xA9...") + 2) << error;
            // Skips the three dots and requires the kept end of the path to begin with both bytes
            // of a character, not with a stray second byte.
            EXPECT_EQ(error.substr(error.find("...") + 3).rfind("\xC3\xA9", 0), 0u) << error;
        }
    }
}

// Every way a read or a save can end, by path and through SDL's file
// streams: the descriptors open afterwards are those open before.
TEST(FontFile, ReadsAndSavesCloseWhatTheyOpen) {
    TempDir dir;
    SDL_Font font;
    SDL_zero(&font);
    SDL_init_font(&font, 3, 4, 1);
    const std::string good = dir.file("good.mxf"), cut = dir.file("cut.mxf"), junk = dir.file("junk.mxf"),
                      wide = dir.file("wide.mxf"), empty = dir.file("empty.mxf");
    SDL_write_font(&font, good.c_str());
    std::vector<unsigned char> bytes = read_bytes(good);
    ASSERT_EQ(bytes.size(), 16u + 128 * 3 * 4 * 4);
    // 45 bytes: the header, seven whole cells and one byte of the eighth. It still reads, with
    // blanks for what is absent.
    write_bytes(cut, std::vector<unsigned char>(bytes.begin(), bytes.begin() + 16 + 4 * 7 + 1));
    // 17 bytes, one more than a header, so the refusal comes from the content and not from the
    // length.
    write_bytes(junk, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17});
    write_bytes(wide, header(-100, 251, 1, 0));
    write_bytes(empty, {});
    // The link names itself, so opening it fails however far it is followed.
    std::filesystem::create_symlink("loop", dir.file("loop"));
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    struct Case {
        std::string what;
        std::function<bool()> call;
        bool ok;
    };
    // Each helper returns a call to be made later. The path is captured by value because the
    // argument is often a temporary that is gone by then; the font is captured by reference so the
    // calls share one record.
    auto read = [&](const std::string& path) { return [&font, path] { return SDL_read_font(&font, path.c_str()); }; };
    auto save = [&](const std::string& path) {
        return [&font, path] {
            // Success is judged by SDL's error staying empty, so a message left by an earlier case
            // would turn a good save into a failure.
            SDL_ClearError();
            SDL_write_font(&font, path.c_str());
            return *SDL_GetError() == 0;
        };
    };
    // The final 1 hands the stream over to be closed by the call, on failure as well, so nothing
    // is closed here. The descriptor count below would reveal one left open.
    auto read_stream = [&](const std::string& path) {
        return [&font, path] {
            SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
            return rw != nullptr && SDL_read_font_RW(&font, rw, 1);
        };
    };
    // The mode is a parameter so that a stream opened with "rb" can be given to the writer, which
    // must then report failure.
    auto save_stream = [&](const std::string& path, const char* mode) {
        return [&font, path, mode] {
            SDL_RWops* rw = SDL_RWFromFile(path.c_str(), mode);
            return rw != nullptr && SDL_write_font_RW(&font, rw, 1);
        };
    };
    // The cases run in order and share files: good.mxf is saved over before a stream reads it
    // back, so that save must leave a whole font.
    const std::vector<Case> cases = {
        {"read a font", read(good), true},
        {"read a cut font", read(cut), true},
        {"read junk", read(junk), false},
        {"read a font too wide", read(wide), false},
        {"read an empty file", read(empty), false},
        {"read a folder", read(dir.path().string()), false},
        {"read a missing file", read(dir.file("missing.mxf")), false},
        {"read a loop of links", read(dir.file("loop")), false},
        {"read a read error", read("/proc/self/mem"), false},
        {"save a new file", save(dir.file("new.mxf")), true},
        {"save over a file", save(good), true},
        {"save to /dev/null", save("/dev/null"), true},
        {"save to a full device", save("/dev/full"), false},
        {"save to a folder", save(dir.path().string()), false},
        {"save into a missing folder", save(dir.file("no/dir/font.mxf")), false},
        {"save through a loop of links", save(dir.file("loop")), false},
        {"read a stream", read_stream(good), true},
        {"read a stream of junk", read_stream(junk), false},
        {"save to a stream", save_stream(dir.file("stream.mxf"), "wb"), true},
        {"save to a stream that cannot write", save_stream(good, "rb"), false},
    };
    for (const Case& c : cases) {
        // Reads change the record, and a failed one may empty it, so each case starts from the
        // same 3 x 4 font and the saves have something to write.
        SDL_init_font(&font, 3, 4, 1);
        // Counted afresh for each case, so a leak is reported against the case that caused it and
        // not against those after it.
        const int before = open_descriptors();
        EXPECT_EQ(c.call(), c.ok) << c.what << ": " << SDL_GetError();
        EXPECT_EQ(open_descriptors(), before) << c.what << " left a descriptor open";
    }
    SDL_free_font(&font);
}

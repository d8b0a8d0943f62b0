// Glyphs beyond code 127: what SDL_set_font_chars keeps and refuses, the
// lookup, the "GLYF" section's bytes as the README defines them, round
// trips through files and streams, and a damaged section refused while
// the 128 glyphs still read.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "font/font.h"
#include "font/font_block.h"
#include "tests/temp_dir.h"

namespace {

// 11 columns: two bytes a row, five bits of the second past the width.
constexpr int kW = 11, kH = 3;
constexpr size_t kRow = 2, kGlyph = kRow * kH;
constexpr size_t kBlockStart = 16 + 128 * kW * kH * 4;

const std::vector<uint32_t> kCodes = {0xA0, 0xA1, 0xA2, 0x3B1, 0x10FFFF};

// Glyph i's rows: a pattern of its own in every byte, inside the width.
std::vector<unsigned char> sample_bits() {
    std::vector<unsigned char> bits;
    for (size_t i = 0; i < kCodes.size(); ++i)
        for (int y = 0; y < kH; ++y) bits.push_back(static_cast<unsigned char>(0x81 + 16 * i + y)), bits.push_back(0xE0 & (0x20 * (i + y + 1)));
    return bits;
}

std::vector<SDL_GlyphMetrics> sample_metrics() {
    return {{11, 0}, {0, -1000}, {1000, 1000}, {7, -2}, {3, 1}};
}

void put_le32(std::vector<unsigned char>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void set_le32(std::vector<unsigned char>& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

class FontHolder {
public:
    FontHolder() { SDL_zero(&font); }
    ~FontHolder() { SDL_free_font(&font); }
    SDL_Font font;
};

// A font of kW x kH cells, cell (x, y) of code c drawn where (c + x + y) % 3 == 0.
void make_font(SDL_Font* font) {
    SDL_init_font(font, kW, kH, 0);
    for (int c = 0; c < 128; ++c)
        for (int x = 0; x < kW; ++x)
            for (int y = 0; y < kH; ++y) font->glyphs[c][x][y] = (c + x + y) % 3 == 0 ? 5 : 0;
}

// The glyph section's payload, from the README's table.
std::vector<unsigned char> glyf_payload(bool with_metrics) {
    std::vector<unsigned char> p;
    for (uint32_t v : {uint32_t{kW}, uint32_t{kH}, uint32_t{with_metrics}, 3u, 5u}) put_le32(p, v);
    for (uint32_t v : {0xA0u, 0xA2u, 0x3B1u, 0x3B1u, 0x10FFFFu, 0x10FFFFu}) put_le32(p, v);
    const std::vector<unsigned char> bits = sample_bits();
    p.insert(p.end(), bits.begin(), bits.end());
    while (p.size() % 4 != 0) p.push_back(0);
    if (with_metrics)
        for (const SDL_GlyphMetrics& g : sample_metrics()) put_le32(p, static_cast<uint32_t>(g.advance)), put_le32(p, static_cast<uint32_t>(g.left));
    return p;
}

std::vector<unsigned char> cells_bytes() {
    FontHolder f;
    make_font(&f.font);
    std::vector<unsigned char> bytes;
    for (uint32_t v : {uint32_t(-100), uint32_t{kW}, uint32_t{kH}, 0u}) put_le32(bytes, v);
    for (int c = 0; c < 128; ++c)
        for (int x = 0; x < kW; ++x)
            for (int y = 0; y < kH; ++y) put_le32(bytes, static_cast<uint32_t>(f.font.glyphs[c][x][y]));
    return bytes;
}

std::vector<unsigned char> block_of(const std::vector<unsigned char>& payload) {
    std::vector<unsigned char> s = {'G', 'L', 'Y', 'F'};
    put_le32(s, static_cast<uint32_t>(payload.size()));
    s.insert(s.end(), payload.begin(), payload.end());
    put_le32(s, mxfont::crc32(0, s.data(), s.size()));
    std::vector<unsigned char> b = {'M', 'X', 'F', 'B'};
    put_le32(b, 1);
    put_le32(b, static_cast<uint32_t>(s.size()));
    put_le32(b, mxfont::crc32(0, b.data(), 12));
    b.insert(b.end(), s.begin(), s.end());
    return b;
}

std::vector<unsigned char> with(std::vector<unsigned char> a, const std::vector<unsigned char>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Every glyph of kCodes as given, and nothing between them.
void expect_sample_glyphs(const SDL_Font& font, bool with_metrics) {
    const std::vector<unsigned char> bits = sample_bits();
    ASSERT_EQ(SDL_font_char_count(&font), kCodes.size());
    for (size_t i = 0; i < kCodes.size(); ++i) {
        SCOPED_TRACE(kCodes[i]);
        unsigned char got[kGlyph];
        SDL_GlyphMetrics m = {-1, -1};
        ASSERT_EQ(SDL_get_font_char(&font, kCodes[i], got, &m), 1);
        EXPECT_EQ(std::vector<unsigned char>(got, got + kGlyph),
                  std::vector<unsigned char>(bits.begin() + static_cast<long>(i * kGlyph), bits.begin() + static_cast<long>((i + 1) * kGlyph)));
        if (with_metrics) {
            EXPECT_EQ(m.advance, sample_metrics()[i].advance);
            EXPECT_EQ(m.left, sample_metrics()[i].left);
        }
    }
    for (uint32_t absent : {0x80u, 0x9Fu, 0xA3u, 0x3B0u, 0x3B2u, 0x10FFFEu, 0x110000u, 0xFFFFFFFFu}) {
        unsigned char untouched[kGlyph] = {9, 9, 9, 9, 9, 9};
        EXPECT_EQ(SDL_get_font_char(&font, absent, untouched, nullptr), 0) << absent;
        EXPECT_EQ(untouched[0], 9);
    }
    SDL_CharRange ranges[4] = {};
    ASSERT_EQ(SDL_get_font_char_ranges(&font, ranges, 4), 3u);
    EXPECT_EQ(ranges[0].first, 0xA0u);
    EXPECT_EQ(ranges[0].last, 0xA2u);
    EXPECT_EQ(ranges[1].first, 0x3B1u);
    EXPECT_EQ(ranges[1].last, 0x3B1u);
    EXPECT_EQ(ranges[2].first, 0x10FFFFu);
    EXPECT_EQ(ranges[2].last, 0x10FFFFu);
}

}  // namespace

// Kept as given, looked up by code point; bits past the width are dropped;
// codes below 128 are the cells.
TEST(FontChars, SetAndLookUp) {
    FontHolder f;
    make_font(&f.font);
    std::vector<unsigned char> bits = sample_bits();
    std::vector<unsigned char> noisy = bits;
    for (size_t at = 1; at < noisy.size(); at += 2) noisy[at] |= 0x1F;  // past column 10
    const std::vector<SDL_GlyphMetrics> metrics = sample_metrics();
    ASSERT_TRUE(SDL_set_font_chars(&f.font, kCodes.size(), kCodes.data(), noisy.data(), metrics.data()));
    expect_sample_glyphs(f.font, true);

    // Code 'A' (65): drawn where (65 + x + y) % 3 == 0, read from the cells.
    unsigned char a[kGlyph];
    ASSERT_EQ(SDL_get_font_char(&f.font, 'A', a, nullptr), 1);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            EXPECT_EQ((a[y * kRow + x / 8] >> (7 - x % 8)) & 1, (65 + x + y) % 3 == 0 ? 1 : 0) << x << "," << y;

    // Without metrics of their own: ink and one pixel, as for a font
    // without metrics. Glyph 0xA0's ink spans columns 0 to 10.
    ASSERT_TRUE(SDL_set_font_chars(&f.font, kCodes.size(), kCodes.data(), bits.data(), nullptr));
    SDL_GlyphMetrics m;
    ASSERT_EQ(SDL_get_font_char(&f.font, 0xA0, nullptr, &m), 1);
    EXPECT_EQ(m.advance, 12);
    EXPECT_EQ(m.left, 0);

    ASSERT_TRUE(SDL_set_font_chars(&f.font, 0, nullptr, nullptr, nullptr));
    EXPECT_EQ(f.font.chars, nullptr);
    EXPECT_EQ(SDL_get_font_char(&f.font, 0xA0, nullptr, nullptr), 0);
}

// What is refused leaves the font's glyphs as they were, and says why.
TEST(FontChars, SetRefusesCodesAndMetricsOutOfBounds) {
    FontHolder f;
    make_font(&f.font);
    const std::vector<unsigned char> bits = sample_bits();
    ASSERT_TRUE(SDL_set_font_chars(&f.font, kCodes.size(), kCodes.data(), bits.data(), nullptr));
    struct Case {
        const char* name;
        std::vector<uint32_t> codes;
        std::vector<SDL_GlyphMetrics> metrics;
        const char* why;
    };
    const Case cases[] = {
        {"127", {127, 200}, {}, "SDL_set_font_chars: code points must rise from U+0080 to U+10FFFF; U+007F (number 0) does not"},
        {"past U+10FFFF", {200, 0x110000}, {}, "SDL_set_font_chars: code points must rise from U+0080 to U+10FFFF; U+110000 (number 1) does not"},
        {"twice", {200, 200}, {}, "SDL_set_font_chars: code points must rise from U+0080 to U+10FFFF; U+00C8 (number 1) does not"},
        {"falling", {300, 200}, {}, "SDL_set_font_chars: code points must rise from U+0080 to U+10FFFF; U+00C8 (number 1) does not"},
        {"advance 1001", {200, 201}, {{1, 0}, {1001, 0}}, "SDL_set_font_chars: U+00C9 advance 1001 is out of range (0 to 1000)"},
        {"advance -1", {200, 300}, {{-1, 0}, {1, 0}}, "SDL_set_font_chars: U+00C8 advance -1 is out of range (0 to 1000)"},
        {"left -1001", {200, 300}, {{1, 0}, {1, -1001}}, "SDL_set_font_chars: U+012C left -1001 is out of range (-1000 to 1000)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_ClearError();
        EXPECT_FALSE(SDL_set_font_chars(&f.font, c.codes.size(), c.codes.data(), bits.data(),
                                        c.metrics.empty() ? nullptr : c.metrics.data()));
        EXPECT_STREQ(SDL_GetError(), c.why);
        expect_sample_glyphs(f.font, false);
    }
    // The limits themselves are kept.
    const uint32_t limits[] = {128, 0x10FFFF};
    const SDL_GlyphMetrics ends[] = {{0, -1000}, {1000, 1000}};
    ASSERT_TRUE(SDL_set_font_chars(&f.font, 2, limits, bits.data(), ends));
    EXPECT_EQ(SDL_get_font_char(&f.font, 128, nullptr, nullptr), 1);
    EXPECT_EQ(SDL_get_font_char(&f.font, 0x10FFFF, nullptr, nullptr), 1);
}

// The bytes written are the cells' bytes and a block holding the "GLYF"
// section as the README gives it; with metrics too, "MTRC" comes first.
// Files and streams read them back.
TEST(FontChars, BytesWrittenAreTheDocumentedOnesAndReadBack) {
    for (bool with_metrics : {false, true}) {
        SCOPED_TRACE(with_metrics);
        TempDir dir;
        FontHolder f;
        make_font(&f.font);
        const std::vector<unsigned char> bits = sample_bits();
        const std::vector<SDL_GlyphMetrics> metrics = sample_metrics();
        ASSERT_TRUE(SDL_set_font_chars(&f.font, kCodes.size(), kCodes.data(), bits.data(),
                                       with_metrics ? metrics.data() : nullptr));
        const std::string path = dir.file("chars.mxf");
        SDL_ClearError();
        SDL_write_font(&f.font, path.c_str());
        EXPECT_STREQ(SDL_GetError(), "");
        const std::vector<unsigned char> want = with(cells_bytes(), block_of(glyf_payload(with_metrics)));
        ASSERT_EQ(read_bytes(path), want);
        // 20 + 3 runs + 30 bytes of glyphs padded to 32, and 5 metrics.
        EXPECT_EQ(glyf_payload(with_metrics).size(), 20u + 24 + 32 + (with_metrics ? 40 : 0));

        FontHolder back, streamed;
        ASSERT_TRUE(SDL_read_font(&back.font, path.c_str()));
        EXPECT_STREQ(SDL_GetError(), "");
        EXPECT_EQ(back.font.metrics, nullptr);
        expect_sample_glyphs(back.font, with_metrics);
        ASSERT_TRUE(SDL_read_font_RW(&streamed.font, SDL_RWFromConstMem(want.data(), static_cast<int>(want.size())), 1));
        expect_sample_glyphs(streamed.font, with_metrics);

        SDL_FontMetrics face;
        ASSERT_EQ(SDL_get_font_metrics(&f.font, &face), 0);
        ASSERT_TRUE(SDL_set_font_metrics(&f.font, &face));
        SDL_write_font(&f.font, path.c_str());
        FontHolder both;
        ASSERT_TRUE(SDL_read_font(&both.font, path.c_str()));
        EXPECT_STREQ(SDL_GetError(), "");
        ASSERT_NE(both.font.metrics, nullptr);
        expect_sample_glyphs(both.font, with_metrics);
        const std::vector<unsigned char> file = read_bytes(path);
        EXPECT_EQ(std::string(file.begin() + kBlockStart + 16, file.begin() + kBlockStart + 20), "MTRC");
        EXPECT_EQ(file.size(), want.size() + 8 + 1048 + 4);
    }
}

// Every damage of the section alone, signed again so that only the
// section's own checks can refuse it: the font reads (true) with its 128
// glyphs, without the others, and SDL's error says why.
TEST(FontChars, DamagedSectionsAreRefusedAndTheCellsStillRead) {
    const std::vector<unsigned char> good = glyf_payload(true);
    struct Case {
        std::string name;
        std::vector<unsigned char> payload;
        std::string why;  // after "metrics block refused: "
    };
    std::vector<Case> cases;
    auto changed = [&](const std::string& name, size_t at, uint32_t value, const std::string& why) {
        std::vector<unsigned char> p = good;
        set_le32(p, at, value);
        cases.push_back({name, p, why});
    };
    const std::string size_116 = "section 'GLYF' is 116 bytes, not ";
    changed("width", 0, kW + 1, "section 'GLYF' is for 12 x 3 cells, the font's are 11 x 3");
    changed("height", 4, 0, "section 'GLYF' is for 11 x 0 cells, the font's are 11 x 3");
    changed("flags 2", 8, 2, "section 'GLYF' flags 2 are not 0 or 1");
    changed("flags 0 with metrics", 8, 0, size_116 + "76 for 3 runs and 5 glyphs");
    changed("no runs", 12, 0, "section 'GLYF' run count 0 is out of range (1 to 1113984)");
    changed("runs past every code point", 12, 1113985, "section 'GLYF' run count 1113985 is out of range (1 to 1113984)");
    changed("more runs than glyphs", 12, 6, "section 'GLYF' glyph count 5 is out of range (6 to 1113984)");
    changed("four runs", 12, 4, size_116 + "124 for 4 runs and 5 glyphs");
    changed("glyphs past every code point", 16, 1113985, "section 'GLYF' glyph count 1113985 is out of range (3 to 1113984)");
    changed("six glyphs", 16, 6, size_116 + "128 for 3 runs and 6 glyphs");
    changed("run from 127", 20, 127, "run 0 (U+007F to U+00A2) is not within U+0080 to U+10FFFF");
    changed("run backwards", 20, 0xA3, "run 0 (U+00A3 to U+00A2) is not within U+0080 to U+10FFFF");
    changed("run past U+10FFFF", 40, 0x110000, "run 2 (U+10FFFF to U+110000) is not within U+0080 to U+10FFFF");
    changed("run touching the one before", 28, 0xA3, "run 1 (U+00A3) does not start past the previous one");
    changed("run inside the one before", 28, 0xA1, "run 1 (U+00A1) does not start past the previous one");
    changed("runs holding more code points", 32, 0x3B2, "the runs hold 6 code points, not the 5 glyphs");
    {
        std::vector<unsigned char> p = good;
        p[44 + 1] |= 0x10;  // column 11 of glyph 0's top row
        cases.push_back({"a bit past the width", p, "a glyph row has bits past the cell's width"});
        p = good;
        p[44 + 30] = 1;
        cases.push_back({"padding not zero", p, "the bytes after the glyphs are not zero"});
    }
    changed("advance 1001", 76 + 8 * 3, 1001, "U+03B1 advance 1001 is out of range (0 to 1000)");
    changed("left 1001", 76 + 8 * 4 + 4, 1001, "U+10FFFF left 1001 is out of range (-1000 to 1000)");
    cases.push_back({"four bytes", std::vector<unsigned char>(4, 0), "section 'GLYF' is 4 bytes, less than its 20-byte header"});

    TempDir dir;
    const std::string path = dir.file("f.mxf");
    std::vector<std::vector<unsigned char>> files;
    for (const Case& c : cases) files.push_back(with(cells_bytes(), block_of(c.payload)));
    {  // Not signed again: the CRC, and two good sections.
        std::vector<unsigned char> bytes = with(cells_bytes(), block_of(good));
        bytes[kBlockStart + 16 + 8 + 44] ^= 0x40;
        cases.push_back({"a bit of a glyph", {}, "section 'GLYF' checksum does not match"});
        files.push_back(bytes);
        std::vector<unsigned char> twice = block_of(good);
        const std::vector<unsigned char> s(twice.begin() + 16, twice.end());
        twice.insert(twice.end(), s.begin(), s.end());
        set_le32(twice, 8, static_cast<uint32_t>(2 * s.size()));
        set_le32(twice, 12, mxfont::crc32(0, twice.data(), 12));
        cases.push_back({"two sections", {}, "the block holds two 'GLYF' sections"});
        files.push_back(with(cells_bytes(), twice));
        // Cut inside the section: the data ends before its length.
        const std::vector<unsigned char> whole = with(cells_bytes(), block_of(good));
        for (size_t n : {kBlockStart + 24, kBlockStart + 24 + 60, whole.size() - 1}) {
            cases.push_back({"cut at " + std::to_string(n), {}, "the block after the glyphs is cut short"});
            files.push_back(std::vector<unsigned char>(whole.begin(), whole.begin() + static_cast<long>(n)));
        }
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        write_bytes(path, files[i]);
        FontHolder f, s;
        SDL_ClearError();
        ASSERT_TRUE(SDL_read_font(&f.font, path.c_str()));
        EXPECT_EQ(SDL_GetError(), "'" + path + "': metrics block refused: " + cases[i].why);
        EXPECT_EQ(f.font.chars, nullptr);
        EXPECT_EQ(f.font.glyphs[127][10][2], (127 + 10 + 2) % 3 == 0 ? 5 : 0);
        EXPECT_EQ(f.font.glyphs[126][10][2], (126 + 10 + 2) % 3 == 0 ? 5 : 0);
        SDL_ClearError();
        ASSERT_TRUE(SDL_read_font_RW(&s.font, SDL_RWFromConstMem(files[i].data(), static_cast<int>(files[i].size())), 1));
        EXPECT_EQ(SDL_GetError(), "metrics block refused: " + cases[i].why);
        EXPECT_EQ(s.font.chars, nullptr);
    }
}

// A section whose length claims far more than the data holds is refused
// as cut short without first taking memory for the length.
TEST(FontChars, ALengthTheDataDoesNotBearOutIsCutShort) {
    std::vector<unsigned char> b = {'M', 'X', 'F', 'B'};
    put_le32(b, 1);
    put_le32(b, 1u << 30);
    put_le32(b, mxfont::crc32(0, b.data(), 12));
    for (char c : std::string("GLYF")) b.push_back(static_cast<unsigned char>(c));
    put_le32(b, (1u << 30) - 12);
    b.resize(b.size() + 100, 0);
    const std::vector<unsigned char> bytes = with(cells_bytes(), b);
    FontHolder f;
    SDL_ClearError();
    ASSERT_TRUE(SDL_read_font_RW(&f.font, SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1));
    EXPECT_STREQ(SDL_GetError(), "metrics block refused: the block after the glyphs is cut short");
    EXPECT_EQ(f.font.chars, nullptr);
}

// A program that changes the cells' size by hand after setting the glyphs
// cannot save glyphs of the old size: the save fails and says why.
TEST(FontChars, GlyphsOfAnotherSizeAreNotSaved) {
    FontHolder f;
    make_font(&f.font);
    const std::vector<unsigned char> bits = sample_bits();
    ASSERT_TRUE(SDL_set_font_chars(&f.font, kCodes.size(), kCodes.data(), bits.data(), nullptr));
    f.font.height = 2;  // the columns hold 3 cells: still safe to read
    std::vector<unsigned char> buffer(kBlockStart + 1000, 0xEE);
    SDL_ClearError();
    EXPECT_FALSE(SDL_write_font_RW(&f.font, SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size())), 1));
    EXPECT_STREQ(SDL_GetError(), "cannot write the font to the stream: its glyphs beyond code 127 cannot be saved: glyphs of 11 x 3 cells in a font of 11 x 2");
    EXPECT_EQ(buffer[0], 0xEE);
    EXPECT_EQ(SDL_get_font_char(&f.font, 0xA0, nullptr, nullptr), 0);
    f.font.height = kH;
}

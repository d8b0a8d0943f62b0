// Fonts that carry their metrics in the file: the block's bytes as the
// README defines them, round trips through files and streams, fonts
// without metrics written as before, and a damaged block refused while the
// font still reads.
#include <gtest/gtest.h>

#include <cstring>

#include "font/font.h"
#include "font/font_block.h"
#include "tests/font_check.h"
#include "tests/temp_dir.h"

namespace {

constexpr int kW = 3, kH = 4;
// The glyphs' bytes end here; the block starts here.
constexpr size_t kBlockStart = 16 + 128 * kW * kH * 4;
// Offsets within the block (README: "Font files that carry their spacing").
constexpr size_t kSection = 16, kPayload = kSection + 8;

int32_t cell_value(int c, int x, int y) { return c * 100 + x * 10 + y - 3000; }

SDL_FontMetrics sample_metrics() {
    SDL_FontMetrics m;
    std::memset(&m, 0, sizeof m);
    m.ascent = 17, m.descent = -4, m.line_skip = 21, m.baseline = 3, m.monospaced = 0;
    std::strcpy(m.name, "Test Sans \xC3\xA9");  // 12 bytes: the name's padding is 0
    for (int c = 0; c < 128; ++c) m.glyphs[c] = {c % 9, c % 5 - 2};
    return m;
}

// A patterned 3 x 4 font; with metrics when given.
void make_font(SDL_Font* font, const SDL_FontMetrics* metrics) {
    SDL_init_font(font, kW, kH, 0);
    font->blank = 7;
    for (int c = 0; c < 128; ++c)
        for (int x = 0; x < kW; ++x)
            for (int y = 0; y < kH; ++y) font->glyphs[c][x][y] = cell_value(c, x, y);
    ASSERT_TRUE(SDL_set_font_metrics(font, metrics));
}

// The file's bytes for the glyphs alone, built here from the format.
std::vector<unsigned char> glyph_bytes() {
    std::vector<unsigned char> bytes;
    for (int32_t v : {-100, kW, kH, 7}) put_le32(bytes, v);
    for (int c = 0; c < 128; ++c)
        for (int x = 0; x < kW; ++x)
            for (int y = 0; y < kH; ++y) put_le32(bytes, cell_value(c, x, y));
    return bytes;
}

uint32_t crc_of(const std::vector<unsigned char>& bytes, size_t from, size_t to) {
    return mxfont::crc32(0, bytes.data() + from, to - from);
}

void set_le32(std::vector<unsigned char>& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// One section: tag, length, payload and its CRC.
std::vector<unsigned char> section(const char* tag, const std::vector<unsigned char>& payload) {
    std::vector<unsigned char> s(tag, tag + 4);
    put_le32(s, static_cast<int32_t>(payload.size()));
    s.insert(s.end(), payload.begin(), payload.end());
    put_le32(s, static_cast<int32_t>(crc_of(s, 0, s.size())));
    return s;
}

// A block of the given sections, its header signed.
std::vector<unsigned char> block(const std::vector<std::vector<unsigned char>>& sections) {
    std::vector<unsigned char> body;
    for (const auto& s : sections) body.insert(body.end(), s.begin(), s.end());
    std::vector<unsigned char> b = {'M', 'X', 'F', 'B'};
    put_le32(b, 1);
    put_le32(b, static_cast<int32_t>(body.size()));
    put_le32(b, static_cast<int32_t>(crc_of(b, 0, 12)));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

std::vector<unsigned char> metrics_payload(const SDL_FontMetrics& m) {
    std::vector<unsigned char> p;
    for (int32_t v : {m.ascent, m.descent, m.line_skip, m.baseline, m.monospaced}) put_le32(p, v);
    for (const SDL_GlyphMetrics& g : m.glyphs) put_le32(p, g.advance), put_le32(p, g.left);
    const size_t n = std::strlen(m.name);
    put_le32(p, static_cast<int32_t>(n));
    p.insert(p.end(), m.name, m.name + n);
    while (p.size() % 4 != 0) p.push_back(0);
    return p;
}

std::vector<unsigned char> with(std::vector<unsigned char> a, const std::vector<unsigned char>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The section's CRC made right again after the payload was changed.
void resign(std::vector<unsigned char>& file) {
    const size_t start = kBlockStart + kSection, size = file.size() - 4 - start;
    set_le32(file, file.size() - 4, crc_of(file, start, start + size));
}

::testing::AssertionResult SameMetrics(const SDL_FontMetrics* got, const SDL_FontMetrics& want) {
    if (got == nullptr) return ::testing::AssertionFailure() << "no metrics";
    if (std::memcmp(got, &want, sizeof want) != 0) return ::testing::AssertionFailure() << "metrics differ";
    return ::testing::AssertionSuccess();
}

class FontHolder {
public:
    FontHolder() { SDL_zero(&font); }
    ~FontHolder() { SDL_free_font(&font); }
    SDL_Font font;
};

}  // namespace

TEST(FontBlock, Crc32IsTheCommonOne) {
    EXPECT_EQ(mxfont::crc32(0, "123456789", 9), 0xCBF43926u);
    EXPECT_EQ(mxfont::crc32(mxfont::crc32(0, "1234", 4), "56789", 5), 0xCBF43926u);
}

// The bytes written are the glyphs' bytes, and for a font with metrics the
// block as the README gives it, after them. A font without metrics writes
// exactly the glyphs' bytes, as it always has, and so does a font whose
// damaged block was refused.
TEST(FontBlock, BytesWrittenAreTheDocumentedOnes) {
    TempDir dir;
    const SDL_FontMetrics m = sample_metrics();
    FontHolder plain, carrying;
    make_font(&plain.font, nullptr);
    make_font(&carrying.font, &m);
    SDL_write_font(&plain.font, dir.file("plain.mxf").c_str());
    SDL_write_font(&carrying.font, dir.file("metrics.mxf").c_str());
    EXPECT_EQ(read_bytes(dir.file("plain.mxf")), glyph_bytes());
    const std::vector<unsigned char> want = with(glyph_bytes(), block({section("MTRC", metrics_payload(m))}));
    ASSERT_EQ(read_bytes(dir.file("metrics.mxf")), want);
    EXPECT_EQ(want.size(), kBlockStart + 16 + 8 + 1048 + 12 + 4);

    std::vector<unsigned char> damaged = want;
    damaged[kBlockStart + kPayload] ^= 1;
    write_bytes(dir.file("damaged.mxf"), damaged);
    FontHolder back;
    ASSERT_TRUE(SDL_read_font(&back.font, dir.file("damaged.mxf").c_str()));
    SDL_write_font(&back.font, dir.file("again.mxf").c_str());
    EXPECT_EQ(read_bytes(dir.file("again.mxf")), glyph_bytes());
}

// Through a file and through a stream the metrics come back as written,
// the cells too, and nothing is said.
TEST(FontBlock, RoundTripsThroughFilesAndStreams) {
    TempDir dir;
    SDL_FontMetrics m = sample_metrics();
    // The bounds themselves are kept.
    m.ascent = 1000, m.descent = -1000, m.line_skip = 1000, m.baseline = kH, m.monospaced = 1;
    m.glyphs[0] = {1000, -1000}, m.glyphs[127] = {0, 1000};
    std::memset(m.name, 'n', 63);
    m.name[63] = '\0';
    FontHolder f, from_file, from_stream;
    make_font(&f.font, &m);
    SDL_write_font(&f.font, dir.file("m.mxf").c_str());
    SDL_ClearError();
    ASSERT_TRUE(SDL_read_font(&from_file.font, dir.file("m.mxf").c_str()));
    EXPECT_STREQ(SDL_GetError(), "");
    EXPECT_TRUE(SameMetrics(from_file.font.metrics, m));

    std::vector<unsigned char> buffer(kBlockStart + 2000);
    ASSERT_TRUE(SDL_write_font_RW(&f.font, SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size())), 1));
    buffer.resize(read_bytes(dir.file("m.mxf")).size());
    EXPECT_EQ(buffer, read_bytes(dir.file("m.mxf")));
    ASSERT_TRUE(SDL_read_font_RW(&from_stream.font, SDL_RWFromConstMem(buffer.data(), static_cast<int>(buffer.size())), 1));
    EXPECT_STREQ(SDL_GetError(), "");
    EXPECT_TRUE(SameMetrics(from_stream.font.metrics, m));
    for (int c = 0; c < 128; ++c)
        for (int x = 0; x < kW; ++x)
            for (int y = 0; y < kH; ++y) ASSERT_EQ(from_stream.font.glyphs[c][x][y], cell_value(c, x, y));
}

// What a reader finds after the glyphs that it reads without a word: other
// data, a block with no sections, sections it does not know, data after
// the block.
TEST(FontBlock, DataThatIsNoBlockAndUnknownSectionsAreLeftAlone) {
    const SDL_FontMetrics m = sample_metrics();
    const auto metrics = section("MTRC", metrics_payload(m));
    struct Case {
        const char* name;
        std::vector<unsigned char> after;
        bool has_metrics;
    };
    const std::vector<Case> cases = {
        {"nothing", {}, false},
        {"other data", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', 0, 0, 0, 0}, false},
        {"three bytes of the magic", {'M', 'X', 'F'}, false},
        {"a block without sections", block({}), false},
        {"a section of its own before", block({section("UNIC", std::vector<unsigned char>(40, 9)), metrics}), true},
        {"a section of its own after", block({metrics, section("zz 1", {})}), true},
        {"data after the block", with(block({metrics}), {1, 2, 3, 4, 5}), true},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_bytes(dir.file("f.mxf"), with(glyph_bytes(), c.after));
        FontHolder f;
        SDL_ClearError();
        ASSERT_TRUE(SDL_read_font(&f.font, dir.file("f.mxf").c_str()));
        EXPECT_STREQ(SDL_GetError(), "");
        if (c.has_metrics) EXPECT_TRUE(SameMetrics(f.font.metrics, m));
        else EXPECT_EQ(f.font.metrics, nullptr);
        EXPECT_EQ(f.font.glyphs[127][2][3], cell_value(127, 2, 3));
    }
}

// Every damage, alone: the font reads (true, its cells whole), without
// metrics, and SDL's error says what was refused, for files and streams.
TEST(FontBlock, DamagedBlocksAreRefusedAndTheFontStillReads) {
    const SDL_FontMetrics m = sample_metrics();
    const std::vector<unsigned char> good = with(glyph_bytes(), block({section("MTRC", metrics_payload(m))}));
    const size_t b = kBlockStart, p = kBlockStart + kPayload;
    struct Case {
        std::string name;
        std::vector<unsigned char> bytes;
        std::string why;  // after "metrics block refused: "
    };
    std::vector<Case> cases;
    const std::string header_crc = "the block's header checksum does not match";
    const std::string section_crc = "section 'MTRC' checksum does not match";
    // Each field of the block changed alone.
    auto changed = [&](const std::string& name, size_t at, uint32_t value, const std::string& why) {
        std::vector<unsigned char> bytes = good;
        set_le32(bytes, at, value);
        cases.push_back({name, bytes, why});
    };
    changed("version", b + 4, 2, header_crc);
    changed("block length", b + 8, 1084 + 4, header_crc);
    changed("header CRC", b + 12, crc_of(good, b, b + 12) ^ 1, header_crc);
    changed("section tag", b + kSection, 0x5852544D /* MTRX */, "section 'MTRX' checksum does not match");
    changed("section tag not ASCII", b + kSection, 0x4352540D, "a section's tag is not four ASCII characters");
    changed("section length up", b + kSection + 4, 1060 + 4, "section 'MTRC' of 1064 bytes does not fit the block");
    changed("section length down", b + kSection + 4, 1060 - 4, section_crc);
    changed("section length odd", b + kSection + 4, 1059, "section 'MTRC' of 1059 bytes does not fit the block");
    const char* fields[] = {"ascent", "descent", "line skip", "baseline", "monospaced"};
    for (int i = 0; i < 5; ++i) changed(fields[i], p + 4 * i, 1 + 1000u * (i & 1), section_crc);
    changed("glyph 65 advance", p + 20 + 8 * 65, 3, section_crc);
    changed("glyph 65 left", p + 24 + 8 * 65, 3, section_crc);
    changed("name length", p + 1044, 11, section_crc);
    changed("name", p + 1048, 0x41414141, section_crc);
    changed("section CRC off by one bit", good.size() - 4, crc_of(good, b + kSection, good.size() - 4) ^ 0x80000000u,
            section_crc);

    // A version this reader does not know, signed as a writer of it would.
    {
        std::vector<unsigned char> bytes = good;
        set_le32(bytes, b + 4, 2);
        set_le32(bytes, b + 12, crc_of(bytes, b, b + 12));
        cases.push_back({"version 2, signed", bytes, "block version 2 is not one this reader knows (1)"});
        set_le32(bytes, b + 4, 1);
        set_le32(bytes, b + 8, 6);
        set_le32(bytes, b + 12, crc_of(bytes, b, b + 12));
        cases.push_back({"length 6, signed", bytes, "block length 6 is not a multiple of 4 from 0 to 1073741824"});
        set_le32(bytes, b + 8, 8);
        set_le32(bytes, b + 12, crc_of(bytes, b, b + 12));
        cases.push_back({"length 8, signed", bytes, "a section runs past the block's end"});
    }

    // Values out of bounds, each section signed again: the first value past
    // each limit (the limits themselves round-trip in the test above).
    struct Bound {
        const char* name;
        size_t at;
        int32_t value;
        const char* why;
    };
    const Bound bounds[] = {
        {"ascent 1001", 0, 1001, "ascent 1001 is out of range (0 to 1000)"},
        {"ascent -1", 0, -1, "ascent -1 is out of range (0 to 1000)"},
        {"descent 1", 4, 1, "descent 1 is out of range (-1000 to 0)"},
        {"descent -1001", 4, -1001, "descent -1001 is out of range (-1000 to 0)"},
        {"line skip 1001", 8, 1001, "line skip 1001 is out of range (0 to 1000)"},
        {"line skip -1", 8, -1, "line skip -1 is out of range (0 to 1000)"},
        {"baseline past the height", 12, kH + 1, "baseline 5 is out of range (0 to 4)"},
        {"baseline -1", 12, -1, "baseline -1 is out of range (0 to 4)"},
        {"monospaced 2", 16, 2, "monospaced 2 is out of range (0 to 1)"},
        {"advance 1001", 20 + 8 * 33, 1001, "glyph 33 advance 1001 is out of range (0 to 1000)"},
        {"advance -1", 20 + 8 * 33, -1, "glyph 33 advance -1 is out of range (0 to 1000)"},
        {"left 1001", 24 + 8 * 127, 1001, "glyph 127 left 1001 is out of range (-1000 to 1000)"},
        {"left -1001", 24, -1001, "glyph 0 left -1001 is out of range (-1000 to 1000)"},
        {"name length 64", 1044, 64, "name length 64 is out of range (0 to 63)"},
        {"name length 13 in 12 bytes", 1044, 13, "section 'MTRC' is 1060 bytes, not 1064 for a name of 13 bytes"},
        {"name length 9: padding not zero", 1044, 9, "the bytes after the name are not zero"},
        {"a control character in the name", 1048, 0x09414141, "the name is not UTF-8 text without control characters"},
        {"a zero byte in the name", 1048, 0x00414141, "the name is not UTF-8 text without control characters"},
        {"a lone continuation byte", 1048, 0x414141A9, "the name is not UTF-8 text without control characters"},
    };
    for (const Bound& o : bounds) {
        std::vector<unsigned char> bytes = good;
        set_le32(bytes, p + o.at, static_cast<uint32_t>(o.value));
        resign(bytes);
        cases.push_back({o.name, bytes, o.why});
    }
    {  // Two metrics sections.
        const auto s = section("MTRC", metrics_payload(m));
        cases.push_back({"two metrics sections", with(glyph_bytes(), block({s, s})), "the block holds two 'MTRC' sections"});
    }
    // Cut at every byte from the end of the magic to the last byte.
    for (size_t n = b + 4; n < good.size(); ++n)
        cases.push_back({"cut after " + std::to_string(n - b) + " bytes of the block",
                         std::vector<unsigned char>(good.begin(), good.begin() + static_cast<long>(n)),
                         "the block after the glyphs is cut short"});

    TempDir dir;
    const std::string path = dir.file("f.mxf");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_bytes(path, c.bytes);
        FontHolder f, s;
        SDL_ClearError();
        ASSERT_TRUE(SDL_read_font(&f.font, path.c_str()));
        EXPECT_EQ(SDL_GetError(), "'" + path + "': metrics block refused: " + c.why);
        EXPECT_EQ(f.font.metrics, nullptr);
        EXPECT_EQ(f.font.width, kW);
        EXPECT_EQ(f.font.glyphs[127][2][3], cell_value(127, 2, 3));
        SDL_ClearError();
        ASSERT_TRUE(SDL_read_font_RW(&s.font, SDL_RWFromConstMem(c.bytes.data(), static_cast<int>(c.bytes.size())), 1));
        EXPECT_EQ(SDL_GetError(), "metrics block refused: " + c.why);
        EXPECT_EQ(s.font.metrics, nullptr);
    }
}

// Metrics the reader would refuse are not written: the save fails before
// any byte, the old file stays, and the error names the value.
TEST(FontBlock, MetricsOutOfBoundsAreNotSaved) {
    TempDir dir;
    const std::string path = dir.file("f.mxf");
    write_bytes(path, {1, 2, 3});
    struct Case {
        void (*spoil)(SDL_FontMetrics&);
        const char* why;
    };
    const Case cases[] = {
        {[](SDL_FontMetrics& m) { m.ascent = 1001; }, "ascent 1001 is out of range (0 to 1000)"},
        {[](SDL_FontMetrics& m) { m.baseline = kH + 1; }, "baseline 5 is out of range (0 to 4)"},
        {[](SDL_FontMetrics& m) { m.glyphs[9].left = -1001; }, "glyph 9 left -1001 is out of range (-1000 to 1000)"},
        {[](SDL_FontMetrics& m) { std::memset(m.name, 'x', sizeof m.name); }, "the name is longer than 63 bytes"},
        {[](SDL_FontMetrics& m) { std::strcpy(m.name, "tab\there"); }, "the name is not UTF-8 text without control characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        FontHolder f;
        make_font(&f.font, nullptr);
        SDL_FontMetrics m = sample_metrics();
        c.spoil(m);
        f.font.metrics = new SDL_FontMetrics(m);  // as a program may set it by hand
        SDL_ClearError();
        SDL_write_font(&f.font, path.c_str());
        EXPECT_EQ(SDL_GetError(), "cannot save '" + path + "': its metrics cannot be saved: " + std::string(c.why));
        EXPECT_EQ(read_bytes(path), (std::vector<unsigned char>{1, 2, 3}));
        std::vector<unsigned char> buffer(kBlockStart + 2000, 0xEE);
        EXPECT_FALSE(SDL_write_font_RW(&f.font, SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size())), 1));
        EXPECT_EQ(SDL_GetError(), "cannot write the font to the stream: its metrics cannot be saved: " + std::string(c.why));
        EXPECT_EQ(buffer[0], 0xEE);
    }
}

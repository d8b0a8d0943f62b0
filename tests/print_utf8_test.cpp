// UTF-8 text in the layout of SDL_PrintText: every case drawn against a
// twin font whose ASCII digits hold, as cells, the glyphs the UTF-8 text
// should show (the font's glyphs beyond 127, U+FFFD's glyph, the box), so
// that each UTF-8 print must equal a 7-bit print of the twin; for every
// form (formatted and plain, scaled and not, prepared and not, surfaces of
// each pixel size), with missing characters, the replacement choices,
// invalid UTF-8 and mixed scripts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "draw/draw.h"
#include "tests/surface_check.h"

namespace {

constexpr int kW = 6, kH = 5;
constexpr uint32_t kCodes[] = {0xE9, 0x416, 0x4E2D, 0xFFFD};

bool ascii_cell(int c, int x, int y) { return x >= 1 && (c * 7 + x * 3 + y) % 4 == 0; }
// Glyph i beyond 127: a pattern of its own, ink in column 5 for some rows.
bool char_cell(int i, int x, int y) { return x >= 1 && (i * 5 + x + 2 * y) % 3 == 0; }
// The box: the outline of columns 1 to 5 and rows 0 to 4.
bool box_cell(int x, int y) { return x >= 1 && (x == 1 || x == kW - 1 || y == 0 || y == kH - 1); }

class FontHolder {
public:
    FontHolder() { SDL_zero(&font); }
    ~FontHolder() { SDL_free_font(&font); }
    SDL_Font font;
};

// The font: ASCII glyphs, and (with fffd) U+FFFD, or (without) the other
// three glyphs beyond 127 only.
void make_font(SDL_Font* font, bool fffd) {
    SDL_init_font(font, kW, kH, 0);
    for (int c = 33; c < 128; ++c)
        for (int x = 0; x < kW; ++x)
            for (int y = 0; y < kH; ++y) font->glyphs[c][x][y] = ascii_cell(c, x, y) ? 9 : 0;
    std::vector<unsigned char> bits;
    const size_t count = fffd ? 4 : 3;
    for (size_t i = 0; i < count; ++i)
        for (int y = 0; y < kH; ++y) {
            unsigned char row = 0;
            for (int x = 0; x < kW; ++x) row |= char_cell(static_cast<int>(i), x, y) ? 0x80 >> x : 0;
            bits.push_back(row);
        }
    ASSERT_TRUE(SDL_set_font_chars(font, count, kCodes, bits.data(), nullptr));
}

// The twin: the same ASCII glyphs, and '1' to '4' holding the glyphs
// beyond 127 in the order of kCodes, '5' the box.
void make_twin(SDL_Font* font) {
    make_font(font, false);
    SDL_set_font_chars(font, 0, nullptr, nullptr, nullptr);
    for (int x = 0; x < kW; ++x)
        for (int y = 0; y < kH; ++y) {
            for (int i = 0; i < 4; ++i) font->glyphs['1' + i][x][y] = char_cell(i, x, y) ? 9 : 0;
            font->glyphs['5'][x][y] = box_cell(x, y) ? 9 : 0;
        }
}

struct Case {
    const char* name;
    std::string text;    // UTF-8
    std::string twin;    // what the twin prints for it with U+FFFD held
    std::string no_fffd; // ... with the font lacking U+FFFD (the box)
    std::string none;    // ... with no replacement
    int replaced;
};

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"ASCII", "Hello, world!", "Hello, world!", "Hello, world!", "Hello, world!", 0},
        {"Latin", "caf\xC3\xA9", "caf1", "caf1", "caf1", 0},
        {"mixed scripts in one line", "a\xC3\xA9 \xD0\x96\xE4\xB8\xAD!", "a1 23!", "a1 23!", "a1 23!", 0},
        {"two lines", "\xD0\x96\n\xE4\xB8\xAD" "x", "2\n3x", "2\n3x", "2\n3x", 0},
        {"a missing character", "a\xC3\xA8" "b", "a4b", "a5b", "ab", 1},
        // U+FFFD written is a character like the others: held (and not a
        // replacement) where the font has it, even with no replacement chosen.
        {"U+FFFD written", "x\xEF\xBF\xBD", "x4", "x5", "x4", -1},
        {"a lone byte", "a\x80" "b\xFF", "a4b4", "a5b5", "ab", 2},
        {"overlong", "\xC0\xAF" "a\xE0\x80\xAF", "44a444", "55a555", "a", 5},
        {"a surrogate", "\xED\xA0\x80", "444", "555", "", 3},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "4444", "5555", "", 4},
        {"cut by ASCII", "\xE4\xB8" "a", "4a", "5a", "a", 1},
        {"ending inside a sequence", "ab\xF0\x9F\x98", "ab4", "ab5", "ab", 1},
        {"a missing four-byte character", "\xF0\x9F\x98\x80!", "4!", "5!", "!", 1},
    };
    return all;
}

enum class Form { formatted, plain };

void print_utf8(SDL_Surface* s, SDL_Font* f, bool scaled, Form form, const std::string& text) {
    if (form == Form::formatted && scaled) SDL_PrintUTF8Sized(s, f, 3, 2, 9, 7, 0xFFFFFF, "%s", text.c_str());
    if (form == Form::formatted && !scaled) SDL_PrintUTF8(s, f, 3, 2, 0xFFFFFF, "%s", text.c_str());
    if (form == Form::plain && scaled) SDL_PrintStringUTF8Sized(s, f, 3, 2, 9, 7, 0xFFFFFF, text.c_str());
    if (form == Form::plain && !scaled) SDL_PrintStringUTF8(s, f, 3, 2, 0xFFFFFF, text.c_str());
}

SDL_TextSize measure_utf8(SDL_Font* f, bool scaled, Form form, const std::string& text, int* replaced) {
    if (form == Form::formatted && scaled) return SDL_MeasureUTF8Sized(f, 3, 2, 9, 7, replaced, "%s", text.c_str());
    if (form == Form::formatted) return SDL_MeasureUTF8(f, 3, 2, replaced, "%s", text.c_str());
    if (scaled) return SDL_MeasureStringUTF8Sized(f, 3, 2, 9, 7, text.c_str(), replaced);
    return SDL_MeasureStringUTF8(f, 3, 2, text.c_str(), replaced);
}

}  // namespace

TEST(PrintUtf8, DrawsAsTheTwinFontsCellsSay) {
    for (int choice = 0; choice < 3; ++choice)  // U+FFFD held, lacked (the box), no replacement
        for (bool prepared : {false, true})
            for (bool scaled : {false, true})
                for (Form form : {Form::formatted, Form::plain})
                    for (int bits : {8, 32}) {
                        FontHolder f, twin;
                        make_font(&f.font, choice != 1);
                        make_twin(&twin.font);
                        if (choice == 2) {
                            ASSERT_TRUE(SDL_set_font_replacement(&f.font, SDL_REPLACE_NONE));
                        }
                        if (prepared) SDL_prepare_font(&f.font), SDL_prepare_font(&twin.font);
                        for (const Case& c : cases()) {
                            SCOPED_TRACE(::testing::Message()
                                         << c.name << ", choice " << choice << ", prepared " << prepared << ", scaled "
                                         << scaled << ", " << (form == Form::plain ? "plain" : "formatted") << ", "
                                         << bits << " bits");
                            const std::string& want = choice == 0 ? c.twin : choice == 1 ? c.no_fffd : c.none;
                            SurfacePtr got = make_surface(bits, 200, 40), expected = make_surface(bits, 200, 40);
                            print_utf8(got.get(), &f.font, scaled, form, c.text);
                            if (scaled) SDL_PrintStringSized(expected.get(), &twin.font, 3, 2, 9, 7, 0xFFFFFF, want.c_str());
                            else SDL_PrintString(expected.get(), &twin.font, 3, 2, 0xFFFFFF, want.c_str());
                            Picture picture(200, 40);
                            for (int y = 0; y < 40; ++y)
                                for (int x = 0; x < 200; ++x) picture.set(x, y, pixel_at(expected.get(), x, y));
                            ASSERT_TRUE(SurfaceMatches(got.get(), picture));

                            int replaced = -1;
                            const SDL_TextSize size = measure_utf8(&f.font, scaled, form, c.text, &replaced);
                            const SDL_TextSize twin_size = scaled ? SDL_MeasureStringSized(&twin.font, 3, 2, 9, 7, want.c_str())
                                                                  : SDL_MeasureString(&twin.font, 3, 2, want.c_str());
                            EXPECT_EQ(size.w, twin_size.w);
                            EXPECT_EQ(size.h, twin_size.h);
                            EXPECT_EQ(replaced, c.replaced >= 0 ? c.replaced : choice == 1 ? 1 : 0);
                        }
                    }
}

// The 7-bit calls are unchanged: bytes from 128 draw nothing and move
// nothing, whatever glyphs the font holds beyond 127.
TEST(PrintUtf8, TheSevenBitCallsStillDrawNothingForBytesFrom128) {
    FontHolder f;
    make_font(&f.font, true);
    SurfacePtr a = make_surface(32, 100, 20), b = make_surface(32, 100, 20);
    SDL_PrintString(a.get(), &f.font, 0, 0, 0xFFFFFF, "caf\xC3\xA9 \xD0\x96!");
    SDL_PrintString(b.get(), &f.font, 0, 0, 0xFFFFFF, "caf !");
    Picture picture(100, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 100; ++x) picture.set(x, y, pixel_at(b.get(), x, y));
    EXPECT_TRUE(SurfaceMatches(a.get(), picture));
    const SDL_TextSize s = SDL_MeasureText(&f.font, 0, 0, "%s", "\xE4\xB8\xAD");
    EXPECT_EQ(s.w, 0);
    EXPECT_EQ(s.h, 0);
}

// Text cut after 4999 bytes loses the character the cut would split, not
// drawn as a replacement; a NULL text replaces nothing.
TEST(PrintUtf8, ACutNeverSplitsACharacter) {
    FontHolder f;
    make_font(&f.font, true);
    for (size_t ascii : {4997u, 4998u}) {
        const std::string text = std::string(ascii, 'a') + "\xC3\xA9";
        int replaced = -1;
        const SDL_TextSize cut = SDL_MeasureStringUTF8(&f.font, 0, 0, text.c_str(), &replaced);
        const SDL_TextSize want = SDL_MeasureString(&f.font, 0, 0, std::string(ascii, 'a').c_str());
        EXPECT_EQ(replaced, 0) << ascii;
        if (ascii == 4998) EXPECT_EQ(cut.w, want.w);
        else EXPECT_GT(cut.w, want.w);  // 4999 bytes: the character is whole
    }
    int replaced = -1;
    SDL_ClearError();
    const SDL_TextSize none = SDL_MeasureStringUTF8(&f.font, 0, 0, nullptr, &replaced);
    EXPECT_EQ(none.w, 0);
    EXPECT_EQ(replaced, 0);
    EXPECT_STREQ(SDL_GetError(), "SDL_MeasureStringUTF8: no text");
}

// Text on its own surface is cut as printing cuts it: the character the
// cut after 4999 bytes would split goes, never drawn as a replacement.
TEST(PrintUtf8, ARenderedCutNeverSplitsACharacter) {
    FontHolder f;
    make_font(&f.font, true);
    SDL_TextStyle style{};
    style.flags = SDL_TEXT_UTF8;
    auto width = [&](const std::string& text) {
        SDL_Surface* s = SDL_RenderLayoutSolid(&f.font, &style, SDL_Color{255, 255, 255, 0}, text.c_str());
        EXPECT_NE(s, nullptr) << SDL_GetError();
        const int w = s != nullptr ? s->w : -1;
        SDL_FreeSurface(s);
        return w;
    };
    // Short lines, then the widest last, so that the surface stays small
    // and its width is the last line's.
    std::string lines;
    for (int i = 0; i < 2495; ++i) lines += "a\n";
    for (size_t last : {7u, 8u}) {
        const std::string ascii = lines + std::string(last, 'a');
        const int cut = width(ascii + "\xC3\xA9"), want = width(ascii);
        if (last == 8) EXPECT_EQ(cut, want);
        else EXPECT_GT(cut, want);  // 4999 bytes: the character is whole
    }
}

// The replacement choice: values outside the three are refused, and a font
// returns to the default when it is read or initialised again.
TEST(PrintUtf8, TheReplacementChoice) {
    FontHolder f;
    make_font(&f.font, true);
    EXPECT_EQ(SDL_get_font_replacement(&f.font), SDL_REPLACE_GLYPH);
    EXPECT_TRUE(SDL_set_font_replacement(&f.font, SDL_REPLACE_BOX));
    EXPECT_EQ(SDL_get_font_replacement(&f.font), SDL_REPLACE_BOX);
    SDL_ClearError();
    EXPECT_FALSE(SDL_set_font_replacement(&f.font, 3));
    EXPECT_STREQ(SDL_GetError(), "SDL_set_font_replacement: not SDL_REPLACE_GLYPH, _NONE or _BOX");
    EXPECT_FALSE(SDL_set_font_replacement(&f.font, -1));
    EXPECT_EQ(SDL_get_font_replacement(&f.font), SDL_REPLACE_BOX);
    // Replacing the glyphs keeps the choice; the box is drawn although U+FFFD is held.
    const uint32_t code = 0xE9;
    const unsigned char bits[kH] = {0x80, 0, 0, 0, 0};
    ASSERT_TRUE(SDL_set_font_chars(&f.font, 1, &code, bits, nullptr));
    EXPECT_EQ(SDL_get_font_replacement(&f.font), SDL_REPLACE_BOX);
    int replaced = 0;
    const SDL_TextSize box = SDL_MeasureStringUTF8(&f.font, 0, 0, "\xEF\xBF\xBD", &replaced);
    EXPECT_EQ(box.w, kW);  // to its rightmost column, 5
    EXPECT_EQ(box.h, kH);
    EXPECT_EQ(replaced, 1);
    // A font without glyphs beyond 127 keeps a choice too, and writes as before.
    FontHolder plain;
    SDL_init_font(&plain.font, 2, 2, 0);
    EXPECT_TRUE(SDL_set_font_replacement(&plain.font, SDL_REPLACE_NONE));
    EXPECT_EQ(SDL_get_font_replacement(&plain.font), SDL_REPLACE_NONE);
    EXPECT_EQ(SDL_font_char_count(&plain.font), 0u);
    std::vector<unsigned char> buffer(16 + 128 * 16 + 64, 0xEE);
    ASSERT_TRUE(SDL_write_font_RW(&plain.font, SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size())), 1));
    EXPECT_EQ(buffer[16 + 128 * 16], 0xEE);  // nothing after the glyphs
    SDL_init_font(&plain.font, 2, 2, 0);
    EXPECT_EQ(SDL_get_font_replacement(&plain.font), SDL_REPLACE_GLYPH);
    EXPECT_TRUE(SDL_set_font_replacement(&plain.font, SDL_REPLACE_GLYPH));
    EXPECT_EQ(plain.font.chars, nullptr);
}

namespace {

// Metrics for the font and its twin: the same for ASCII, and for the
// glyphs beyond 127 (the twin's digits) advances and placements of their own.
SDL_FontMetrics twin_metrics() {
    SDL_FontMetrics m{};
    m.ascent = 4, m.descent = -2, m.line_skip = 7, m.baseline = 4, m.monospaced = 0;
    for (int c = 0; c < 128; ++c) m.glyphs[c] = SDL_GlyphMetrics{3 + c % 4, -(c % 3)};
    return m;
}
const SDL_GlyphMetrics kCharMetrics[] = {{4, -1}, {8, 1}, {7, 0}, {5, -2}};

}  // namespace

// The layout by the metrics with SDL_TEXT_UTF8: glyphs beyond 127 placed
// and advancing by their own metrics, the box by the cell width, nothing
// by nothing; against the twin, whose digits carry those metrics, for
// plain, scaled, wrapped and centred, bold and italic styles, and the
// measured layout the same but for the replaced count.
TEST(PrintUtf8, TheLayoutByMetricsTakesUtf8) {
    const SDL_TextStyle styles[] = {
        {0, 0, 0, SDL_ALIGN_LEFT, 0, 0, 0, 0},
        {12, 10, 0, SDL_ALIGN_LEFT, 1, 0, 0, 0},
        {0, 0, 20, SDL_ALIGN_CENTER, 0, 0, SDL_TEXT_WRAP, 0},
        {0, 0, 0, SDL_ALIGN_LEFT, 0, 0, SDL_TEXT_BOLD | SDL_TEXT_ITALIC | SDL_TEXT_UNDERLINE, 0},
    };
    for (int choice = 0; choice < 3; ++choice)
        for (bool prepared : {false, true})
            for (const SDL_TextStyle& style : styles) {
                FontHolder f, twin;
                make_font(&f.font, choice != 1);
                const SDL_FontMetrics m = twin_metrics();
                ASSERT_TRUE(SDL_set_font_metrics(&f.font, &m));
                {  // the font's glyphs beyond 127 with their own metrics
                    std::vector<unsigned char> bits(4 * kH);
                    for (int i = 0; i < 4; ++i)
                        for (int y = 0; y < kH; ++y)
                            for (int x = 0; x < kW; ++x)
                                if (char_cell(i, x, y)) bits[static_cast<size_t>(i * kH + y)] |= static_cast<unsigned char>(0x80 >> x);
                    ASSERT_TRUE(SDL_set_font_chars(&f.font, choice != 1 ? 4 : 3, kCodes, bits.data(), kCharMetrics));
                }
                if (choice == 2) {
                    ASSERT_TRUE(SDL_set_font_replacement(&f.font, SDL_REPLACE_NONE));
                }
                make_twin(&twin.font);
                SDL_FontMetrics tm = m;
                for (int i = 0; i < 4; ++i) tm.glyphs['1' + i] = kCharMetrics[i];
                tm.glyphs['5'] = SDL_GlyphMetrics{kW, 0};
                ASSERT_TRUE(SDL_set_font_metrics(&twin.font, &tm));
                if (prepared) SDL_prepare_font(&f.font), SDL_prepare_font(&twin.font);
                SDL_TextStyle utf8 = style;
                utf8.flags |= SDL_TEXT_UTF8;
                for (const Case& c : cases()) {
                    SCOPED_TRACE(::testing::Message() << c.name << ", choice " << choice << ", prepared " << prepared
                                                      << ", flags " << style.flags << ", glyph_w " << style.glyph_w);
                    const std::string& want = choice == 0 ? c.twin : choice == 1 ? c.no_fffd : c.none;
                    SurfacePtr got = make_surface(32, 220, 60), expected = make_surface(32, 220, 60);
                    SDL_PrintLayoutString(got.get(), &f.font, 3, 2, 0xFFFFFF, &utf8, c.text.c_str());
                    SDL_PrintLayout(expected.get(), &twin.font, 3, 2, 0xFFFFFF, &style, "%s", want.c_str());
                    Picture picture(220, 60);
                    for (int y = 0; y < 60; ++y)
                        for (int x = 0; x < 220; ++x) picture.set(x, y, pixel_at(expected.get(), x, y));
                    ASSERT_TRUE(SurfaceMatches(got.get(), picture));
                    SDL_TextMetrics a = SDL_MeasureLayout(&f.font, &utf8, "%s", c.text.c_str());
                    const SDL_TextMetrics b = SDL_MeasureLayoutString(&twin.font, &style, want.c_str());
                    EXPECT_EQ(a.replaced, c.replaced >= 0 ? c.replaced : choice == 1 ? 1 : 0);
                    EXPECT_EQ(b.replaced, 0);
                    a.replaced = 0;
                    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
                }
            }
}

// One glyph beyond 127 as the layout draws it, with SDL_TEXT_UTF8 only.
TEST(PrintUtf8, GlyphLayoutTakesCodePointsWithUtf8) {
    FontHolder f;
    make_font(&f.font, true);
    SDL_TextStyle utf8{};
    utf8.flags = SDL_TEXT_UTF8;
    int advance = -1;
    SDL_TextRect ink;
    EXPECT_FALSE(SDL_GlyphLayout(&f.font, nullptr, 0x416, &advance, &ink));
    ASSERT_TRUE(SDL_GlyphLayout(&f.font, &utf8, 0x416, &advance, &ink));
    // Worked out from the ink: columns 1 to 5 of glyph 1's pattern.
    EXPECT_EQ(advance, 6);
    EXPECT_EQ(ink.x, 0);
    EXPECT_EQ(ink.w, 5);
    ASSERT_TRUE(SDL_GlyphLayout(&f.font, &utf8, 0x10FFFF, &advance, &ink));  // lacked: U+FFFD's glyph
    int fffd = -1;
    ASSERT_TRUE(SDL_GlyphLayout(&f.font, &utf8, 0xFFFD, &fffd, nullptr));
    EXPECT_EQ(advance, fffd);
    EXPECT_FALSE(SDL_GlyphLayout(&f.font, &utf8, 0x110000, &advance, &ink));
}

// A prepared print draws what it can in one loop and leaves the rest of
// the text (from a character the font lacks, or one not yet drawn on the
// surface's layout) to the general walk, which must go on with the pen,
// the last advance and the line's deepest row as they stood. Glyphs of
// other depths make a lost line step show; each text is printed twice, so
// that the second print draws its glyphs beyond 127 in the loop.
TEST(PrintUtf8, APreparedPrintGoesOnWhereItsLoopStopped) {
    constexpr int w = 7, h = 9;
    // U+00A0 without ink: it moves the pen by the last advance.
    constexpr uint32_t codes[] = {0xA0, 0x416, 0x417, 0x418, 0x419, 0x41A, 0x41B};
    auto make = [&](SDL_Font* font) {
        SDL_init_font(font, w, h, 0);
        for (int c = 33; c < 128; ++c)
            for (int x = 1; x < w; ++x)
                for (int y = 0; y <= c % h; ++y) font->glyphs[c][x][y] = (x + y + c) % 2 ? 1 : 0;
        std::vector<unsigned char> bits;
        for (int i = 0; i < 7; ++i)
            for (int y = 0; y < h; ++y)
                bits.push_back(i > 0 && y <= (i * 4) % h ? static_cast<unsigned char>(0x7E >> (i % 2)) : 0);
        ASSERT_TRUE(SDL_set_font_chars(font, 7, codes, bits.data(), nullptr));
    };
    FontHolder prepared, plain;
    make(&prepared.font);
    make(&plain.font);
    SDL_prepare_font(&prepared.font);
    ASSERT_NE(prepared.font.prepared, nullptr);
    const char* texts[] = {
        "Ab\xD0\x96\nc",                  // a glyph drawn here first, after deeper ones, then a new line
        "Ab\xC2\xA0" "c\xC2\xA0" "d",         // one without ink, first after the glyph it moves by
        "\xD0\x97x\n\xD0\x98",            // one at the start of each line
        "q\xC3\xA8 y\nZ",                 // a character the font lacks, after the deepest glyph
        "g\xD0\x99 \xD0\x9A\n\n\xD0\x9B",  // spaces and an empty line
        "\xD0\x96\xD0\x97\xD0\x98\xD0\x99\xD0\x9A\xD0\x9B" "AbcdefghijklmnopqrstuvwxyzAbcdefgh",  // past the right edge
    };
    for (int bits : {8, 32})
        for (int round = 0; round < 2; ++round)
            for (const char* text : texts)
                for (int x : {2, -3}) {
                    SCOPED_TRACE(::testing::Message() << bits << " bits, round " << round << ", x " << x << ": " << text);
                    SurfacePtr got = make_surface(bits, 160, 40), want = make_surface(bits, 160, 40);
                    SDL_PrintStringUTF8(got.get(), &prepared.font, x, 1, 0xFFFFFF, text);
                    SDL_PrintStringUTF8(want.get(), &plain.font, x, 1, 0xFFFFFF, text);
                    int differ = 0;
                    for (int py = 0; py < 40; ++py)
                        for (int px = 0; px < 160; ++px) differ += pixel_at(got.get(), px, py) != pixel_at(want.get(), px, py);
                    EXPECT_EQ(differ, 0);
                }
}

// A glyph beyond 127 deeper than all of the 128, on a line whose 128 fit
// above the clip rectangle's bottom edge, is cut at that edge like any
// glyph the edge crosses, also once its offsets are made (by a print on
// another surface of the same layout, where it fits).
TEST(PrintUtf8, APreparedGlyphDeeperThanThe128IsCutAtTheClipsBottom) {
    constexpr int w = 6, h = 8;
    auto make = [&](SDL_Font* font) {
        SDL_init_font(font, w, h, 0);
        for (int c = 'A'; c <= 'Z'; ++c)
            for (int x = 1; x < w; ++x)
                for (int y = 0; y < 2; ++y) font->glyphs[c][x][y] = 1;
        const uint32_t code = 0x416;
        const unsigned char bits[h] = {0x78, 0x78, 0x78, 0x78, 0x78, 0x78, 0x78, 0x78};
        ASSERT_TRUE(SDL_set_font_chars(font, 1, &code, bits, nullptr));
    };
    FontHolder prepared, plain;
    make(&prepared.font);
    make(&plain.font);
    SDL_prepare_font(&prepared.font);
    ASSERT_NE(prepared.font.prepared, nullptr);
    for (int bits : {8, 32})
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(::testing::Message() << bits << " bits, round " << round);
            SurfacePtr got = make_surface(bits, 40, 20), want = make_surface(bits, 40, 20);
            if (round == 1) {
                SurfacePtr other = make_surface(bits, 40, 20);
                SDL_PrintStringUTF8(other.get(), &prepared.font, 2, 2, 0xFFFFFF, "\xD0\x96");
            }
            SDL_Rect clip{0, 0, 40, 6};
            SDL_SetClipRect(got.get(), &clip);
            SDL_SetClipRect(want.get(), &clip);
            SDL_PrintStringUTF8(got.get(), &prepared.font, 2, 2, 0xFFFFFF, "A\xD0\x96" "A");
            SDL_PrintStringUTF8(want.get(), &plain.font, 2, 2, 0xFFFFFF, "A\xD0\x96" "A");
            int differ = 0, below = 0, drawn = 0;
            for (int py = 0; py < 20; ++py)
                for (int px = 0; px < 40; ++px) {
                    differ += pixel_at(got.get(), px, py) != pixel_at(want.get(), px, py);
                    below += py >= 6 && pixel_at(got.get(), px, py) != 0;
                    drawn += pixel_at(got.get(), px, py) != 0;
                }
            EXPECT_EQ(differ, 0);
            EXPECT_EQ(below, 0);
            EXPECT_EQ(drawn, 2 * 5 * 2 + 4 * 4);  // two A's, and the Zhe's rows 0 to 3 (drawn rows 2 to 5)
        }
}

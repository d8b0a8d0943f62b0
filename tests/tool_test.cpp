// The converter against FreeType's own rendering, and the mxfont command's
// outputs and errors.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fcntl.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <sstream>

#include "char_list.h"
#include "cli.h"
#include "commands.h"
#include "convert.h"
#include "png_file.h"
#include "draw/draw.h"
#include "tests/reference_print.h"
#include "tests/surface_check.h"
#include "tests/open_descriptors.h"
#include "tests/temp_dir.h"

namespace {

// Bitmap of code c in the tiny BDF font: 4 x 6, a frame (so the ink box is
// the whole bitmap) around two rows that spell the code's low bits.
bool tiny_bit(int c, int x, int y) {
    if (x == 0 || x == 3 || y == 0 || y == 5) return true;
    return ((c >> ((y - 1) * 2 + (x - 1))) & 1) != 0;
}

// A BDF font of codes 32..126 (less those `missing`): 4 x 6 bitmaps, one
// row below the baseline, advance 6, in the character set `charset`.
std::string tiny_bdf(const std::vector<int>& missing = {}, const std::string& charset = "iso10646-1") {
    std::ostringstream out;
    auto is_missing = [&](int c) { return std::find(missing.begin(), missing.end(), c) != missing.end(); };
    int count = 0;
    for (int c = 32; c <= 126; ++c) count += !is_missing(c);
    const std::string registry = charset.substr(0, charset.find('-')), encoding = charset.substr(charset.find('-') + 1);
    out << "STARTFONT 2.1\nFONT -test-tiny-medium-r-normal--6-60-75-75-c-60-" << charset << "\nSIZE 6 75 75\n"
        << "FONTBOUNDINGBOX 4 6 0 -1\nSTARTPROPERTIES 4\nFONT_ASCENT 5\nFONT_DESCENT 1\n"
        << "CHARSET_REGISTRY \"" << registry << "\"\nCHARSET_ENCODING \"" << encoding << "\"\nENDPROPERTIES\n"
        << "CHARS " << count << "\n";
    for (int c = 32; c <= 126; ++c) {
        if (is_missing(c)) continue;
        out << "STARTCHAR c" << c << "\nENCODING " << c << "\nSWIDTH 1000 0\nDWIDTH 6 0\nBBX 4 6 0 -1\nBITMAP\n";
        for (int y = 0; y < 6; ++y) {
            int bits = 0;
            for (int x = 0; x < 4; ++x) bits |= tiny_bit(c, x, y) << (7 - x);
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(bits & 0xFF));  // one byte: two digits
            out << hex << "\n";
        }
        out << "ENDCHAR\n";
    }
    out << "ENDFONT\n";
    return out.str();
}

void write_text(const std::string& path, const std::string& text) {
    write_bytes(path, std::vector<unsigned char>(text.begin(), text.end()));
}

using mxfont::FontHolder;

bool convert(const std::string& path, const mxfont::ConvertOptions& options, SDL_Font* font,
             mxfont::ConvertReport* report = nullptr) {
    mxfont::ConvertReport r;
    std::string error;
    bool ok = mxfont::convert_font(path.c_str(), options, font, report ? *report : r, error);
    EXPECT_TRUE(ok) << error;
    return ok;
}

// The rightmost drawn column of a glyph, or -1.
int rightmost(const SDL_Font& f, int c) {
    for (int x = f.width - 1; x >= 0; --x)
        for (int y = 0; y < f.height; ++y)
            if (f.glyphs[c][x][y] != f.blank) return x;
    return -1;
}

}  // namespace

// In each character set, the same cells: a BDF font in a character set other
// than Unicode is read through its own charmap, whose low half is ASCII.
TEST(Convert, TinyBdfConvertsCellForCellInEveryCharacterSet) {
    // JIS X 0201 is none of the sets known to be ASCII below 128: it is read
    // as the font's only charmap.
    for (const char* charset : {"iso10646-1", "iso8859-5", "koi8-r", "microsoft-cp1251", "jisx0201.1976-0"}) {
        SCOPED_TRACE(charset);
        TempDir dir;
        write_text(dir.file("tiny.bdf"), tiny_bdf({}, charset));
        FontHolder f;
        mxfont::ConvertReport report;
        ASSERT_TRUE(convert(dir.file("tiny.bdf"), {}, &f.font, &report));
        // Cell: advance 6 + 1 columns; 5 rows above the baseline and 1 below.
        // Ink ends at the advance: columns 3..6.
        ASSERT_EQ(f.font.width, 7);
        ASSERT_EQ(f.font.height, 6);
        EXPECT_EQ(report.layout.above, 5);
        EXPECT_EQ(f.font.blank, 0);
        for (int c = 0; c < 128; ++c)
            for (int x = 0; x < 7; ++x)
                for (int y = 0; y < 6; ++y) {
                    const bool want = c >= 32 && c <= 126 && x >= 3 && tiny_bit(c, x - 3, y);
                    ASSERT_EQ(f.font.glyphs[c][x][y], want ? 1 : 0) << "code " << c << " (" << x << ", " << y << ")";
                }
    }
}

struct FidelityCase {
    const char* path;
    int size;
    int face;
};

void PrintTo(const FidelityCase& c, std::ostream* os) { *os << c.path << " face " << c.face << " at " << c.size << " px"; }

class Fidelity : public ::testing::TestWithParam<FidelityCase> {};

// Every glyph equals FreeType's monochrome bitmap, placed on the shared
// baseline with its ink ending at its advance (but not starting before
// column 2); printing a line, no two glyphs touch.
TEST_P(Fidelity, GlyphsAreFreeTypesBitmapsAtTheDocumentedPlace) {
    const FidelityCase& fc = GetParam();
    FontHolder f;
    mxfont::ConvertOptions options;
    options.size_px = fc.size;
    options.face = fc.face;
    mxfont::ConvertReport report;
    ASSERT_TRUE(convert(fc.path, options, &f.font, &report));
    EXPECT_EQ(report.size_px, fc.size);

    FT_Library lib;
    FT_Face face;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    ASSERT_EQ(FT_New_Face(lib, fc.path, fc.face, &face), 0);
    // Fonts in other character sets than Unicode have that one charmap,
    // which FreeType does not select.
    if (face->charmap == nullptr) {
        ASSERT_EQ(face->num_charmaps, 1);
        FT_Set_Charmap(face, face->charmaps[0]);
    }
    if (FT_IS_SCALABLE(face)) {
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(fc.size));
    } else {  // the strike of that pixel size
        int strike = -1;
        for (int i = 0; i < face->num_fixed_sizes; ++i)
            if ((face->available_sizes[i].y_ppem + 32) >> 6 == fc.size) strike = i;
        ASSERT_GE(strike, 0);
        FT_Select_Size(face, strike);
    }
    // The font carries the face's spacing: FreeType's line metrics, and for
    // each glyph its advance and a `left` that puts its ink where the face
    // does from the pen, whatever column the cells hold it in.
    const SDL_FontMetrics* m = f.font.metrics;
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->ascent, (face->size->metrics.ascender + 63) / 64);
    EXPECT_EQ(m->descent, -((-face->size->metrics.descender + 63) / 64));
    EXPECT_EQ(m->line_skip, (face->size->metrics.height + 32) / 64);
    EXPECT_EQ(m->baseline, report.layout.above);
    std::set<int> advances;
    for (int c = 32; c <= 126; ++c) {
        SCOPED_TRACE(::testing::Message() << "code " << c << " '" << static_cast<char>(c) << "'");
        ASSERT_EQ(FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO), 0);
        const FT_GlyphSlot g = face->glyph;
        const FT_Bitmap& bm = g->bitmap;
        auto on = [&](int x, int y) { return (bm.buffer[y * bm.pitch + (x >> 3)] >> (7 - (x & 7))) & 1; };
        int x0 = 1 << 30, x1 = -1;
        for (unsigned y = 0; y < bm.rows; ++y)
            for (unsigned x = 0; x < bm.width; ++x)
                if (on(static_cast<int>(x), static_cast<int>(y))) x0 = std::min<int>(x0, x), x1 = std::max<int>(x1, x);
        const int advance = static_cast<int>((g->advance.x + 32) >> 6);
        const int ink_w = x1 - x0 + 1;
        EXPECT_EQ(m->glyphs[c].advance, advance);
        advances.insert(advance);
        Picture expected(f.font.width, f.font.height);
        if (x1 >= 0) {  // a glyph with ink
            // The ink's last column is the advance, unless the ink would then
            // start before column 2 (it starts there), and never past the cell.
            const int right = std::min(std::max(advance, 2 + ink_w - 1), f.font.width - 1);
            EXPECT_EQ(rightmost(f.font, c), right) << "advance " << advance << ", ink " << ink_w << " wide";
            const int column = right - ink_w + 1;
            EXPECT_EQ(column + m->glyphs[c].left, g->bitmap_left + x0) << "the ink's column from the pen";
            for (unsigned y = 0; y < bm.rows; ++y)
                for (unsigned x = 0; x < bm.width; ++x)
                    if (on(static_cast<int>(x), static_cast<int>(y)))
                        expected.set(column + static_cast<int>(x) - x0, report.layout.above - g->bitmap_top + static_cast<int>(y), 1);
        }
        for (int x = 0; x < f.font.width; ++x)
            for (int y = 0; y < f.font.height; ++y)
                ASSERT_EQ(f.font.glyphs[c][x][y], static_cast<int>(expected.at(x, y))) << "(" << x << ", " << y << ")";
    }
    EXPECT_EQ(m->monospaced, FT_IS_FIXED_WIDTH(face) || advances.size() == 1);
    for (int c : {0, 10, 31, 127}) EXPECT_EQ(m->glyphs[c].advance, 0) << "code " << c;
    EXPECT_EQ(std::string(m->name), std::string(face->family_name) + " " + face->style_name);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);

    // Each glyph of a line of all printable codes, drawn alone where the
    // line puts it, keeps a blank pixel all round from its neighbours.
    std::string line;
    for (int c = 33; c <= 126; ++c) line += static_cast<char>(c), line += static_cast<char>(c == 60 ? ' ' : 126 - (c - 33));
    SurfacePtr whole = make_surface(32, 4000, f.font.height), parts = make_surface(32, 4000, f.font.height);
    SDL_PrintText(whole.get(), &f.font, 0, 0, 1, "%s", line.c_str());
    int pen = 0, advance = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        const int right = rightmost(f.font, c);
        if (right < 0) {  // a space moves by the last advance
            pen += advance;
            continue;
        }
        for (int x = 0; x < f.font.width; ++x)
            for (int y = 0; y < f.font.height; ++y) {
                if (f.font.glyphs[c][x][y] == 0) continue;
                for (int dx = -1; dx <= 1; ++dx)
                    for (int dy = -1; dy <= 1; ++dy) {
                        const int px = pen + x + dx, py = y + dy;
                        if (py < 0 || py >= f.font.height || px < 0) continue;
                        const Uint32 other = pixel_at(parts.get(), px, py);
                        ASSERT_TRUE(other == 0 || other == i + 1) << "glyph " << i << " touches glyph " << other - 1;
                    }
            }
        SDL_PrintText(parts.get(), &f.font, pen, 0, static_cast<Uint32>(i + 1), "%c", c);
        advance = right;
        pen += advance;
    }
    for (int x = 0; x < 4000; ++x)
        for (int y = 0; y < f.font.height; ++y)
            ASSERT_EQ(pixel_at(whole.get(), x, y) != 0, pixel_at(parts.get(), x, y) != 0) << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P(Fonts, Fidelity,
                         // One or more fonts of each format and character set, from
                         // Debian's font packages (./run test installs them).
                         ::testing::Values(
                             // TrueType
                             FidelityCase{"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", 12, 0},
                             FidelityCase{"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", 20, 0},
                             FidelityCase{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 14, 0},
                             // OpenType with CFF outlines, and Type 1
                             FidelityCase{"/usr/share/fonts/opentype/freefont/FreeMono.otf", 16, 0},
                             FidelityCase{"/usr/share/fonts/X11/Type1/C059-Roman.pfb", 16, 0},
                             // PCF in Unicode, ISO 8859-2 and KOI8-R
                             FidelityCase{"/usr/share/fonts/X11/misc/6x13.pcf.gz", 13, 0},
                             FidelityCase{"/usr/share/fonts/X11/misc/6x13-ISO8859-2.pcf.gz", 13, 0},
                             FidelityCase{"/usr/share/fonts/X11/misc/ter-u16n_koi8-r.pcf.gz", 16, 0},
                             // Windows FON, of one and of several sizes (its second face)
                             FidelityCase{"/usr/share/wine/fonts/coure.fon", 13, 0},
                             FidelityCase{"/usr/share/wine/fonts/sserife.fon", 13, 1},
                             // A collection's second face, and bitmap-only OpenType
                             FidelityCase{"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 16, 1},
                             FidelityCase{"/usr/share/fonts/opentype/terminus/terminus-normal.otb", 16, 0}),
                         [](const ::testing::TestParamInfo<FidelityCase>& info) {
                             // The font file's base name, face and pixel size, as a test name.
                             std::string name = info.param.path;
                             name = name.substr(name.rfind('/') + 1);
                             name = name.substr(0, name.find('.')) + "_" + std::to_string(info.param.face) + "_" +
                                    std::to_string(info.param.size);
                             std::replace_if(
                                 name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                             return name;
                         });

struct CharsCase {
    const char* path;
    int size;
    const char* chars;  // as --chars takes them
};

void PrintTo(const CharsCase& c, std::ostream* os) { *os << c.path << " at " << c.size << " px, " << c.chars; }

class CharsFidelity : public ::testing::TestWithParam<CharsCase> {};

// Every glyph beyond 127 that convert keeps equals FreeType's monochrome
// bitmap, placed in the cells as the first 128 are (on their baseline, ink
// ending at the advance but not starting before column 2), with the face's
// advance and a `left` that puts the ink where the face does; every
// character asked for that the face maps is kept, and the others are the
// ones named as missing.
TEST_P(CharsFidelity, GlyphsBeyond127AreFreeTypesBitmapsAtTheDocumentedPlace) {
    const CharsCase& cc = GetParam();
    FontHolder f;
    mxfont::ConvertOptions options;
    options.size_px = cc.size;
    std::string error;
    ASSERT_TRUE(mxfont::parse_char_list(cc.chars, options.chars, options.all_chars, error)) << error;
    mxfont::ConvertReport report;
    ASSERT_TRUE(convert(cc.path, options, &f.font, &report));

    FT_Library lib;
    FT_Face face;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    ASSERT_EQ(FT_New_Face(lib, cc.path, 0, &face), 0);
    if (FT_IS_SCALABLE(face)) FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(cc.size));
    else FT_Select_Size(face, 0);
    std::vector<uint32_t> asked = options.chars;
    if (options.all_chars) {
        FT_UInt index = 0;
        for (FT_ULong c = FT_Get_First_Char(face, &index); index != 0; c = FT_Get_Next_Char(face, c, &index))
            if (c > 127) asked.push_back(static_cast<uint32_t>(c));
    }
    const size_t row = (static_cast<size_t>(f.font.width) + 7) / 8;
    std::vector<unsigned char> got(row * static_cast<size_t>(f.font.height));
    std::vector<uint32_t> missing;
    size_t kept = 0;
    for (uint32_t code : asked) {
        SCOPED_TRACE(::testing::Message() << "U+" << std::hex << code);
        SDL_GlyphMetrics m;
        const int held = SDL_get_font_char(&f.font, code, got.data(), &m);
        if (FT_Get_Char_Index(face, code) == 0) {
            EXPECT_EQ(held, 0);
            missing.push_back(code);
            continue;
        }
        ASSERT_EQ(held, 1);
        ++kept;
        ASSERT_EQ(FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO), 0);
        const FT_GlyphSlot g = face->glyph;
        const FT_Bitmap& bm = g->bitmap;
        auto on = [&](int x, int y) { return (bm.buffer[y * bm.pitch + (x >> 3)] >> (7 - (x & 7))) & 1; };
        int x0 = 1 << 30, x1 = -1;
        for (unsigned y = 0; y < bm.rows; ++y)
            for (unsigned x = 0; x < bm.width; ++x)
                if (on(static_cast<int>(x), static_cast<int>(y))) x0 = std::min<int>(x0, x), x1 = std::max<int>(x1, x);
        const int advance = static_cast<int>((g->advance.x + 32) >> 6);
        EXPECT_EQ(m.advance, advance);
        std::vector<unsigned char> want(got.size(), 0);
        if (x1 >= 0) {
            const int ink_w = x1 - x0 + 1;
            const int right = std::min(std::max(advance, 2 + ink_w - 1), f.font.width - 1);
            const int column = right - ink_w + 1;
            EXPECT_EQ(column + m.left, g->bitmap_left + x0) << "the ink's column from the pen";
            for (unsigned y = 0; y < bm.rows; ++y)
                for (unsigned x = 0; x < bm.width; ++x) {
                    if (!on(static_cast<int>(x), static_cast<int>(y))) continue;
                    const int cx = column + static_cast<int>(x) - x0, cy = report.layout.above - g->bitmap_top + static_cast<int>(y);
                    ASSERT_TRUE(cx >= 0 && cx < f.font.width && cy >= 0 && cy < f.font.height) << cx << ", " << cy;
                    want[static_cast<size_t>(cy) * row + static_cast<size_t>(cx / 8)] |= static_cast<unsigned char>(0x80 >> (cx % 8));
                }
        }
        ASSERT_EQ(got, want);
    }
    EXPECT_EQ(report.missing_chars, missing);
    EXPECT_EQ(report.chars, kept);
    EXPECT_EQ(SDL_font_char_count(&f.font), kept);
    EXPECT_GT(kept, 0u);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}

INSTANTIATE_TEST_SUITE_P(Fonts, CharsFidelity,
                         ::testing::Values(
                             // A PCF with an ISO 10646 charmap, a TrueType face with Latin,
                             // Greek and Cyrillic, and Unifont's whole plane.
                             CharsCase{"/usr/share/fonts/X11/misc/6x13.pcf.gz", 13, "latin1,latin-ext-a,greek,cyrillic,box"},
                             CharsCase{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 14,
                                       "latin1,latin-ext-a,greek,cyrillic,U+2190-U+21FF,U+FFFD"},
                             CharsCase{"/usr/share/fonts/X11/misc/unifont.pcf.gz", 16, "all"}),
                         [](const ::testing::TestParamInfo<CharsCase>& info) {
                             std::string name = info.param.path;
                             name = name.substr(name.rfind('/') + 1);
                             return name.substr(0, name.find('.'));
                         });

namespace {

struct ToolRun {
    int status;
    std::string err;
};

ToolRun run_tool(const std::string& args, const TempDir& dir) {
    const std::string err_path = dir.file("stderr.txt");
    const std::string command = std::string(MXFONT_TOOL) + " " + args + " >/dev/null 2>" + err_path;
    const int raw = std::system(command.c_str());
    auto bytes = read_bytes(err_path);
    std::filesystem::remove(err_path);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, std::string(bytes.begin(), bytes.end())};
}

const char* kLiberation = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Reads a PNG as RGB rows.
bool read_png(const std::string& path, int& w, int& h, std::vector<Uint32>& rgb) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return false;
    w = static_cast<int>(image.width), h = static_cast<int>(image.height);
    rgb.clear();
    for (size_t i = 0; i + 2 < bytes.size(); i += 3)
        rgb.push_back(static_cast<Uint32>(bytes[i]) << 16 | bytes[i + 1] << 8 | bytes[i + 2]);
    return true;
}

}  // namespace

// A font without some printable codes (here space, '<' and '>') converts,
// with those codes blank and one line naming them; the others are its own.
TEST(Convert, MissingCodesAreLeftBlankAndNamed) {
    TempDir dir;
    write_text(dir.file("tiny.bdf"), tiny_bdf());
    write_text(dir.file("gaps.bdf"), tiny_bdf({' ', '<', '>'}));
    const ToolRun whole = run_tool("convert " + dir.file("tiny.bdf") + " " + dir.file("tiny.mxf"), dir);
    const ToolRun gaps = run_tool("convert " + dir.file("gaps.bdf") + " " + dir.file("gaps.mxf"), dir);
    ASSERT_EQ(whole.status, 0);
    EXPECT_EQ(gaps.status, 0);
    EXPECT_EQ(gaps.err, "mxfont: the font has no glyph for codes 32 ' ', 60 '<', 62 '>'; they are blank\n");
    FontHolder a, b;
    ASSERT_TRUE(SDL_read_font(&a.font, dir.file("tiny.mxf").c_str()));
    ASSERT_TRUE(SDL_read_font(&b.font, dir.file("gaps.mxf").c_str()));
    ASSERT_EQ(a.font.width, b.font.width);
    ASSERT_EQ(a.font.height, b.font.height);
    for (int c = 0; c < 128; ++c)
        for (int x = 0; x < a.font.width; ++x)
            for (int y = 0; y < a.font.height; ++y) {
                const bool gap = c == '<' || c == '>' || c == ' ';
                ASSERT_EQ(b.font.glyphs[c][x][y], gap ? 0 : a.font.glyphs[c][x][y]) << c << " (" << x << ", " << y << ")";
            }
}

// Each bad command line or input: one "mxfont: ..." line naming the real
// cause, exit status 2 for a wrong command line and 1 for a failure, and
// no output file.
TEST(Tool, BadInputGivesOneClearLineAndNoOutput) {
    TempDir dir;
    std::vector<int> every_code;
    for (int c = 32; c <= 126; ++c) every_code.push_back(c);
    std::string no_printable = tiny_bdf(every_code);  // CHARS 0: add one glyph past the printable codes
    no_printable.replace(no_printable.find("CHARS 0\n"), 8,
                         "CHARS 1\nSTARTCHAR c200\nENCODING 200\nSWIDTH 1000 0\nDWIDTH 6 0\nBBX 4 6 0 -1\n"
                         "BITMAP\nF0\nF0\nF0\nF0\nF0\nF0\nENDCHAR\n");
    write_text(dir.file("noglyph.bdf"), no_printable);
    write_text(dir.file("junk.ttf"), "this is not a font");
    write_text(dir.file("junk.h"), "not a font either");
    // 65 bytes that declare a picture of 16384 x 16384.
    write_bytes(dir.file("huge.png"),
                {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44,
                 0x52, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x40, 0x00, 0x08, 0x02, 0x00, 0x00, 0x00, 0x26,
                 0xAA, 0x87, 0xD3, 0x00, 0x00, 0x00, 0x08, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x03, 0x00,
                 0x00, 0x00, 0x00, 0x01, 0x48, 0x06, 0x89, 0xD2, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E,
                 0x44, 0xAE, 0x42, 0x60, 0x82});
    {  // a picture of 16 x 8 cells of 7 x 6
        SurfacePtr grid = make_surface(32, 112, 48);
        std::string error;
        ASSERT_TRUE(mxfont::write_png(dir.file("grid.png").c_str(), grid.get(), error)) << error;
    }
    struct Case {
        std::string args;
        int status;
        std::string message;
    };
    const std::string out = dir.file("out.mxf"), lib = kLiberation, dejavu = kDejaVu;
    const std::vector<Case> cases = {
        // Failures of the job.
        {"convert " + dir.file("missing.ttf") + " " + out, 1, "cannot open '" + dir.file("missing.ttf") + "'"},
        {"convert " + dir.file("junk.ttf") + " " + out, 1,
         "'" + dir.file("junk.ttf") + "' is not a font that FreeType can read"},
        {"convert " + dir.file("noglyph.bdf") + " " + out, 1,
         "the font has no glyph for any code from 32 to 126 in its iso10646-1 charmap"},
        {"convert " + lib + " " + out + " --size 20 --cell 8x8", 1,
         "glyph '!' (code 33) reaches rows 2 to 15, outside a cell of 8 rows with the baseline after row 15"},
        {"convert " + lib + " " + out + " --size 400", 1,
         "at 400 px the glyphs need a cell of 407x382, larger than 250x250; choose a smaller --size"},
        // A baseline too low, not a size too large.
        {"convert " + dejavu + " " + out + " --baseline 249", 1,
         "--baseline 249 puts 250 rows above the baseline and the glyphs reach 4 below it: a cell of 18x254, "
         "larger than 250x250; choose a lower --baseline"},
        // No size fits: why the smallest does not.
        {"convert " + dejavu + " " + out + " --cell 30x3", 1,
         "no size of the font fits a cell of 30x3: at its smallest, 1 px, glyph '!' (code 33) reaches rows 6 to 7, "
         "outside a cell of 3 rows with the baseline after row 7"},
        // A font in which nothing draws is no font.
        {"convert " + dejavu + " " + out + " --cell 1x1 --clip --size 10", 1,
         "no glyph of codes 33 to 126 has ink at 10 px in a cell of 1x1 (--clip cut it all)"},
        {"convert " + dejavu + " " + out + " --face 3", 1,
         "'" + dejavu + "' has 1 face: --face takes 0 to 0, not 3"},
        {"convert " + lib + " " + dir.file("no/dir/out.mxf"), 1,
         "cannot save '" + dir.file("no/dir/out.mxf") + "': No such file or directory"},
        {"info " + dir.file("junk.ttf"), 1, "'" + dir.file("junk.ttf") + "': not an mxfont font file"},
        {"info " + dir.file("missing.mxf"), 1,
         "cannot open '" + dir.file("missing.mxf") + "': No such file or directory"},
        {"render " + dir.file("junk.ttf") + " " + dir.file("out.png") + " --text hi", 1,
         "'" + dir.file("junk.ttf") + "': not an mxfont font file"},
        // Refused from its header: no picture of 7 x 6 cells needs it.
        {"import " + dir.file("huge.png") + " " + out + " --cell 7x6", 1,
         "'" + dir.file("huge.png") + "' is 16384x16384, more than the 42834 pixels it may have"},
        {"import " + dir.file("junk.ttf") + " " + out + " --cell 8x8", 1,
         "cannot read '" + dir.file("junk.ttf") + "' as a PNG: Not a PNG file"},
        // Wrong command lines.
        {"frobnicate", 2, "unknown command 'frobnicate' (see mxfont --help)"},
        {"convert " + lib, 2, "convert takes a font file and an output file (see --help)"},
        {"convert " + lib + " " + out + " --frob", 2, "unknown option --frob"},
        {"convert " + lib + " " + out + " --size", 2, "--size needs a value"},
        {"convert " + lib + " " + out + " --clip=yes", 2, "--clip takes no value"},
        {"convert " + lib + " " + out + " --cell 0x9", 2, "--cell takes WxH, each from 1 to 250, not '0x9'"},
        {"convert " + lib + " " + out + " --cell ' 10x10'", 2, "--cell takes WxH, each from 1 to 250, not ' 10x10'"},
        {"convert " + lib + " " + out + " --size +12", 2, "--size takes a pixel size from 1 to 1000, not '+12'"},
        // The first value past each end of each range.
        {"convert " + lib + " " + out + " --size 0", 2, "--size takes a pixel size from 1 to 1000, not '0'"},
        {"convert " + lib + " " + out + " --size 1001", 2, "--size takes a pixel size from 1 to 1000, not '1001'"},
        {"convert " + lib + " " + out + " --cell 251x10", 2, "--cell takes WxH, each from 1 to 250, not '251x10'"},
        {"convert " + lib + " " + out + " --cell 10x251", 2, "--cell takes WxH, each from 1 to 250, not '10x251'"},
        {"convert " + lib + " " + out + " --baseline 250", 2, "--baseline takes a row from 0 to 249, not '250'"},
        {"convert " + lib + " " + out + " --baseline -1", 2, "--baseline takes a row from 0 to 249, not '-1'"},
        {"convert " + lib + " " + out + " --face 65536", 2, "--face takes a face number from 0, not '65536'"},
        {"convert " + lib + " " + out + " --face -1", 2, "--face takes a face number from 0, not '-1'"},
        {"render " + dir.file("x.mxf") + " " + dir.file("out.png") + " --text hi --glyph-size 100001x5", 2,
         "--glyph-size takes WxH, each from 1 to 100000, not '100001x5'"},
        {"render " + dir.file("x.mxf") + " " + dir.file("out.png") + " --text hi --glyph-size 5x0", 2,
         "--glyph-size takes WxH, each from 1 to 100000, not '5x0'"},
        {"import " + dir.file("grid.png") + " " + out + " --cell 251x6", 2,
         "--cell takes WxH, each from 1 to 250, not '251x6'"},
        {"import " + dir.file("grid.png") + " " + out + " --cell 7x6 --grid 129x1", 2,
         "--grid takes COLSxROWS, each from 1 to 128, not '129x1'"},
        {"import " + dir.file("grid.png") + " " + out + " --cell 7x6 --grid 1x0", 2,
         "--grid takes COLSxROWS, each from 1 to 128, not '1x0'"},
        {"render " + dir.file("x.mxf") + " " + dir.file("out.png") + " --text hi --color FFFFFF0", 2,
         "--color takes RRGGBB, six hex digits, not 'FFFFFF0'"},
        {"render " + dir.file("x.mxf") + " " + dir.file("out.png") + " --text hi --color FFFFF", 2,
         "--color takes RRGGBB, six hex digits, not 'FFFFF'"},
        {"render " + dir.file("x.mxf") + " " + dir.file("out.png") + " --text hi --color -FFFFF", 2,
         "--color takes RRGGBB, six hex digits, not '-FFFFF'"},
        {"render " + dir.file("x.mxf") + " " + dir.file("out.png") + " --text hi --color 0x1234", 2,
         "--color takes RRGGBB, six hex digits, not '0x1234'"},
        {"render " + dir.file("x.mxf") + " " + dir.file("out.png") + " --text hi --size 8x8", 2,
         "unknown option --size"},
        // Pixel sizes: next to each one taken, and past both ends.
        {"render " + dir.file("x.mxf") + " " + dir.file("out.png") + " --text hi --bpp 0", 2,
         "--bpp takes 8, 16, 24 or 32, not '0'"},
        {"render " + dir.file("x.mxf") + " " + dir.file("out.png") + " --text hi --bpp 7", 2,
         "--bpp takes 8, 16, 24 or 32, not '7'"},
        {"render " + dir.file("x.mxf") + " " + dir.file("out.png") + " --text hi --bpp 9", 2,
         "--bpp takes 8, 16, 24 or 32, not '9'"},
        {"render " + dir.file("x.mxf") + " " + dir.file("out.png") + " --text hi --bpp 12", 2,
         "--bpp takes 8, 16, 24 or 32, not '12'"},
        {"render " + dir.file("x.mxf") + " " + dir.file("out.png") + " --text hi --bpp 31", 2,
         "--bpp takes 8, 16, 24 or 32, not '31'"},
        {"render " + dir.file("x.mxf") + " " + dir.file("out.png") + " --text hi --bpp 33", 2,
         "--bpp takes 8, 16, 24 or 32, not '33'"},
        {"render " + dir.file("x.mxf") + " " + dir.file("out.png") + " --text hi --bpp 40", 2,
         "--bpp takes 8, 16, 24 or 32, not '40'"},
        {"render " + dir.file("x.mxf") + " " + dir.file("out.png") + " --text hi --bpp -8", 2,
         "--bpp takes 8, 16, 24 or 32, not '-8'"},
        {"render " + dir.file("x.mxf") + " " + dir.file("out.png") + " --text hi --bpp 8x", 2,
         "--bpp takes 8, 16, 24 or 32, not '8x'"},
        {"sheet " + dir.file("x.mxf") + " " + dir.file("out.png") + " --bpp 64", 2,
         "--bpp takes 8, 16, 24 or 32, not '64'"},
        {"sheet " + dir.file("x.mxf") + " " + dir.file("out.png") + " --bpp 15", 2,
         "--bpp takes 8, 16, 24 or 32, not '15'"},
        {"info " + dir.file("x.mxf") + " --glyph U+D800", 2,
         "--glyph takes one character or a code point such as U+0416, 0x416 or 1046, not 'U+D800'"},
        {"info " + dir.file("x.mxf") + " --glyph 0x110000", 2,
         "--glyph takes one character or a code point such as U+0416, 0x416 or 1046, not '0x110000'"},
        {"export " + dir.file("x.mxf") + " " + dir.file("x.cpp") + " --name 9lives", 2,
         "--name takes a C++ identifier, not '9lives'"},
        {"export " + dir.file("x.mxf") + " " + dir.file("x.c") + " --name 9lives", 2,
         "--name takes a C identifier, not '9lives'"},
        // Names the source could not define: keywords, and its own tables.
        {"export " + dir.file("x.mxf") + " " + dir.file("x.c") + " --name restrict", 2,
         "--name takes a C identifier, not 'restrict'"},
        {"export " + dir.file("x.mxf") + " " + dir.file("x.cpp") + " --name class", 2,
         "--name takes a C++ identifier, not 'class'"},
        {"export " + dir.file("x.mxf") + " " + dir.file("x.c") + " --name kMetrics", 2,
         "--name takes a C identifier, not 'kMetrics'"},
        {"export " + dir.file("x.mxf") + " " + dir.file("x.cpp") + " --name kCharMetrics", 2,
         "--name takes a C++ identifier, not 'kCharMetrics'"},
        // A C source's header that would be the input.
        {"export " + dir.file("junk.h") + " " + dir.file("junk.c") + " --name f", 2,
         "the output '" + dir.file("junk.h") + "' is the input '" + dir.file("junk.h") + "'; choose another output file"},
        {"import " + dir.file("x.png") + " " + out, 2, "import needs --cell"},
        // Cells beyond code 127 are glyphs beyond it, up to U+10FFFF and
        // around the surrogates: the first runs past each end.
        {"import " + dir.file("grid.png") + " " + out + " --cell 7x6 --first U+10FF81", 2,
         "16x8 cells from U+10FF81 go past U+10FFFF, the last code point"},
        {"import " + dir.file("grid.png") + " " + out + " --cell 7x6 --first 0xD781", 2,
         "16x8 cells from U+D781 reach the surrogates U+D800 to U+DFFF, which are not characters"},
        {"import " + dir.file("grid.png") + " " + out + " --cell 7x6 --first U+DFFF", 2,
         "--first takes a code point from U+0000 to U+10FFFF, not a surrogate (U+0410, 0x410, 1040 or one "
         "character), not 'U+DFFF'"},
        {"import " + dir.file("grid.png") + " " + out + " --cell 7x6 --first 1114112", 2,
         "--first takes a code point from U+0000 to U+10FFFF, not a surrogate (U+0410, 0x410, 1040 or one "
         "character), not '1114112'"},
        {"import " + dir.file("grid.png") + " " + out + " --cell 250x250 --grid 128x128", 2,
         "128x128 cells of 250x250 make a picture of 1024000000 pixels, more than 67108864"},
        {"sheet " + dir.file("x.mxf") + " " + dir.file("out.png") + " --page U+110000", 2,
         "--page takes all or a code point of the page (U+0400, 0x400, 1024 or one character), not 'U+110000'"},
        {"sheet " + dir.file("x.mxf") + " - --page all", 2,
         "--page all writes a file for each page: give it a file name, not -"},
        {"render " + dir.file("x.mxf") + " " + dir.file("out.png"), 2, "render needs --text"},
        {"render " + dir.file("x.mxf") + " " + dir.file("out.png") + " --text hi --layout faces", 2,
         "--layout takes cells or face, not 'faces'"},
        {"render " + dir.file("x.mxf") + " " + dir.file("out.png") + " --text hi --bold", 2,
         "--bold needs --layout face"},
        {"render " + dir.file("x.mxf") + " " + dir.file("out.png") + " --text hi --layout cells --width 9", 2,
         "--width needs --layout face"},
        {"render " + dir.file("x.mxf") + " " + dir.file("out.png") + " --text hi --layout face --align middle", 2,
         "--align takes left, center or right, not 'middle'"},
        {"render " + dir.file("x.mxf") + " " + dir.file("out.png") + " --text hi --layout face --width 0", 2,
         "--width takes a width in pixels from 1 to 100000, not '0'"},
        {"render " + dir.file("x.mxf") + " " + dir.file("out.png") + " --text hi --layout face --width 100001", 2,
         "--width takes a width in pixels from 1 to 100000, not '100001'"},
        {"render " + dir.file("x.mxf") + " " + dir.file("out.png") + " --text hi --layout face --letter-spacing -1001",
         2, "--letter-spacing takes pixels from -1000 to 1000, not '-1001'"},
        {"render " + dir.file("x.mxf") + " " + dir.file("out.png") + " --text hi --layout face --tab 0", 2,
         "--tab takes a tab stop distance in pixels from 1 to 100000, not '0'"},
        {"render " + dir.file("x.mxf") + " " + dir.file("out.png") + " --text hi --replacement boxes", 2,
         "--replacement takes glyph, none or box, not 'boxes'"},
        {"render " + dir.file("x.mxf") + " " + dir.file("out.png") + " --text hi --layout face --background red", 2,
         "--background takes RRGGBB, six hex digits, not 'red'"},
        {"render " + dir.file("x.mxf") + " " + dir.file("out.png") + " --text hi --layout face --wrap=yes", 2,
         "--wrap takes no value"},
        // An output that is the input, by any path: refused before anything is read.
        {"import " + dir.file("grid.png") + " " + dir.file("./grid.png") + " --cell 7x6", 2,
         "the output '" + dir.file("./grid.png") + "' is the input '" + dir.file("grid.png") +
             "'; choose another output file"},
        {"convert " + dir.file("junk.ttf") + " " + dir.file("junk.ttf"), 2,
         "the output '" + dir.file("junk.ttf") + "' is the input '" + dir.file("junk.ttf") +
             "'; choose another output file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const ToolRun r = run_tool(c.args, dir);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, "mxfont: " + c.message + "\n");
        EXPECT_EQ(dir.entries(),
                  (std::vector<std::string>{"grid.png", "huge.png", "junk.h", "junk.ttf", "noglyph.bdf"}));
    }
}

TEST(Tool, RenderAndSheetWritePngsOfTheDrawnPixels) {
    TempDir dir;
    write_text(dir.file("tiny.bdf"), tiny_bdf());
    ASSERT_EQ(run_tool("convert " + dir.file("tiny.bdf") + " " + dir.file("tiny.mxf"), dir).status, 0);
    FontHolder f;
    ASSERT_TRUE(SDL_read_font(&f.font, dir.file("tiny.mxf").c_str()));

    struct Case {
        std::string options;
        int scale;
        Uint32 ink;
    };
    for (const Case& c : {Case{"--bpp 32", 1, 0xFFFFFF}, Case{"--bpp 8 --color FF0000", 1, 0xFF0000},
                          Case{"--bpp 16 --glyph-size=14x12", 2, 0xFFFFFF}, Case{"--bpp 24 --color 20C0F0", 1, 0x20C0F0},
                          Case{"", 1, 0xFFFFFF}}) {
        SCOPED_TRACE(c.options);
        ASSERT_EQ(run_tool("render " + dir.file("tiny.mxf") + " " + dir.file("out.png") + " --text \"$(printf 'AB\\nC')\" " + c.options, dir).status, 0);
        int w, h;
        std::vector<Uint32> rgb;
        ASSERT_TRUE(read_png(dir.file("out.png"), w, h, rgb));
        // Expected: the layout rules' walk of the font's cells, on a picture
        // just big enough for every drawn pixel.
        Picture expected(1000, 1000);
        const SDL_Rect everywhere{0, 0, 1000, 1000};
        const Extent e = reference_print(expected, everywhere, &f.font, 0, 0, 7 * c.scale, 6 * c.scale, 1, "AB\nC");
        ASSERT_EQ(w, e.right + 1);
        ASSERT_EQ(h, e.bottom + 1);
        const Uint32 ink = c.ink;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(rgb[static_cast<size_t>(y * w + x)], expected.at(x, y) ? ink : 0u) << x << ", " << y;
        std::filesystem::remove(dir.file("out.png"));
    }

    // To standard output, for a pipe: the same picture, and no report mixed in.
    ASSERT_EQ(run_tool("render " + dir.file("tiny.mxf") + " " + dir.file("out.png") + " --text AB", dir).status, 0);
    const std::string piped = dir.file("piped.png");
    ASSERT_EQ(std::system((std::string(MXFONT_TOOL) + " render " + dir.file("tiny.mxf") +
                           " /dev/stdout --text AB | cat >" + piped).c_str()),
              0);
    EXPECT_EQ(read_bytes(piped), read_bytes(dir.file("out.png")));
    // "-" is standard output too, for every command that writes a picture:
    // no file named "-" is made.
    ASSERT_EQ(run_tool("sheet " + dir.file("tiny.mxf") + " " + dir.file("sheet.png"), dir).status, 0);
    for (const char* command : {"render", "sheet"}) {
        SCOPED_TRACE(command);
        const std::string text = std::string(command) == "render" ? " --text AB" : "";
        ASSERT_EQ(std::system(("cd " + dir.path().string() + " && " + MXFONT_TOOL + " " + command + " tiny.mxf -" + text +
                               " | cat >" + piped).c_str()),
                  0);
        EXPECT_EQ(read_bytes(piped), read_bytes(dir.file(text.empty() ? "sheet.png" : "out.png")));
        EXPECT_FALSE(std::filesystem::exists(dir.file("-")));
    }

    ASSERT_EQ(run_tool("sheet " + dir.file("tiny.mxf") + " " + dir.file("sheet.png"), dir).status, 0);
    int w, h;
    std::vector<Uint32> rgb;
    ASSERT_TRUE(read_png(dir.file("sheet.png"), w, h, rgb));
    EXPECT_EQ(w, 16 * (9 + 2) + 1);
    EXPECT_EQ(h, 8 * (6 + 7 + 2) + 1);
    // Glyph 'A' (row 4, column 1) has its frame's top-left ink at cell column 3.
    EXPECT_EQ(rgb[static_cast<size_t>((4 * 15 + 2 + 7) * w + 1 * 11 + 2 - 1 + 3)], 0xFFFFFFu);
}

// Each choice of the face's layout, previewed: render's picture is the
// library's SDL_PrintLayoutString of the same text with the same style, on
// a surface of the advance box and the ink together, at each pixel size.
TEST(Tool, RenderPreviewsEveryLayoutChoice) {
    TempDir dir;
    write_text(dir.file("tiny.bdf"), tiny_bdf());
    ASSERT_EQ(run_tool("convert " + dir.file("tiny.bdf") + " " + dir.file("tiny.mxf"), dir).status, 0);
    FontHolder f;
    ASSERT_TRUE(SDL_read_font(&f.font, dir.file("tiny.mxf").c_str()));
    struct Case {
        std::string options;
        SDL_TextStyle style;
        Uint32 ink, background;
    };
    auto style = [](int flags, int width = 0, int align = SDL_ALIGN_LEFT) {
        SDL_TextStyle s{};
        s.flags = flags, s.width = width, s.align = align;
        return s;
    };
    SDL_TextStyle spaced = style(0), tabbed = style(0), scaled = style(0);
    spaced.letter_spacing = 3;
    tabbed.tab_width = 9;
    scaled.glyph_w = 9, scaled.glyph_h = 11;
    SDL_TextStyle tight = spaced;
    tight.letter_spacing = -2;
    const std::vector<Case> cases = {
        {"", style(0), 0xFFFFFF, 0},
        {"--bpp 8 --color FF0000", style(0), 0xFF0000, 0},
        {"--bpp 16 --glyph-size 9x11", scaled, 0xFFFFFF, 0},
        {"--bpp 24 --align right --width 40", style(0, 40, SDL_ALIGN_RIGHT), 0xFFFFFF, 0},
        {"--align=center", style(0, 0, SDL_ALIGN_CENTER), 0xFFFFFF, 0},
        {"--width 12 --wrap --align center", style(SDL_TEXT_WRAP, 12, SDL_ALIGN_CENTER), 0xFFFFFF, 0},
        {"--letter-spacing 3", spaced, 0xFFFFFF, 0},
        {"--letter-spacing -2", tight, 0xFFFFFF, 0},
        {"--tab 9", tabbed, 0xFFFFFF, 0},
        {"--background 0000FF --color 00FF00", style(SDL_TEXT_BACKGROUND), 0x00FF00, 0x0000FF},
        {"--bold --underline", style(SDL_TEXT_BOLD | SDL_TEXT_UNDERLINE), 0xFFFFFF, 0},
        {"--italic --strikethrough", style(SDL_TEXT_ITALIC | SDL_TEXT_STRIKETHROUGH), 0xFFFFFF, 0},
        {"--monospaced", style(SDL_TEXT_MONOSPACED), 0xFFFFFF, 0},
    };
    const std::string text = " AB\tC  D\n:x ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        ASSERT_EQ(run_tool("render " + dir.file("tiny.mxf") + " " + dir.file("out.png") +
                               " --text \"$(printf ' AB\\tC  D\\n:x ')\" --layout face " + c.options,
                           dir)
                      .status,
                  0);
        int w, h;
        std::vector<Uint32> rgb;
        ASSERT_TRUE(read_png(dir.file("out.png"), w, h, rgb));
        // Expected: the library's own pixels, one for ink and one for the
        // background, on a surface from the advance box's and the ink's
        // top-left corner to their bottom-right one.
        const SDL_TextMetrics m = SDL_MeasureLayoutString(&f.font, &c.style, text.c_str());
        int x0 = m.box.x, y0 = m.box.y, x1 = m.box.x + m.box.w, y1 = m.box.y + m.box.h;
        if (m.ink.w > 0 && m.ink.h > 0) {
            x0 = std::min<int>(x0, m.ink.x), y0 = std::min<int>(y0, m.ink.y);
            x1 = std::max<int>(x1, m.ink.x + m.ink.w), y1 = std::max<int>(y1, m.ink.y + m.ink.h);
        }
        ASSERT_EQ(w, x1 - x0);
        ASSERT_EQ(h, y1 - y0);
        SurfacePtr s = make_surface(8, w, h);
        SDL_TextStyle drawn = c.style;
        drawn.background = 2;
        SDL_PrintLayoutString(s.get(), &f.font, -x0, -y0, 1, &drawn, text.c_str());
        int ink = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Uint32 v = pixel_at(s.get(), x, y);
                ink += v == 1;
                ASSERT_EQ(rgb[static_cast<size_t>(y * w + x)], v == 1 ? c.ink : v == 2 ? c.background : 0u)
                    << x << ", " << y;
            }
        EXPECT_GT(ink, 0);
        std::filesystem::remove(dir.file("out.png"));
    }
}

namespace {

// The tool's standard output, and its exit status.
std::pair<int, std::string> tool_output(const std::string& args) {
    FILE* p = popen((std::string(MXFONT_TOOL) + " " + args + " 2>&1").c_str(), "r");
    std::string out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    const int raw = pclose(p);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, out};
}

int ink_box_w(const SDL_Font& f, int c) {
    int n = 0;
    for (int x = 0; x < f.width; ++x)
        for (int y = 0; y < f.height; ++y) n += f.glyphs[c][x][y] != f.blank;
    return n;
}

bool same_cells(const SDL_Font& a, const SDL_Font& b) {
    if (a.width != b.width || a.height != b.height) return false;
    for (int c = 0; c < 128; ++c)
        for (int x = 0; x < a.width; ++x)
            for (int y = 0; y < a.height; ++y)
                if ((a.glyphs[c][x][y] != a.blank) != (b.glyphs[c][x][y] != b.blank)) return false;
    return true;
}

}  // namespace

TEST(Tool, CommandLineConventions) {
    TempDir dir;
    write_text(dir.file("tiny.bdf"), tiny_bdf());
    const std::string version = std::to_string(MXFONT_MAJOR_VERSION) + "." + std::to_string(MXFONT_MINOR_VERSION) +
                                "." + std::to_string(MXFONT_PATCHLEVEL);
    EXPECT_EQ(tool_output("--version"), std::make_pair(0, "mxfont " + version + "\n"));
    // "--" ends the options: a file whose name starts with a dash.
    ASSERT_EQ(std::system(("cd " + dir.path().string() + " && " + MXFONT_TOOL + " convert tiny.bdf -- -dash.mxf >/dev/null")
                              .c_str()),
              0);
    const std::string font = dir.file("-dash.mxf");
    struct Glyph {
        std::string option;
        int code;
    };
    for (const Glyph& g : {Glyph{"--glyph=A", 'A'}, Glyph{"--glyph 7", '7'}, Glyph{"--glyph 0x07", 7},
                           Glyph{"--glyph 0X7e", 126}, Glyph{"--glyph 0x7F", 127}, Glyph{"--glyph 07", 7},
                           Glyph{"--glyph U+007F", 127}}) {
        const auto [status, out] = tool_output("info " + font + " " + g.option);
        EXPECT_EQ(status, 0) << g.option;
        EXPECT_EQ(out.substr(0, out.find(',')), "glyph " + std::to_string(g.code)) << g.option;
    }
    // With no command: the usage, on stderr, and status 2.
    EXPECT_EQ(tool_output("").first, 2);
}

// The README's synopsis is the tool's own, line for line.
TEST(Tool, ReadmeSynopsisIsTheUsageTable) {
    const std::vector<unsigned char> bytes = read_bytes(MXFONT_README);
    std::istringstream readme(std::string(bytes.begin(), bytes.end()));
    std::vector<std::string> documented, usage;
    for (std::string line; std::getline(readme, line);)
        if (line.rfind("    mxfont ", 0) == 0) documented.push_back(line.substr(4));
    for (const mxfont::CommandUsage& u : mxfont::command_usages()) usage.push_back(std::string("mxfont ") + u.synopsis);
    EXPECT_EQ(documented, usage);
}

// The manual page, as man shows it, has every command and every option of
// the usage table; mxfont help gives what --help gives.
TEST(Tool, ManualPageAndHelpShowEveryCommand) {
    FILE* p = popen((std::string("groff -man -Tutf8 -P-cbou ") + MXFONT_MAN_PAGE + " 2>&1").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string shown;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) shown.append(buffer, n);
    ASSERT_EQ(pclose(p), 0) << shown;
    // Lines are filled and broken where groff likes: compare words.
    auto words = [](const std::string& text) {
        std::istringstream in(text);
        std::string joined;
        for (std::string w; in >> w;) joined += w + " ";
        return joined;
    };
    const std::string page = words(shown);
    for (const mxfont::CommandUsage& u : mxfont::command_usages()) {
        EXPECT_NE(page.find(words(std::string("mxfont ") + u.synopsis)), std::string::npos) << u.synopsis;
        std::istringstream details(u.details);
        for (std::string line; std::getline(details, line);)
            EXPECT_NE(page.find(words(line)), std::string::npos) << line;
    }
    EXPECT_NE(page.find("mxfont help [COMMAND]"), std::string::npos);

    EXPECT_EQ(tool_output("help"), tool_output("--help"));
    for (const mxfont::CommandUsage& u : mxfont::command_usages()) {
        const std::string name = std::string(u.synopsis).substr(0, std::string(u.synopsis).find(' '));
        const auto help = tool_output("help " + name);
        EXPECT_EQ(help.first, 0) << name;
        EXPECT_EQ(help, tool_output(name + " --help")) << name;
    }
    EXPECT_EQ(tool_output("help nonsense").first, 2);
}

TEST(Tool, FacesListEachFaceWithItsStrikesPixelSizes) {
    const auto [status, out] = tool_output("faces /usr/share/wine/fonts/sserife.fon");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "face 0: MS Sans Serif Regular, bitmap strikes 11 px, Windows ANSI (cp1252) charmap\n"
                   "face 1: MS Sans Serif Regular, bitmap strikes 13 px, Windows ANSI (cp1252) charmap\n"
                   "face 2: MS Sans Serif Regular, bitmap strikes 16 px, Windows ANSI (cp1252) charmap\n");
    // info on a font file that is not an .mxf font says the same.
    EXPECT_EQ(tool_output("info /usr/share/wine/fonts/sserife.fon"), std::make_pair(0, out));
    EXPECT_EQ(tool_output("faces /usr/share/fonts/truetype/wqy/wqy-microhei.ttc").second,
              "face 0: WenQuanYi Micro Hei Regular, scalable, Unicode charmap\n"
              "face 1: WenQuanYi Micro Hei Mono Regular, scalable, Unicode charmap\n");
}

// With a cell and no size: the largest size at which every glyph fits
// whole, above the cell's own size too, and the same with --clip (which
// cuts only at an explicit size). A bitmap strike is its pixel size.
TEST(Convert, CellAloneTakesTheLargestSizeThatFitsWhole) {
    struct Case {
        const char* path;
        int w, h;
    };
    for (const Case& c : {Case{"/usr/share/fonts/opentype/freefont/FreeMono.otf", 20, 25}, Case{kDejaVu, 8, 30}}) {
        SCOPED_TRACE(c.path);
        mxfont::ConvertOptions options;
        options.place.cell_w = c.w, options.place.cell_h = c.h;
        FontHolder f, clipped;
        mxfont::ConvertReport report, clipped_report;
        ASSERT_TRUE(convert(c.path, options, &f.font, &report));
        options.place.clip = true;
        ASSERT_TRUE(convert(c.path, options, &clipped.font, &clipped_report));
        EXPECT_EQ(clipped_report.size_px, report.size_px);
        EXPECT_TRUE(same_cells(f.font, clipped.font));
        // No larger size fits.
        options.place.clip = false;
        for (int size = report.size_px + 1; size <= report.size_px + 6; ++size) {
            options.size_px = size;
            FontHolder larger;
            mxfont::ConvertReport r;
            std::string error;
            EXPECT_FALSE(mxfont::convert_font(c.path, options, &larger.font, r, error)) << size << " px fits too";
        }
    }
    FontHolder f;
    mxfont::ConvertReport report;
    ASSERT_TRUE(convert("/usr/share/wine/fonts/sserife.fon", {}, &f.font, &report));
    EXPECT_EQ(report.size_px, 11);  // the strike's line height is 13
}

// A sheet imports back to the font it shows, codes 0 and 10 included; a
// plain grid of 16 x 6 cells from code 32, as an editor would draw it, too.
TEST(Tool, ImportReadsSheetsAndGrids) {
    TempDir dir;
    write_text(dir.file("tiny.bdf"), tiny_bdf());
    ASSERT_EQ(run_tool("convert " + dir.file("tiny.bdf") + " " + dir.file("tiny.mxf"), dir).status, 0);
    FontHolder tiny, solid, back;
    std::string error;
    ASSERT_TRUE(tiny.read(dir.file("tiny.mxf"), error));
    SDL_init_font(&solid.font, 5, 3, 0);
    for (int c = 0; c < 128; c += 5) solid.font.glyphs[c][c % 5][c % 3] = 1;
    SDL_write_font(&solid.font, dir.file("solid.mxf").c_str());
    for (const char* name : {"tiny", "solid"}) {
        SCOPED_TRACE(name);
        const std::string mxf = dir.file(std::string(name) + ".mxf");
        FontHolder& want = std::string(name) == "tiny" ? tiny : solid;
        ASSERT_EQ(run_tool("sheet " + mxf + " " + dir.file("sheet.png") + " --bpp 16 --color 40C0FF", dir).status, 0);
        const std::string cell = std::to_string(want.font.width) + "x" + std::to_string(want.font.height);
        ASSERT_EQ(run_tool("import " + dir.file("sheet.png") + " " + dir.file("back.mxf") + " --cell " + cell, dir).status, 0);
        ASSERT_TRUE(back.read(dir.file("back.mxf"), error)) << error;
        EXPECT_TRUE(same_cells(want.font, back.font));
    }

    // The grid: glyphs 32..127 of the tiny font, white on grey.
    const int w = tiny.font.width, h = tiny.font.height;
    SurfacePtr grid = make_surface(32, 16 * w, 6 * h);
    SDL_FillRect(grid.get(), nullptr, 0x808080);
    for (int c = 32; c < 128; ++c)
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                if (tiny.font.glyphs[c][x][y] != 0) SDL_SetPixel(grid.get(), (c - 32) % 16 * w + x, (c - 32) / 16 * h + y, 0xFFFFFF);
    ASSERT_TRUE(mxfont::write_png(dir.file("grid.png").c_str(), grid.get(), error)) << error;
    const std::string cell = std::to_string(w) + "x" + std::to_string(h);
    ASSERT_EQ(run_tool("import " + dir.file("grid.png") + " " + dir.file("back.mxf") + " --cell " + cell, dir).status, 0);
    ASSERT_TRUE(back.read(dir.file("back.mxf"), error));
    EXPECT_TRUE(same_cells(tiny.font, back.font));
    // The same grid read as 16 x 2 cells from '@': codes 64..95 only.
    ASSERT_EQ(run_tool("import " + dir.file("grid.png") + " " + dir.file("back.mxf") + " --cell=" + cell +
                           " --grid 16x2 --first 0x40",
                       dir)
                  .status,
              0);
    ASSERT_TRUE(back.read(dir.file("back.mxf"), error));
    for (int c = 0; c < 128; ++c) {
        const bool copied = c >= 64 && c < 96;
        EXPECT_EQ(ink_box_w(back.font, c) > 0, copied && ink_box_w(tiny.font, c - 32) > 0) << "code " << c;
    }
}

// A picture of more than 64 Mi pixels is refused before anything is made:
// just past the limit, and sizes whose pixel count in 32-bit arithmetic
// would wrap round to a small number (signed or not).
TEST(Tool, RenderRefusesPicturesPastTheLimit) {
    TempDir dir;
    write_text(dir.file("tiny.bdf"), tiny_bdf());
    ASSERT_EQ(run_tool("convert " + dir.file("tiny.bdf") + " " + dir.file("tiny.mxf"), dir).status, 0);
    FontHolder f;
    std::string error;
    ASSERT_TRUE(f.read(dir.file("tiny.mxf"), error)) << error;
    const long long limit = 64LL * 1024 * 1024;
    struct Size {
        int w, h;
        SDL_TextSize box;
    };
    std::vector<Size> sizes;
    // Just past the limit: the smallest glyph height whose picture of one
    // 'I' of a fixed width holds more pixels than the limit.
    for (int h = 1; h <= 100000 && sizes.empty(); h += 1) {
        const SDL_TextSize box = SDL_MeasureTextSized(&f.font, 0, 0, 8192, h, "I");
        if (static_cast<long long>(box.w) * box.h > limit) sizes.push_back({8192, h, box});
    }
    // Products that wrap round in 32 bits to below the limit.
    for (int h = 100000; h > 1000 && sizes.size() < 3; h -= 7) {
        const SDL_TextSize box = SDL_MeasureTextSized(&f.font, 0, 0, 100000, h, "W");
        const unsigned long long pixels = static_cast<unsigned long long>(box.w) * static_cast<unsigned long long>(box.h);
        if (pixels > 0xFFFFFFFFull && static_cast<uint32_t>(pixels) < limit) sizes.push_back({100000, h, box});
    }
    ASSERT_EQ(sizes.size(), 3u);
    for (const Size& size : sizes) {
        const std::string glyph = std::to_string(size.w) + "x" + std::to_string(size.h);
        SCOPED_TRACE(glyph);
        const ToolRun r = run_tool("render " + dir.file("tiny.mxf") + " " + dir.file("out.png") + " --glyph-size " +
                                       glyph + " --text " + (size.w == 8192 ? "I" : "W"),
                                   dir);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "mxfont: the picture would be " + std::to_string(size.box.w) + "x" +
                             std::to_string(size.box.h) + ", too large\n");
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.png")));
    }
}

// info of a font file cut short: how many cells it holds of those the
// header promises, a cell cut inside its bytes not counted; the whole file,
// one with bytes after its cells, and a bare header too.
TEST(Tool, InfoOfACutFileCountsTheCellsItHolds) {
    TempDir dir;
    {  // cells alone, no metrics after them
        FontHolder f;
        SDL_init_font(&f.font, 7, 6, 0);
        for (int c = 0; c < 128; ++c) f.font.glyphs[c][c % 7][c % 6] = 1;
        SDL_write_font(&f.font, dir.file("tiny.mxf").c_str());
    }
    const std::vector<unsigned char> whole = read_bytes(dir.file("tiny.mxf"));
    const long long cells = 128LL * 7 * 6;
    ASSERT_EQ(whole.size(), 16 + 4 * static_cast<size_t>(cells));
    struct Case {
        size_t bytes;
        long long present;
    };
    // Past the cells too: bytes after the last cell are no cells, and are named.
    for (const Case& c : {Case{whole.size() + 9, cells}, Case{whole.size(), cells}, Case{whole.size() - 1, cells - 1},
                          Case{whole.size() - 4, cells - 1}, Case{16 + 4 * 100 + 3, 100}, Case{16 + 4, 1}, Case{19, 0},
                          Case{16, 0}}) {
        SCOPED_TRACE(c.bytes);
        const std::string path = dir.file("cut.mxf");
        std::vector<unsigned char> bytes = whole;
        bytes.resize(c.bytes, 0);
        write_bytes(path, bytes);
        const auto [status, out] = tool_output("info " + path);
        EXPECT_EQ(status, 0);
        const std::string after =
            c.bytes > whole.size() ? ", " + std::to_string(c.bytes - whole.size()) + " bytes after the glyphs" : "";
        const std::string second_line = "file: " + std::to_string(c.bytes) + " bytes (header 16, " +
                                        std::to_string(c.present) + " of " + std::to_string(cells) + " cells present" +
                                        after + ")";
        EXPECT_NE(out.find("\n" + second_line + "\n"), std::string::npos) << out.substr(0, 200);
    }
    // Cut inside the header: not a font.
    const std::string path = dir.file("header.mxf");
    write_bytes(path, std::vector<unsigned char>(whole.begin(), whole.begin() + 15));
    EXPECT_EQ(tool_output("info " + path), std::make_pair(1, "mxfont: '" + path + "': not an mxfont font file\n"));
}

namespace {

// Runs a command of the tool in this process, its output sent to
// /dev/null; returns its status.
int run_in_process(int (*command)(int, char**), std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    std::fflush(stdout), std::fflush(stderr);
    const int saved_out = dup(1), saved_err = dup(2), null = open("/dev/null", O_WRONLY);
    dup2(null, 1), dup2(null, 2), close(null);
    const int status = command(static_cast<int>(args.size()), argv.data());
    std::fflush(stdout), std::fflush(stderr);
    dup2(saved_out, 1), dup2(saved_err, 2), close(saved_out), close(saved_err);
    return status;
}

}  // namespace

// Every command, working and failing, closes each file it opens: the
// descriptors open afterwards are those open before.
TEST(Tool, CommandsCloseWhatTheyOpen) {
    TempDir dir;
    write_text(dir.file("tiny.bdf"), tiny_bdf());
    write_text(dir.file("junk.ttf"), "this is not a font");
    ASSERT_EQ(run_tool("convert " + dir.file("tiny.bdf") + " " + dir.file("tiny.mxf"), dir).status, 0);
    ASSERT_EQ(run_tool("sheet " + dir.file("tiny.mxf") + " " + dir.file("sheet.png"), dir).status, 0);
    const std::vector<unsigned char> whole = read_bytes(dir.file("tiny.mxf"));
    write_bytes(dir.file("cut.mxf"), std::vector<unsigned char>(whole.begin(), whole.begin() + 100));
    struct Case {
        int (*command)(int, char**);
        std::vector<std::string> args;
        int status;
    };
    const std::string out = dir.file("out.mxf"), png = dir.file("out.png");
    const std::vector<Case> cases = {
        {mxfont::convert_command, {dir.file("tiny.bdf"), out}, 0},
        {mxfont::convert_command, {kDejaVu, out, "--size", "12"}, 0},
        {mxfont::convert_command, {dir.file("junk.ttf"), out}, 1},
        {mxfont::convert_command, {kDejaVu, out, "--size", "400"}, 1},
        {mxfont::convert_command, {kDejaVu, dir.file("no/dir/out.mxf")}, 1},
        {mxfont::faces_command, {kDejaVu}, 0},
        {mxfont::faces_command, {dir.file("junk.ttf")}, 1},
        {mxfont::info_command, {dir.file("tiny.mxf")}, 0},
        {mxfont::info_command, {dir.file("cut.mxf")}, 0},
        {mxfont::info_command, {dir.file("tiny.mxf"), "--glyph", "A"}, 0},
        {mxfont::info_command, {kDejaVu}, 0},
        {mxfont::info_command, {dir.file("junk.ttf")}, 1},
        {mxfont::info_command, {dir.file("missing.mxf")}, 1},
        {mxfont::render_command, {dir.file("tiny.mxf"), png, "--text", "AB"}, 0},
        {mxfont::render_command, {dir.file("tiny.mxf"), dir.file("no/dir/out.png"), "--text", "AB"}, 1},
        {mxfont::render_command, {dir.file("junk.ttf"), png, "--text", "AB"}, 1},
        {mxfont::sheet_command, {dir.file("tiny.mxf"), png}, 0},
        {mxfont::sheet_command, {dir.file("tiny.mxf"), "/dev/full"}, 1},
        {mxfont::import_command, {dir.file("sheet.png"), out, "--cell", "7x6"}, 0},
        {mxfont::import_command, {dir.file("junk.ttf"), out, "--cell", "7x6"}, 1},
        {mxfont::import_command, {dir.file("sheet.png"), dir.file("no/dir/out.mxf"), "--cell", "7x6"}, 1},
        {mxfont::export_command, {dir.file("tiny.mxf"), dir.file("out.cpp"), "--name", "tiny"}, 0},
        {mxfont::export_command, {dir.file("tiny.mxf"), dir.file("no/dir/out.cpp"), "--name", "tiny"}, 1},
        {mxfont::export_command, {dir.file("junk.ttf"), dir.file("out.cpp"), "--name", "tiny"}, 1},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += " " + a;
        SCOPED_TRACE(line);
        const int before = open_descriptors();
        EXPECT_EQ(run_in_process(c.command, c.args), c.status);
        EXPECT_EQ(open_descriptors(), before) << "a descriptor was left open";
    }
}

// The largest cell a font file holds, 250 on either side, is made; the
// first past it is refused (see BadInputGivesOneClearLineAndNoOutput).
TEST(Convert, CellsOfTheLargestSizeAreMade) {
    struct Cell {
        int w, h;
    };
    for (const Cell& cell : {Cell{250, 30}, Cell{30, 250}}) {
        SCOPED_TRACE(::testing::Message() << cell.w << "x" << cell.h);
        mxfont::ConvertOptions options;
        options.size_px = 20;
        options.place.cell_w = cell.w, options.place.cell_h = cell.h;
        FontHolder f;
        ASSERT_TRUE(convert(kDejaVu, options, &f.font));
        EXPECT_EQ(f.font.width, cell.w);
        EXPECT_EQ(f.font.height, cell.h);
        EXPECT_GT(ink_box_w(f.font, 'W'), 0);
    }
}

// import gives a font metrics only when a spacing option asks for them, and
// warns (still importing) of glyphs with ink in column 0 of their cells.
TEST(Tool, ImportTakesSpacingFromOptionsAndWarnsOfInkInColumnZero) {
    TempDir dir;
    // 16 x 6 cells of 5 x 4 from code 32: 'A' inked in columns 0 and 1,
    // 'B' in columns 1 and 2, 'C' in column 2 alone; the rest blank.
    SurfacePtr grid = make_surface(32, 16 * 5, 6 * 4);
    auto ink = [&](int code, int x, int y) { SDL_SetPixel(grid.get(), (code - 32) % 16 * 5 + x, (code - 32) / 16 * 4 + y, 0xFFFFFF); };
    ink('A', 0, 1), ink('A', 1, 2), ink('B', 1, 0), ink('B', 2, 3), ink('C', 2, 2);
    std::string error;
    ASSERT_TRUE(mxfont::write_png(dir.file("grid.png").c_str(), grid.get(), error)) << error;
    const std::string warning = "mxfont: warning: 1 glyph ('A') has ink in column 0 of its cell, so SDL_PrintText "
                                "draws it touching the glyph before (see mxfont help import)\n";
    struct Case {
        std::string options;
        bool metrics;
        int monospaced;
        SDL_GlyphMetrics a, b, c, space;
    };
    const std::vector<Case> cases = {
        {"", false, 0, {}, {}, {}, {}},
        {"--advance 6", true, 1, {6, 0}, {6, 0}, {6, 0}, {6, 0}},
        {"--advance 1000 --space 0", true, 1, {1000, 0}, {1000, 0}, {1000, 0}, {0, 0}},
        {"--monospaced --space 9", true, 1, {5, 0}, {5, 0}, {5, 0}, {9, 0}},
        // Ink from the pen, its width and the gap; a space of a third of the cell.
        {"--gap 2", true, 0, {4, 0}, {4, -1}, {3, -2}, {2, 0}},
        {"--gap 0", true, 0, {2, 0}, {2, -1}, {1, -2}, {2, 0}},
        {"--space 3", true, 0, {3, 0}, {3, -1}, {2, -2}, {3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const ToolRun r = run_tool("import " + dir.file("grid.png") + " " + dir.file("f.mxf") + " --cell 5x4 " + c.options, dir);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, warning);
        FontHolder f;
        ASSERT_TRUE(f.read(dir.file("f.mxf"), error)) << error;
        ASSERT_EQ(f.font.metrics != nullptr, c.metrics);
        if (!c.metrics) continue;
        const SDL_FontMetrics& m = *f.font.metrics;
        EXPECT_EQ(m.monospaced, c.monospaced);
        const std::pair<int, SDL_GlyphMetrics> want[] = {{'A', c.a}, {'B', c.b}, {'C', c.c}, {' ', c.space},
                                                         {'~', c.space}, {10, {0, 0}}, {127, {0, 0}}};
        for (const auto& [code, g] : want) {
            EXPECT_EQ(m.glyphs[code].advance, g.advance) << "code " << code;
            EXPECT_EQ(m.glyphs[code].left, g.left) << "code " << code;
        }
        // The lines as for a font without metrics: 'B' reaches row 3, 'x' has no ink.
        EXPECT_EQ(m.baseline, 4);
        EXPECT_EQ(m.ascent, 4);
        EXPECT_EQ(m.descent, 0);
        EXPECT_EQ(m.line_skip, 4);
    }
    struct Wrong {
        std::string options, message;
    };
    const Wrong wrong[] = {
        {"--advance 4 --gap 1", "--advance, --monospaced and --gap each set the advance: give one of them"},
        {"--monospaced --advance 4", "--advance, --monospaced and --gap each set the advance: give one of them"},
        {"--advance 0", "--advance takes a width in pixels from 1 to 1000, not '0'"},
        {"--advance 1001", "--advance takes a width in pixels from 1 to 1000, not '1001'"},
        {"--gap -1", "--gap takes a width in pixels from 0 to 1000, not '-1'"},
        {"--space 1001", "--space takes a width in pixels from 0 to 1000, not '1001'"},
        {"--monospaced=1", "--monospaced takes no value"},
    };
    for (const Wrong& w : wrong) {
        SCOPED_TRACE(w.options);
        const ToolRun r = run_tool("import " + dir.file("grid.png") + " " + dir.file("g.mxf") + " --cell 5x4 " + w.options, dir);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "mxfont: " + w.message + "\n");
    }
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"f.mxf", "grid.png"}));
}

// info shows the metrics a font carries, says when it has none, and when
// its block was refused (the font still shown); export and import keep them.
TEST(Tool, InfoShowsTheMetrics) {
    TempDir dir;
    write_text(dir.file("tiny.bdf"), tiny_bdf());
    ASSERT_EQ(run_tool("convert " + dir.file("tiny.bdf") + " " + dir.file("tiny.mxf"), dir).status, 0);
    auto [status, out] = tool_output("info " + dir.file("tiny.mxf"));
    EXPECT_EQ(status, 0);
    // Ink in columns 3 to 6 of 7, from the pen at 0 in the face: left -3.
    EXPECT_NE(out.find("\nmetrics: no name, monospaced; ascent 5, descent -1, line skip 6, baseline above "
                       "cell row 5\ncode  char  ink box (x y w h)  advance  left\n"
                       "  32        3 0 4 6                  6    -3\n"
                       "  33  !     3 0 4 6                  6    -3\n"),
              std::string::npos)
        << out;

    FontHolder plain;
    SDL_init_font(&plain.font, 2, 2, 0);
    plain.font.glyphs['A'][1][1] = 1;
    SDL_write_font(&plain.font, dir.file("plain.mxf").c_str());
    std::tie(status, out) = tool_output("info " + dir.file("plain.mxf"));
    EXPECT_NE(out.find("\nmetrics: none in the file\ncode  char  ink box (x y w h)\n  65  A     1 1 1 1\n"), std::string::npos)
        << out;

    std::vector<unsigned char> bytes = read_bytes(dir.file("tiny.mxf"));
    bytes[bytes.size() - 5] ^= 0x10;  // the name's last byte
    write_bytes(dir.file("damaged.mxf"), bytes);
    std::tie(status, out) = tool_output("info " + dir.file("damaged.mxf"));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out.substr(0, out.find('\n') + 1), "mxfont: '" + dir.file("damaged.mxf") +
                                                     "': metrics block refused: section 'MTRC' checksum does not "
                                                     "match; the font is read without metrics\n");
    EXPECT_NE(out.find("\nmetrics: none (metrics block refused: section 'MTRC' checksum does not match)\n"),
              std::string::npos)
        << out;
}

// The --chars list: code points, runs and named sets, codes below 128 and
// surrogates left out, repeats once; anything else refused.
TEST(Convert, CharListTakesCodePointsRunsAndSets) {
    struct Case {
        const char* list;
        std::vector<uint32_t> codes;  // empty with `all` or an error
        bool all;
        bool ok;
    };
    const Case cases[] = {
        {"U+00E9", {0xE9}, false, true},
        {"u+e9,U+00E9,U+0041", {0xE9}, false, true},
        {"U+007E-U+0081", {0x80, 0x81}, false, true},
        {"U+D7FF-U+E000", {0xD7FF, 0xE000}, false, true},
        {"U+10FFFF", {0x10FFFF}, false, true},
        {"all", {}, true, true},
        {"U+110000", {}, false, false},
        {"U+0100-U+00FF", {}, false, false},
        {"latin2", {}, false, false},
        {"U+00E9,", {}, false, false},
        {"0xE9", {}, false, false},
        {"U+", {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        std::vector<uint32_t> codes;
        bool all = false;
        std::string error;
        ASSERT_EQ(mxfont::parse_char_list(c.list, codes, all, error), c.ok) << error;
        if (!c.ok) {
            EXPECT_NE(error.find(std::string("not '")), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(all, c.all);
    }
    // The named sets are the Unicode blocks by those names.
    const std::pair<const char*, std::pair<uint32_t, uint32_t>> sets[] = {
        {"latin1", {0xA0, 0xFF}}, {"latin-ext-a", {0x100, 0x17F}}, {"greek", {0x370, 0x3FF}},
        {"cyrillic", {0x400, 0x4FF}}, {"box", {0x2500, 0x257F}}};
    for (const auto& s : sets) {
        std::vector<uint32_t> codes;
        bool all;
        std::string error;
        ASSERT_TRUE(mxfont::parse_char_list(s.first, codes, all, error));
        ASSERT_EQ(codes.size(), s.second.second - s.second.first + 1) << s.first;
        EXPECT_EQ(codes.front(), s.second.first);
        EXPECT_EQ(codes.back(), s.second.second);
    }
    EXPECT_EQ(mxfont::runs_text({0xA0, 0xA1, 0xA2, 0x131, 0x10FFFF}), "U+00A0-U+00A2, U+0131, U+10FFFF");
}

// convert names the characters asked for that the face lacks, as runs, and
// converts the rest; a face whose charmap is not Unicode is refused with
// --chars (its codes beyond 127 are not Unicode's).
TEST(Convert, CharsTheFaceLacksAreNamedAndOtherCharmapsRefused) {
    TempDir dir;
    write_text(dir.file("tiny.bdf"), tiny_bdf());
    write_text(dir.file("koi8.bdf"), tiny_bdf({}, "koi8-r"));
    const std::string out = dir.file("out.mxf");
    ToolRun r = run_tool("convert " + dir.file("tiny.bdf") + " " + out + " --chars latin1,U+0416", dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "mxfont: the face has no glyph for 97 of the characters asked for, left out: U+00A0-U+00FF, U+0416\n");
    FontHolder f;
    ASSERT_TRUE(SDL_read_font(&f.font, out.c_str()));
    EXPECT_EQ(f.font.chars, nullptr);

    r = run_tool("convert /usr/share/fonts/X11/misc/6x13.pcf.gz " + out + " --chars U+0416,U+0378", dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "mxfont: the face has no glyph for 1 of the characters asked for, left out: U+0378\n");
    ASSERT_TRUE(SDL_read_font(&f.font, out.c_str()));
    EXPECT_EQ(SDL_font_char_count(&f.font), 1u);
    EXPECT_EQ(SDL_get_font_char(&f.font, 0x416, nullptr, nullptr), 1);

    r = run_tool("convert " + dir.file("koi8.bdf") + " " + out + " --chars latin1", dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "mxfont: '" + dir.file("koi8.bdf") +
                         "' has no Unicode charmap (its codes are koi8-r): it cannot say which characters beyond 127 "
                         "its glyphs are\n");
    r = run_tool("convert " + dir.file("tiny.bdf") + " " + out + " --chars greek,latin2", dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
              "mxfont: --chars takes code points (U+00E9), runs (U+00A0-U+017F), latin1, latin-ext-a, greek, cyrillic, "
              "box or all, separated by commas, not 'latin2'");
}

// info lists the runs of characters beyond 127 a font holds, or none.
TEST(Tool, InfoListsTheCharactersBeyond127) {
    TempDir dir;
    ASSERT_EQ(run_tool("convert /usr/share/fonts/X11/misc/6x13.pcf.gz " + dir.file("f.mxf") +
                           " --chars U+00E9-U+00EB,U+0416,U+2500",
                       dir)
                  .status,
              0);
    auto [status, out] = tool_output("info " + dir.file("f.mxf"));
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("\ncharacters beyond 127: 5 in 3 runs: U+00E9-U+00EB, U+0416, U+2500\nmetrics: "), std::string::npos)
        << out;
    // One of them as text art, row by row as the font holds it.
    FontHolder held;
    ASSERT_TRUE(SDL_read_font(&held.font, dir.file("f.mxf").c_str()));
    const int w = held.font.width, h = held.font.height, row_bytes = (w + 7) / 8;
    std::vector<unsigned char> bits(row_bytes * h);
    ASSERT_EQ(SDL_get_font_char(&held.font, 0x416, bits.data(), nullptr), 1);
    std::string art = "glyph U+0416, " + std::to_string(w) + "x" + std::to_string(h) + " ('#' drawn):\n";
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) art += bits[y * row_bytes + x / 8] & (0x80 >> (x % 8)) ? '#' : '.';
        art += '\n';
    }
    EXPECT_NE(art.find('#'), std::string::npos);
    EXPECT_EQ(tool_output("info " + dir.file("f.mxf") + " --glyph Ж"), std::make_pair(0, art));
    EXPECT_EQ(tool_output("info " + dir.file("f.mxf") + " --glyph 0x416"), std::make_pair(0, art));
    EXPECT_EQ(tool_output("info " + dir.file("f.mxf") + " --glyph U+0417"),
              std::make_pair(1, "mxfont: '" + dir.file("f.mxf") + "' holds no glyph for U+0417\n"));
    FontHolder plain;
    SDL_init_font(&plain.font, 2, 2, 0);
    SDL_write_font(&plain.font, dir.file("plain.mxf").c_str());
    std::tie(status, out) = tool_output("info " + dir.file("plain.mxf"));
    EXPECT_NE(out.find("\ncharacters beyond 127: none\nmetrics: "), std::string::npos) << out;
}

// render takes UTF-8: the picture is what SDL_PrintStringUTF8 draws, and
// characters drawn as the replacement are counted on stderr.
TEST(Tool, RenderTakesUtf8) {
    TempDir dir;
    ASSERT_EQ(run_tool("convert /usr/share/fonts/X11/misc/6x13.pcf.gz " + dir.file("f.mxf") + " --chars latin1,cyrillic", dir)
                  .status,
              0);
    FontHolder f;
    ASSERT_TRUE(SDL_read_font(&f.font, dir.file("f.mxf").c_str()));
    struct Case {
        std::string text, err;
    };
    const Case cases[] = {
        {"caf\xC3\xA9 \xD0\x96uk", ""},
        {"a\xE4\xB8\xAD" "b\xFF", "mxfont: the font has no glyph for 2 characters of the text (or they are not UTF-8): "
                                  "drawn as its replacement\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ToolRun r = run_tool("render " + dir.file("f.mxf") + " " + dir.file("out.png") + " --text '" + c.text + "'", dir);
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(r.err, c.err);
        int w = 0, h = 0;
        std::vector<Uint32> rgb;
        ASSERT_TRUE(read_png(dir.file("out.png"), w, h, rgb));
        const SDL_TextSize box = SDL_MeasureStringUTF8(&f.font, 0, 0, c.text.c_str(), nullptr);
        ASSERT_EQ(w, box.w);
        ASSERT_EQ(h, box.h);
        SurfacePtr s = make_surface(32, w, h);
        SDL_PrintStringUTF8(s.get(), &f.font, 0, 0, 0xFFFFFF, c.text.c_str());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) ASSERT_EQ(rgb[static_cast<size_t>(y * w + x)], pixel_at(s.get(), x, y)) << x << ", " << y;
    }
}

// info through a pipe says what it says of the file itself: the bytes that
// came through, and the cells among them, for a whole font, one cut inside
// a cell and one that is only a header.
TEST(Tool, InfoThroughAPipeCountsWhatCameThrough) {
    TempDir dir;
    SDL_Font font;
    SDL_zero(&font);
    SDL_init_font(&font, 3, 2, 1);
    const std::string whole = dir.file("whole.mxf");
    SDL_write_font(&font, whole.c_str());
    SDL_free_font(&font);
    const std::vector<unsigned char> bytes = read_bytes(whole);
    for (size_t length : {bytes.size(), size_t{16 + 4 * 7 + 2}, size_t{16}}) {
        SCOPED_TRACE(length);
        const std::string path = dir.file("font.mxf");
        write_bytes(path, std::vector<unsigned char>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length)));
        const auto from_file = tool_output("info " + path);
        FILE* p = popen(("cat " + path + " | " + MXFONT_TOOL + " info /dev/stdin 2>&1").c_str(), "r");
        std::string piped;
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) piped.append(buffer, n);
        const int raw = pclose(p);
        ASSERT_EQ(from_file.first, 0);
        const std::string cells = std::to_string(std::min<size_t>((length - 16) / 4, 128 * 6));
        EXPECT_NE(from_file.second.find("file: " + std::to_string(length) + " bytes (header 16, " + cells +
                                        " of 768 cells present)\n"),
                  std::string::npos)
            << from_file.second;
        const std::string after_path = from_file.second.substr(path.size());
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 0);
        EXPECT_EQ(piped, "/dev/stdin" + after_path);
    }
}

// Output that cannot be written (a full disk) fails every command that
// prints: one line saying so, and status 1.
TEST(Tool, OutputThatCannotBeWrittenIsAFailure) {
    TempDir dir;
    write_text(dir.file("tiny.bdf"), tiny_bdf());
    ASSERT_EQ(run_tool("convert " + dir.file("tiny.bdf") + " " + dir.file("tiny.mxf"), dir).status, 0);
    for (const std::string& args : std::vector<std::string>{"help", "--help", "--version", "help convert", "convert --help",
                                   "info " + dir.file("tiny.mxf"), "info " + dir.file("tiny.mxf") + " --glyph A",
                                   "info " + dir.file("tiny.bdf"), "faces " + dir.file("tiny.bdf")}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(tool_output(args).first, 0);
        const std::string err = dir.file("stderr.txt");
        const int raw = std::system((std::string(MXFONT_TOOL) + " " + args + " >/dev/full 2>" + err).c_str());
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1);
        const auto message = read_bytes(err);
        EXPECT_EQ(std::string(message.begin(), message.end()),
                  "mxfont: cannot write the output: No space left on device\n");
    }
}

namespace {

void put16(std::vector<unsigned char>& out, int v) {
    out.push_back(static_cast<unsigned char>(v >> 8)), out.push_back(static_cast<unsigned char>(v));
}
void put32(std::vector<unsigned char>& out, uint32_t v) { put16(out, static_cast<int>(v >> 16)), put16(out, static_cast<int>(v & 0xFFFF)); }

// A TrueType font of a few hundred bytes whose codes 33 to 126 all draw
// one square of `side` units, `units_per_em` to the em: at N px the
// square is side * N / units_per_em pixels a side. Space has no glyph.
std::vector<unsigned char> square_font(int units_per_em, int side) {
    struct Table {
        const char* tag;
        std::vector<unsigned char> data;
    };
    const int glyphs = 2;  // .notdef (empty) and the square
    std::vector<Table> tables;
    {  // cmap: one format 4 subtable (Unicode BMP), 33..126 -> glyph 1
        std::vector<unsigned char> sub;
        const int segments = 2;
        put16(sub, 4), put16(sub, 0), put16(sub, 0);  // format, length (set below), language
        put16(sub, segments * 2), put16(sub, 4), put16(sub, 1), put16(sub, 0);
        put16(sub, 126), put16(sub, 0xFFFF);  // end codes
        put16(sub, 0);                        // reserved
        put16(sub, 33), put16(sub, 0xFFFF);   // start codes
        put16(sub, 0), put16(sub, 1);         // deltas
        put16(sub, 4), put16(sub, 0);         // range offsets: the first into the glyph ids below
        for (int c = 33; c <= 126; ++c) put16(sub, 1);
        sub[2] = static_cast<unsigned char>(sub.size() >> 8), sub[3] = static_cast<unsigned char>(sub.size());
        std::vector<unsigned char> cmap;
        put16(cmap, 0), put16(cmap, 1), put16(cmap, 3), put16(cmap, 1), put32(cmap, 12);
        cmap.insert(cmap.end(), sub.begin(), sub.end());
        tables.push_back({"cmap", cmap});
    }
    std::vector<unsigned char> glyf;
    {  // the square: one contour of four points on the curve
        put16(glyf, 1), put16(glyf, 0), put16(glyf, 0), put16(glyf, side), put16(glyf, side);
        put16(glyf, 3), put16(glyf, 0);  // last point, no instructions
        for (int i = 0; i < 4; ++i) glyf.push_back(0x01);
        for (int dx : {0, side, 0, -side}) put16(glyf, dx);
        for (int dy : {0, 0, side, 0}) put16(glyf, dy);
        if (glyf.size() % 2) glyf.push_back(0);
        tables.push_back({"glyf", glyf});
    }
    {
        std::vector<unsigned char> head;
        put32(head, 0x00010000), put32(head, 0x00010000), put32(head, 0), put32(head, 0x5F0F3CF5);
        put16(head, 0x000B), put16(head, units_per_em);
        for (int i = 0; i < 4; ++i) put32(head, 0);  // created, modified
        put16(head, 0), put16(head, 0), put16(head, side), put16(head, side);
        put16(head, 0), put16(head, 8), put16(head, 2), put16(head, 0), put16(head, 0);
        tables.push_back({"head", head});
    }
    {
        std::vector<unsigned char> hhea;
        put32(hhea, 0x00010000), put16(hhea, side), put16(hhea, 0), put16(hhea, 0), put16(hhea, side);
        put16(hhea, 0), put16(hhea, 0), put16(hhea, side), put16(hhea, 1), put16(hhea, 0), put16(hhea, 0);
        for (int i = 0; i < 4; ++i) put16(hhea, 0);
        put16(hhea, 0), put16(hhea, glyphs);
        tables.push_back({"hhea", hhea});
    }
    {
        std::vector<unsigned char> hmtx;
        put16(hmtx, 0), put16(hmtx, 0), put16(hmtx, side), put16(hmtx, 0);
        tables.push_back({"hmtx", hmtx});
    }
    {
        std::vector<unsigned char> loca;
        put16(loca, 0), put16(loca, 0), put16(loca, static_cast<int>(glyf.size() / 2));
        tables.push_back({"loca", loca});
    }
    {
        std::vector<unsigned char> maxp;
        put32(maxp, 0x00010000), put16(maxp, glyphs), put16(maxp, 4), put16(maxp, 1);
        put16(maxp, 0), put16(maxp, 0), put16(maxp, 2);
        for (int i = 0; i < 8; ++i) put16(maxp, 0);
        tables.push_back({"maxp", maxp});
    }
    std::vector<unsigned char> font;
    put32(font, 0x00010000), put16(font, static_cast<int>(tables.size())), put16(font, 64), put16(font, 2),
        put16(font, static_cast<int>(tables.size()) * 16 - 64);
    uint32_t offset = 12 + 16 * static_cast<uint32_t>(tables.size());
    for (const Table& t : tables) {
        font.insert(font.end(), t.tag, t.tag + 4);
        put32(font, 0), put32(font, offset), put32(font, static_cast<uint32_t>(t.data.size()));
        offset += static_cast<uint32_t>((t.data.size() + 3) / 4 * 4);
    }
    for (const Table& t : tables) {
        font.insert(font.end(), t.data.begin(), t.data.end());
        while (font.size() % 4) font.push_back(0);
    }
    return font;
}

// The tool's exit status and standard error, run with at most `limit`
// bytes of address space (not under the sanitizers, whose shadow memory
// needs far more).
ToolRun run_tool_limited(const std::string& args, const TempDir& dir, rlim_t limit) {
    const std::string err_path = dir.file("stderr.txt");
    const pid_t pid = fork();
    if (pid == 0) {
#if defined(__SANITIZE_ADDRESS__)
        (void)limit;
#else
        const rlimit bound{limit, limit};
        setrlimit(RLIMIT_AS, &bound);
#endif
        execl("/bin/sh", "sh", "-c", (std::string(MXFONT_TOOL) + " " + args + " >/dev/null 2>" + err_path).c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int raw = 0;
    waitpid(pid, &raw, 0);
    auto bytes = read_bytes(err_path);
    std::filesystem::remove(err_path);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, std::string(bytes.begin(), bytes.end())};
}

}  // namespace

// A small font whose glyphs have huge outlines: each glyph is measured
// before it is rendered, and one over 2048 pixels in a side is refused by
// name, so that memory stays within bounds (here 1 GB of address space)
// at every size and cell; a glyph at the limit is rendered, and what
// clipping leaves of it in a cell is kept.
TEST(Convert, HugeOutlinesAreRefusedBeforeTheyAreRendered) {
    TempDir dir;
    // 30000 units at 16 to the em: 30000 px at the default 16 px.
    write_bytes(dir.file("huge.ttf"), square_font(16, 30000));
    // Four em: 2048 px at 512 px, 2052 at 513.
    write_bytes(dir.file("edge.ttf"), square_font(2048, 8192));
    ASSERT_LT(read_bytes(dir.file("huge.ttf")).size(), 1000u);
    const std::string huge = dir.file("huge.ttf"), edge = dir.file("edge.ttf"), out = dir.file("out.mxf");
    struct Case {
        std::string args;
        int status;
        std::string message;  // empty: converted
    };
    const std::vector<Case> cases = {
        {"convert " + huge + " " + out, 1,
         "at 16 px glyph '!' (code 33) would be 30000x30000 pixels, more than 2048 in a side; choose a smaller --size"},
        {"convert " + huge + " " + out + " --size 1000 --cell 250x250 --clip", 1,
         "at 1000 px glyph '!' (code 33) would be 1875000x1875000 pixels, more than 2048 in a side; "
         "choose a smaller --size"},
        {"convert " + huge + " " + out + " --cell 250x250", 1,
         "no size of the font fits a cell of 250x250: at its smallest, 1 px, glyph '!' (code 33) is 1875 columns "
         "wide and needs a cell of 1877 columns, not 250"},
        {"convert " + edge + " " + out + " --size 513 --cell 40x40 --clip", 1,
         "at 513 px glyph '!' (code 33) would be 2052x2052 pixels, more than 2048 in a side; choose a smaller --size"},
        {"convert " + edge + " " + out + " --size 512", 1,
         "at 512 px the glyphs need a cell of 2050x2048, larger than 250x250; choose a smaller --size"},
        {"convert " + edge + " " + out + " --size 512 --cell 40x40 --clip", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        std::filesystem::remove(out);
        const ToolRun r = run_tool_limited(c.args, dir, rlim_t{1} << 30);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.message.empty() ? "mxfont: the font has no glyph for code 32 ' '; it is blank\n"
                                           : "mxfont: " + c.message + "\n");
        if (c.message.empty()) {  // the square fills the cell but for the two blank columns
            FontHolder f;
            ASSERT_TRUE(SDL_read_font(&f.font, out.c_str())) << SDL_GetError();
            ASSERT_EQ(f.font.width, 40);
            for (int x = 0; x < 40; ++x)
                for (int y = 0; y < 40; ++y) ASSERT_EQ(f.font.glyphs['A'][x][y], x >= 2 ? 1 : 0) << x << ", " << y;
        }
    }
}

namespace {

// A pattern of its own for each code point's glyph in 5 x 4 cells: column
// 0 blank (no warning of touching glyphs), cell (1, 0) always drawn; but
// U+00A0 and U+3000, spaces, blank.
bool page_bit(uint32_t code, int x, int y) {
    if (x == 0 || code == 0xA0 || code == 0x3000) return false;
    return (x == 1 && y == 0) || ((code * 2654435761u) >> ((x * 4 + y) % 29) & 1) != 0;
}

// Writes a font of 5 x 4 cells: its 128 glyphs and glyphs beyond 127 for
// `codes` (rising), each drawn with page_bit.
void write_paged_font(const std::string& path, const std::vector<uint32_t>& codes) {
    FontHolder f;
    SDL_init_font(&f.font, 5, 4, 0);
    for (int c = 0; c < 128; ++c)
        for (int x = 0; x < 5; ++x)
            for (int y = 0; y < 4; ++y) f.font.glyphs[c][x][y] = page_bit(static_cast<uint32_t>(c), x, y);
    std::vector<unsigned char> bits;
    for (uint32_t code : codes)
        for (int y = 0; y < 4; ++y) {
            unsigned char row = 0;
            for (int x = 0; x < 5; ++x) row |= page_bit(code, x, y) ? 0x80 >> x : 0;
            bits.push_back(row);
        }
    if (!codes.empty()) {
        ASSERT_TRUE(SDL_set_font_chars(&f.font, codes.size(), codes.data(), bits.data(), nullptr));
    }
    SDL_ClearError();
    SDL_write_font(&f.font, path.c_str());
    ASSERT_STREQ(SDL_GetError(), "");
}

// Each code point from first to last has the same glyph in both fonts, or
// none in either.
void expect_same_glyphs(const std::string& want_path, const std::string& got_path, uint32_t first, uint32_t last) {
    FontHolder want, got;
    std::string error;
    ASSERT_TRUE(want.read(want_path, error)) << error;
    ASSERT_TRUE(got.read(got_path, error)) << error;
    ASSERT_EQ(got.font.width, want.font.width);
    ASSERT_EQ(got.font.height, want.font.height);
    const size_t size = (static_cast<size_t>(want.font.width) + 7) / 8 * static_cast<size_t>(want.font.height);
    for (uint32_t code = first; code <= last; ++code) {
        std::vector<unsigned char> a(size), b(size);
        const int has_a = SDL_get_font_char(&want.font, code, a.data(), nullptr);
        const int has_b = SDL_get_font_char(&got.font, code, b.data(), nullptr);
        ASSERT_EQ(has_b, has_a) << mxfont::code_point_text(code);
        if (has_a == 1) {
            ASSERT_EQ(b, a) << mxfont::code_point_text(code);
        }
    }
}

}  // namespace

// --page draws the page of 256 code points holding the code given, in any
// form: at the first and last code of a page and of the font; a page that
// holds no glyph (one past the font's last, or between its pages) is
// refused. Each page imports back to the glyphs it shows, from the code
// point its heading names or from --first, a page whose only glyph is a
// space too.
TEST(Tool, SheetPagesThroughTheFontsCodePoints) {
    TempDir dir;
    write_paged_font(dir.file("a.mxf"), {0x80, 0xA0, 0xFF, 0x416, 0x4FF});
    write_paged_font(dir.file("b.mxf"), {0x80, 0x416, 0x3000, 0x3001, 0x10FFFF});
    write_paged_font(dir.file("ascii.mxf"), {});
    write_paged_font(dir.file("c.mxf"), {0x3000});  // its one page beyond the first holds a space alone
    struct Case {
        const char* font;
        std::string page;
        uint32_t first;       // of the page drawn
        std::string refused;  // the message, when it is refused
    };
    const std::string no_page = "' holds no glyph from ";
    const std::vector<Case> cases = {
        {"a", "U+0000", 0, ""},
        {"a", "0x7F", 0, ""},
        {"a", "255", 0, ""},
        {"a", "256", 0, "U+0100 to U+01FF (it holds U+0000 to U+04FF in 2 pages; --page all draws them)"},
        {"a", "\xD0\x96", 0x400, ""},  // Ж
        {"a", "u+04ff", 0x400, ""},
        {"a", "U+0500", 0, "U+0500 to U+05FF (it holds U+0000 to U+04FF in 2 pages; --page all draws them)"},
        {"b", "U+10FFFF", 0x10FF00, ""},
        {"b", "\xE3\x80\x80", 0x3000, ""},  // the ideographic space
        {"b", "U+10FEFF", 0, "U+10FE00 to U+10FEFF (it holds U+0000 to U+10FFFF in 4 pages; --page all draws them)"},
        {"c", "U+3000", 0x3000, ""},
        {"ascii", "A", 0, ""},
        {"ascii", "0x100", 0, "U+0100 to U+01FF (it holds U+0000 to U+007F in 1 page; --page all draws them)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.font) + " --page " + c.page);
        const std::string font = dir.file(std::string(c.font) + ".mxf"), png = dir.file("page.png");
        std::filesystem::remove(png);
        const ToolRun r = run_tool("sheet " + font + " " + png + " --page '" + c.page + "'", dir);
        if (!c.refused.empty()) {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, "mxfont: '" + font + no_page + c.refused + "\n");
            EXPECT_FALSE(std::filesystem::exists(png));
            continue;
        }
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        int w, h;
        std::vector<Uint32> rgb;
        ASSERT_TRUE(read_png(png, w, h, rgb));
        // 16 x 16 cells of 11 x 13 (as on the sheet of 128) under a heading
        // of 9 rows, whose 'U' starts at (2, 2).
        ASSERT_EQ(w, 16 * 11 + 1);
        ASSERT_EQ(h, 9 + 16 * 13 + 1);
        EXPECT_EQ(rgb[2 * w + 2], 0xA0A0A0u);
        EXPECT_EQ(rgb[2 * w + 3], 0u);
        // Each cell's glyph, pixel for pixel, in white: one pixel right of
        // the grid line, below its label in grey; a code the font lacks has
        // neither.
        FontHolder f;
        std::string error;
        ASSERT_TRUE(f.read(font, error)) << error;
        for (int cell = 0; cell < 256; ++cell) {
            const uint32_t code = c.first + static_cast<uint32_t>(cell);
            const bool held = SDL_get_font_char(&f.font, code, nullptr, nullptr) == 1;
            int label = 0;
            for (int x = 0; x < 8; ++x)
                for (int y = 0; y < 5; ++y) label += rgb[static_cast<size_t>((9 + cell / 16 * 13 + 2 + y) * w + cell % 16 * 11 + 2 + x)] == 0xA0A0A0u;
            ASSERT_EQ(label > 0, held) << mxfont::code_point_text(code);
            for (int x = 0; x < 5; ++x)
                for (int y = 0; y < 4; ++y) {
                    const int px = cell % 16 * 11 + 1 + x, py = 9 + cell / 16 * 13 + 9 + y;
                    ASSERT_EQ(rgb[static_cast<size_t>(py * w + px)], held && page_bit(code, x, y) ? 0xFFFFFFu : 0u)
                        << mxfont::code_point_text(code) << " (" << x << ", " << y << ")";
                }
        }
        // Back: from its heading, and from --first.
        const std::string first = mxfont::code_point_text(c.first);
        for (const std::string& options : {std::string(), " --first " + first}) {
            SCOPED_TRACE("import" + options);
            const ToolRun back = run_tool("import " + png + " " + dir.file("back.mxf") + " --cell 5x4" + options, dir);
            ASSERT_EQ(back.status, 0) << back.err;
            EXPECT_EQ(back.err, "");
            expect_same_glyphs(font, dir.file("back.mxf"), c.first, c.first + 255);
        }
    }
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"a.mxf", "ascii.mxf", "b.mxf", "back.mxf", "c.mxf"}));
}

// --page all writes each page that holds a glyph, and only those, to a file
// named by its first code point; each imports back to its page's glyphs,
// in any colour and pixel size.
TEST(Tool, SheetWritesEveryPageAndEachImportsBack) {
    TempDir dir;
    write_paged_font(dir.file("b.mxf"), {0x80, 0xA0, 0x416, 0x10FFFF});
    auto [status, out] = tool_output("sheet " + dir.file("b.mxf") + " " + dir.file("out.png") +
                                     " --page all --bpp 16 --color 40C0FF");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, dir.file("out-0000.png") + ": 177x218\n" + dir.file("out-0400.png") + ": 177x218\n" +
                       dir.file("out-10FF00.png") + ": 177x218\n");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"b.mxf", "out-0000.png", "out-0400.png", "out-10FF00.png"}));
    for (const uint32_t first : {0u, 0x400u, 0x10FF00u}) {
        const std::string png = dir.file("out-" + mxfont::code_point_text(first).substr(2) + ".png");
        SCOPED_TRACE(png);
        std::tie(status, out) = tool_output("import " + png + " " + dir.file("back.mxf") + " --cell 5x4");
        EXPECT_EQ(status, 0);
        EXPECT_EQ(out, dir.file("back.mxf") + ": 5x4 cells, " + (first == 0 ? "129" : "1") +
                           " glyphs with ink, from an mxfont sheet of " + mxfont::code_point_text(first) + "-" +
                           mxfont::code_point_text(first + 255) + "\n");
        expect_same_glyphs(dir.file("b.mxf"), dir.file("back.mxf"), first, first + 255);
    }
    // A name without an extension takes the digits at its end.
    std::tie(status, out) = tool_output("sheet " + dir.file("b.mxf") + " " + dir.file("pages") + " --page all");
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(std::filesystem::exists(dir.file("pages-10FF00")));
}

// Without --page the sheet is the one of the 128 glyphs, pixel for pixel
// as it has always been drawn, whatever else the font holds; a line says
// how to see the rest.
TEST(Tool, SheetWithoutPageIsTheSheetOfThe128Glyphs) {
    TempDir dir;
    write_text(dir.file("tiny.bdf"), tiny_bdf());
    ASSERT_EQ(run_tool("convert " + dir.file("tiny.bdf") + " " + dir.file("tiny.mxf"), dir).status, 0);
    // The pixels of the tiny font's sheet, as a hash: any pixel moved or
    // recoloured changes it.
    const struct {
        const char* options;
        uint64_t hash;
    } looks[] = {{"", 0xbd4bd6e7ba86813cull}, {"--bpp 8 --color FF0000", 0x7417f1bf1df70e0cull}};
    for (const auto& look : looks) {
        SCOPED_TRACE(look.options);
        ASSERT_EQ(run_tool("sheet " + dir.file("tiny.mxf") + " " + dir.file("sheet.png") + " " + look.options, dir).status, 0);
        int w, h;
        std::vector<Uint32> rgb;
        ASSERT_TRUE(read_png(dir.file("sheet.png"), w, h, rgb));
        uint64_t hash = 14695981039346656037ull;
        for (Uint32 p : rgb) hash = (hash ^ p) * 1099511628211ull;
        EXPECT_EQ(hash, look.hash) << std::hex << hash;
    }
    write_paged_font(dir.file("ascii.mxf"), {});
    write_paged_font(dir.file("c.mxf"), {0x3000});  // its one page beyond the first holds a space alone
    write_paged_font(dir.file("more.mxf"), {0x80, 0x416});
    ASSERT_EQ(run_tool("sheet " + dir.file("ascii.mxf") + " " + dir.file("ascii.png"), dir).err, "");
    const ToolRun r = run_tool("sheet " + dir.file("more.mxf") + " " + dir.file("more.png"), dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "mxfont: the font also holds 2 glyphs beyond code 127: --page CODE draws the page of 256 code "
                     "points holding CODE, --page all every page\n");
    EXPECT_EQ(read_bytes(dir.file("more.png")), read_bytes(dir.file("ascii.png")));
}

// --first takes a code point in each form; the cells from it are the 128
// glyphs up to code 127 and glyphs beyond it after (a cell without ink
// there: a character the font lacks), with metrics when asked for.
TEST(Tool, ImportFirstTakesAnyCodePoint) {
    struct Form {
        const char* text;
        bool ok;
        uint32_t code;
    };
    const Form forms[] = {
        {"U+0416", true, 0x416}, {"u+416", true, 0x416}, {"0x416", true, 0x416}, {"0X10ffff", true, 0x10FFFF},
        {"1046", true, 1046}, {"00", true, 0}, {"7", true, '7'}, {"\xD0\x96", true, 0x416},
        {"\xF0\x9F\x98\x80", true, 0x1F600}, {"U+10FFFF", true, 0x10FFFF}, {"1114111", true, 0x10FFFF},
        {"U+D7FF", true, 0xD7FF}, {"U+E000", true, 0xE000}, {"57344", true, 0xE000},
        // Past each limit, and what is not a code point.
        {"U+110000", false, 0}, {"0x110000", false, 0}, {"1114112", false, 0}, {"U+D800", false, 0},
        {"U+DFFF", false, 0}, {"55296", false, 0}, {"\xED\xA0\x80", false, 0}, {"\xC0\x80", false, 0},
        {"\xD0", false, 0}, {"\xD0\x96\xD0\x96", false, 0}, {"", false, 0}, {"U+", false, 0}, {"0x", false, 0},
        {"-1", false, 0}, {"+12", false, 0}, {"12 ", false, 0}, {"U+00G1", false, 0}, {"0x123456789", false, 0},
    };
    for (const Form& f : forms) {
        SCOPED_TRACE(f.text);
        uint32_t code = 0xABCDEF;
        ASSERT_EQ(mxfont::parse_code_point_arg(f.text, code), f.ok);
        EXPECT_EQ(code, f.ok ? f.code : 0xABCDEFu);
    }

    TempDir dir;
    // Four cells of 5 x 4: codes 7E, 7F, 80 and 81, the last without ink.
    SurfacePtr grid = make_surface(32, 4 * 5, 4);
    SDL_FillRect(grid.get(), nullptr, 0x303030);
    for (int k = 0; k < 3; ++k)
        for (int x = 0; x < 5; ++x)
            for (int y = 0; y < 4; ++y)
                if (page_bit(0x7E + static_cast<uint32_t>(k), x, y)) SDL_SetPixel(grid.get(), k * 5 + x, y, 0xFFFF00);
    SDL_SetPixel(grid.get(), 2 * 5 + 0, 3, 0xFFFF00);  // U+0080 has ink in column 0
    std::string error;
    ASSERT_TRUE(mxfont::write_png(dir.file("grid.png").c_str(), grid.get(), error)) << error;
    for (const char* first : {"U+007E", "0x7e", "126", "~"}) {
        SCOPED_TRACE(first);
        const ToolRun r = run_tool("import " + dir.file("grid.png") + " " + dir.file("f.mxf") +
                                       " --cell 5x4 --grid 4x1 --gap 1 --first '" + first + "'", dir);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "mxfont: warning: 1 glyph (U+0080) has ink in column 0 of its cell, so SDL_PrintText draws "
                         "it touching the glyph before (see mxfont help import)\n");
        FontHolder f;
        ASSERT_TRUE(f.read(dir.file("f.mxf"), error)) << error;
        for (int c = 0; c < 128; ++c)
            for (int x = 0; x < 5; ++x)
                for (int y = 0; y < 4; ++y)
                    ASSERT_EQ(f.font.glyphs[c][x][y], c >= 0x7E && page_bit(static_cast<uint32_t>(c), x, y) ? 1 : 0) << c;
        SDL_CharRange runs[2];
        ASSERT_EQ(SDL_get_font_char_ranges(&f.font, runs, 2), 1u);
        EXPECT_EQ(runs[0].first, 0x80u);
        EXPECT_EQ(runs[0].last, 0x80u);
        unsigned char bits[4];
        SDL_GlyphMetrics m;
        ASSERT_EQ(SDL_get_font_char(&f.font, 0x80, bits, &m), 1);
        for (int x = 0; x < 5; ++x)
            for (int y = 0; y < 4; ++y)
                EXPECT_EQ((bits[y] & (0x80 >> x)) != 0, page_bit(0x80, x, y) || (x == 0 && y == 3)) << x << ", " << y;
        // Ink from column 0 to its last column, and the gap.
        int right = 0;
        for (int x = 0; x < 5; ++x)
            for (int y = 0; y < 4; ++y)
                if (page_bit(0x80, x, y)) right = x;
        EXPECT_EQ(m.left, 0);
        EXPECT_EQ(m.advance, right + 1 + 1);
    }
    // The last cells a grid may reach: up to U+10FFFF, and up to the
    // surrogates; the first past them is refused (see
    // BadInputGivesOneClearLineAndNoOutput).
    for (const uint32_t first : {0x10FFFCu, 0xD7FCu}) {
        const std::string text = mxfont::code_point_text(first);
        SCOPED_TRACE(text);
        const ToolRun r = run_tool("import " + dir.file("grid.png") + " " + dir.file("f.mxf") +
                                       " --cell 5x4 --grid 4x1 --first " + text, dir);
        EXPECT_EQ(r.status, 0);
        FontHolder f;
        ASSERT_TRUE(f.read(dir.file("f.mxf"), error)) << error;
        SDL_CharRange runs[2];
        ASSERT_EQ(SDL_get_font_char_ranges(&f.font, runs, 2), 1u);
        EXPECT_EQ(runs[0].first, first);
        EXPECT_EQ(runs[0].last, first + 2);
    }
}

// A page's sheet whose heading cannot be read needs --first; --first for
// a page's sheet is the page's first code point.
TEST(Tool, ImportOfAPageNeedsItsFirstCodePoint) {
    TempDir dir;
    write_paged_font(dir.file("a.mxf"), {0x416});
    ASSERT_EQ(run_tool("sheet " + dir.file("a.mxf") + " " + dir.file("page.png") + " --page U+0416", dir).status, 0);
    int w, h;
    std::vector<Uint32> rgb;
    ASSERT_TRUE(read_png(dir.file("page.png"), w, h, rgb));
    // The same picture with its heading's fourth character ('4') blotted.
    SurfacePtr blotted = make_surface(32, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) SDL_SetPixel(blotted.get(), x, y, rgb[static_cast<size_t>(y * w + x)]);
    SDL_SetPixel(blotted.get(), 2 + 3 * 4 + 1, 3, 0xA0A0A0);
    std::string error;
    ASSERT_TRUE(mxfont::write_png(dir.file("blotted.png").c_str(), blotted.get(), error)) << error;
    struct Case {
        std::string picture, options;
        int status;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"blotted.png", "", 2,
         "'" + dir.file("blotted.png") + "' is the sheet of a page, but its heading cannot be read: give --first, "
         "the page's first code point"},
        {"page.png", "--first U+0410", 2,
         "'" + dir.file("page.png") + "' is the sheet of a page, whose first code point is a multiple of U+0100; "
         "--first U+0410 is not"},
        {"page.png", "--first U+0401", 2,
         "'" + dir.file("page.png") + "' is the sheet of a page, whose first code point is a multiple of U+0100; "
         "--first U+0401 is not"},
        {"blotted.png", "--first U+0400", 0, ""},
        {"page.png", "--first 1024", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture + " " + c.options);
        std::filesystem::remove(dir.file("back.mxf"));
        const ToolRun r = run_tool("import " + dir.file(c.picture) + " " + dir.file("back.mxf") + " --cell 5x4 " + c.options, dir);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.message.empty() ? "" : "mxfont: " + c.message + "\n");
        if (c.status == 0) expect_same_glyphs(dir.file("a.mxf"), dir.file("back.mxf"), 0x400, 0x4FF);
        else EXPECT_FALSE(std::filesystem::exists(dir.file("back.mxf")));
    }
}

// --replacement chooses what a character the font lacks draws as, in both
// layouts: render's picture is the library's own with that choice, and the
// three choices give three different pictures (a font with a glyph for
// U+FFFD, so that the glyph and the box differ).
TEST(Tool, RenderDrawsTheChosenReplacement) {
    TempDir dir;
    write_paged_font(dir.file("fffd.mxf"), {0xFFFD});
    FontHolder f;
    std::string error;
    ASSERT_TRUE(f.read(dir.file("fffd.mxf"), error)) << error;
    const std::string text = "A\xD0\x96" "B";  // U+0416, which the font lacks
    const struct {
        const char* name;
        int choice;
    } choices[] = {{"glyph", SDL_REPLACE_GLYPH}, {"none", SDL_REPLACE_NONE}, {"box", SDL_REPLACE_BOX}};
    for (const bool face : {false, true}) {
        std::vector<std::vector<Uint32>> pictures;
        for (const auto& c : choices) {
            SCOPED_TRACE(std::string(c.name) + (face ? ", by the face" : ", by the cells"));
            const ToolRun r = run_tool("render " + dir.file("fffd.mxf") + " " + dir.file("out.png") + " --text '" +
                                           text + "' --replacement " + c.name + (face ? " --layout face" : ""),
                                       dir);
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_NE(r.err.find("no glyph for 1 character"), std::string::npos) << r.err;
            int w, h;
            std::vector<Uint32> rgb;
            ASSERT_TRUE(read_png(dir.file("out.png"), w, h, rgb));
            ASSERT_TRUE(SDL_set_font_replacement(&f.font, c.choice));
            SDL_TextStyle style{};
            style.flags = SDL_TEXT_UTF8;
            int x0 = 0, y0 = 0, want_w, want_h;
            if (face) {
                const SDL_TextMetrics m = SDL_MeasureLayoutString(&f.font, &style, text.c_str());
                x0 = std::min<int>(m.box.x, m.ink.x), y0 = std::min<int>(m.box.y, m.ink.y);
                want_w = std::max<int>(m.box.x + m.box.w, m.ink.x + m.ink.w) - x0;
                want_h = std::max<int>(m.box.y + m.box.h, m.ink.y + m.ink.h) - y0;
            } else {
                const SDL_TextSize box = SDL_MeasureStringUTF8(&f.font, 0, 0, text.c_str(), nullptr);
                want_w = box.w, want_h = box.h;
            }
            ASSERT_EQ(w, want_w);
            ASSERT_EQ(h, want_h);
            SurfacePtr s = make_surface(8, w, h);
            if (face) SDL_PrintLayoutString(s.get(), &f.font, -x0, -y0, 1, &style, text.c_str());
            else SDL_PrintStringUTF8(s.get(), &f.font, 0, 0, 1, text.c_str());
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(rgb[static_cast<size_t>(y * w + x)], pixel_at(s.get(), x, y) == 1 ? 0xFFFFFFu : 0u)
                        << x << ", " << y;
            pictures.push_back(rgb);
        }
        EXPECT_NE(pictures[0], pictures[1]);
        EXPECT_NE(pictures[0], pictures[2]);
        EXPECT_NE(pictures[1], pictures[2]);
    }
}

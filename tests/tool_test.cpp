// The converter against FreeType's own rendering, and the mxfont command's
// outputs and errors.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>

#include "convert.h"
#include "draw/draw.h"
#include "tests/surface_check.h"
#include "tests/temp_dir.h"

namespace {

// Bitmap of code c in the tiny BDF font: 4 x 6, a frame (so the ink box is
// the whole bitmap) around two rows that spell the code's low bits.
bool tiny_bit(int c, int x, int y) {
    if (x == 0 || x == 3 || y == 0 || y == 5) return true;
    return ((c >> ((y - 1) * 2 + (x - 1))) & 1) != 0;
}

// A BDF font of codes 32..126 (less `missing`): 4 x 6 bitmaps, one row
// below the baseline, advance 6.
std::string tiny_bdf(int missing = -1) {
    std::ostringstream out;
    int count = 0;
    for (int c = 32; c <= 126; ++c) count += c != missing;
    out << "STARTFONT 2.1\nFONT -test-tiny-medium-r-normal--6-60-75-75-c-60-iso10646-1\nSIZE 6 75 75\n"
        << "FONTBOUNDINGBOX 4 6 0 -1\nSTARTPROPERTIES 2\nFONT_ASCENT 5\nFONT_DESCENT 1\nENDPROPERTIES\n"
        << "CHARS " << count << "\n";
    for (int c = 32; c <= 126; ++c) {
        if (c == missing) continue;
        out << "STARTCHAR c" << c << "\nENCODING " << c << "\nSWIDTH 1000 0\nDWIDTH 6 0\nBBX 4 6 0 -1\nBITMAP\n";
        for (int y = 0; y < 6; ++y) {
            int bits = 0;
            for (int x = 0; x < 4; ++x) bits |= tiny_bit(c, x, y) << (7 - x);
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02X", bits);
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

struct FontHolder {
    SDL_Font font;
    FontHolder() { SDL_zero(&font); }
    ~FontHolder() { SDL_free_font(&font); }
};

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

TEST(Convert, TinyBdfConvertsCellForCell) {
    TempDir dir;
    write_text(dir.file("tiny.bdf"), tiny_bdf());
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

struct FidelityCase {
    const char* path;
    int size;
};

void PrintTo(const FidelityCase& c, std::ostream* os) { *os << c.path << " at " << c.size << " px"; }

class Fidelity : public ::testing::TestWithParam<FidelityCase> {};

// Every glyph equals FreeType's monochrome bitmap, placed on the shared
// baseline with its ink ending at its advance (but not starting before
// column 2); printing a line, no two glyphs touch.
TEST_P(Fidelity, GlyphsAreFreeTypesBitmapsAtTheDocumentedPlace) {
    const FidelityCase& fc = GetParam();
    FontHolder f;
    mxfont::ConvertOptions options;
    options.size_px = fc.size;
    mxfont::ConvertReport report;
    ASSERT_TRUE(convert(fc.path, options, &f.font, &report));

    FT_Library lib;
    FT_Face face;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    ASSERT_EQ(FT_New_Face(lib, fc.path, 0, &face), 0);
    if (FT_IS_SCALABLE(face)) FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(fc.size));
    else FT_Select_Size(face, 0);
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
        Picture expected(f.font.width, f.font.height);
        if (x1 >= 0) {  // a glyph with ink
            const int column = std::max(2, std::min(advance - ink_w + 1, f.font.width - ink_w));
            for (unsigned y = 0; y < bm.rows; ++y)
                for (unsigned x = 0; x < bm.width; ++x)
                    if (on(static_cast<int>(x), static_cast<int>(y)))
                        expected.set(column + static_cast<int>(x) - x0, report.layout.above - g->bitmap_top + static_cast<int>(y), 1);
            // The pen moves by the advance wherever the ink leaves room.
            if (advance - ink_w + 1 >= 2 && advance < f.font.width) {
                EXPECT_EQ(rightmost(f.font, c), advance);
            }
        }
        for (int x = 0; x < f.font.width; ++x)
            for (int y = 0; y < f.font.height; ++y)
                ASSERT_EQ(f.font.glyphs[c][x][y], static_cast<int>(expected.at(x, y))) << "(" << x << ", " << y << ")";
    }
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
                         ::testing::Values(FidelityCase{"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", 12},
                                           FidelityCase{"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", 20},
                                           FidelityCase{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 14},
                                           FidelityCase{"/usr/share/fonts/X11/misc/6x13.pcf.gz", 13}),
                         [](const ::testing::TestParamInfo<FidelityCase>& info) {
                             // The font file's base name and the pixel size, as a test name.
                             std::string name = info.param.path;
                             name = name.substr(name.rfind('/') + 1);
                             name = name.substr(0, name.find('.')) + "_" + std::to_string(info.param.size);
                             std::replace_if(
                                 name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                             return name;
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

TEST(Tool, BadInputGivesOneClearLineAndNoOutput) {
    TempDir dir;
    write_text(dir.file("noglyph.bdf"), tiny_bdf('x'));
    write_text(dir.file("junk.ttf"), "this is not a font");
    struct Case {
        std::string args, message;
    };
    const std::string out = dir.file("out.mxf");
    const std::vector<Case> cases = {
        {"convert " + dir.file("missing.ttf") + " " + out, "mxfont: cannot open '" + dir.file("missing.ttf") + "'\n"},
        {"convert " + dir.file("junk.ttf") + " " + out,
         "mxfont: '" + dir.file("junk.ttf") + "' is not a font that FreeType can read\n"},
        {"convert " + dir.file("noglyph.bdf") + " " + out, "mxfont: the font has no glyph for code 120 ('x')\n"},
        {"convert " + std::string(kLiberation) + " " + out + " --size 20 --cell 8x8",
         "mxfont: glyph '!' (code 33) reaches rows 2 to 15, outside a cell of 8 rows with the baseline after row 15\n"},
        {"convert " + std::string(kLiberation) + " " + out + " --size 400",
         "mxfont: the glyphs need a cell of 407x382, larger than 250x250; choose a smaller --size\n"},
        {"convert " + std::string(kLiberation) + " " + dir.file("no/dir/out.mxf"),
         "mxfont: cannot save '" + dir.file("no/dir/out.mxf") + "': No such file or directory\n"},
        {"convert " + std::string(kLiberation) + " " + out + " --cell 0x9",
         "mxfont: --cell takes WxH, each from 1 to 250, not '0x9'\n"},
        {"info " + dir.file("junk.ttf"), "mxfont: '" + dir.file("junk.ttf") + "': not an mxfont font file\n"},
        {"info " + dir.file("missing.mxf"),
         "mxfont: cannot open '" + dir.file("missing.mxf") + "': No such file or directory\n"},
        {"render " + dir.file("junk.ttf") + " " + dir.file("out.png") + " --text hi",
         "mxfont: '" + dir.file("junk.ttf") + "': not an mxfont font file\n"},
        {"frobnicate", "mxfont: unknown command 'frobnicate' (see mxfont --help)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const ToolRun r = run_tool(c.args, dir);
        EXPECT_NE(r.status, 0);
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"junk.ttf", "noglyph.bdf"}));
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
    };
    for (const Case& c : {Case{"--bpp 32", 1}, Case{"--bpp 8 --color FF0000", 1}, Case{"--bpp 16 --size 14x12", 2}}) {
        SCOPED_TRACE(c.options);
        ASSERT_EQ(run_tool("render " + dir.file("tiny.mxf") + " " + dir.file("out.png") + " --text \"$(printf 'AB\\nC')\" " + c.options, dir).status, 0);
        int w, h;
        std::vector<Uint32> rgb;
        ASSERT_TRUE(read_png(dir.file("out.png"), w, h, rgb));
        // Expected: the library's own drawing, on a surface just big enough.
        const SDL_TextSize box = SDL_MeasureTextSized(&f.font, 0, 0, 7 * c.scale, 6 * c.scale, "AB\nC");
        ASSERT_EQ(w, box.w);
        ASSERT_EQ(h, box.h);
        SurfacePtr s = make_surface(32, w, h);
        SDL_PrintTextSized(s.get(), &f.font, 0, 0, 7 * c.scale, 6 * c.scale, 1, "AB\nC");
        const Uint32 ink = c.options.find("FF0000") != std::string::npos ? 0xFF0000 : 0xFFFFFF;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(rgb[static_cast<size_t>(y * w + x)], pixel_at(s.get(), x, y) ? ink : 0u) << x << ", " << y;
        std::filesystem::remove(dir.file("out.png"));
    }

    // To standard output, for a pipe: the same picture, and no report mixed in.
    ASSERT_EQ(run_tool("render " + dir.file("tiny.mxf") + " " + dir.file("out.png") + " --text AB", dir).status, 0);
    const std::string piped = dir.file("piped.png");
    ASSERT_EQ(std::system((std::string(MXFONT_TOOL) + " render " + dir.file("tiny.mxf") +
                           " /dev/stdout --text AB | cat >" + piped).c_str()),
              0);
    EXPECT_EQ(read_bytes(piped), read_bytes(dir.file("out.png")));

    ASSERT_EQ(run_tool("sheet " + dir.file("tiny.mxf") + " " + dir.file("sheet.png"), dir).status, 0);
    int w, h;
    std::vector<Uint32> rgb;
    ASSERT_TRUE(read_png(dir.file("sheet.png"), w, h, rgb));
    EXPECT_EQ(w, 16 * (9 + 2) + 1);
    EXPECT_EQ(h, 8 * (6 + 7 + 2) + 1);
    // Glyph 'A' (row 4, column 1) has its frame's top-left ink at cell column 3.
    EXPECT_EQ(rgb[static_cast<size_t>((4 * 15 + 2 + 7) * w + 1 * 11 + 2 - 1 + 3)], 0xFFFFFFu);
}

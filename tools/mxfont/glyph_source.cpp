/*
 * Reads glyphs from a font file through FreeType as 1-bit images packed into 64-bit words. open
 * must succeed first: it sets up the library, the face and the charmap that all later lookups go
 * through. load then sets a size and renders codes 32 to 126, and load_extra adds further
 * characters at that same size and hinting. Both measure a glyph before rendering it, then copy
 * the pixels out of FreeType's glyph slot, which the next glyph overwrites, and record the box of
 * its ink.
 */
#include "glyph_source.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H
#include FT_WINFONTS_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace mxfont {

// The charmap belongs to the face and goes with it, so it is not released separately.
struct FontSource::Handles {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FT_CharMap charmap = nullptr;
};

FontSource::FontSource() : h_(new Handles) {}

FontSource::~FontSource() {
    // The face goes before the library, because FT_Done_FreeType also destroys the faces still
    // open in it. Either handle is null if open failed early or was not called.
    if (h_->face != nullptr) FT_Done_Face(h_->face);
    if (h_->library != nullptr) FT_Done_FreeType(h_->library);
    delete h_;
}

namespace {

// Has a side effect: the charmap tried stays selected in the face, even when a code turns out to
// be missing. choose_charmap relies on this when it returns the first one that passes.
bool maps_printable(FT_Face face, FT_CharMap charmap) {
    if (charmap == nullptr || FT_Set_Charmap(face, charmap) != 0) return false;
    for (int code = kFirstCode; code <= kLastCode; ++code)
        if (FT_Get_Char_Index(face, static_cast<FT_ULong>(code)) == 0) return false;
    return true;
}

// Whether codes 32..126 of the charmap's encoding are ASCII. BDF and PCF
// fonts, and Windows FNT fonts, name their character set themselves.
bool ascii_low_half(FT_Face face, FT_CharMap charmap) {
    switch (charmap->encoding) {
    case FT_ENCODING_APPLE_ROMAN:
    case FT_ENCODING_ADOBE_STANDARD:
    case FT_ENCODING_ADOBE_LATIN_1:
    case FT_ENCODING_ADOBE_EXPERT:
    case FT_ENCODING_ADOBE_CUSTOM:
        return true;
    case FT_ENCODING_NONE: {
        const char *encoding = nullptr, *registry = nullptr;
        if (FT_Get_BDF_Charset_ID(face, &encoding, &registry) == 0 && registry != nullptr) {
            // Only the length of the listed name is compared, without regard to case, so "iso8859"
            // and "CP1251" both match.
            for (const char* ascii : {"ISO8859", "KOI8", "MICROSOFT", "CP", "ASCII", "ISO646.1991", "ISO10646"})
                if (strncasecmp(registry, ascii, std::strlen(ascii)) == 0) return true;
            // A character set the font names itself settles the matter; the Windows header is not
            // consulted after it.
            return false;
        }
        FT_WinFNT_HeaderRec header;
        if (FT_Get_WinFNT_Header(face, &header) == 0)
            return header.charset != FT_WinFNT_ID_SYMBOL;
        return false;
    }
    default:
        return false;
    }
}

// The most specific name wins: the font's own registry and encoding ("ISO8859" and "1" give
// "ISO8859-1"), then the character set of a Windows FNT header, then FreeType's encoding tag.
std::string charmap_name(FT_Face face, FT_CharMap charmap) {
    if (charmap == nullptr) return "none";
    const char *encoding = nullptr, *registry = nullptr;
    if (FT_Get_BDF_Charset_ID(face, &encoding, &registry) == 0 && registry != nullptr)
        return std::string(registry) + (encoding != nullptr && *encoding ? std::string("-") + encoding : "");
    FT_WinFNT_HeaderRec header;
    if (charmap->encoding == FT_ENCODING_NONE && FT_Get_WinFNT_Header(face, &header) == 0) {
        switch (header.charset) {
        case FT_WinFNT_ID_CP1252: return "Windows ANSI (cp1252)";
        case FT_WinFNT_ID_OEM: return "Windows OEM";
        case FT_WinFNT_ID_CP1251: return "Windows Cyrillic (cp1251)";
        case FT_WinFNT_ID_CP1250: return "Windows Central European (cp1250)";
        case FT_WinFNT_ID_CP1253: return "Windows Greek (cp1253)";
        case FT_WinFNT_ID_CP1254: return "Windows Turkish (cp1254)";
        case FT_WinFNT_ID_CP1255: return "Windows Hebrew (cp1255)";
        case FT_WinFNT_ID_CP1256: return "Windows Arabic (cp1256)";
        case FT_WinFNT_ID_CP1257: return "Windows Baltic (cp1257)";
        default: return "Windows character set " + std::to_string(header.charset);
        }
    }
    switch (charmap->encoding) {
    case FT_ENCODING_UNICODE: return "Unicode";
    case FT_ENCODING_MS_SYMBOL: return "Microsoft Symbol";
    case FT_ENCODING_APPLE_ROMAN: return "Apple Roman";
    case FT_ENCODING_ADOBE_STANDARD: return "Adobe Standard";
    case FT_ENCODING_ADOBE_LATIN_1: return "Adobe Latin-1";
    case FT_ENCODING_ADOBE_EXPERT: return "Adobe Expert";
    case FT_ENCODING_ADOBE_CUSTOM: return "Adobe Custom";
    default: return "encoding " + std::to_string(static_cast<unsigned>(charmap->encoding));
    }
}

// Candidates are in order of preference: the one FreeType selected on opening, then Unicode ones,
// then those with ASCII in codes 32 to 126. The same charmap may be listed twice, which only
// repeats a test.
FT_CharMap choose_charmap(FT_Face face) {
    std::vector<FT_CharMap> candidates;
    if (face->charmap != nullptr) candidates.push_back(face->charmap);
    for (int i = 0; i < face->num_charmaps; ++i)
        if (face->charmaps[i]->encoding == FT_ENCODING_UNICODE) candidates.push_back(face->charmaps[i]);
    for (int i = 0; i < face->num_charmaps; ++i)
        if (ascii_low_half(face, face->charmaps[i])) candidates.push_back(face->charmaps[i]);
    // A lone charmap is tried whatever its encoding, since there is nothing else to look codes up
    // in.
    if (face->num_charmaps == 1) candidates.push_back(face->charmaps[0]);
    for (FT_CharMap c : candidates)
        if (maps_printable(face, c)) return c;
    // None maps every code: the first candidate, whose missing code is reported.
    FT_CharMap fallback = candidates.empty() ? nullptr : candidates.front();
    // The tests above left the last candidate selected, so the fallback has to be selected again
    // for lookups to agree with the charmap returned.
    if (fallback != nullptr) FT_Set_Charmap(face, fallback);
    return fallback;
}

}  // namespace

// Call it once per object: a second call would overwrite the handles without releasing them. After
// a failure the destructor releases whatever was already created.
bool FontSource::open(const char* path, int face, std::string& error) {
    if (FT_Init_FreeType(&h_->library) != 0) {
        error = "cannot start FreeType";
        return false;
    }
    FT_Error e = FT_New_Face(h_->library, path, face, &h_->face);
    if (e == FT_Err_Cannot_Open_Resource) {
        error = std::string("cannot open '") + path + "'";
        return false;
    }
    // With a face number above 0 this error is taken as a number out of range, so face 0 is opened
    // just to learn the count. Asking for face 5 of 3 gives "has 3 faces: --face takes 0 to 2, not
    // 5". If face 0 cannot be opened either, the count stays 1.
    if (e == FT_Err_Invalid_Argument && face > 0) {
        FT_Face first = nullptr;
        long faces = 1;
        if (FT_New_Face(h_->library, path, 0, &first) == 0) faces = first->num_faces, FT_Done_Face(first);
        error = std::string("'") + path + "' has " + std::to_string(faces) + (faces == 1 ? " face" : " faces") +
                ": --face takes 0 to " + std::to_string(faces - 1) + ", not " + std::to_string(face);
        return false;
    }
    if (e != 0) {
        error = std::string("'") + path + "' is not a font that FreeType can read";
        return false;
    }
    if (!FT_IS_SCALABLE(h_->face) && h_->face->num_fixed_sizes == 0) {
        error = std::string("'") + path + "' has neither outlines nor bitmap strikes";
        return false;
    }
    h_->charmap = choose_charmap(h_->face);
    return true;
}

// Like the other queries on the face, this needs a successful open; before that the face is null.
int FontSource::face_count() const { return static_cast<int>(h_->face->num_faces); }

bool FontSource::scalable() const { return FT_IS_SCALABLE(h_->face); }

std::vector<int> FontSource::strike_sizes() const {
    std::vector<int> sizes;
    // y_ppem is in 64ths of a pixel; adding 32 rounds to the nearest: 850 (13.28) gives 13 and 870
    // (13.59) gives 14.
    for (int i = 0; i < h_->face->num_fixed_sizes; ++i)
        sizes.push_back(static_cast<int>((h_->face->available_sizes[i].y_ppem + 32) >> 6));
    // convert_font relies on this order: it walks from the back for the largest size and takes the
    // front as the smallest.
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

FaceInfo FontSource::info() const {
    FaceInfo i;
    i.name = std::string(h_->face->family_name ? h_->face->family_name : "?") + " " +
             (h_->face->style_name ? h_->face->style_name : "");
    i.scalable = scalable();
    i.strikes = strike_sizes();
    i.charmap = charmap_name(h_->face, h_->charmap);
    return i;
}

namespace {

// Word by word: a glyph may be 2048 pixels a side.
void measure_ink(MonoGlyph& g) {
    int x0 = g.width, y0 = g.rows, x1 = -1, y1 = -1;
    for (int y = 0; y < g.rows; ++y)
        for (int w = 0; w < g.words_per_row; ++w) {
            const uint64_t bits = g.ink[static_cast<size_t>(y) * g.words_per_row + static_cast<size_t>(w)];
            // Besides saving time, this keeps zero away from the two bit-counting builtins below,
            // whose result is undefined for it.
            if (bits == 0) continue;
            // Bit 0 of a word is its leftmost pixel, so the lowest set bit is the left edge and
            // the highest the right. Bits 0x18 in word 1 give columns 67 and 68.
            x0 = std::min(x0, w * 64 + __builtin_ctzll(bits)), x1 = std::max(x1, w * 64 + 63 - __builtin_clzll(bits));
            y0 = std::min(y0, y), y1 = y;
        }
    if (x1 < 0) return;
    g.ink_x = x0, g.ink_y = y0, g.ink_w = x1 - x0 + 1, g.ink_h = y1 - y0 + 1;
}

// Unpacks FreeType's 1-bit (or, for some bitmap fonts, 8-bit) bitmap. A
// bitmap without pixel data (a broken bitmap font can give one) has no ink.
bool copy_bitmap(const FT_Bitmap& bitmap, MonoGlyph& g) {
    g.width = static_cast<int>(bitmap.width);
    g.rows = static_cast<int>(bitmap.rows);
    // Rows are padded to whole words: a width of 64 takes one word, 65 takes two.
    g.words_per_row = (g.width + 63) / 64;
    g.ink.assign(static_cast<size_t>(g.words_per_row) * g.rows, 0);
    if (bitmap.buffer == nullptr) return true;
    // The pitch leads from a row to the one below; negative, rows are stored bottom up.
    const ptrdiff_t pitch = bitmap.pitch;
    // With pitch -4 and 10 rows the top row starts at buffer + 36, and adding the pitch steps down
    // to the last row at buffer.
    const unsigned char* top = pitch >= 0 ? bitmap.buffer : bitmap.buffer - pitch * (g.rows - 1);
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return false;
    for (int y = 0; y < g.rows; ++y) {
        const unsigned char* row = top + y * pitch;
        uint64_t* out = g.ink.data() + static_cast<size_t>(y) * g.words_per_row;
        if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
            // A byte at a time: its high bit is the leftmost pixel.
            for (int x = 0; x < g.width; x += 8) {
                unsigned b = row[x >> 3];
                // Drops the padding bits after the last pixel, which would otherwise count as ink
                // outside the glyph. At width 13 the second byte holds 5 pixels, so its low 3 bits
                // are cleared.
                if (g.width - x < 8) b &= 0xFFu << (8 - (g.width - x));
                unsigned reversed = 0;
                // FreeType puts the leftmost pixel in the high bit, while the words here keep it
                // in the low bit: 0x80 becomes 0x01.
                for (int i = 0; i < 8; ++i) reversed |= ((b >> (7 - i)) & 1u) << i;
                // x is a multiple of 8, so the byte never straddles two words.
                out[x >> 6] |= uint64_t{reversed} << (x & 63);
            }
        } else {
            for (int x = 0; x < g.width; ++x)
                if (row[x] >= 128) out[x >> 6] |= uint64_t{1} << (x & 63);
        }
    }
    measure_ink(g);
    return true;
}

// The glyph slot's bitmap size, in pixels, before it is rendered: an
// outline's control box on the pixel grid (which holds the bitmap that
// FreeType would make of it), or a bitmap glyph's own size.
void bitmap_size(FT_GlyphSlot slot, long& width, long& rows) {
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) {
        width = static_cast<long>(slot->bitmap.width), rows = static_cast<long>(slot->bitmap.rows);
        return;
    }
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    // The left edge is rounded down and the right edge up to whole pixels: xMin -10 and xMax 130,
    // in 64ths, give 3 - (-1) = 4 columns. The shifts round negative edges down too.
    width = ((box.xMax + 63) >> 6) - (box.xMin >> 6);
    rows = ((box.yMax + 63) >> 6) - (box.yMin >> 6);
}

// The two failures are kept apart because load answers `failed` by trying again without hinting,
// while `oversized` ends the load. Only `oversized` comes with its error text already set.
enum class Loaded { rendered, failed, oversized };

// Loads the glyph, measures it, and only then renders it: one whose bitmap
// would be more than kMaxBitmapSide pixels in a side is refused, named as
// `what` in the error, before any memory goes to its pixels.
Loaded load_measured(FT_Face face, FT_UInt index, bool unhinted, int size_px, const std::string& what,
                     std::string& error) {
    // FT_LOAD_RENDER is left out, so an outline is still an outline when its size is checked.
    const FT_Int32 mono = FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME;
    if (FT_Load_Glyph(face, index, unhinted ? mono | FT_LOAD_NO_HINTING : mono) != 0) return Loaded::failed;
    long width, rows;
    bitmap_size(face->glyph, width, rows);
    if (width > kMaxBitmapSide || rows > kMaxBitmapSide) {
        error = "at " + std::to_string(size_px) + " px glyph " + what + " would be " + std::to_string(width) + "x" +
                std::to_string(rows) + " pixels, more than " + std::to_string(kMaxBitmapSide) + " in a side";
        return Loaded::oversized;
    }
    return FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) == 0 ? Loaded::rendered : Loaded::failed;
}

}  // namespace

// A run to the end leaves one entry per code, blank ones included, so code c sits at index c -
// kFirstCode. When keep_going returns false the result is still true, but the set stops at that
// glyph and is fit only for judging the size.
bool FontSource::load(int size_px, GlyphSet& out, std::string& error,
                      const std::function<bool(const MonoGlyph&)>& keep_going) {
    FT_Face face = h_->face;
    // Callers reuse one set for many sizes; this clears the oversized and unhinted marks of the
    // previous attempt as well as its glyphs.
    out = GlyphSet{};
    out.name = info().name;
    if (face->family_name != nullptr)
        out.face_name = std::string(face->family_name) + (face->style_name ? std::string(" ") + face->style_name : "");
    if (scalable()) {
        // A width of 0 tells FreeType to use the height for both.
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size_px)) != 0) {
            error = "cannot set the pixel size " + std::to_string(size_px);
            return false;
        }
        out.size_px = size_px;
    } else {
        // Strikes are chosen by pixel size (ppem), not by line height.
        auto ppem = [&](int i) { return static_cast<int>((face->available_sizes[i].y_ppem + 32) >> 6); };
        int best = 0;
        // On a tie the strike listed first is kept: for 13 px, with 12 listed before 14, the
        // choice is 12.
        for (int i = 1; i < face->num_fixed_sizes; ++i)
            if (std::abs(ppem(i) - size_px) < std::abs(ppem(best) - size_px)) best = i;
        if (FT_Select_Size(face, best) != 0) {
            error = "cannot select the bitmap strike";
            return false;
        }
        // The strike's own size, which may differ from the one asked for; reports and messages use
        // this one.
        out.size_px = ppem(best);
    }
    // FreeType keeps these in 26.6 fixed point, already whole for scaled
    // faces; the ascent is rounded up and the descent down, so that the
    // line holds them, as FreeType itself rounds them.
    const FT_Size_Metrics& m = face->size->metrics;
    // An ascender of 740 (11.56 px) gives 12 and a descender of -200 (-3.13 px) gives -4, so the
    // descent stays negative below the baseline. The line skip is rounded to the nearest: 940
    // gives 15.
    out.ascent = static_cast<int>((m.ascender + 63) >> 6);
    out.descent = static_cast<int>(m.descender >> 6);
    out.line_skip = static_cast<int>((m.height + 32) >> 6);
    out.fixed_width = FT_IS_FIXED_WIDTH(face);
    for (int code = kFirstCode; code <= kLastCode; ++code) {
        MonoGlyph g;
        g.code = code;
        const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
        if (index == 0) {  // left blank, and named in the report
            out.missing.push_back(code);
            out.glyphs.push_back(std::move(g));
            continue;
        }
        const Loaded loaded =
            load_measured(face, index, out.unhinted, out.size_px,
                          "'" + std::string(1, static_cast<char>(code)) + "' (code " + std::to_string(code) + ")", error);
        if (loaded == Loaded::oversized) {
            // Lets convert_font tell a size that is merely too large, which it passes over in its
            // search, from a failure that ends the conversion.
            out.oversized = true;
            return false;
        }
        if (loaded == Loaded::failed) {
            // The mark set below allows a single restart; a failure without hinting is final, so
            // the loop cannot go round for ever.
            if (out.unhinted) {
                error = "FreeType cannot render code " + std::to_string(code);
                return false;
            }
            // Some fonts' hinting fails (on every glyph, as seen): all of the
            // font's glyphs are then rendered as their outlines are, from the
            // first, and the report says so.
            out.unhinted = true;
            out.glyphs.clear();
            out.missing.clear();
            // One below the first code, because the loop's ++code runs before the next pass.
            code = kFirstCode - 1;
            continue;
        }
        g.top = face->glyph->bitmap_top;
        g.left = face->glyph->bitmap_left;
        // The advance is in 64ths of a pixel and is rounded to the nearest whole one.
        g.advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
        if (!copy_bitmap(face->glyph->bitmap, g)) {
            error = "FreeType gave an unexpected bitmap for code " + std::to_string(code);
            return false;
        }
        out.glyphs.push_back(std::move(g));
        // g has been moved from, so the check gets the stored glyph. Blank entries for missing
        // codes never reach it.
        if (keep_going && !keep_going(out.glyphs.back())) return true;
    }
    if (out.missing.size() == static_cast<size_t>(kLastCode - kFirstCode + 1)) {
        error = "the font has no glyph for any code from " + std::to_string(kFirstCode) + " to " +
                std::to_string(kLastCode) + " in its " + charmap_name(face, h_->charmap) + " charmap";
        return false;
    }
    return true;
}

// Whether the charmap's codes are Unicode code points, as load_extra and mapped_beyond_ascii need.
// A bitmap font marked ISO8859-1 qualifies because Latin-1 matches the first 256 code points;
// other ISO8859 parts do not.
bool FontSource::unicode_charmap() const {
    FT_CharMap c = h_->charmap;
    if (c == nullptr) return false;
    if (c->encoding == FT_ENCODING_UNICODE) return true;
    const char *encoding = nullptr, *registry = nullptr;
    if (c->encoding != FT_ENCODING_NONE || FT_Get_BDF_Charset_ID(h_->face, &encoding, &registry) != 0 ||
        registry == nullptr)
        return false;
    if (strcasecmp(registry, "ISO10646") == 0) return true;
    return strcasecmp(registry, "ISO8859") == 0 && encoding != nullptr && std::strcmp(encoding, "1") == 0;
}

std::vector<uint32_t> FontSource::mapped_beyond_ascii() const {
    std::vector<uint32_t> codes;
    FT_UInt index = 0;
    // FreeType signals the end of the charmap with glyph index 0, not with a code. Surrogates and
    // values past 0x10FFFF are no characters and are skipped.
    for (FT_ULong code = FT_Get_First_Char(h_->face, &index); index != 0; code = FT_Get_Next_Char(h_->face, code, &index))
        if (code > 127 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) codes.push_back(static_cast<uint32_t>(code));
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}

// Needs a load that ran to its end on the same set, whose size and hinting it takes over. A
// character without a glyph is recorded and skipped; any other trouble fails the whole call.
bool FontSource::load_extra(const std::vector<uint32_t>& codes, GlyphSet& out, std::string& error) {
    FT_Face face = h_->face;
    out.extra.clear();
    out.missing_extra.clear();
    for (uint32_t code : codes) {
        const FT_UInt index = FT_Get_Char_Index(face, code);
        if (index == 0) {
            out.missing_extra.push_back(code);
            continue;
        }
        // Room enough for any 32-bit code: "U+", up to 8 hex digits and the terminator take 11
        // bytes.
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
        const Loaded loaded = load_measured(face, index, out.unhinted, out.size_px, name, error);
        if (loaded == Loaded::oversized) {
            out.oversized = true;
            return false;
        }
        // There is no second try without hinting here: codes 32 to 126 are already rendered, and
        // only load can start the set over.
        if (loaded == Loaded::failed) {
            error = std::string("FreeType cannot render ") + name;
            return false;
        }
        MonoGlyph g;
        g.code = static_cast<int>(code);
        g.top = face->glyph->bitmap_top;
        g.left = face->glyph->bitmap_left;
        g.advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
        if (!copy_bitmap(face->glyph->bitmap, g)) {
            error = std::string("FreeType gave an unexpected bitmap for ") + name;
            return false;
        }
        out.extra.push_back(std::move(g));
    }
    return true;
}

}  // namespace mxfont

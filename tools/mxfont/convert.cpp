/*
 * Converts one face of a font file into the cells of an SDL_Font. convert_font opens a FontSource,
 * settles on a pixel size, loads the glyphs into one GlyphSet, has them placed into a CellLayout,
 * and only then fills the font and its metrics. With a full cell and no size it tries sizes from
 * the largest down, handing FontSource::load a FitCheck that can cut each attempt short. The set
 * and layout must come from the final load at the chosen size, because each load starts the set
 * afresh.
 */
#include "convert.h"

#include <algorithm>
#include <new>

#include "font_ink.h"

namespace mxfont {

namespace {

constexpr int kDefaultSize = 16;
constexpr int kMaxCell = 250;
constexpr int kMaxSearchSize = 250;

// Whether the glyphs, loaded one by one, can still fit the cell whole; a
// size is given up at its first glyph that cannot.
class FitCheck {
public:
    explicit FitCheck(const PlaceOptions& o) : o_(o) {}
    // False makes FontSource::load stop early yet still return true, so the verdict has to be read
    // from fits().
    bool operator()(const MonoGlyph& g) {
        if (g.ink_w == 0) return true;
        if (o_.cell_w - g.ink_w < kMinInkColumn) return fits_ = false;
        // Rows of ink on each side of the baseline: top 10, ink_y 2 and ink_h 11 give 8 above and
        // 3 below.
        const int above = g.top - g.ink_y, below = g.ink_y + g.ink_h - g.top;
        if (o_.baseline_row >= 0) {
            // Rows count from 0, so baseline row 11 in a cell 16 high leaves 12 rows above and 4
            // below.
            if (above > o_.baseline_row + 1 || o_.baseline_row + 1 + below > o_.cell_h) return fits_ = false;
        } else {
            // All glyphs share one baseline, so the extremes add up even when they come from
            // different glyphs: 12 above in one and 5 below in another need 17 rows.
            above_ = std::max(above_, above), below_ = std::max(below_, below);
            if (above_ + below_ > o_.cell_h) return fits_ = false;
        }
        return true;
    }
    bool fits() const { return fits_; }

private:
    const PlaceOptions& o_;
    int above_ = 0, below_ = 0;
    bool fits_ = true;
};

bool any_ink(const SDL_Font& font) {
    for (int code = kFirstCode + 1; code <= kLastCode; ++code)
        if (ink_box(font, code).w > 0) return true;
    return false;
}

}  // namespace

bool convert_font(const char* path, const ConvertOptions& options, SDL_Font* font, ConvertReport& report,
                  std::string& error) {
    FontSource source;
    if (!source.open(path, options.face, error)) return false;
    const bool extra = options.all_chars || !options.chars.empty();
    if (extra && !source.unicode_charmap()) {
        error = std::string("'") + path + "' has no Unicode charmap (its codes are " + source.info().charmap +
                "): it cannot say which characters beyond 127 its glyphs are";
        return false;
    }
    const std::vector<uint32_t> chars = options.all_chars ? source.mapped_beyond_ascii() : options.chars;
    GlyphSet set;
    CellLayout layout;
    // At the size chosen: the characters beyond 127 too, then every glyph placed.
    const auto load_and_place = [&](int size, const PlaceOptions& place) {
        // load clears the set, and load_extra uses the size and hinting that load settled, so the
        // order matters.
        if (!source.load(size, set, error) || !source.load_extra(chars, set, error)) {
            if (set.oversized) error += "; choose a smaller --size";
            return false;
        }
        return place_glyphs(set, place, layout, error);
    };
    const bool fixed_cell = options.place.cell_w > 0 && options.place.cell_h > 0;
    if (options.size_px > 0 || !fixed_cell) {
        const int size = options.size_px > 0 ? options.size_px : kDefaultSize;
        if (!load_and_place(size, options.place)) return false;
    } else {
        // The largest size whose glyphs all fit the cell whole, clipping or not.
        std::vector<int> sizes = source.strike_sizes();
        if (source.scalable()) {
            sizes.clear();
            for (int s = 1; s <= kMaxSearchSize; ++s) sizes.push_back(s);
        }
        int found = 0;
        for (auto s = sizes.rbegin(); s != sizes.rend() && found == 0; ++s) {
            FitCheck fit(options.place);
            // std::function copies its callable; without std::ref the verdict would land in the
            // copy and fit.fits() would stay true.
            if (!source.load(*s, set, error, std::ref(fit))) {
                if (set.oversized) continue;  // no cell takes a glyph that large
                return false;
            }
            if (fit.fits()) found = *s;
        }
        // The search measured codes 32 to 126 only; characters beyond 127 first meet the cell in
        // load_and_place below.
        PlaceOptions whole = options.place;
        whole.clip = false;
        // sizes has an entry here: open refuses a face with neither outlines nor strikes.
        if (found == 0) {
            // Why the smallest size does not fit.
            if (source.load(sizes.front(), set, error)) place_glyphs(set, whole, layout, error);
            else if (!set.oversized) return false;
            error = "no size of the font fits a cell of " + std::to_string(whole.cell_w) + "x" +
                    std::to_string(whole.cell_h) + ": at its smallest, " + std::to_string(sizes.front()) + " px, " +
                    error;
            return false;
        }
        if (!load_and_place(found, whole)) return false;
    }
    // The font file holds cells of at most 250 x 250.
    if (layout.cell_w > kMaxCell || layout.cell_h > kMaxCell) {
        const std::string need = "a cell of " + std::to_string(layout.cell_w) + "x" + std::to_string(layout.cell_h);
        // The baseline is blamed only when the height was left open: row 240 puts 241 rows above,
        // and 12 below make 253.
        if (options.place.baseline_row >= 0 && layout.cell_h > kMaxCell && options.place.cell_h == 0)
            error = "--baseline " + std::to_string(options.place.baseline_row) + " puts " +
                    std::to_string(layout.above) + " rows above the baseline and the glyphs reach " +
                    std::to_string(layout.cell_h - layout.above) + " below it: " + need +
                    ", larger than 250x250; choose a lower --baseline";
        else
            error = "at " + std::to_string(set.size_px) + " px the glyphs need " + need +
                    ", larger than 250x250; choose a smaller --size";
        return false;
    }
    fill_font(set, layout, font);
    const SDL_FontMetrics metrics = face_metrics(set, layout);
    // This failure reaches the caller as an exception, not through `error`.
    if (!SDL_set_font_metrics(font, &metrics)) throw std::bad_alloc();
    // Checked on the finished cells, since clipping may have removed ink that the glyphs had.
    if (!any_ink(*font)) {
        SDL_free_font(font);
        error = "no glyph of codes 33 to 126 has ink at " + std::to_string(set.size_px) + " px in a cell of " +
                std::to_string(layout.cell_w) + "x" + std::to_string(layout.cell_h) +
                (options.place.clip ? " (--clip cut it all)" : "");
        return false;
    }
    report.name = set.name;
    report.charmap = source.info().charmap;
    report.size_px = set.size_px;
    report.layout = layout;
    report.missing = set.missing;
    report.missing_chars = set.missing_extra;
    report.chars = set.extra.size();
    report.unhinted = set.unhinted;
    return true;
}

}  // namespace mxfont

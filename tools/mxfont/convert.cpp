#include "convert.h"

#include <algorithm>

namespace mxfont {

namespace {

constexpr int kDefaultSize = 16;
constexpr int kMaxCell = 250;

}  // namespace

bool convert_font(const char* path, const ConvertOptions& options, SDL_Font* font, ConvertReport& report,
                  std::string& error) {
    FontSource source;
    if (!source.open(path, error)) return false;
    GlyphSet set;
    CellLayout layout;
    const bool fixed_cell = options.place.cell_w > 0 || options.place.cell_h > 0;
    if (options.size_px > 0 || !fixed_cell) {
        const int size = options.size_px > 0 ? options.size_px : kDefaultSize;
        if (!source.load(size, set, error) || !place_glyphs(set, options.place, layout, error)) return false;
    } else {
        // The largest size whose glyphs all fit the cell.
        std::vector<int> sizes = source.strike_sizes();
        if (source.scalable()) {
            sizes.clear();
            for (int s = std::max(options.place.cell_w, options.place.cell_h); s >= 1; --s) sizes.push_back(s);
        }
        std::sort(sizes.rbegin(), sizes.rend());
        std::string first_error;
        bool found = false;
        for (int s : sizes) {
            if (!source.load(s, set, error)) return false;
            if (place_glyphs(set, options.place, layout, error)) {
                found = true;
                break;
            }
            if (first_error.empty()) first_error = error;
        }
        if (!found) {
            error = "no size of the font fits the cell: " + first_error;
            return false;
        }
    }
    // The font file holds cells of at most 250 x 250.
    if (layout.cell_w > kMaxCell || layout.cell_h > kMaxCell) {
        error = "the glyphs need a cell of " + std::to_string(layout.cell_w) + "x" + std::to_string(layout.cell_h) +
                ", larger than 250x250; choose a smaller --size";
        return false;
    }
    fill_font(set, layout, font);
    report.name = set.name;
    report.size_px = set.size_px;
    report.layout = layout;
    return true;
}

}  // namespace mxfont

// Rectangles of laid-out text, as the tool and the preview page unite them.
#ifndef MXFONT_TOOLS_TEXT_RECT_H
#define MXFONT_TOOLS_TEXT_RECT_H

#include <algorithm>

#include "draw/draw.h"

namespace mxfont {

// The smallest rectangle holding both (an empty one holds nothing), its
// sides cut at 2^30 so that they stay ints.
inline SDL_TextRect united(const SDL_TextRect& a, const SDL_TextRect& b) {
    if (a.w == 0 || a.h == 0) return b;
    if (b.w == 0 || b.h == 0) return a;
    const long long x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const long long x1 = std::max<long long>(a.x + 0LL + a.w, b.x + 0LL + b.w);
    const long long y1 = std::max<long long>(a.y + 0LL + a.h, b.y + 0LL + b.h);
    return SDL_TextRect{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(std::min(x1 - x0, 1LL << 30)),
                        static_cast<int>(std::min(y1 - y0, 1LL << 30))};
}

}  // namespace mxfont

#endif

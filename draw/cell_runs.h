// Internal: runs of drawn cells, read off column bit masks with bit scans.
#ifndef MXFONT_DRAW_CELL_RUNS_H
#define MXFONT_DRAW_CELL_RUNS_H

#include <cstdint>

#include "draw/column_masks.h"

namespace mxfont {

// Calls run(begin, end) for every maximal run [begin, end) of set bits.
template <class Run>
void for_each_run_in_mask(uint64_t mask, Run&& run) {
    while (mask != 0) {
        const int32_t begin = __builtin_ctzll(mask);
        const uint64_t rest = ~(mask >> begin);
        const int32_t end = begin + (rest == 0 ? 64 - begin : __builtin_ctzll(rest));
        run(begin, end);
        mask = end >= 64 ? 0 : mask & (~uint64_t{0} << end);
    }
}

// Calls run(begin, end) for every maximal run [begin, end) of the `count`
// cells that differ from `blank`, in rising order; any count.
template <class Run>
void for_each_run(const int32_t* cells, int32_t count, int32_t blank, ColumnMasksFn masks_of, Run&& run) {
    int32_t open = -1;  // start of a run that reached the end of the last chunk
    for (int32_t base = 0; base < count; base += 64) {
        const int32_t n = count - base < 64 ? count - base : 64;
        int32_t* chunk = const_cast<int32_t*>(cells + base);
        uint64_t mask;
        masks_of(&chunk, 1, n, blank, &mask);
        if (open >= 0 && (mask & 1) == 0) run(open, base), open = -1;
        for_each_run_in_mask(mask, [&](int32_t begin, int32_t end) {
            const int32_t start = open >= 0 ? open : base + begin;  // an open run goes on only at bit 0
            open = -1;
            if (end == n && base + n < count) open = start;
            else run(start, base + end);
        });
    }
}

}  // namespace mxfont

#endif

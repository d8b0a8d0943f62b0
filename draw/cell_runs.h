// Internal: finding the runs of drawn cells in a font column.
#ifndef MXFONT_DRAW_CELL_RUNS_H
#define MXFONT_DRAW_CELL_RUNS_H

#include <cstdint>

namespace mxfont {

// Calls run(begin, end) for every maximal run [begin, end) of cells that
// differ from `blank`, in rising order.
template <class Run>
void for_each_run(const int32_t* cells, int32_t count, int32_t blank, Run&& run) {
    int32_t y = 0;
    while (y < count) {
        while (y < count && cells[y] == blank) ++y;
        if (y == count) break;
        const int32_t begin = y;
        while (y < count && cells[y] != blank) ++y;
        run(begin, y);
    }
}

}  // namespace mxfont

#endif

// The bench's operator new counts every allocation made through it, so
// that a case can report its heap allocations per call.
#ifndef MXFONT_BENCH_ALLOCATION_COUNT_H
#define MXFONT_BENCH_ALLOCATION_COUNT_H

// Allocations made through operator new so far, by every thread.
long allocations_made();

#endif

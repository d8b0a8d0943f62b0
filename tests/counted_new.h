// The font tests' operator new and delete: they count the blocks alive,
// so that a test can see storage released without a leak checker, and
// can refuse allocations on demand, to test running out of memory.
#ifndef MXFONT_TESTS_COUNTED_NEW_H
#define MXFONT_TESTS_COUNTED_NEW_H

namespace counted_new {
// Blocks allocated through operator new and not yet deleted.
extern long live;
// Blocks allocated through operator new so far.
extern long made;
// How many more allocations succeed; -1: no limit.
extern long allocations_left;
// Set when an allocation was refused.
extern bool refused;
}  // namespace counted_new

#endif

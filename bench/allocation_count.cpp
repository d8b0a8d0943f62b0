/*
 * Replaces the global operator new and delete with malloc and free, counting requests in one
 * atomic shared by all threads.
 */
#include "allocation_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> made{0};
}  // namespace

long allocations_made() { return made.load(std::memory_order_relaxed); }

void* operator new(size_t size) {
    made.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would throw here, so size 0 asks for 1 byte.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// Counted once, by the operator new it forwards to.
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

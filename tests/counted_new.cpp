#include "tests/counted_new.h"

#include <cstdlib>
#include <new>

namespace counted_new {
long live = 0;
long made = 0;
long allocations_left = -1;
bool refused = false;
}  // namespace counted_new

void* operator new(size_t size) {
    if (counted_new::allocations_left == 0) {
        counted_new::refused = true;
        throw std::bad_alloc();
    }
    if (counted_new::allocations_left > 0) --counted_new::allocations_left;
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        ++counted_new::live, ++counted_new::made;
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* p) noexcept {
    if (p != nullptr) --counted_new::live;
    std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }
// The forms that give null instead of throwing count, and can be refused,
// as the others: otherwise their blocks would come from another allocator
// than the one that frees them.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return operator new(size, std::nothrow); }
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { operator delete(p); }
